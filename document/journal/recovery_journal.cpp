// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/journal/recovery_journal.h"

#include "toolkit/application_names.h"
#include "toolkit/crc32c.h"
#include "toolkit/failure.h"
#include "toolkit/folders.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr std::size_t CopyBlock = 1 << 20;

// Directories made for the journals are the user's alone.
void makePrivateDirectories(const std::string& directory)
{
    for (std::size_t slash = directory.find('/', 1); slash != std::string::npos; slash = directory.find('/', slash + 1)) {
        const std::string level = directory.substr(0, slash);
        if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
            throw Failure("Unable to create directory \"" + level + "\": " + std::strerror(errno));
    }
}

bool writeAt(int fd, std::string_view bytes, std::uint64_t offset)
{
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += static_cast<std::uint64_t>(written);
    }
    return true;
}

// All live journals, so that a program ended by exit() (the X server gone, say) still
// writes what they hold.
std::mutex liveMutex;
std::vector<RecoveryJournal*> live;

void flushLiveJournals()
{
    const std::lock_guard lock(liveMutex);
    for (RecoveryJournal* journal : live)
        journal->flushAndWait();
}

void registerLive(RecoveryJournal* journal)
{
    static const bool registered = [] {
        std::atexit(flushLiveJournals);
        return true;
    }();
    (void)registered;
    const std::lock_guard lock(liveMutex);
    live.push_back(journal);
}

void unregisterLive(RecoveryJournal* journal)
{
    const std::lock_guard lock(liveMutex);
    live.erase(std::remove(live.begin(), live.end(), journal), live.end());
}

} // namespace

std::string recoveryDirectory()
{
    return stateDirectory(ApplicationTitle) + "recovery/";
}

RecoveryJournal::RecoveryJournal(const std::string& directory, const JournalBase& base,
                                 std::optional<std::string_view> snapshot)
{
    makePrivateDirectories(withTrailingDelimiter(directory));
    const std::string stem = withTrailingDelimiter(directory) + "document-" + std::to_string(journalClockMilliseconds()) + "-" +
                             std::to_string(::getpid());
    for (int attempt = 0; fd_ < 0; ++attempt) {
        path_ = stem + (attempt ? "-" + std::to_string(attempt) : std::string()) + ".journal";
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ < 0 && (errno != EEXIST || attempt > 100))
            throw Failure("Unable to create file \"" + path_ + "\": " + std::strerror(errno));
    }
    ::flock(fd_, LOCK_EX | LOCK_NB);
    std::string start = journalStart(base, journalClockMilliseconds());
    if (snapshot)
        appendJournalRecord(start, journal::BaseRecord, *snapshot);
    else if (base.fileIdentity)
        baseToCopy_ = base;
    if (!writeAt(fd_, start, 0)) {
        const std::string reason = std::strerror(errno);
        ::unlink(path_.c_str());
        ::close(fd_);
        throw Failure("Unable to write file \"" + path_ + "\": " + reason);
    }
    written_ = start.size();
    startThread();
}

RecoveryJournal::RecoveryJournal(std::string path, int fd, std::uint64_t wholeLength) : path_(std::move(path)), fd_(fd)
{
    // A torn end goes, so that new records follow the last whole one.
    if (::ftruncate(fd_, static_cast<off_t>(wholeLength)) != 0)
        error_ = std::strerror(errno);
    written_ = wholeLength;
    startThread();
}

RecoveryJournal::~RecoveryJournal()
{
    if (fd_ < 0)
        return;
    flush();
    stopThread();
    ::close(fd_);
}

void RecoveryJournal::startThread()
{
    registerLive(this);
    thread_ = std::thread([this] { run(); });
}

