// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/journal/recovery_journal.h"

#include "document/journal/journal_directory.h"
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

// The base copy goes on at most this many bytes per step, so flushed edits wait for one step at
// most. A file of 2.5 MiB takes three steps: 1 MiB, 1 MiB, then the remaining 512 KiB.
constexpr std::size_t CopyBlock = 1 << 20;

// Writes at an explicit offset, so the descriptor's own file position plays no part. A short write
// is carried on from where it ended. On false, errno still tells why, and callers must read it
// before any other call can change it.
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

// Gives the disk space of a stretch back (it reads as zeros); nothing where the file
// system cannot.
void punchHole(int fd, std::uint64_t at, std::uint64_t length)
{
    // fallocate refuses a length of zero, and punching a hole requires the keep-size flag. The
    // file's length and the offsets of later records stay as they are.
    if (length > 0)
        [[maybe_unused]] const int punched = ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                                                         static_cast<off_t>(at), static_cast<off_t>(length));
}

// All live journals, so that a program ended by exit() (the X server gone, say) still
// writes what they hold.
std::mutex liveMutex;
std::vector<RecoveryJournal*> live;

void flushLiveJournals()
{
    const std::lock_guard lock(liveMutex);
    // liveMutex stays held through each wait, so unregisterLive, and with it the end of a journal,
    // blocks until the handler has finished with the pointer.
    for (RecoveryJournal* journal : live)
        journal->flushAndWait();
}

void registerLive(RecoveryJournal* journal)
{
    // A static local is set up once, even with several threads, so the exit handler is registered
    // once however many journals are opened.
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

RecoveryJournal::RecoveryJournal(const std::string& directory, const JournalBase& base,
                                 std::optional<std::string_view> snapshot)
{
    makeRecoveryDirectory(directory);
    const std::string stem = withTrailingDelimiter(directory) + "document-" + std::to_string(journalClockMilliseconds()) +
                             "-" + std::to_string(::getpid());
    // O_EXCL makes an existing name fail with EEXIST, and the next attempt adds "-1", "-2" and so
    // on to the stem. Any other error, or too many taken names, ends in a Failure.
    for (int attempt = 0; fd_ < 0; ++attempt) {
        path_ = stem + (attempt ? "-" + std::to_string(attempt) : std::string()) + ".journal";
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0 && (errno != EEXIST || attempt > 100))
            throw Failure("Unable to create file \"" + path_ + "\": " + std::strerror(errno));
    }
    ::flock(fd_, LOCK_EX | LOCK_NB);
    std::string start = journalStart(base, journalClockMilliseconds());
    // Text given here becomes the base record at once. Otherwise a document with a file leaves
    // baseToCopy_ set, and the worker thread copies that file in later. With neither, the journal
    // starts without a base.
    if (snapshot)
        appendJournalRecord(start, journal::BaseRecord, *snapshot);
    else if (base.fileIdentity)
        baseToCopy_ = base;
    // The new file's name reaches the disk too, or a power cut could lose the journal.
    if (!writeAt(fd_, start, 0) || !syncDirectory(directory)) {
        // Taken before unlink and close, which may change errno.
        const std::string reason = std::strerror(errno);
        ::unlink(path_.c_str());
        ::close(fd_);
        throw Failure("Unable to write file \"" + path_ + "\": " + reason);
    }
    written_ = start.size();
    startThread();
}

RecoveryJournal::RecoveryJournal(std::string path, int fd, std::uint64_t wholeLength, std::optional<Text> text)
    : path_(std::move(path)), fd_(fd)
{
    // A torn end goes, so that new records follow the last whole one.
    if (::ftruncate(fd_, static_cast<off_t>(wholeLength)) != 0)
        error_ = std::strerror(errno);
    // Later records go here. If the file holds 500 bytes and the last whole record ends at 480,
    // writing resumes at 480.
    written_ = wholeLength;
    // The recovered text is queued as a snapshot ahead of any new edit, so those edits are counted
    // from it. No lock is needed, as the thread has not started. The parts are views, so the piece
    // takes over the storage that keeps their bytes alive.
    if (text) {
        Piece piece;
        piece.isSnapshot = true;
        piece.parts = std::move(text->parts);
        piece.storage = std::move(text->storage);
        queue_.push_back(std::move(piece));
    }
    startThread();
}

