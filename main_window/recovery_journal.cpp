// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/recovery_journal.h"

#include "toolkit/application_names.h"
#include "toolkit/crc32c.h"
#include "toolkit/failure.h"
#include "toolkit/folders.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Logs a document's edits to disk as checksummed records and rebuilds the text from them. Edits
// gather in pending_, flush() turns them into records in queued_ under mutex_, and the journal's
// own thread writes and syncs them. On disk come the magic bytes, a header, a base holding the
// starting text, then the edits in order. The base is written at once from a snapshot, or copied
// by the thread from the document's file ahead of the edits. readJournal() takes whole records up
// to the first torn or damaged one and applies the edits to the base through EditedText.
constexpr std::string_view Magic = "TBJRNL01";
constexpr std::uint32_t FormatVersion = 1;
constexpr char HeaderRecord = 'H';
constexpr char BaseRecord = 'B';
constexpr char EditRecord = 'E';
constexpr std::size_t RecordPrefix = 9; // kind and payload length
// The CRC-32C of the prefix and the payload together, so a damaged kind or length is noticed as
// well as damaged contents.
constexpr std::size_t RecordTrailer = 4;
// Also how much of a base is copied between two looks at stopping_ and baseCopyPaused_, so a
// larger block makes pauseBaseCopy() and stopThread() wait longer.
constexpr std::size_t CopyBlock = 1 << 20;

std::int64_t nowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Least significant byte first whatever the machine's own order: 258 becomes the bytes 2, 1, 0, 0.
// getU32 reads it back the same way.
void putU32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void putU64(std::string& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Bounds are the caller's to check: at + 8 must not pass the end of bytes.
std::uint64_t getU64(std::string_view bytes, std::size_t at)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::uint32_t getU32(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::string recordPrefix(char kind, std::uint64_t payloadLength)
{
    std::string prefix(1, kind);
    putU64(prefix, payloadLength);
    return prefix;
}

// The checksum starts at this record's first byte, not at the start of out, because flush() and
// the constructor put several records into one string.
void appendRecord(std::string& out, char kind, std::string_view payload)
{
    const std::size_t start = out.size();
    out += recordPrefix(kind, payload.size());
    out += payload;
    putU32(out, crc32c(0, std::string_view(out).substr(start)));
}

// readJournal() reads these fields at fixed offsets, so their order and widths can't change
// without a new FormatVersion. The identity is written even when there is none, with the flag
// before it at 0, to keep the later offsets the same. The path has no fixed length and so comes
// last.
std::string headerPayload(const JournalBase& base)
{
    std::string payload;
    putU32(payload, FormatVersion);
    putU64(payload, static_cast<std::uint64_t>(nowMilliseconds()));
    payload += static_cast<char>(base.fileIdentity ? 1 : 0);
    const FileIdentity identity = base.fileIdentity.value_or(FileIdentity{});
    putU64(payload, identity.device);
    putU64(payload, identity.inode);
    putU64(payload, identity.size);
    putU64(payload, static_cast<std::uint64_t>(identity.modifiedSeconds));
    putU64(payload, static_cast<std::uint64_t>(identity.modifiedNanoseconds));
    putU32(payload, base.fileChecksum);
    putU64(payload, base.documentPath.size());
    payload += base.documentPath;
    return payload;
}

// Directories made for the journals are the user's alone.
void makePrivateDirectories(const std::string& directory)
{
    // Each slash after the first character ends one level: "/a/b/" makes "/a", then "/a/b". A last
    // part without a slash after it would not be made, which is why the constructor adds the
    // delimiter first. A level that exists is left as it is, mode included.
    for (std::size_t slash = directory.find('/', 1); slash != std::string::npos; slash = directory.find('/', slash + 1)) {
        const std::string level = directory.substr(0, slash);
        if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
            throw Failure("Unable to create directory \"" + level + "\": " + std::strerror(errno));
    }
}

// pwrite may take fewer bytes than it was given, so the rest is written from where it stopped. On
// false, part of the bytes may be in the file; the callers cut the file back or remove it.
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
    // Held for the whole round: a journal being destroyed on another thread waits in
    // unregisterLive() until its flush is done, so the pointers stay good.
    const std::lock_guard lock(liveMutex);
    for (RecoveryJournal* journal : live)
        journal->flushAndWait();
}

void registerLive(RecoveryJournal* journal)
{
    // The handler is registered once, with the first journal. As exit handlers run in reverse
    // order, one registered after live was constructed runs before live is destroyed.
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

// A snapshot becomes the base at once. Without one, a document with a file identity has its file
// copied in later by the thread. With neither, no base is written, and readJournal() has nothing
// to apply the edits to.
RecoveryJournal::RecoveryJournal(const std::string& directory, const JournalBase& base,
                                 std::optional<std::string_view> snapshot)
{
    makePrivateDirectories(withTrailingDelimiter(directory));
    const std::string stem = withTrailingDelimiter(directory) + "document-" + std::to_string(nowMilliseconds()) + "-" +
                             std::to_string(::getpid());
    // O_EXCL refuses a name already in use, so two journals begun in the same millisecond by one
    // process don't share a file: the second gets "-1" before ".journal". A clash is retried up to
    // attempt 100; other errors throw at once.
    for (int attempt = 0; fd_ < 0; ++attempt) {
        path_ = stem + (attempt ? "-" + std::to_string(attempt) : std::string()) + ".journal";
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ < 0 && (errno != EEXIST || attempt > 100))
            throw Failure("Unable to create file \"" + path_ + "\": " + std::strerror(errno));
    }
    ::flock(fd_, LOCK_EX | LOCK_NB);
    std::string start(Magic);
    appendRecord(start, HeaderRecord, headerPayload(base));
    if (snapshot)
        appendRecord(start, BaseRecord, *snapshot);
    else if (base.fileIdentity)
        baseToCopy_ = base;
    // The destructor doesn't run for an object whose constructor throws, so the file is removed
    // and closed here by hand.
    if (!writeAt(fd_, start, 0)) {
        // Taken before unlink and close, which may change errno.
        const std::string reason = std::strerror(errno);
        ::unlink(path_.c_str());
        ::close(fd_);
        throw Failure("Unable to write file \"" + path_ + "\": " + reason);
    }
    // Set before the thread starts; from then on the thread alone moves written_, which is why it
    // reads it without the mutex.
    written_ = start.size();
    startThread();
}

// Goes on with an existing journal. wholeLength must be the end of a whole record, as
// readJournal() reports it, since readers stop at the first record that doesn't check out and
// would miss what follows. The descriptor is closed by this object.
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
    // discard() has already stopped the thread and closed the file.
    if (fd_ < 0)
        return;
    flush();
    stopThread();
    ::close(fd_);
}

