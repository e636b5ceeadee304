// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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
    // `settled`; the line being written stays pending.
    void feed(std::string_view bytes, std::string& settled);
    // The line being written, as it shows now (no line end).
    const std::string& pending() const { return line_; }
    // The pending line is settled as it is, without a line end (the user's answer
    // follows it, or the program ended); the next byte starts afresh.
    void settle(std::string& settled);

    // A pending line longer than this, with the cursor at its end, is settled as far as
    // it goes and goes on on a line of its own, as a terminal wraps a line at its width
    // (a program that prints without line ends still shows as lines that a window lays
    // out in a moment): a carriage return after it overwrites only what came since.
    static constexpr std::size_t LongLine = 64 << 10;

private:
    enum class State { Text, Escape, Csi, String, StringEscape, Charset };

    void put(std::string_view character);
    void endLine(std::string& settled);
    void control(std::string_view parameters, char final);
    // The byte offset of a column (in characters) of the pending line, padding it with
    // blanks when it is shorter.
    std::size_t offsetOfColumn(std::size_t column);
    std::size_t columnOfOffset(std::size_t offset) const;

    State state_ = State::Text;
    std::string parameters_; // of the escape sequence being read
    std::string line_;
    std::size_t cursor_ = 0; // byte offset in line_, at a character's start
    bool wrapped_ = false;   // the last line was wrapped, and nothing came since
    std::string partial_;    // a UTF-8 character not whole yet
};