RecoveryJournal::~RecoveryJournal()
{
    if (fd_ < 0)
        return;
    // Flushing comes before stopping: run() writes newly queued pieces before it heeds stopping_.
    // The descriptor may be closed only after the thread has been joined, since the thread writes
    // to it.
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
    // Leaving the live list comes first, so the exit handler cannot pick up a journal whose thread
    // is going away.
    unregisterLive(this);
    {
        // Setting the flag under the mutex keeps the thread from missing the wake-up between
        // testing its condition and falling asleep.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

// Joins an insertion to the last pending edit when it starts where that edit's text ends: "ab" at
// 10, then "c" at 12, becomes "abc" at 10. This also joins a replacement: 3 bytes removed at 5,
// then "x" inserted at 5, is one edit. The edit calls and flush() use pending_ and records_
// without a lock, so they must not overlap.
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
        // Only a last edit that inserted nothing can grow this way. After one byte removed at 10,
        // Backspace removes 9 and gives two bytes at 9; Delete removes 10 again and gives two
        // bytes at 10.
        if (last.inserted.empty() && (position + length == last.position || position == last.position)) {
            // Backspace or Delete held down.
            last.position = std::min(last.position, position);
            last.removed += length;
            last.time = time;
            return;
        }
        // The removal must lie within the inserted text and reach its end. With "abc" inserted at
        // 10, removing one byte at 12 leaves "ab". A removal that starts before 10 gets an edit of
        // its own, as it also takes older text.
        if (position >= last.position && position + length == last.position + last.inserted.size()) {
            // Back over what was just typed.
            last.inserted.resize(last.inserted.size() - length);
            last.time = time;
            return;
        }
    }
    pending_.push_back({position, length, std::string(), time});
}

// Encodes the pending edits into records_ and empties pending_, so later typing cannot join an
// edit made before this change. Positions in each record depend on the records before it.
void RecoveryJournal::editedMany(std::uint64_t offset, const TextEdits& edits)
{
    // After the edits before them, in their order.
    for (const JournalEdit& edit : pending_)
        appendEditRecord(records_, edit);
    pending_.clear();
    appendManyEditsRecord(records_, offset, edits, journalClockMilliseconds());
}

void RecoveryJournal::flush()
{
    if ((pending_.empty() && records_.empty()) || fd_ < 0)
        return;
    Piece piece;
    // records_ holds edits older than those in pending_, so it goes first. It is cleared after the
    // move because a moved-from string may hold anything.
    piece.records = std::move(records_);
    records_.clear();
    for (const JournalEdit& edit : pending_)
        appendEditRecord(piece.records, edit);
    pending_.clear();
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(piece));
    }
    wake_.notify_all();
}

// Returns once the queue is written, a write has failed, or the journal is stopping. Returning
// therefore does not prove that the edits reached the disk; lastError() tells of a failure.
void RecoveryJournal::flushAndWait()
{
    flush();
    std::unique_lock lock(mutex_);
    // A journal that cannot be written (a full disk) is not waited on.
    idle_.wait(lock, [this] { return stopping_ || (queue_.size() <= blockedAt_ && !writing_); });
}

void RecoveryJournal::discard()
{
    if (fd_ < 0)
        return;
    pending_.clear();
    records_.clear();
    {
        const std::lock_guard lock(mutex_);
        queue_.clear();
        // blockedAt_ counts pieces in the queue, so it is reset together with it.
        blockedAt_ = 0;
    }
    stopThread();
    ::unlink(path_.c_str());
    ::close(fd_);
    // Makes the destructor, flush() and a second discard() do nothing.
    fd_ = -1;
}

bool RecoveryJournal::wantsSnapshot() const
{
    const std::lock_guard lock(mutex_);
    return wantsSnapshot_;
}

void RecoveryJournal::snapshot(std::string text)
{
    // The text already contains the pending edits. Written after the snapshot instead, they would
    // be applied to it a second time on recovery.
    flush();
    Piece piece;
    piece.isSnapshot = true;
    piece.own = std::move(text);
    {
        const std::lock_guard lock(mutex_);
        wantsSnapshot_ = false;
        // The text is whole now: the file is no longer needed as its base.
        baseToCopy_.reset();
        queue_.push_back(std::move(piece));
    }
    wake_.notify_all();
}

bool RecoveryJournal::holdsItsBase() const
{
    const std::lock_guard lock(mutex_);
    // Pieces held back by a failed write still count as unfinished, and so does a paused copy.
    // Edits not yet flushed are not looked at.
    return !baseToCopy_ && !wantsSnapshot_ && !copyUnderWay_ && queue_.empty() && !writing_;
}

std::string RecoveryJournal::lastError() const
{
    const std::lock_guard lock(mutex_);
    return error_;
}