// Comes last in both constructors, because the thread uses fd_, written_ and baseToCopy_ as soon
// as it runs.
void RecoveryJournal::startThread()
{
    registerLive(this);
    thread_ = std::thread([this] { run(); });
}

// The journal leaves the live list first, so the exit handler can't reach it while its thread
// ends. Setting stopping_ under the mutex keeps the thread from missing it between testing its
// condition and going to sleep. What is still queued gets one more try at being written before the
// thread ends.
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

// Text that goes on where the last edit's text ended is joined to it: "ab" at 10, then "c" at 12,
// becomes "abc" at 10. Text typed at the place of a removal joins that too, making one edit that
// replaces. pending_ has no lock, as the thread doesn't touch it, so calls that use it must not
// overlap.
void RecoveryJournal::inserted(std::uint64_t position, std::string_view bytes)
{
    const std::int64_t time = nowMilliseconds();
    if (!pending_.empty()) {
        Edit& last = pending_.back();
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
    const std::int64_t time = nowMilliseconds();
    if (!pending_.empty()) {
        Edit& last = pending_.back();
        // Backspace: one byte at 9, then one at 8, becomes two at 8. Delete: one byte at 9 twice
        // becomes two at 9.
        if (last.inserted.empty() && (position + length == last.position || position == last.position)) {
            // Backspace or Delete held down.
            last.position = std::min(last.position, position);
            last.removed += length;
            last.time = time;
            return;
        }
        // Only a removal that ends exactly where the inserted text ends and begins inside it can
        // shorten it: after "abc" at 10, removing one byte at 12 leaves "ab". One that reaches
        // back past last.position becomes an edit of its own.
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
    for (const Edit& edit : pending_) {
        // Three 8-byte numbers, 24 bytes, then the inserted text to the payload's end. Inserting
        // "abc" gives a payload of 27 bytes and a record of 9 + 27 + 4 = 40.
        std::string payload;
        putU64(payload, edit.position);
        putU64(payload, edit.removed);
        putU64(payload, static_cast<std::uint64_t>(edit.time));
        payload += edit.inserted;
        appendRecord(records, EditRecord, payload);
    }
    pending_.clear();
    {
        // The records are built before the lock is taken, so the mutex is held just for the append
        // and the thread finds whole records in the queue.
        const std::lock_guard lock(mutex_);
        queued_ += records;
    }
    wake_.notify_all();
}

// Returns once the queue is on disk and a base copy that isn't paused has ended, or once writing
// has failed. It returning is therefore no proof of success; lastError() tells.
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
    // Both stores are emptied before the thread is stopped, or it would first write out edits that
    // are about to be deleted.
    pending_.clear();
    {
        const std::lock_guard lock(mutex_);
        queued_.clear();
    }
    stopThread();
    ::unlink(path_.c_str());
    ::close(fd_);
    // Makes a later flush(), discard() or the destructor do nothing.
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
    // The mutex is held except while waiting and during disk work, so flush() isn't kept waiting
    // by a slow disk. copying_ and writing_ tell flushAndWait() and pauseBaseCopy() about work
    // done with it released.
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queued_.empty() || (baseToCopy_ && !baseCopyPaused_); });
        // The copy goes before any queued edits, since readJournal() accepts a base only as the
        // second record. When stopping, it is skipped and the edits then apply to the document's
        // file itself.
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
        // Kept before the mutex is locked again, which could change errno.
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
            // Back in front of what was queued meanwhile, because each edit's position counts on
            // all the edits before it. written_ hasn't moved, so the next try starts at the same
            // offset.
            queued_.insert(0, batch);
            if (stopping_)
                break;
            idle_.notify_all();
            const std::size_t failed = queued_.size();
            // Waits for the queue to grow past the failed size, which the next flush() with edits
            // brings about, or for the journal to stop.
            wake_.wait(lock, [this, failed] { return stopping_ || queued_.size() > failed; });
        }
        idle_.notify_all();
    }
    idle_.notify_all();
}

