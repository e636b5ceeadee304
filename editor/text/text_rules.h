// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// Text rules of the source editor that need no widget. Columns count from 0; a tab
// reaches the next multiple of the tab width, and a UTF-8 character is one column.

// The column after the last character of a line.
long lineEndColumn(std::string_view line, int tabWidth);

// How many bytes the character at `at` takes as Scintilla steps over UTF-8 text: a
// valid sequence as a whole; any other byte (a stray continuation byte, the lead of an
// overlong form or of a surrogate, U+FFFE, U+FFFF and their twins in other planes)
// on its own.
std::size_t characterLength(std::string_view text, std::size_t at);

// Where a walk along part of a line stopped: the offset in the part, and the column.
struct ColumnStop {
    std::size_t offset;
    long column;
};

// Walks `part` of a line from `column` character by character, as Scintilla counts
// columns (a tab to the next tab stop, any other character one column), up to the
// first character that starts at or after `until`, or to a line end.
ColumnStop walkColumns(std::string_view part, long column, std::size_t until, int tabWidth);

// Walks `part` of a line from `column` until the column `target` is reached, as
// Scintilla's FindColumn does: it stops before a tab that would go past it, at a line
// end, and (like walkColumns) before a character that starts at or after `until`.
ColumnStop findColumn(std::string_view part, long column, long target, std::size_t until, int tabWidth);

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