void RecoveryJournal::stopThread()
{
    unregisterLive(this);
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void RecoveryJournal::inserted(std::uint64_t position, std::string_view bytes)
{
    const std::int64_t time = journalClockMilliseconds();
    if (!pending_.empty()) {
        JournalEdit& last = pending_.back();
        if (last.position + last.inserted.size() == position) { // typing on
            last.inserted += bytes;
            last.time = time;
            return;
        }
    }
    pending_.push_back({position, 0, std::string(bytes), time});
}

void RecoveryJournal::removed(std::uint64_t position, std::uint64_t length)
{
    const std::int64_t time = journalClockMilliseconds();
    if (!pending_.empty()) {
        JournalEdit& last = pending_.back();
        if (last.inserted.empty() && (position + length == last.position || position == last.position)) {
            // Backspace or Delete held down.
            last.position = std::min(last.position, position);
            last.removed += length;
            last.time = time;
            return;
        }
        if (position >= last.position && position + length == last.position + last.inserted.size()) {
            // Back over what was just typed.
            last.inserted.resize(last.inserted.size() - length);
            last.time = time;
            return;
        }
    }
    pending_.push_back({position, length, std::string(), time});
}

void RecoveryJournal::flush()
{
    if (pending_.empty() || fd_ < 0)
        return;
    std::string records;
    for (const JournalEdit& edit : pending_)
        appendEditRecord(records, edit);
    pending_.clear();
    {
        const std::lock_guard lock(mutex_);
        queued_ += records;
    }
    wake_.notify_all();
}

void RecoveryJournal::flushAndWait()
{
    flush();
    std::unique_lock lock(mutex_);
    // A journal that cannot be written (a full disk) is not waited on.
    idle_.wait(lock, [this] {
        return (queued_.empty() || stopping_ || !error_.empty()) && !writing_ && (!baseToCopy_ || baseCopyPaused_) && !copying_;
    });
}

void RecoveryJournal::discard()
{
    if (fd_ < 0)
        return;
    pending_.clear();
    {
        const std::lock_guard lock(mutex_);
        queued_.clear();
    }
    stopThread();
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

std::string RecoveryJournal::lastError() const
{
    const std::lock_guard lock(mutex_);
    return error_;
}

void RecoveryJournal::run()
{
    // Typing goes first: this thread has the smallest share of the processor and the
    // disk that still never leaves it waiting for long (an idle class could starve it
    // on a busy machine, and the journal must reach the disk within about a second).
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
    ::syscall(SYS_ioprio_set, 1 /* IOPRIO_WHO_PROCESS */, 0, (2 << 13) | 7 /* best effort, lowest */);
    ::fdatasync(fd_);
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queued_.empty() || (baseToCopy_ && !baseCopyPaused_); });
        if (baseToCopy_ && !baseCopyPaused_ && !stopping_) {
            copying_ = true;
            lock.unlock();
            copyBaseFile();
            lock.lock();
            copying_ = false;
            idle_.notify_all();
            continue;
        }
        if (queued_.empty())
            break; // stopping, and nothing left
        // Edits written while a copy is paused apply to the document's file itself; a
        // copy after them would put the base behind its edits, so it is given up.
        baseToCopy_.reset();
        std::string batch;
        batch.swap(queued_);
        writing_ = true;
        lock.unlock();
        bool ok = writeAt(fd_, batch, written_) && ::fdatasync(fd_) == 0;
        const int error = errno;
        lock.lock();
        writing_ = false;
        if (ok) {
            written_ += batch.size();
            error_.clear();
        } else {
            // Nothing half-written stays: the batch is tried again with the next one,
            // rather than at once, which on a full disk would spin.
            [[maybe_unused]] const int cut = ::ftruncate(fd_, static_cast<off_t>(written_));
            error_ = std::strerror(error);
            queued_.insert(0, batch);
            if (stopping_)
                break;
            idle_.notify_all();
            const std::size_t failed = queued_.size();
            wake_.wait(lock, [this, failed] { return stopping_ || queued_.size() > failed; });
        }
        idle_.notify_all();
    }
    idle_.notify_all();
}

void RecoveryJournal::pauseBaseCopy()
{
    std::unique_lock lock(mutex_);
    baseCopyPaused_ = true;
    // A copy under way stops within one block; what it wrote is cut off again.
    idle_.wait(lock, [this] { return !copying_; });
}

void RecoveryJournal::resumeBaseCopy()
{
    const std::lock_guard lock(mutex_);
    baseCopyPaused_ = false;
    wake_.notify_all();
}

void RecoveryJournal::copyBaseFile()
{
    // The document's file is copied in as the base, if it still is the file the journal
    // began from; a copy that turns out otherwise is cut off again.
    JournalBase base;
    {
        const std::lock_guard lock(mutex_);
        base = *baseToCopy_;
    }
    bool paused = false;
    const auto finish = [this, &paused] {
        const std::lock_guard lock(mutex_);
        if (!paused)
            baseToCopy_.reset();
        idle_.notify_all();
    };
    const int in = ::open(base.documentPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat info {};
    if (in < 0 || ::fstat(in, &info) != 0 || !S_ISREG(info.st_mode) || fileIdentityOf(info) != *base.fileIdentity) {
        if (in >= 0)
            ::close(in);
        finish();
        return;
    }
    const std::uint64_t size = base.fileIdentity->size;
    const std::string prefix = journalRecordPrefix(journal::BaseRecord, size);
    std::uint32_t recordCrc = crc32c(0, prefix);
    std::uint32_t contentCrc = 0;
    std::uint64_t at = written_;
    bool ok = writeAt(fd_, prefix, at);
    at += prefix.size();
    std::vector<char> block(CopyBlock);
    std::uint64_t copied = 0;
    while (ok && copied < size) {
        {
            const std::lock_guard lock(mutex_);
            if (stopping_ || baseCopyPaused_) {
                paused = baseCopyPaused_ && !stopping_;
                ok = false;
                break;
            }
        }
        const ssize_t got = ::read(in, block.data(), static_cast<std::size_t>(std::min<std::uint64_t>(CopyBlock, size - copied)));
        if (got <= 0) {
            ok = got < 0 && errno == EINTR;
            continue;
        }
        const std::string_view piece(block.data(), static_cast<std::size_t>(got));
        recordCrc = crc32c(recordCrc, piece);
        contentCrc = crc32c(contentCrc, piece);
        ok = writeAt(fd_, piece, at);
        at += piece.size();
        copied += piece.size();
    }
    ::close(in);
    std::string trailer;
    putU32(trailer, recordCrc);
    ok = ok && contentCrc == base.fileChecksum && writeAt(fd_, trailer, at) && ::fdatasync(fd_) == 0;
    if (ok) {
        written_ = at + trailer.size();
    } else {
        [[maybe_unused]] const int cut = ::ftruncate(fd_, static_cast<off_t>(written_));
    }
    finish();
}
