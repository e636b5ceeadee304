// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "document/journal/journal_format.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// The journal of one document. Edits are recorded on the caller's thread at the cost of
// their own size; a thread of the journal's own writes them and flushes them to disk.
class RecoveryJournal {
public:
    // Documents with a file larger than this are not copied on the caller's thread:
    // their file is copied into the journal by the journal's thread.
    static constexpr std::size_t SnapshotLimit = 1 << 20;

    // Begins a journal in `directory` (made 0700 when missing) for a document about to
    // be edited. `snapshot` is its text now, when the caller has it; without one the
    // journal's thread copies the document's file in, if it still is what the base
    // describes. Throws Failure when the journal cannot be made.
    RecoveryJournal(const std::string& directory, const JournalBase& base, std::optional<std::string_view> snapshot);
    // Goes on with a journal found at start: `fd` is its open, locked file, of which the
    // first `wholeLength` bytes are whole records (a torn end is cut off).
    RecoveryJournal(std::string path, int fd, std::uint64_t wholeLength);
    // Writes what is pending and keeps the file: the work is not saved.
    ~RecoveryJournal();
    RecoveryJournal(const RecoveryJournal&) = delete;
    RecoveryJournal& operator=(const RecoveryJournal&) = delete;

    void inserted(std::uint64_t position, std::string_view bytes);
    void removed(std::uint64_t position, std::uint64_t length);
    bool hasPending() const { return !pending_.empty(); }

    // Hands what is pending to the journal's thread, which writes it and flushes it.
    void flush();
    // Writes what is pending and waits until everything is on disk.
    void flushAndWait();
    // The work is safe: the journal goes, with whatever is pending.
    void discard();
    // A save of the document is about to be written: a copy of its file still going on
    // in the journal's thread is given up at once (it would only slow the save down,
    // and a saved document ends the journal), and none starts until resumed. The edits
    // keep applying to the document's file, which a save that fails leaves as it was.
    void pauseBaseCopy();
    // The save failed: the copy starts again, unless edits were written meanwhile (they
    // then apply to the document's file itself, as when no copy was made).
    void resumeBaseCopy();

    const std::string& path() const { return path_; }
    // What went wrong when writing (a full disk, say); empty while nothing did.
    std::string lastError() const;

private:
    void startThread();
    void run();
    void copyBaseFile();
    void writeAll(std::string_view bytes);
    void stopThread();

    std::string path_;
    int fd_ = -1;
    std::vector<JournalEdit> pending_; // on the caller's thread; merged where typing allows

    // Shared with the journal's thread.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::string queued_;  // whole records, to be written
    bool writing_ = false;
    bool stopping_ = false;
    bool baseCopyPaused_ = false;
    bool copying_ = false;
    std::string error_;
    std::optional<JournalBase> baseToCopy_;
    std::uint64_t written_ = 0;   // the file's length of whole records written
    std::thread thread_;
};

// Where the journals of the editor are kept: the per-user state directory.
std::string recoveryDirectory();
