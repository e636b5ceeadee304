// SPDX-License-Identifier: GPL-3.0-or-later
#include "colouring/line_numbers.h"

// Walks the text once, noting for each leading number the first line that bears it, and counts
// filled and numbered lines along the way for the later queries.
LineNumbers::LineNumbers(std::string_view text)
{
    long line = 1;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t i = at;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        if (i < text.size() && text[i] != '\n' && text[i] != '\r')
            ++filled_;
        long number = 0;
        std::size_t digits = 0;
        // At most ten digits are read. With an eleventh, `ends` below is false, so the line counts
        // as filled but not as numbered.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 10) {
            number = number * 10 + (text[i] - '0');
            ++i;
            ++digits;
        }
        // Digits and then the end of the line, a blank or a statement: a line number.
        const bool ends = i == text.size() || !(text[i] >= '0' && text[i] <= '9');
        if (digits > 0 && ends) {
            lines_.emplace(number, line);
            // Counted for a repeated number too, since this is a tally of lines, not of distinct
            // numbers.
            ++numbered_;
        }

        // To the next line.
        while (i < text.size() && text[i] != '\n' && text[i] != '\r')
            ++i;
        if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        at = i + 1;
        ++line;
    }
}

std::optional<long> LineNumbers::lineOf(long number) const
{
    const auto found = lines_.find(number);
    if (found == lines_.end())
        return std::nullopt;
    return found->second;
}