// The caller must hold mutex_. An error holds the copy back until a later write of queued pieces
// succeeds and clears it.
bool RecoveryJournal::copyWanted() const
{
    return baseToCopy_ && !baseCopyPaused_ && !stopping_ && error_.empty();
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
        // Pieces that failed before do not wake the thread by themselves: the queue must grow
        // beyond blockedAt_.
        wake_.wait(lock, [this] {
            return stopping_ || queue_.size() > blockedAt_ || copyWanted() || (copyUnderWay_ && baseCopyPaused_);
        });
        // Edits first, always.
        if (queue_.size() > blockedAt_) {
            std::deque<Piece> pieces;
            // Taking the whole queue lets callers add pieces while the disk is busy. writing_ then
            // shows that work is under way although the queue is empty.
            pieces.swap(queue_);
            writing_ = true;
            lock.unlock();
            const bool ok = writePieces(pieces);
            const int error = errno;
            lock.lock();
            writing_ = false;
            if (ok) {
                error_.clear();
                blockedAt_ = 0;
            } else {
                // Nothing half-written stays; the pieces are tried again with the next
                // ones, rather than at once, which on a full disk would spin.
                error_ = std::strerror(error);
                // Put back from last to first, ahead of anything queued meanwhile. If A and B
                // failed while C arrived, the queue is A, B, C and blockedAt_ is 3; a fourth piece
                // makes all four be tried.
                for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece)
                    queue_.push_front(std::move(*piece));
                blockedAt_ = queue_.size();
            }
            idle_.notify_all();
            continue;
        }
        if (copyUnderWay_ && (baseCopyPaused_ || stopping_)) {
            lock.unlock();
            // Keeps baseToCopy_, so after a resume the copy starts over from its first byte in a
            // new reservation.
            endCopy(false, false);
            lock.lock();
            idle_.notify_all();
            continue;
        }
        if (stopping_)
            break;
        if (copyWanted()) {
            // Marks a step running without the lock, which pauseBaseCopy() must wait out.
            copying_ = true;
            lock.unlock();
            copyStep();
            lock.lock();
            copying_ = false;
            idle_.notify_all();
        }
    }
    const bool copyLeft = copyUnderWay_;
    lock.unlock();
    if (copyLeft)
        endCopy(false, false);
    idle_.notify_all();
}

// Writes a batch after the last whole record and syncs it once. written_ moves only when
// everything succeeded, so a failed batch is cut off and can be written again at the same place.
bool RecoveryJournal::writePieces(std::deque<Piece>& pieces)
{
    std::uint64_t at = written_;
    bool ok = true;
    for (const Piece& piece : pieces) {
        if (!piece.isSnapshot) {
            ok = writeAt(fd_, piece.records, at);
            at += piece.records.size();
        } else {
            const std::vector<std::string_view> own{piece.own};
            const std::vector<std::string_view>& parts = piece.parts.empty() ? own : piece.parts;
            // The length stands before the payload, so it is summed first. The checksum runs on
            // through prefix and parts without joining them in memory. A text of 10 bytes takes 9
            // + 10 + 4 = 23 bytes.
            std::uint64_t length = 0;
            for (const std::string_view part : parts)
                length += part.size();
            const std::string prefix = journalRecordPrefix(journal::SnapshotRecord, length);
            std::uint32_t crc = crc32c(0, prefix);
            ok = writeAt(fd_, prefix, at);
            at += prefix.size();
            for (const std::string_view part : parts) {
                if (!ok)
                    break;
                crc = crc32c(crc, part);
                ok = writeAt(fd_, part, at);
                at += part.size();
            }
            std::string trailer;
            putU32(trailer, crc);
            ok = ok && writeAt(fd_, trailer, at);
            at += trailer.size();
        }
        if (!ok)
            break;
    }
    ok = ok && ::fdatasync(fd_) == 0;
    if (ok) {
        written_ = at;
    } else {
        // run() reads errno for its message, so the value must outlast the truncation.
        const int error = errno;
        [[maybe_unused]] const int cut = ::ftruncate(fd_, static_cast<off_t>(written_));
        errno = error;
    }
    return ok;
}

