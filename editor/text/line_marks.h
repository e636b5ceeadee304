// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// Flags on the lines of a document that follow the lines as text is inserted and
// deleted: which lines were changed since loading, which of those have been saved, and
// which await trimming. Only lines with flags take room, so a huge document with a few
// edits costs next to nothing (Scintilla's own markers keep one slot per line).
class LineMarks {
public:
    enum Flag : std::uint8_t {
        Modified = 1, // changed since loaded or created, not saved
        Saved = 2,    // changed, and saved since
        Edited = 4,   // its trailing blanks are due for trimming
    };

    // The flags of a line (0 when none).
    std::uint8_t flags(long line) const;
    // Sets flags on the lines first to last; Modified clears Saved.
    void set(long first, long last, std::uint8_t flags);
    // Clears flags on one line, or on every line.
    void clear(long line, std::uint8_t flags);
    void clearAll(std::uint8_t flags);
    // Turns Modified into Saved on every line.
    void markSaved();
    void reset() { marks_.clear(); }

    // `count` new lines appear after `line` (the lines after it move down).
    void linesInserted(long line, long count);
    // The `count` lines after `line` are joined into it: their flags merge into it and
    // the lines after them move up.
    void linesJoined(long line, long count);

    // The lines that have all of the given flags, in order.
    std::vector<long> linesWith(std::uint8_t flags) const;
    // The lines with any flag in [first, last], with their flags.
    std::vector<std::pair<long, std::uint8_t>> range(long first, long last) const;
    // The flags of the lines in [first, last] become those given (in order, within the
    // range): every other line there has none.
    void replaceRange(long first, long last, const std::vector<std::pair<long, std::uint8_t>>& marks);

private:
    std::vector<std::pair<long, std::uint8_t>>::iterator find(long line);
    std::vector<std::pair<long, std::uint8_t>> marks_; // ordered by line, no zero flags
};
