// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "document/journal/journal_reader.h"

#include <optional>
#include <string>
#include <vector>

// A journal left by an editor that ended without saving its work, opened and locked so
// that no other editor takes it meanwhile.
class AbandonedJournal {
public:
    // Opens and locks the journal at a path; nothing when a running editor holds it, or
    // when it is no longer at its path once locked (its editor gave it up just now).
    static std::optional<AbandonedJournal> lock(const std::string& path);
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

// The journals in a directory ("*.journal"), by name.
std::vector<std::string> findJournals(const std::string& directory);
