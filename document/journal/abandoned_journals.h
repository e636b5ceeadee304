// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "document/journal/journal_reader.h"

#include <optional>
#include <string>
#include <vector>

struct LockedJournal;

// A journal left by an editor that ended without saving its work, opened and locked so
// that no other editor takes it meanwhile.
class AbandonedJournal {
public:
    // Opens and locks the journal at a path: the journal, or nothing when a running
    // editor holds it or it is no longer at its path once locked (its editor gave it up
    // just now), or nothing and why it was refused: it is no file of the user's own
    // that only the user may write (another user could have planted it).
    static LockedJournal lock(const std::string& path);
    ~AbandonedJournal();
    AbandonedJournal(AbandonedJournal&& other) noexcept;
    AbandonedJournal& operator=(AbandonedJournal&& other) noexcept;
    AbandonedJournal(const AbandonedJournal&) = delete;
    AbandonedJournal& operator=(const AbandonedJournal&) = delete;

    const std::string& path() const { return path_; }
    JournalRead read() const;
    // Renames it aside, so that it is reported once; returns its new path.
    std::string setAside();
    // The work was given up: the journal goes.
    void remove();
    // Hands its open, locked file to whoever goes on writing it.
    int release();

private:
    AbandonedJournal(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

    std::string path_;
    int fd_ = -1;
};

struct LockedJournal {
    std::optional<AbandonedJournal> journal;
    std::string refused;
};

// The journals in the recovery directory ("*.journal"), by name; or none, and why, when
// the directory or the editor's state directory above it is not safe to read work from.
struct FoundJournals {
    std::vector<std::string> paths;
    std::string refused;
};
FoundJournals findJournals(const std::string& directory);
