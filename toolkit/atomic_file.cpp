// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/atomic_file.h"

#include "toolkit/crc32c.h"
#include "toolkit/failure.h"
#include "toolkit/file_bytes.h"
#include "toolkit/folders.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Bytes are written a megabyte at a time; from 32 MiB on, in a pipeline of larger
// pieces: one thread copies and checksums a piece while another writes the one before,
// so that the copy and the checksum cost no time beside the writing (below that, what
// the pipeline and direct writes save is less than they cost).
constexpr std::size_t Step = 1 << 20;
constexpr std::size_t PipelineFrom = 32 << 20;
constexpr std::size_t Piece = 4 << 20;
constexpr std::size_t Pieces = 3;
// Direct writes take buffers, lengths and places in the file in whole blocks of this.
constexpr std::size_t DirectBlock = 4096;
// Through the page cache, the disk is set to work on what was written every so often,
// rather than on all of it at the flush.
constexpr std::uint64_t WriteBackStep = 64 << 20;
constexpr std::uint64_t ProgressStep = 32 << 20;

// Saves a file through a temporary neighbour that takes over its name at the end. An
// AtomicFileWriter goes through its steps in one order: the constructor follows links, refuses
// unsuitable targets, clears stale temporaries and opens a new one; write appends while keeping
// checksum and size current; finish flushes and closes; commit renames. The steps share the
// descriptor and the temporary's name, and the destructor reads both to see what is left to clean
// up. A step that fails before the rename throws with the target still as it was.
[[noreturn]] void fail(const std::string& path, const std::string& reason)
{
    throw Failure("Unable to write file \"" + path + "\": " + reason);
}

// Follows symbolic links (also dangling ones) to the file they finally name.
std::string resolveLinks(std::string path)
{
    // A cycle such as a to b to a never reaches a plain file, so the walk gives up after 40 links.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0)
            return path;
        std::string next(target.data(), static_cast<std::size_t>(length));
        // A relative target counts from the link's own folder, not the working directory:
        // "/x/link" naming "real.bas" gives "/x/real.bas".
        path = next.starts_with('/') ? next : directoryPart(path) + next;
    }
    fail(path, "too many levels of symbolic links");
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

