// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/whole_lines.h"

#include <algorithm>
#include <cstring>

WholeLines::WholeLines(std::uint64_t handedOn, std::uint64_t limit, std::size_t longestRest)
    : next_(handedOn), limit_(limit), longestRest_(longestRest), ended_(handedOn >= limit)
{
}

std::string WholeLines::take(std::uint64_t at, std::string_view piece)
{
    const std::uint64_t end = at + piece.size();
    if (ended_ || end <= next_)
        return {};
    // What of the piece is new and before the limit.
    const std::uint64_t to = std::min(end, limit_);
    rest_.append(piece.substr(static_cast<std::size_t>(next_ - at), static_cast<std::size_t>(to - next_)));
    next_ = to;
    // Whole lines up to the first one too long, if any; the rest of the last line waits.
    // Line feeds are looked for first, and carriage returns only between two of them, so
    // that every byte is looked at no more than twice whatever the line ends.
    const char* const bytes = rest_.data();
    std::size_t handed = 0;
    for (std::size_t from = 0; !ended_;) {
        const auto* lf = static_cast<const char*>(std::memchr(bytes + from, '\n', rest_.size() - from));
        const std::size_t feed = lf ? static_cast<std::size_t>(lf - bytes) : rest_.size();
        for (std::size_t line = from;;) {
            const auto* cr = static_cast<const char*>(std::memchr(bytes + line, '\r', feed - line));
            const std::size_t lineEnd = cr ? static_cast<std::size_t>(cr - bytes) : feed;
            if (lineEnd - line > longestRest_) {
                ended_ = true;
                break;
            }
            if (!cr)
                break;
            line = handed = lineEnd + 1;
        }
        if (ended_ || !lf)
            break;
        from = handed = feed + 1;
    }
    std::string lines = rest_.substr(0, handed);
    rest_.erase(0, handed);
    if (next_ == limit_)
        ended_ = true;
    if (ended_)
        rest_ = {};
    return lines;
}
