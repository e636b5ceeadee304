// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/editor_text_rules.h"

namespace {

// Works out columns, Smart Tab targets and bracket or quote partners from bytes alone, with no
// editor state. ColumnWalker steps through a line one character at a time, and lineEndColumn() and
// smartTabColumn() take their columns from it. The bracket and quote searches work on byte indexes
// instead. A tab width must be above 0, since nextTabStop() divides by it.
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
    // Must not be called at the end, because it reads the current byte unchecked. The first byte
    // of a character moves the column; its continuation bytes are passed over without adding to
    // it.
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
    // Goes to the following stop even from a stop: with width 4, column 5 gives 8 and column 8
    // gives 12.
    return (column / tabWidth + 1) * tabWidth;
}

long lineEndColumn(std::string_view line, int tabWidth)
{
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
        // A copy goes ahead, so the walker stays on the character covering the caret: with a tab
        // at column 0, width 4 and the caret at 2, the copy reaches 4 and the walker stays at 0.
        ColumnWalker next = walker;
        next.advance();
        if (next.column() > caretColumn)
            break;
        walker = next;
    }
    if (walker.atEnd())
        return std::nullopt; // the line ends at or before the caret column
    // With "int  main" above and the caret at column 1, this skips to column 3 and the next loop
    // to 5, where "main" starts.
    while (!walker.atEnd() && !isBlank(walker.current()))
        walker.advance();
    while (!walker.atEnd() && isBlank(walker.current()))
        walker.advance();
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
    long depth = 0;
    if (forward) {
        // Subtracting first avoids the overflow that position + limit could have with a very large
        // limit.
        const std::size_t end = text.size() - position > limit ? position + limit : text.size();
        for (std::size_t i = position; i < end; ++i) {
            // The starting bracket is counted too: from index 0 of "(a(b))" the depth goes 1, 2,
            // 1, 0, and index 5 is returned.
            if (text[i] == open)
                ++depth;
            else if (text[i] == close && --depth == 0)
                return i;
        }
    } else {
        const std::size_t stop = position > limit ? position - limit : 0;
        // The test comes before the decrement, so i runs from position down to stop, and the
        // unsigned index is not used below 0.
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
    if (before % 2 == 0) {
        const std::size_t next = line.find(quote, index + 1);
        return next == std::string_view::npos ? std::nullopt : std::optional<std::size_t>(next);
    }
    // An odd count means a quote stands before this one, so index is at least 1 and index - 1
    // cannot wrap.
    const std::size_t previous = line.rfind(quote, index - 1);
    return previous == std::string_view::npos ? std::nullopt : std::optional<std::size_t>(previous);
}
