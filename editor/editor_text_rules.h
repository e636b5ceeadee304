// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// Text rules of the source editor that need no widget. Columns count from 0; a tab
// reaches the next multiple of the tab width, and a UTF-8 character is one column.

// The column after the last character of a line.
long lineEndColumn(std::string_view line, int tabWidth);

// The next tab stop after a column.
long nextTabStop(long column, int tabWidth);

// Smart Tab looks at the nearest line above that reaches beyond the caret column.
// For a line that does not, this gives nullopt (look further up). For one that does,
// the column where the next word starts after skipping, from the caret column, the
// rest of the word there and the blanks after it; or the next tab stop when the line
// ends first.
std::optional<long> smartTabColumn(std::string_view lineAbove, long caretColumn, int tabWidth);

// The partner of the bracket ( ) [ ] { } at `position` in `text`, counting nesting and
// looking at most `limit` bytes away; nullopt when there is none.
std::optional<std::size_t> matchingBracket(std::string_view text, std::size_t position, std::size_t limit);

// The partner of the quote ' or " at `index` of a line: the next quote of the same
// kind when an even number of them stands before it, else the previous one.
std::optional<std::size_t> matchingQuote(std::string_view line, std::size_t index);

inline bool isHighlightedBracket(char c)
{
    return c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}' || c == '\'' || c == '"';
}
