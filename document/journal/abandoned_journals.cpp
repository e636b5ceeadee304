// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/journal/abandoned_journals.h"

#include "document/journal/journal_directory.h"
#include "toolkit/folders.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// Takes over journals whose editor is gone, using an exclusive flock held through an open
// descriptor as the claim. findJournals() only lists candidate paths; lock() opens, checks and
// locks one, and the object it gives back owns the descriptor until it is destroyed, moved from or
// released. read() works through that descriptor, while setAside() and remove() act on the path,
// which lock() has matched with the open file.
LockedJournal AbandonedJournal::lock(const std::string& path)
{
    // O_NOFOLLOW makes a link fail with ELOOP, which alone gets a reason below; O_NONBLOCK keeps
    // the open from waiting on a special file before the type check rejects it.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return {std::nullopt, errno == ELOOP ? "\"" + path + "\" is a link" : std::string()};
    struct stat owned {};
    // Checked on the descriptor rather than the path, so that the file judged is the one that gets
    // locked.
    if (::fstat(fd, &owned) != 0 || !S_ISREG(owned.st_mode) || owned.st_uid != ::geteuid() ||
        (owned.st_mode & (S_IWGRP | S_IWOTH))) {
        ::close(fd);
        return {std::nullopt, "\"" + path + "\" belongs to another user or can be written by others"};
    }
    // A journal locked is another editor's, still running; one no longer at its path
    // was given up by its editor just now.
    struct stat opened {};
    struct stat named {};
    // The lock must come before the comparison: a file unlinked or replaced after the open can
    // still be locked, but its path then leads nowhere or to another inode.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0 || ::stat(path.c_str(), &named) != 0 ||
        opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
        ::close(fd);
        return {};
    }
    return {AbandonedJournal(path, fd), {}};
}

AbandonedJournal::~AbandonedJournal()
{
    if (fd_ >= 0)
        ::close(fd_);
}

AbandonedJournal::AbandonedJournal(AbandonedJournal&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1))
{
}

AbandonedJournal& AbandonedJournal::operator=(AbandonedJournal&& other) noexcept
{
    if (this != &other) {
        // Closing the old descriptor also gives up the lock held through it.
        if (fd_ >= 0)
            ::close(fd_);
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

JournalRead AbandonedJournal::read() const
{
    return readJournal(fd_);
}

std::string AbandonedJournal::setAside()
{
    // The new ending no longer matches the suffix findJournals() looks for, so later searches pass
    // it over.
    const std::string aside = path_ + ".unreadable";
    ::rename(path_.c_str(), aside.c_str());
    return aside;
}

void AbandonedJournal::remove()
{
    ::unlink(path_.c_str());
}

int AbandonedJournal::release()
{
    // The destructor then has nothing to close; the lock stays with the descriptor, which the
    // caller must now close.
    return std::exchange(fd_, -1);
}

FoundJournals findJournals(const std::string& directory)
{
    FoundJournals found;
    // The last '/' is taken off so that lstat() judges a link itself and not the folder it leads
    // to.
    std::string level = withTrailingDelimiter(directory);
    level.pop_back();
    for (const std::string& folder : {directoryPart(level), level}) {
        if (const std::optional<std::string> reason = unsafeDirectoryReason(folder)) {
            found.refused = *reason;
            return found;
        }
    }
    std::vector<std::string>& paths = found.paths;
    DIR* listing = ::opendir(directory.c_str());
    if (!listing)
        return found;
    constexpr std::string_view suffix = ".journal";
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        // The size test refuses a bare ".journal", which has no name before the suffix.
        if (name.size() <= suffix.size() || !name.ends_with(suffix) || name.front() == '.')
            continue;
        const std::string path = withTrailingDelimiter(directory) + std::string(name);
        struct stat info {};
        // Links stay in the list so that lock() can refuse them with a reason instead of their
        // being passed over silently.
        if (::lstat(path.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
            paths.push_back(path);
    }
    ::closedir(listing);
    std::sort(paths.begin(), paths.end());
    return found;
}
