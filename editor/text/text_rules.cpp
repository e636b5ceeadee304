// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/text/text_rules.h"

#include <algorithm>
#include <limits>

namespace {

// Works out columns, tab stops and matching brackets or quotes from UTF-8 text alone, keeping
// nothing between calls. Columns count from 0, one for each character, except that a tab runs on
// to the next stop. Two walks share that rule: one over a whole line, used for its end column and
// for smart tabs, and one that turns a target column or a byte limit into a position and can start
// at a column other than 0. Bracket and quote matching work on bytes, which is enough because the
// ASCII characters they compare never occur inside a longer UTF-8 sequence.
bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Walks the characters of a line with their start columns.
class ColumnWalker {
public:
    ColumnWalker(std::string_view line, int tabWidth) : line_(line), tabWidth_(tabWidth) {}
    bool atEnd() const { return index_ >= line_.size(); }
    char current() const { return line_[index_]; }
    long column() const { return column_; }
    // Must not be called at the end, as it reads the current byte. The index moves past
    // continuation bytes, so it rests on the start of the next character.
    void advance()
    {
        column_ = line_[index_] == '\t' ? nextTabStop(column_, tabWidth_) : column_ + 1;
        ++index_;
        while (index_ < line_.size() && isContinuationByte(line_[index_]))
            ++index_;
    }

private:
    std::string_view line_;
    int tabWidth_;
    std::size_t index_ = 0;
    long column_ = 0;
};

} // namespace

long nextTabStop(long column, int tabWidth)
{
    // A column already on a stop moves to the following one: with a width of 4, both 5 and 7 give
    // 8, and 8 gives 12. The width must not be 0.
    return (column / tabWidth + 1) * tabWidth;
}

std::size_t characterLength(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t k) {
        // Past the end this gives 0, which is no continuation byte, so a sequence cut off by the
        // end of the text counts as a single byte.
        return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0u;
    };
    const unsigned lead = byte(0);
    if (lead < 0x80)
        return 1;
    const auto continuation = [&](std::size_t k) { return (byte(k) & 0xC0) == 0x80; };
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(1) ? 2 : 1;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // The limits on the second byte turn away overlong forms after E0 and surrogates after ED.
        const unsigned second = byte(1);
        if (!continuation(1) || !continuation(2) || (lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F))
            return 1;
        if (lead == 0xEF && second == 0xBF && (byte(2) == 0xBE || byte(2) == 0xBF))
            return 1; // U+FFFE, U+FFFF
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned second = byte(1);
        if (!continuation(1) || !continuation(2) || !continuation(3) || (lead == 0xF0 && second < 0x90) ||
            (lead == 0xF4 && second > 0x8F))
            return 1;
        if ((second & 0x0F) == 0x0F && byte(2) == 0xBF && (byte(3) == 0xBE || byte(3) == 0xBF))
            return 1; // U+nFFFE, U+nFFFF
        return 4;
    }
    return 1;
}

// `column` is where `part` begins, so tabs come out right for text from the middle of a line. With
// a width of 4, "a\tb" from column 0 to target 5 goes through 1, 4 and 5 and ends at byte 3.
ColumnStop findColumn(std::string_view part, long column, long target, std::size_t until, int tabWidth)
{
    std::size_t at = 0;
    while (column < target && at < until && at < part.size()) {
        const char c = part[at];
        if (c == '\r' || c == '\n')
            break;
        if (c == '\t') {
            const long next = nextTabStop(column, tabWidth);
            // A tab that reaches beyond the target is not entered: for target 2, a tab at column 0
            // gives column 0.
            if (next > target)
                break;
            column = next;
            ++at;
        } else {
            ++column;
            at += characterLength(part, at);
        }
    }
    return {std::min(at, part.size()), column};
}

