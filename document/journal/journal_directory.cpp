// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/journal/journal_directory.h"

#include "toolkit/application_names.h"
#include "toolkit/failure.h"
#include "toolkit/folders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The two levels the editor makes and owns: its state directory and "recovery/".
std::string stateLevel(const std::string& recovery)
{
    // Without its trailing slashes the path ends in the recovery folder's own name, so
    // directoryPart() gives the level above it.
    std::string parent = recovery;
    while (!parent.empty() && parent.back() == '/')
        parent.pop_back();
    return directoryPart(parent);
}

} // namespace

std::string recoveryDirectory()
{
    return stateDirectory(ApplicationTitle) + "recovery/";
}

std::optional<std::string> unsafeDirectoryReason(const std::string& directory)
{
    struct stat info {};
    // A folder not made yet gives no reason, so findJournals() goes on to return an empty list.
    if (::lstat(directory.c_str(), &info) != 0)
        return std::nullopt;
    const std::string name = "\"" + withTrailingDelimiter(directory) + "\"";
    if (!S_ISDIR(info.st_mode))
        return name + " is not a folder";
    if (info.st_uid != ::geteuid())
        return name + " belongs to another user";
    // Either write bit is enough: 0775 is refused, 0755 passes.
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return name + " can be written by other users";
    return std::nullopt;
}

bool syncDirectory(const std::string& directory)
{
    // A directory can only be opened for reading, which is enough for fsync().
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void makeRecoveryDirectory(const std::string& directory)
{
    const std::string recovery = withTrailingDelimiter(directory);
    // Starting at 1 skips the root. "/a/b/" gives "/a", then "/a/b"; the trailing '/' is what
    // brings the last level in.
    for (std::size_t slash = recovery.find('/', 1); slash != std::string::npos; slash = recovery.find('/', slash + 1)) {
        const std::string level = recovery.substr(0, slash);
        if (::mkdir(level.c_str(), 0700) == 0) {
            // A new folder's own entry reaches the disk with its parent's.
            syncDirectory(directoryPart(level));
            // Skips the errno test, which means something only after a failed mkdir().
            continue;
        }
        // EEXIST says only that the name is taken, so the type, owner and mode are looked at
        // below.
        if (errno != EEXIST)
            throw Failure("Unable to create directory \"" + level + "\": " + std::strerror(errno));
    }
    // Only the last two levels are checked: those above, such as "/", may rightly belong to
    // another user.
    for (const std::string& level : {stateLevel(recovery), recovery})
        if (const std::optional<std::string> reason = unsafeDirectoryReason(level))
            throw Failure("The folder " + *reason + ", so no work is kept in it");
}