// Once this returns, the thread doesn't have the document's file open for copying and won't open
// it until resumeBaseCopy(). The flag is set before the wait, so a copy can't begin in between.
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
    // A paused copy stays in baseToCopy_ and starts over from the beginning on resume. One that
    // finished, failed or was stopped is cleared, so the thread doesn't try it again.
    const auto finish = [this, &paused] {
        const std::lock_guard lock(mutex_);
        if (!paused)
            baseToCopy_.reset();
        idle_.notify_all();
    };
    // O_NONBLOCK keeps the open from hanging should the path now name a pipe. The checks that
    // follow use the open descriptor, so they are about the very file that is read.
    const int in = ::open(base.documentPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat info {};
    if (in < 0 || ::fstat(in, &info) != 0 || !S_ISREG(info.st_mode) || fileIdentityOf(info) != *base.fileIdentity) {
        if (in >= 0)
            ::close(in);
        finish();
        return;
    }
    const std::uint64_t size = base.fileIdentity->size;
    // The length goes out before the contents, so exactly size bytes have to follow. A file that
    // ends sooner fails the copy.
    const std::string prefix = recordPrefix(BaseRecord, size);
    // Two checksums run side by side: the record's own, which covers the prefix, and one of the
    // contents alone, to compare with the document's fileChecksum.
    std::uint32_t recordCrc = crc32c(0, prefix);
    std::uint32_t contentCrc = 0;
    // A local offset: written_ moves only when the whole record is on disk, so a failed copy can
    // be cut off at written_.
    std::uint64_t at = written_;
    bool ok = writeAt(fd_, prefix, at);
    at += prefix.size();
    std::vector<char> block(CopyBlock);
    std::uint64_t copied = 0;
    while (ok && copied < size) {
        {
            const std::lock_guard lock(mutex_);
            if (stopping_ || baseCopyPaused_) {
                // Stopping outweighs a pause: the copy is then given up rather than kept for
                // later.
                paused = baseCopyPaused_ && !stopping_;
                ok = false;
                break;
            }
        }
        const ssize_t got = ::read(in, block.data(), static_cast<std::size_t>(std::min<std::uint64_t>(CopyBlock, size - copied)));
        if (got <= 0) {
            // An interrupted read leaves ok true and is tried again. The end of the file or
            // another error makes it false and ends the loop.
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
    // The contents are checked before the trailer is written. Until the trailer is there,
    // readJournal() takes the record for a torn one, so a crash during the copy can't leave a
    // wrong base behind.
    ok = ok && contentCrc == base.fileChecksum && writeAt(fd_, trailer, at) && ::fdatasync(fd_) == 0;
    if (ok) {
        written_ = at + trailer.size();
    } else {
        [[maybe_unused]] const int cut = ::ftruncate(fd_, static_cast<off_t>(written_));
    }
    finish();
}

namespace {

// Text built from a base by edits, in small blocks, so that an edit anywhere moves at
// most a block's bytes: a block is a view of the base until an edit makes it its own.
// Where a position lies is found in a Fenwick tree of the blocks' sizes, in steps that
// grow with the logarithm of the number of blocks.
class EditedText {
public:
    explicit EditedText(std::string_view base)
    {
        for (std::size_t at = 0; at < base.size(); at += BlockSize)
            blocks_.push_back({base.substr(at, BlockSize), {}, false});
        size_ = base.size();
        rebuild();
    }

    // Returns false and changes nothing when the edit doesn't fit the text. The test subtracts
    // rather than adds, so huge 64-bit values can't wrap around and pass.
    bool apply(std::uint64_t position, std::uint64_t removed, std::string_view inserted)
    {
        if (position > size_ || removed > size_ - position)
            return false;
        if (blocks_.empty()) {
            blocks_.push_back({{}, {}, true});
            rebuild();
        }
        auto [index, offset] = locate(position);
        // Removal: from this block, then from the blocks after it.
        std::uint64_t left = removed;
        // own() gives the block its own copy of the text here, which the erase and the later
        // insert into the same block depend on.
        const std::size_t here = static_cast<std::size_t>(std::min<std::uint64_t>(left, own(index).own.size() - offset));
        blocks_[index].own.erase(offset, here);
        add(index, -static_cast<std::int64_t>(here));
        left -= here;
        // Blocks emptied by this stay in the list with size 0; locate() passes over them and
        // parts() leaves them out.
        for (std::size_t next = index + 1; left > 0 && next < blocks_.size(); ++next) {
            const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, blocks_[next].size()));
            own(next).own.erase(0, take);
            add(next, -static_cast<std::int64_t>(take));
            left -= take;
        }
        blocks_[index].own.insert(offset, inserted);
        add(index, static_cast<std::int64_t>(inserted.size()));
        size_ = size_ - removed + inserted.size();
        // A block that grew much is split, so that later edits in it stay cheap.
        if (blocks_[index].own.size() > 16 * BlockSize) {
            const std::string whole = std::move(blocks_[index].own);
            std::vector<Block> pieces;
            for (std::size_t at = 0; at < whole.size(); at += BlockSize)
                pieces.push_back({{}, whole.substr(at, BlockSize), true});
            blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(index));
            blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(index), pieces.begin(), pieces.end());
            rebuild();
        }
        return true;
    }

    // The views point into the blocks or the base, so they hold until the next apply() and no
    // longer than this object and the base live.
    std::vector<std::string_view> parts() const
    {
        std::vector<std::string_view> out;
        for (const Block& block : blocks_)
            if (block.size() > 0)
                out.push_back(block.owned ? std::string_view(block.own) : block.view);
        return out;
    }