ColumnStop walkColumns(std::string_view part, long column, std::size_t until, int tabWidth)
{
    // No column is ever reached: the walk ends at `until` or at a line end.
    return findColumn(part, column, std::numeric_limits<long>::max(), until, tabWidth);
}

long lineEndColumn(std::string_view line, int tabWidth)
{
    // Line breaks would count as columns here, so the line comes without its ending.
    ColumnWalker walker(line, tabWidth);
    while (!walker.atEnd())
        walker.advance();
    return walker.column();
}

std::optional<long> smartTabColumn(std::string_view lineAbove, long caretColumn, int tabWidth)
{
    ColumnWalker walker(lineAbove, tabWidth);
    // To the character that covers the caret column (a tab may cover several).
    while (!walker.atEnd()) {
        ColumnWalker next = walker;
        next.advance();
        if (next.column() > caretColumn)
            break;
        walker = next;
    }
    if (walker.atEnd())
        return std::nullopt; // the line ends at or before the caret column
    // Out of the word under the caret, then over the blanks: below "foo  bar", a caret at column 1
    // or 3 goes to 5.
    while (!walker.atEnd() && !isBlank(walker.current()))
        walker.advance();
    while (!walker.atEnd() && isBlank(walker.current()))
        walker.advance();
    // No further word above: below "foo  bar", a caret at 6 runs off the end and goes to the tab
    // stop at 8 with a width of 4.
    if (walker.atEnd() || walker.column() <= caretColumn)
        return nextTabStop(caretColumn, tabWidth);
    return walker.column();
}

std::optional<std::size_t> matchingBracket(std::string_view text, std::size_t position, std::size_t limit)
{
    if (position >= text.size())
        return std::nullopt;
    const char c = text[position];
    char open = 0;
    char close = 0;
    bool forward = true;
    switch (c) {
    case '(': open = '('; close = ')'; break;
    case '[': open = '['; close = ']'; break;
    case '{': open = '{'; close = '}'; break;
    case ')': open = '('; close = ')'; forward = false; break;
    case ']': open = '['; close = ']'; forward = false; break;
    case '}': open = '{'; close = '}'; forward = false; break;
    default: return std::nullopt;
    }
    // The scan starts on the bracket itself, which brings the depth to 1. In "(a(b)c)" from 0 it
    // goes 1, 2, 1, 0 and ends at 6. Other kinds of bracket are not counted.
    long depth = 0;
    if (forward) {
        // Compared by subtraction, since position + limit could overflow for a huge limit.
        const std::size_t end = text.size() - position > limit ? position + limit : text.size();
        for (std::size_t i = position; i < end; ++i) {
            if (text[i] == open)
                ++depth;
            else if (text[i] == close && --depth == 0)
                return i;
        }
    } else {
        const std::size_t stop = position > limit ? position - limit : 0;
        // Decrementing within the test lets the unsigned index reach 0 without wrapping round.
        for (std::size_t i = position + 1; i-- > stop;) {
            if (text[i] == close)
                ++depth;
            else if (text[i] == open && --depth == 0)
                return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> matchingQuote(std::string_view line, std::size_t index)
{
    if (index >= line.size() || (line[index] != '\'' && line[index] != '"'))
        return std::nullopt;
    const char quote = line[index];
    std::size_t before = 0;
    for (std::size_t i = 0; i < index; ++i)
        if (line[i] == quote)
            ++before;
    // An even number of the same quotes before it makes this one an opening quote. In "a" "b", the
    // quote at 4 has two before it and pairs with 6; the one at 2 has one and pairs with 0.
    if (before % 2 == 0) {
        const std::size_t next = line.find(quote, index + 1);
        return next == std::string_view::npos ? std::nullopt : std::optional<std::size_t>(next);
    }
    // An odd count means a quote stands before this one, so index is at least 1 here.
    const std::size_t previous = line.rfind(quote, index - 1);
    return previous == std::string_view::npos ? std::nullopt : std::optional<std::size_t>(previous);
}