void writeAll(int fd, std::string_view bytes, const std::string& path)
{
    // One call may take fewer bytes than offered, so the rest is offered again; a call interrupted
    // by a signal before it wrote anything is repeated.
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(path, std::strerror(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The new file of a save is ".<name>.tembra-<process>-<random>" beside the file, so that
// one left by a process that no longer runs (killed mid-save) can be told and removed.
std::string temporaryPrefix(const std::string& name)
{
    return "." + name + ".tembra-";
}

} // namespace

void removeStaleTemporaries(const std::string& path)
{
    const std::string directory = directoryPart(path);
    const std::string prefix = temporaryPrefix(path.substr(directory.size()));
    DIR* listing = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!listing)
        return;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view entryName = entry->d_name;
        if (!entryName.starts_with(prefix))
            continue;
        // "<process>-XXXXXX": the process that made it, and mkstemp's six characters.
        const std::string_view rest = entryName.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        // For "1234-Ab12Cd" the dash is at 4 and the size is 11: four digits, the dash and six
        // characters. Any other shape is not a name made here.
        if (dash == 0 || dash == std::string_view::npos || rest.size() != dash + 7)
            continue;
        pid_t process = 0;
        bool digits = true;
        for (const char c : rest.substr(0, dash)) {
            digits = digits && c >= '0' && c <= '9' && process < 100000000;
            process = process * 10 + (c - '0');
        }
        // A process that still runs (ours, or one that took its number) keeps its file.
        if (!digits || process <= 0 || ::kill(process, 0) == 0 || errno != ESRCH)
            continue;
        // Reached only when kill failed with ESRCH. Another error, such as EPERM for a live
        // process of another user, keeps the file. Names are collected first so that the folder
        // does not change while it is being read.
        stale.push_back(directory + std::string(entryName));
    }
    ::closedir(listing);
    for (const std::string& file : stale) {
        struct stat info {};
        // lstat does not follow links, so a symbolic link bearing such a name is left alone, as is
        // a file of another owner.
        if (::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
            ::unlink(file.c_str());
    }
}

FileIdentity writeFileAtomically(const std::string& path, std::string_view bytes)
{
    AtomicFileWriter writer(path);
    writer.write(bytes);
    const FileIdentity written = writer.finish();
    writer.commit();
    return written;
}

AtomicFileWriter::AtomicFileWriter(const std::string& path) : path_(path), target_(resolveLinks(path))
{
    struct stat old {};
    const bool exists = ::stat(target_.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        fail(path_, "not a regular file");
    // A rename needs write permission on the folder, not on the file, so without this test a
    // read-only file would be replaced all the same.
    if (exists && ((old.st_mode & 0222) == 0 || ::access(target_.c_str(), W_OK) != 0))
        fail(path_, "the file is read-only");

    const std::string directory = directoryPart(target_);
    removeStaleTemporaries(target_);
    // The temporary sits in the target's own folder because a rename cannot cross file systems.
    // mkstemp fills in the X's in place, so afterwards temporary_ holds the real name.
    temporary_ = directory + temporaryPrefix(target_.substr(directory.size())) + std::to_string(::getpid()) + "-XXXXXX";
    fd_ = ::mkstemp(temporary_.data());
    if (fd_ < 0)
        fail(path_, std::strerror(errno));
    if (exists) {
        ::fchmod(fd_, old.st_mode & 07777);
        if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
            // Not permitted to give the file away: it stays ours.
        }
    } else {
        ::fchmod(fd_, 0666 & ~currentUmask());
    }
}

AtomicFileWriter::~AtomicFileWriter()
{
    // After finish the descriptor is -1, and after commit the name is empty, so a completed save
    // leaves nothing to do here.
    if (fd_ >= 0)
        ::close(fd_);
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
}

void AtomicFileWriter::write(std::string_view bytes, const std::function<void(std::uint64_t)>& written)
{
    if (bytes.size() >= PipelineFrom)
        writeInPipeline(bytes, written);
    else
        writeInSteps(bytes, written);
}

void AtomicFileWriter::writeInSteps(std::string_view bytes, const std::function<void(std::uint64_t)>& written)
{
    if (!buffer_)
        buffer_.reset(new char[Step]);
    while (!bytes.empty()) {
        const std::size_t step = std::min(bytes.size(), Step);
        std::memcpy(buffer_.get(), bytes.data(), step);
        const std::string_view copy(buffer_.get(), step);
        checksum_ = crc32c(checksum_, copy);
        writeAll(fd_, copy, path_);
        bytes.remove_prefix(step);
        size_ += step;
        if (written && (size_ % ProgressStep < step || bytes.empty()))
            written(size_);
    }
}

void AtomicFileWriter::writeInPipeline(std::string_view bytes, const std::function<void(std::uint64_t)>& written)
{
    // A ring of buffers: the copier fills one (a copy, then the checksum of the copy)
    // while this thread hands the one before to the system, and fills none again before
    // its bytes were written.
    struct Free {
        void operator()(char* memory) const { std::free(memory); }
    };
    const std::unique_ptr<char, Free> ring(static_cast<char*>(std::aligned_alloc(DirectBlock, Pieces * Piece)));
    if (!ring)
        throw std::bad_alloc();
    const std::size_t count = (bytes.size() + Piece - 1) / Piece;
    const auto slot = [&ring](std::size_t piece) { return ring.get() + piece % Pieces * Piece; };
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t filled = 0;  // pieces copied and checksummed
    std::size_t drained = 0; // pieces written
    bool stop = false;
    std::uint32_t checksum = checksum_;
    std::thread copier;
    try {
        copier = std::thread([&] {
            for (std::size_t piece = 0; piece < count; ++piece) {
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return stop || piece - drained < Pieces; });
                    if (stop)
                        return;
                }
                const std::string_view from = bytes.substr(piece * Piece, Piece);
                std::memcpy(slot(piece), from.data(), from.size());
                checksum = crc32c(checksum, std::string_view(slot(piece), from.size()));
                {
                    const std::lock_guard lock(mutex);
                    filled = piece + 1;
                }
                changed.notify_all();
            }
        });
    } catch (const std::system_error&) {
        // No second thread to be had: one does both.
        writeInSteps(bytes, written);
        return;
    }
    try {
        if (size_ % DirectBlock == 0 && !directRefused_)
            setDirect(true);
        for (std::size_t piece = 0; piece < count; ++piece) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return filled > piece; });
            }
            const std::size_t size = std::min(Piece, bytes.size() - piece * Piece);
            writeChunk(std::string_view(slot(piece), size));
            size_ += size;
            startWriteBack();
            {
                const std::lock_guard lock(mutex);
                drained = piece + 1;
            }
            changed.notify_all();
            if (written && (size_ % ProgressStep < size || piece + 1 == count))
                written(size_);
        }
    } catch (...) {
        {
            const std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        copier.join();
        setDirect(false);
        throw;
    }
    copier.join();
    setDirect(false);
    checksum_ = checksum;
}