private:
    static constexpr std::size_t BlockSize = 4 << 10;

    struct Block {
        std::string_view view;
        std::string own;
        bool owned;
        std::size_t size() const { return owned ? own.size() : view.size(); }
    };

    Block& own(std::size_t index)
    {
        Block& block = blocks_[index];
        if (!block.owned) {
            block.own.assign(block.view);
            block.owned = true;
        }
        return block;
    }

    // Builds the tree in one pass: each entry, complete when reached, is added to its parent. i &
    // (~i + 1) is the lowest set bit of i, so entry 6 passes its sum to 8. top_ becomes the
    // largest power of two not above the block count, 4 for 5 blocks, where locate() starts.
    void rebuild()
    {
        tree_.assign(blocks_.size() + 1, 0);
        for (std::size_t i = 1; i <= blocks_.size(); ++i) {
            tree_[i] += blocks_[i - 1].size();
            const std::size_t parent = i + (i & (~i + 1));
            if (parent <= blocks_.size())
                tree_[parent] += tree_[i];
        }
        top_ = 1;
        while (top_ * 2 <= blocks_.size())
            top_ *= 2;
    }

    void add(std::size_t index, std::int64_t delta)
    {
        for (std::size_t i = index + 1; i < tree_.size(); i += i & (~i + 1))
            tree_[i] = static_cast<std::uint64_t>(static_cast<std::int64_t>(tree_[i]) + delta);
    }

    // The block holding a position and the offset in it; the end of the last block for
    // the end of the text.
    std::pair<std::size_t, std::size_t> locate(std::uint64_t position) const
    {
        // The most blocks whose sizes add up to no more than the position.
        std::size_t count = 0;
        std::uint64_t before = 0;
        // With blocks of 4096, 4096 and 1000 bytes, position 4096 skips step 2 (8192 is too much)
        // and takes step 1, giving block 1, offset 0: a boundary belongs to the later block.
        // Position 9192 takes both steps, counts all three blocks and gives the end of the last.
        for (std::size_t step = top_; step > 0; step /= 2) {
            if (count + step < tree_.size() && before + tree_[count + step] <= position) {
                count += step;
                before += tree_[count];
            }
        }
        if (count == blocks_.size())
            return {count - 1, blocks_.back().size()};
        return {count, static_cast<std::size_t>(position - before)};
    }

    std::vector<Block> blocks_;
    std::vector<std::uint64_t> tree_; // 1-based
    std::size_t top_ = 1;
    std::uint64_t size_ = 0;
};

