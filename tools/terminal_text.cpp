// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/terminal_text.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace {

constexpr char Escape = '\x1B';
// Parameters of an escape sequence beyond this are not kept (none that is acted on is
// that long).
constexpr std::size_t LongestParameters = 32;

bool isPlain(unsigned char c)
{
    return (c >= 0x20 && c != 0x7F) || c == '\t';
}

// The bytes of the UTF-8 character a byte starts (1 for a byte that starts none).
std::size_t characterLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The first number of a sequence's parameters, or `fallback` when it has none.
std::size_t firstNumber(std::string_view parameters, std::size_t fallback)
{
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(parameters.data(), parameters.data() + parameters.size(), number);
    return error == std::errc() && end != parameters.data() ? number : fallback;
}

} // namespace

void TerminalText::feed(std::string_view bytes, std::string& settled)
{
    const std::size_t size = bytes.size();
    for (std::size_t at = 0; at < size; ++at) {
        const auto c = static_cast<unsigned char>(bytes[at]);
        switch (state_) {
        case State::Text:
            break;
        case State::Escape:
            parameters_.clear();
            if (c == '[')
                state_ = State::Csi;
            else if (c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X')
                state_ = State::String;
            else if (c == '(' || c == ')' || c == '*' || c == '+' || c == '-' || c == '.' || c == '/' || c == '#' ||
                     c == '%')
                state_ = State::Charset;
            else
                state_ = State::Text;
            continue;
        case State::Csi:
            if (c >= 0x20 && c <= 0x3F) {
                if (parameters_.size() < LongestParameters)
                    parameters_ += static_cast<char>(c);
                continue;
            }
            state_ = State::Text;
            if (c >= 0x40 && c <= 0x7E) {
                control(parameters_, static_cast<char>(c));
                continue;
            }
            break; // a control character cuts the sequence short and counts itself
        case State::String:
            if (c == 0x07)
                state_ = State::Text;
            else if (c == static_cast<unsigned char>(Escape))
                state_ = State::StringEscape;
            continue;
        case State::StringEscape:
            state_ = c == '\\' ? State::Text : State::String;
            continue;
        case State::Charset:
            state_ = State::Text;
            continue;
        }

        // Most output: whole lines of plain text, each settled as it stands.
        if (line_.empty() && partial_.empty() && isPlain(c)) {
            std::size_t end = at;
            while (end < size && isPlain(static_cast<unsigned char>(bytes[end])))
                ++end;
            const bool crlf = end + 1 < size && bytes[end] == '\r' && bytes[end + 1] == '\n';
            if (end < size && (bytes[end] == '\n' || crlf) && end - at <= LongLine) {
                wrapped_ = false;
                settled.append(bytes.substr(at, end - at));
                settled += "\r\n";
                at = crlf ? end + 1 : end;
                continue;
            }
        }

        if (!partial_.empty() && !isContinuation(c)) {
            put(partial_); // a character cut short: its bytes as they came
            partial_.clear();
        }
        if (c == static_cast<unsigned char>(Escape)) {
            state_ = State::Escape;
        } else if (c == '\n') {
            // A line that filled the width went on on a line of its own already.
            if (!std::exchange(wrapped_, false) || !line_.empty())
                endLine(settled);
        } else if (c == '\r') {
            cursor_ = 0;
        } else if (c == '\b') {
            if (cursor_ > 0)
                do
                    --cursor_;
                while (cursor_ > 0 && isContinuation(static_cast<unsigned char>(line_[cursor_])));
        } else if (c >= 0x80) {
            if (isContinuation(c) && partial_.empty()) {
                put(std::string_view(bytes.data() + at, 1)); // no character starts here
            } else {
                partial_ += static_cast<char>(c);
                if (partial_.size() >= characterLength(static_cast<unsigned char>(partial_[0]))) {
                    put(partial_);
                    partial_.clear();
                }
            }
        } else if (isPlain(c)) {
            put(std::string_view(bytes.data() + at, 1));
        }
        // Other control characters (bell, NUL, ...) are dropped.

        if (line_.size() > LongLine && cursor_ == line_.size() && partial_.empty()) {
            endLine(settled); // wrapped, as a terminal wraps it
            wrapped_ = true;
        }
    }
}

void TerminalText::settle(std::string& settled)
{
    if (!partial_.empty()) {
        put(partial_);
        partial_.clear();
    }
    settled += line_;
    line_.clear();
    cursor_ = 0;
    state_ = State::Text;
    wrapped_ = false;
}

void TerminalText::put(std::string_view character)
{
    wrapped_ = false;
    if (cursor_ >= line_.size()) {
        line_.append(character);
        cursor_ = line_.size();
        return;
    }
    // Over the character under the cursor, whole.
    std::size_t length = std::min(characterLength(static_cast<unsigned char>(line_[cursor_])), line_.size() - cursor_);
    while (cursor_ + length < line_.size() && isContinuation(static_cast<unsigned char>(line_[cursor_ + length])) &&
           length < 4)
        ++length;
    line_.replace(cursor_, length, character);
    cursor_ += character.size();
}

void TerminalText::endLine(std::string& settled)
{
    settled += line_;
    settled += "\r\n";
    line_.clear();
    cursor_ = 0;
}

std::size_t TerminalText::columnOfOffset(std::size_t offset) const
{
    std::size_t column = 0;
    for (std::size_t at = 0; at < offset && at < line_.size(); ++at)
        if (!isContinuation(static_cast<unsigned char>(line_[at])))
            ++column;
    return column;
}

std::size_t TerminalText::offsetOfColumn(std::size_t column)
{
    // No terminal is wider than a long line: a column beyond it (a program's mistake, or
    // a number meant to overflow) is the long line's last.
    column = std::min(column, LongLine);
    std::size_t at = 0;
    for (std::size_t reached = 0; reached < column; ++reached) {
        if (at >= line_.size()) {
            line_.append(column - reached, ' ');
            return line_.size();
        }
        do
            ++at;
        while (at < line_.size() && isContinuation(static_cast<unsigned char>(line_[at])));
    }
    return at;
}

void TerminalText::control(std::string_view parameters, char final)
{
    switch (final) {
    case 'K': // erase in the line: to its end, to its start, or all of it
        switch (firstNumber(parameters, 0)) {
        case 0:
            line_.resize(cursor_);
            break;
        case 1: {
            const std::size_t blanks = columnOfOffset(cursor_);
            line_.replace(0, cursor_, std::string(blanks, ' '));
            cursor_ = blanks;
            break;
        }
        default: {
            const std::size_t column = columnOfOffset(cursor_);
            line_.assign(column, ' ');
            cursor_ = column;
        }
        }
        break;
    case 'G': // to a column
        cursor_ = offsetOfColumn(std::max<std::size_t>(firstNumber(parameters, 1), 1) - 1);
        break;
    case 'C': // forward
        cursor_ = offsetOfColumn(columnOfOffset(cursor_) + std::clamp<std::size_t>(firstNumber(parameters, 1), 1, LongLine));
        break;
    case 'D': { // back
        const std::size_t column = columnOfOffset(cursor_);
        const std::size_t step = std::max<std::size_t>(firstNumber(parameters, 1), 1);
        cursor_ = offsetOfColumn(column > step ? column - step : 0);
        break;
    }
    default: // colours, clearing, moving to other lines: not in a transcript
        break;
    }
}
