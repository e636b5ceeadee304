// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/terminal_text.h"

#include <algorithm>
#include <iterator>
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

std::size_t TerminalText::feed(std::string_view bytes, std::string& settled, std::size_t mostSettled)
{
    const std::size_t size = bytes.size();
    const std::size_t settledBefore = settled.size();
    for (std::size_t at = 0; at < size; ++at) {
        if (settled.size() - settledBefore >= mostSettled)
            return at;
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
        if (length_ == 0 && cursor_ == 0 && partial_.empty() && isPlain(c)) {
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
            if (!std::exchange(wrapped_, false) || length_ > 0)
                endLine(settled);
        } else if (c == '\r') {
            cursor_ = 0;
        } else if (c == '\b') {
            if (cursor_ > 0)
                --cursor_;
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

        if (length_ > LongLine && cursor_ == length_ && partial_.empty()) {
            endLine(settled); // wrapped, as a terminal wraps it
            wrapped_ = true;
        }
    }
    return size;
}

const std::string& TerminalText::pending() const
{
    if (!shownCurrent_) {
        shown_.clear();
        for (std::size_t column = 0; column < length_; ++column) {
            const Cell& cell = cells_[column];
            if (erased(column))
                shown_ += ' ';
            else
                shown_.append(cell.bytes, cell.size);
        }
        shownCurrent_ = true;
    }
    return shown_;
}

void TerminalText::settle(std::string& settled)
{
    if (!partial_.empty()) {
        put(partial_);
        partial_.clear();
    }
    settled += pending();
    clearLine();
    state_ = State::Text;
    wrapped_ = false;
}

void TerminalText::put(std::string_view character)
{
    wrapped_ = false;
    shownCurrent_ = false;
    if (cursor_ >= cells_.size())
        cells_.resize(cursor_ + 1, Cell{{' ', 0, 0, 0}, 1, 0});
    // The columns between the line's end and the cursor show blanks, whatever an earlier
    // longer line left in them.
    if (cursor_ > length_)
        cutAt(length_);
    Cell& cell = cells_[cursor_];
    const std::size_t count = std::min(character.size(), sizeof cell.bytes);
    std::copy_n(character.data(), count, cell.bytes);
    cell.size = static_cast<std::uint8_t>(count);
    cell.written = ++clock_;
    ++cursor_;
    length_ = std::max(length_, cursor_);
}

void TerminalText::endLine(std::string& settled)
{
    settled += pending();
    settled += "\r\n";
    clearLine();
}

void TerminalText::clearLine()
{
    cells_.clear();
    erasedBefore_.clear();
    cutFrom_.clear();
    length_ = 0;
    cursor_ = 0;
    shown_.clear();
    shownCurrent_ = true;
}

bool TerminalText::erased(std::size_t column) const
{
    const std::uint64_t written = cells_[column].written;
    // The newest erase of the columns before a column beyond this one.
    const auto before = std::partition_point(erasedBefore_.begin(), erasedBefore_.end(),
                                             [column](const Erase& erase) { return erase.column > column; });
    if (before != erasedBefore_.begin() && std::prev(before)->stamp > written)
        return true;
    // The newest cut at this column or before it.
    const auto cut = std::partition_point(cutFrom_.begin(), cutFrom_.end(),
                                          [column](const Erase& erase) { return erase.column <= column; });
    return cut != cutFrom_.begin() && std::prev(cut)->stamp > written;
}

void TerminalText::eraseBefore(std::size_t column)
{
    // An older erase of fewer columns says nothing more.
    while (!erasedBefore_.empty() && erasedBefore_.back().column <= column)
        erasedBefore_.pop_back();
    erasedBefore_.push_back({column, ++clock_});
    shownCurrent_ = false;
}

void TerminalText::cutAt(std::size_t column)
{
    while (!cutFrom_.empty() && cutFrom_.back().column >= column)
        cutFrom_.pop_back();
    cutFrom_.push_back({column, ++clock_});
    shownCurrent_ = false;
}

void TerminalText::control(std::string_view parameters, char final)
{
    switch (final) {
    case 'K': // erase in the line: to its end, to its start, or all of it
        switch (firstNumber(parameters, 0)) {
        case 0:
            if (cursor_ < length_) {
                length_ = cursor_;
                cutAt(cursor_);
            }
            break;
        case 1:
            eraseBefore(cursor_);
            break;
        default:
            // Blanks up to the cursor, and nothing after it.
            if (cursor_ < length_)
                cutAt(cursor_);
            if (cursor_ > cells_.size())
                cells_.resize(cursor_, Cell{{' ', 0, 0, 0}, 1, 0});
            length_ = cursor_;
            eraseBefore(cursor_);
        }
        break;
    case 'G': // to a column
        cursor_ = std::min(std::max<std::size_t>(firstNumber(parameters, 1), 1) - 1, LongLine);
        break;
    case 'C': // forward
        cursor_ = std::min(cursor_ + std::clamp<std::size_t>(firstNumber(parameters, 1), 1, LongLine), LongLine);
        break;
    case 'D': { // back
        const std::size_t step = std::max<std::size_t>(firstNumber(parameters, 1), 1);
        cursor_ = cursor_ > step ? cursor_ - step : 0;
        break;
    }
    default: // colours, clearing, moving to other lines: not in a transcript
        break;
    }
}