void AtomicFileWriter::writeChunk(std::string_view chunk)
{
    while (!chunk.empty()) {
        // Direct writes take whole blocks: a last piece that is not one goes through the
        // page cache, and so does what follows it.
        std::size_t length = chunk.size();
        if (direct_) {
            length = chunk.size() / DirectBlock * DirectBlock;
            if (length == 0) {
                setDirect(false);
                length = chunk.size();
            }
        }
        const ssize_t wrote = ::write(fd_, chunk.data(), length);
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            // A file system that takes no direct writes, or none of these: the rest goes
            // through the page cache.
            if (errno == EINVAL && direct_) {
                setDirect(false);
                directRefused_ = true;
                continue;
            }
            fail(path_, std::strerror(errno));
        }
        chunk.remove_prefix(static_cast<std::size_t>(wrote));
    }
}

void AtomicFileWriter::setDirect(bool on)
{
    if (on == direct_)
        return;
    const int flags = ::fcntl(fd_, F_GETFL);
    const bool changed = flags >= 0 && ::fcntl(fd_, F_SETFL, on ? flags | O_DIRECT : flags & ~O_DIRECT) == 0;
    if (on && !changed)
        directRefused_ = true;
    // A descriptor that cannot be set back refuses the next unaligned write, which then
    // fails as any write does.
    direct_ = on && changed;
}

void AtomicFileWriter::startWriteBack()
{
    // What went to the page cache goes to the disk from now on, while more is written
    // (direct writes are there already); the flush at the end waits for what is left.
    if (size_ - writtenBack_ < WriteBackStep)
        return;
    if (!direct_)
        ::sync_file_range(fd_, static_cast<off_t>(writtenBack_), static_cast<off_t>(size_ - writtenBack_),
                          SYNC_FILE_RANGE_WRITE);
    writtenBack_ = size_;
}

FileIdentity AtomicFileWriter::finish()
{
    // Flushed before any rename, so that after a crash the target's name cannot lead to contents
    // that never reached the disk.
    if (::fsync(fd_) != 0)
        fail(path_, std::strerror(errno));
    struct stat info {};
    if (::fstat(fd_, &info) != 0)
        fail(path_, std::strerror(errno));
    // Closed once, whatever close() says: a second close could close a file another
    // thread has just opened under the same number.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0)
        fail(path_, std::strerror(errno));
    return fileIdentityOf(info);
}

void AtomicFileWriter::commit()
{
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        fail(path_, std::strerror(errno));
    temporary_.clear();
    syncFolder();
}

bool AtomicFileWriter::commitIfUnchanged(const std::function<bool(const std::string& replaced)>& unchanged)
{
    // A few rounds at most: another program would have to make and remove the file
    // again and again between two system calls.
    for (int round = 0; round < 8; ++round) {
        if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
            // The new file has the name now, and the old one is where the new one was:
            // nothing can change the old file under the name any more.
            if (unchanged(temporary_)) {
                ::unlink(temporary_.c_str());
                temporary_.clear();
                syncFolder();
                return true;
            }
            if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) != 0) {
                // Both files are kept: the other program's under the new file's name.
                const std::string kept = std::exchange(temporary_, std::string());
                fail(path_, std::string("another program changed it, and its version could not be put back (") +
                                std::strerror(errno) + "); it is kept as \"" + kept + "\"");
            }
            return false;
        }
        if (errno == ENOENT) {
            if (::access(temporary_.c_str(), F_OK) != 0)
                fail(path_, "another program removed the new file \"" + temporary_ + "\" before it was renamed");
            // No old file: written again, unless another program makes one meanwhile.
            if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) {
                temporary_.clear();
                syncFolder();
                return true;
            }
            if (errno == EEXIST)
                continue;
        }
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            fail(path_, std::strerror(errno));
        // The file system cannot exchange two files: looked at just before.
        if (!unchanged(target_))
            return false;
        commit();
        return true;
    }
    fail(path_, "another program kept making and removing the file");
}

void AtomicFileWriter::syncFolder() const
{
    // The new name is on disk too.
    const std::string directory = directoryPart(target_);
    if (const int dir = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void createDirectories(const std::string& directory)
{
    std::string path;
    std::size_t from = 0;
    while (from < directory.size()) {
        std::size_t slash = directory.find('/', from);
        if (slash == std::string::npos)
            slash = directory.size();
        path = directory.substr(0, slash);
        from = slash + 1;
        // An absolute path starts with an empty piece, which is skipped: "/a/b" tries "/a", then
        // "/a/b".
        if (path.empty() || isExistingDirectory(path))
            continue;
        // EEXIST is accepted because another process may create the directory between the check
        // and this call.
        if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
            throw Failure("Unable to create directory \"" + path + "\": " + std::strerror(errno));
    }
}
