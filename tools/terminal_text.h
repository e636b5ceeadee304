// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a program writes to a terminal, turned into the text of a transcript, a few bytes
// at a time as they come. Lines end in CR LF. A carriage return takes the cursor back to
// the line's start, so that what follows overwrites it (a progress count); backspace
// and the escape sequences that move along the line or erase it (CSI G, C, D, K) act on
// it too. Every other escape sequence (colours, clearing, moving elsewhere, window
// titles) is removed whole, and so are the other control characters (bell, NUL); tabs
// stay. Bytes from 0x80 up are text, taken as UTF-8: a character is overwritten whole.
class TerminalText {
public:
    // Takes what the program wrote. What later bytes can no longer change is added to
    // `settled`; the line being written stays pending. Stops early, once `settled` has
    // grown by `mostSettled` bytes or more (a few bytes that move the cursor far and
    // print can settle a line of thousands of blanks): how many bytes it took; feed the
    // rest later. Each byte costs the same little time whatever the line's length:
    // cursor moves, erasing and overwriting never walk the line.
    std::size_t feed(std::string_view bytes, std::string& settled, std::size_t mostSettled = SIZE_MAX);
    // The line being written, as it shows now (no line end).
    const std::string& pending() const;
    // The pending line is settled as it is, without a line end (the user's answer
    // follows it, or the program ended); the next byte starts afresh.
    void settle(std::string& settled);

    // A pending line longer than this, with the cursor at its end, is settled as far as
    // it goes and goes on on a line of its own, as a terminal wraps a line at its width
    // (a program that prints without line ends still shows as lines that a window lays
    // out in a moment): a carriage return after it overwrites only what came since. No
    // column beyond it can be reached.
    static constexpr std::size_t LongLine = 64 << 10;

private:
    enum class State { Text, Escape, Csi, String, StringEscape, Charset };

    // A column of the pending line: the bytes of its character, and when they were put
    // there.
    struct Cell {
        char bytes[4];
        std::uint8_t size;
        std::uint64_t written;
    };
    // An erase of the line not carried out cell by cell: the cells before (or from)
    // `column` that were written before `stamp` show blanks.
    struct Erase {
        std::size_t column;
        std::uint64_t stamp;
    };

    void put(std::string_view character);
    void endLine(std::string& settled);
    void control(std::string_view parameters, char final);
    // Whether the cell at a column shows a blank for an erase that came after it.
    bool erased(std::size_t column) const;
    // The columns up to (or from) `column` show blanks, from now on.
    void eraseBefore(std::size_t column);
    void cutAt(std::size_t column);
    void clearLine();

    State state_ = State::Text;
    std::string parameters_; // of the escape sequence being read
    // The pending line: its first `length_` cells (cells beyond it are left over from
    // before it was cut, and show blanks once it grows over them again).
    std::vector<Cell> cells_;
    std::size_t length_ = 0;
    std::size_t cursor_ = 0; // a column; may be beyond the line's end
    std::uint64_t clock_ = 0;
    std::vector<Erase> erasedBefore_; // oldest first; their columns go down
    std::vector<Erase> cutFrom_;      // oldest first; their columns go up
    bool wrapped_ = false;   // the last line was wrapped, and nothing came since
    std::string partial_;    // a UTF-8 character not whole yet
    mutable std::string shown_; // the pending line as text, made when asked for
    mutable bool shownCurrent_ = true;
};