// Does one block of the base copy, opening the file and reserving room on the first call. It runs
// on the worker thread without mutex_, which it and endCopy() take themselves. The worker alone
// uses copy_, and written_ once started, so neither needs the lock.
void RecoveryJournal::copyStep()
{
    JournalBase base;
    {
        const std::lock_guard lock(mutex_);
        // A snapshot taken since the copy was wanted made the file needless.
        if (!baseToCopy_)
            return;
        // A copy of its own, as snapshot() may reset baseToCopy_ during the step.
        base = *baseToCopy_;
    }
    if (!copy_) {
        // The base's bytes go into a reserved record; edits go on after it meanwhile.
        const int file = ::open(base.documentPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        struct stat info {};
        if (file < 0 || ::fstat(file, &info) != 0 || !S_ISREG(info.st_mode) ||
            static_cast<std::uint64_t>(info.st_size) != base.fileIdentity->size) {
            if (file >= 0)
                ::close(file);
            // The file no longer matches what was loaded, so it cannot serve as the base; a
            // snapshot is asked for instead.
            endCopy(true, true);
            return;
        }
        Copy copy;
        copy.file = file;
        copy.size = base.fileIdentity->size;
        copy.reservedAt = written_;
        std::string head;
        appendJournalRecord(head, journal::ReservationRecord, reservationPayload(copy.size));
        const std::string prefix = journalRecordPrefix(journal::BaseRecord, copy.size);
        head += prefix;
        // Covers the base record alone; the reservation before it already carries its own
        // checksum.
        copy.recordCrc = crc32c(0, prefix);
        copy.payloadAt = written_ + head.size();
        copy_ = copy;
        {
            const std::lock_guard lock(mutex_);
            copyUnderWay_ = true;
        }
        // On failure written_ has not moved, so the next records overwrite whatever part of the
        // head was written.
        if (!writeAt(fd_, head, written_)) {
            const int error = errno;
            endCopy(true, false);
            const std::lock_guard lock(mutex_);
            error_ = std::strerror(error);
            return;
        }
        // Steps over the whole reserved record, so edits land behind it while it fills. With
        // written_ at 200, a head of 30 bytes and a file of 1000, the payload starts at 230 and
        // edits go on at 1234.
        written_ = copy.payloadAt + copy.size + journal::RecordTrailer;
    }
    Copy& copy = *copy_;
    std::vector<char> block(static_cast<std::size_t>(std::min<std::uint64_t>(CopyBlock, copy.size - copy.copied)));
    // An empty file has nothing to read and goes straight on to its checksum and trailer.
    if (!block.empty()) {
        ssize_t got;
        do {
            got = ::pread(copy.file, block.data(), block.size(), static_cast<off_t>(copy.copied));
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            endCopy(true, true); // shorter than it was, or unreadable
            return;
        }
        const std::string_view piece(block.data(), static_cast<std::size_t>(got));
        copy.recordCrc = crc32c(copy.recordCrc, piece);
        // Two checksums are kept: recordCrc includes the prefix and ends the record, while
        // contentCrc covers the file's bytes alone, to compare with fileChecksum.
        copy.contentCrc = crc32c(copy.contentCrc, piece);
        if (!writeAt(fd_, piece, copy.payloadAt + copy.copied)) {
            const int error = errno;
            endCopy(true, false);
            const std::lock_guard lock(mutex_);
            error_ = std::strerror(error);
            return;
        }
        copy.copied += piece.size();
    }
    if (copy.copied < copy.size)
        return;
    // Whole: the base, when its bytes are still the ones loaded.
    if (copy.contentCrc != base.fileChecksum) {
        endCopy(true, true);
        return;
    }
    std::string trailer;
    // The checksum goes in last. Until it is there the record counts as incomplete, and readers
    // skip it.
    putU32(trailer, copy.recordCrc);
    if (!writeAt(fd_, trailer, copy.payloadAt + copy.size) || ::fdatasync(fd_) != 0) {
        const int error = errno;
        endCopy(true, false);
        const std::lock_guard lock(mutex_);
        error_ = std::strerror(error);
        return;
    }
    ::close(copy.file);
    copy_.reset();
    const std::lock_guard lock(mutex_);
    copyUnderWay_ = false;
    baseToCopy_.reset();
}

// Without giveUp the copy may be started again later; with it the file is dropped as a source, and
// askForSnapshot then has wantsSnapshot() report true. Takes mutex_, so it must be called without
// it. copy_ is empty when the file was refused before any room was reserved.
void RecoveryJournal::endCopy(bool giveUp, bool askForSnapshot)
{
    if (copy_) {
        // The reserved record stays, incomplete: readers skip it. Its bytes go.
        punchHole(fd_, copy_->payloadAt, copy_->copied);
        ::close(copy_->file);
        copy_.reset();
    }
    const std::lock_guard lock(mutex_);
    copyUnderWay_ = false;
    if (giveUp) {
        baseToCopy_.reset();
        if (askForSnapshot)
            wantsSnapshot_ = true;
    }
}

// On return no step is running and, unless the journal is stopping, the copy's file is closed. No
// new step starts until resumeBaseCopy(), since copyWanted() sees the flag.
void RecoveryJournal::pauseBaseCopy()
{
    std::unique_lock lock(mutex_);
    baseCopyPaused_ = true;
    wake_.notify_all();
    // A copy under way stops within one block; what it wrote goes again.
    idle_.wait(lock, [this] { return !copying_ && (!copyUnderWay_ || stopping_); });
}

void RecoveryJournal::resumeBaseCopy()
{
    const std::lock_guard lock(mutex_);
    baseCopyPaused_ = false;
    wake_.notify_all();
}
