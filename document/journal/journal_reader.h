// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "document/journal/journal_format.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// A journal read back.
struct RecoveredWork {
    JournalBase base;
    std::int64_t lastEdit = 0;   // milliseconds since the epoch
    bool fileChanged = false;    // the document's file is no longer what the journal began from
    // The text came from the journal alone (its base or a snapshot), not from the
    // document's file.
    bool selfContained = false;
    std::vector<std::string_view> text; // the recovered text, in parts
    std::uint64_t wholeLength = 0; // bytes of whole records from the start of the file
    std::shared_ptr<void> storage;  // keeps the parts' bytes alive
};

enum class JournalOutcome {
    Recovered,  // the work is in `work`
    Unreadable, // not a journal, or its header is damaged
    BaseLost,   // the journal holds edits of a file that has changed since
    Empty,      // begun, but no work was kept in it
};

struct JournalRead {
    JournalOutcome outcome = JournalOutcome::Unreadable;
    RecoveredWork work;
};

// Reads a journal from an open file. Never throws for what the file holds. Its header
// is read and checked first; only then is the rest mapped, a page at a time as it is
// read.
JournalRead readJournal(int fd);