// The journal's bytes, mapped rather than copied; and the document's file, when the
// edits apply to it.
struct RecoveryStorage {
    const char* mapped = nullptr;
    std::size_t mappedSize = 0;
    std::unique_ptr<char[]> baseFile;
    std::unique_ptr<EditedText> text;
    ~RecoveryStorage()
    {
        if (mapped)
            ::munmap(const_cast<char*>(mapped), mappedSize);
    }
};

bool mapWhole(int fd, RecoveryStorage& storage)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // mmap refuses a length of 0, so an empty file counts as mapped with a null pointer.
    if (info.st_size == 0)
        return true;
    void* at = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (at == MAP_FAILED)
        return false;
    storage.mapped = static_cast<const char*>(at);
    storage.mappedSize = static_cast<std::size_t>(info.st_size);
    return true;
}

bool readWhole(int fd, std::unique_ptr<char[]>& into, std::size_t size)
{
    into.reset(new char[size]);
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::pread(fd, into.get() + filled, size - filled, static_cast<off_t>(filled));
        if (got < 0 && errno == EINTR)
            continue;
        // The end of the file before size bytes means it has shrunk since it was measured.
        if (got <= 0)
            return false;
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

// The document's file, when it still is the one the journal began from.
std::optional<std::string_view> readBaseFile(const JournalBase& base, std::unique_ptr<char[]>& into)
{
    if (!base.fileIdentity)
        return std::nullopt;
    const int fd = ::open(base.documentPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    const std::size_t size = static_cast<std::size_t>(base.fileIdentity->size);
    const bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && fileIdentityOf(info) == *base.fileIdentity;
    const bool read = same && readWhole(fd, into, size);
    ::close(fd);
    // The identity can match although the contents differ, so the checksum decides.
    if (!read || crc32c(0, std::string_view(into.get(), size)) != base.fileChecksum)
        return std::nullopt;
    return std::string_view(into.get(), size);
}

} // namespace

JournalRead readJournal(int fd)
{
    JournalRead result;
    auto storage = std::make_shared<RecoveryStorage>();
    if (!mapWhole(fd, *storage))
        return result;
    const std::string_view bytes(storage->mapped ? storage->mapped : "", storage->mappedSize);
    if (bytes.substr(0, Magic.size()) != Magic)
        return result;

    struct Found {
        char kind;
        std::string_view payload;
        std::uint64_t end;
    };
    std::vector<Found> records;
    // The condition leaves room for at least an empty record of 13 bytes, which keeps the
    // subtraction below from wrapping. The length is compared with what remains before it is used
    // to form end.
    for (std::size_t at = Magic.size(); at + RecordPrefix + RecordTrailer <= bytes.size();) {
        const std::uint64_t length = getU64(bytes, at + 1);
        if (length > bytes.size() - at - RecordPrefix - RecordTrailer)
            break; // torn
        const std::size_t end = at + RecordPrefix + static_cast<std::size_t>(length);
        if (crc32c(0, bytes.substr(at, end - at)) != getU32(bytes, end))
            break; // damaged
        records.push_back({bytes[at], bytes.substr(at + RecordPrefix, static_cast<std::size_t>(length)), end + RecordTrailer});
        at = end + RecordTrailer;
    }

    // The header first: without it nothing else can be made sense of.
    constexpr std::size_t HeaderFixed = 4 + 8 + 1 + 5 * 8 + 4 + 8;
    if (records.empty() || records.front().kind != HeaderRecord || records.front().payload.size() < HeaderFixed)
        return result;
    const std::string_view header = records.front().payload;
    if (getU32(header, 0) != FormatVersion)
        return result;
    RecoveredWork& work = result.work;
    work.lastEdit = static_cast<std::int64_t>(getU64(header, 4));
    if (header[12]) {
        work.base.fileIdentity = FileIdentity{getU64(header, 13), getU64(header, 21), getU64(header, 29),
                                              static_cast<std::int64_t>(getU64(header, 37)),
                                              static_cast<std::int64_t>(getU64(header, 45))};
    }
    work.base.fileChecksum = getU32(header, 53);
    const std::uint64_t pathLength = getU64(header, 57);
    if (pathLength != header.size() - HeaderFixed)
        return result;
    work.base.documentPath = std::string(header.substr(HeaderFixed));
    work.wholeLength = records.front().end;

    // The base: copied into the journal, or else the document's file if unchanged.
    std::optional<std::string_view> base;
    // Index of the first edit record: 2 after a base record, 1 without one.
    std::size_t first = 1;
    if (records.size() > 1 && records[1].kind == BaseRecord) {
        base = records[1].payload;
        work.wholeLength = records[1].end;
        first = 2;
    } else {
        base = readBaseFile(work.base, storage->baseFile);
        if (!base) {
            // The file changed before it was copied in, or (untitled) the text the
            // edits apply to was never written whole.
            if (work.base.fileIdentity)
                result.outcome = JournalOutcome::BaseLost;
            return result;
        }
    }

    storage->text = std::make_unique<EditedText>(*base);
    for (std::size_t i = first; i < records.size(); ++i) {
        const Found& record = records[i];
        // Reading ends at the first record that isn't a usable edit, for the positions in later
        // ones count on it having been applied. What was applied up to there is still recovered.
        if (record.kind != EditRecord || record.payload.size() < 24)
            break;
        if (!storage->text->apply(getU64(record.payload, 0), getU64(record.payload, 8), record.payload.substr(24)))
            break;
        // The system clock can be set back between edits, so the latest time is kept rather than
        // the last.
        work.lastEdit = std::max(work.lastEdit, static_cast<std::int64_t>(getU64(record.payload, 16)));
        work.wholeLength = record.end;
    }

    if (!work.base.documentPath.empty()) {
        const std::optional<FileIdentity> now = fileIdentity(work.base.documentPath);
        // Also true when the file is gone, or when the journal began without a file identity.
        work.fileChanged = !now || !work.base.fileIdentity || *now != *work.base.fileIdentity;
    }
    work.text = storage->text->parts();
    // work.text consists of views into the mapping, the file read in or the edited blocks, so the
    // storage has to live as long as they are used.
    work.storage = storage;
    result.outcome = JournalOutcome::Recovered;
    return result;
}
