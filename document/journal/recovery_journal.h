// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "document/journal/journal_format.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// The journal of one document. Edits are recorded on the caller's thread at the cost of
// their own size; a thread of the journal's own writes them and flushes them to disk,
// within a second of typing whatever the document's size: edits go before anything
// else, and the document's file, when the journal's base is that file, is copied in
// between them, a block at a time.
class RecoveryJournal {
public:
    // Documents with a file larger than this are not copied on the caller's thread:
    // their file is copied into the journal by the journal's thread.
    static constexpr std::size_t SnapshotLimit = 1 << 20;

    // Begins a journal in `directory` (made, the user's alone, when missing) for a
    // document about to be edited. `snapshot` is its text now, when the caller has it;
    // without one the journal's thread copies the document's file in, when it still
    // holds the base's bytes, and else asks for a snapshot (wantsSnapshot). Throws
    // Failure when the journal cannot be made.
    RecoveryJournal(const std::string& directory, const JournalBase& base, std::optional<std::string_view> snapshot);
    // The text a journal stands for, in parts, and what keeps their bytes alive.
    struct Text {
        std::vector<std::string_view> parts;
        std::shared_ptr<void> storage;
    };
    // Goes on with a journal found at start: `fd` is its open, locked file, of which the
    // first `wholeLength` bytes are whole records (a torn end is cut off). `text`, when
    // given, is written into it as a snapshot first: the journal's base was the
    // document's file, which may change.
    RecoveryJournal(std::string path, int fd, std::uint64_t wholeLength, std::optional<Text> text = std::nullopt);
    // Writes what is pending and keeps the file: the work is not saved.
    ~RecoveryJournal();
    RecoveryJournal(const RecoveryJournal&) = delete;
    RecoveryJournal& operator=(const RecoveryJournal&) = delete;

    void inserted(std::uint64_t position, std::string_view bytes);
    void removed(std::uint64_t position, std::uint64_t length);
    // Many edits made at once, counted from `offset`: one record of what they change.
    void editedMany(std::uint64_t offset, const TextEdits& edits);
    bool hasPending() const { return !pending_.empty() || !records_.empty(); }

    // Hands what is pending to the journal's thread, which writes it and flushes it.
    void flush();
    // Writes what is pending and waits until the edits are on disk (not the copy of the
    // document's file, which is given up when the program ends: the file itself is the
    // base while it holds the same bytes).
    void flushAndWait();
    // The work is safe: the journal goes, with whatever is pending.
    void discard();

    // The document's file could not be copied in as it had changed: the text should be
    // written whole (snapshot) for the journal to stand on its own.
    bool wantsSnapshot() const;
    // The whole text now, after every edit reported so far; the edits before it no
    // longer count.
    void snapshot(std::string text);

    // A save of the document is about to be written: a copy of its file still going on
    // in the journal's thread is given up at once (it would only slow the save down,
    // and a saved document ends the journal), and none starts until resumed.
    void pauseBaseCopy();
    // The save failed: the copy starts again (the file, written atomically, is still
    // the base).
    void resumeBaseCopy();

    // Whether everything the journal stands on is in it and on disk: its base copied in
    // or written at its start, or a snapshot, with nothing of it still to write.
    bool holdsItsBase() const;

    const std::string& path() const { return path_; }
    // What went wrong when writing (a full disk, say); empty while nothing did.
    std::string lastError() const;

private:
    // Bytes to write in order: whole records, or a snapshot of the text in parts.
    struct Piece {
        std::string records;
        bool isSnapshot = false;
        std::vector<std::string_view> parts; // a snapshot's text
        std::shared_ptr<void> storage;       // keeps the parts' bytes alive
        std::string own;                     // a snapshot's text when it is the piece's own
    };
    // A copy of the document's file into a reserved base record, under way.
    struct Copy {
        int file = -1;
        std::uint64_t size = 0;
        std::uint64_t copied = 0;
        std::uint64_t payloadAt = 0; // where the base's bytes go
        std::uint64_t reservedAt = 0;
        std::uint32_t recordCrc = 0;
        std::uint32_t contentCrc = 0;
    };

    void startThread();
    void run();
    bool copyWanted() const;
    // Writes the pieces taken from the queue at the end of the file; false on failure.
    bool writePieces(std::deque<Piece>& pieces);
    // One block of the document's file; the copy ends when the whole file is in, when
    // it no longer holds the base's bytes, or when it cannot be read or written.
    void copyStep();
    // Ends a copy under way: what it wrote goes again; the base is looked for again
    // later unless `giveUp`, and a snapshot is asked for when `askForSnapshot`.
    void endCopy(bool giveUp, bool askForSnapshot);
    void stopThread();

    std::string path_;
    int fd_ = -1;
    std::vector<JournalEdit> pending_; // on the caller's thread; merged where typing allows
    std::string records_;              // records made before pending_, not yet handed over

    // Shared with the journal's thread.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Piece> queue_;
    std::size_t blockedAt_ = 0; // pieces that failed to be written wait for more
    bool writing_ = false;
    bool copying_ = false;
    bool copyUnderWay_ = false; // a reserved base record is being filled
    bool stopping_ = false;
    bool baseCopyPaused_ = false;
    bool wantsSnapshot_ = false;
    std::string error_;
    std::optional<JournalBase> baseToCopy_;
    // The journal's thread alone.
    std::optional<Copy> copy_;
    std::uint64_t written_ = 0; // where the next record goes
    std::thread thread_;
};
