// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/text/line_marks.h"

#include <algorithm>

namespace {

// Compares a mark with a bare line number, so that the binary searches need no made-up mark. They
// rely on marks_ being ordered by line.
bool lineLess(const std::pair<long, std::uint8_t>& mark, long line)
{
    return mark.first < line;
}

} // namespace

std::vector<std::pair<long, std::uint8_t>>::iterator LineMarks::find(long line)
{
    return std::lower_bound(marks_.begin(), marks_.end(), line, lineLess);
}

std::uint8_t LineMarks::flags(long line) const
{
    const auto found = std::lower_bound(marks_.begin(), marks_.end(), line, lineLess);
    return found != marks_.end() && found->first == line ? found->second : 0;
}

void LineMarks::set(long first, long last, std::uint8_t flags)
{
    if (last < first)
        return;
    // The lines of the range put together apart and put in at once: a range of many lines
    // before many marks moves those marks once, not once a line.
    const auto begin = find(first);
    // The first mark past the range, so [begin, end) holds just the marks of first to last.
    const auto end = std::lower_bound(begin, marks_.end(), last + 1, lineLess);
    std::vector<std::pair<long, std::uint8_t>> lines;
    lines.reserve(static_cast<std::size_t>(last - first + 1));
    auto kept = begin;
    for (long line = first; line <= last; ++line) {
        std::uint8_t merged = flags;
        if (kept != end && kept->first == line)
            merged |= (kept++)->second;
        // Done after merging, so Saved goes whether it was there before or came in with flags.
        if (flags & Modified)
            merged &= static_cast<std::uint8_t>(~Saved);
        lines.emplace_back(line, merged);
    }
    // No line has two marks, so as many marks as lines means that every line here has one already:
    // they are overwritten where they stand and nothing after them moves.
    if (end - begin == static_cast<std::ptrdiff_t>(lines.size())) {
        std::copy(lines.begin(), lines.end(), begin);
        return;
    }
    // erase returns where the marks after the range now begin; putting the lines in there keeps
    // the order.
    marks_.insert(marks_.erase(begin, end), lines.begin(), lines.end());
}

void LineMarks::clear(long line, std::uint8_t flags)
{
    const auto at = find(line);
    if (at == marks_.end() || at->first != line)
        return;
    at->second &= static_cast<std::uint8_t>(~flags);
    if (at->second == 0)
        marks_.erase(at);
}

void LineMarks::clearAll(std::uint8_t flags)
{
    for (auto& mark : marks_)
        mark.second &= static_cast<std::uint8_t>(~flags);
    // A mark left without flags has to go, as marks_ holds no zero flags.
    std::erase_if(marks_, [](const auto& mark) { return mark.second == 0; });
}

void LineMarks::markSaved()
{
    // Edited is left alone, so a line still due for trimming stays so after a save. No mark can
    // become zero here, as Saved takes the place of Modified.
    for (auto& mark : marks_)
        if (mark.second & Modified)
            mark.second = static_cast<std::uint8_t>((mark.second & ~Modified) | Saved);
}

void LineMarks::linesInserted(long line, long count)
{
    if (count <= 0)
        return;
    for (auto at = std::upper_bound(marks_.begin(), marks_.end(), line,
                                    [](long l, const auto& mark) { return l < mark.first; });
         at != marks_.end(); ++at)
        at->first += count;
}

void LineMarks::linesJoined(long line, long count)
{
    if (count <= 0)
        return;
    auto begin = std::upper_bound(marks_.begin(), marks_.end(), line, [](long l, const auto& mark) { return l < mark.first; });
    auto end = std::lower_bound(begin, marks_.end(), line + count + 1, lineLess);
    std::uint8_t merged = 0;
    for (auto at = begin; at != end; ++at)
        merged |= at->second;
    // Moved before the erase, which makes end invalid.
    for (auto at = end; at != marks_.end(); ++at)
        at->first -= count;
    marks_.erase(begin, end);
    // set adds these to the flags the line has itself, and makes a mark if it has none.
    if (merged)
        set(line, line, merged);
}

std::vector<long> LineMarks::linesWith(std::uint8_t flags) const
{
    std::vector<long> lines;
    // A line with only some of the flags asked for is left out.
    for (const auto& mark : marks_)
        if ((mark.second & flags) == flags)
            lines.push_back(mark.first);
    return lines;
}

std::vector<std::pair<long, std::uint8_t>> LineMarks::range(long first, long last) const
{
    const auto begin = std::lower_bound(marks_.begin(), marks_.end(), first, lineLess);
    const auto end = std::lower_bound(begin, marks_.end(), last + 1, lineLess);
    return {begin, end};
}

void LineMarks::replaceRange(long first, long last, const std::vector<std::pair<long, std::uint8_t>>& marks)
{
    const auto begin = std::lower_bound(marks_.begin(), marks_.end(), first, lineLess);
    const auto end = std::lower_bound(begin, marks_.end(), last + 1, lineLess);
    const auto at = marks_.erase(begin, end);
    std::vector<std::pair<long, std::uint8_t>> kept;
    // Marks without flags or outside the range are dropped, but the rest are not sorted: they must
    // come in line order, or later searches in marks_ fail.
    for (const auto& mark : marks)
        if (mark.second != 0 && mark.first >= first && mark.first <= last)
            kept.push_back(mark);
    marks_.insert(at, kept.begin(), kept.end());
}
