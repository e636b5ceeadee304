// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/whole_lines.h"

#include <algorithm>
#include <cstring>

namespace {

// Where the first line end (LF or CR) at or after `from` is; npos when none.
std::size_t lineEndAfter(std::string_view text, std::size_t from)
{
    const char* start = text.data() + from;
    const std::size_t length = text.size() - from;
    const auto* lf = static_cast<const char*>(std::memchr(start, '\n', length));
    const std::size_t before = lf ? static_cast<std::size_t>(lf - start) : length;
    const auto* cr = static_cast<const char*>(std::memchr(start, '\r', before));
    if (cr)
        return from + static_cast<std::size_t>(cr - start);
    return lf ? from + before : std::string_view::npos;
}

} // namespace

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
    std::size_t handed = 0;
    for (std::size_t from = 0;;) {
        const std::size_t lineEnd = lineEndAfter(rest_, from);
        const std::size_t length = (lineEnd == std::string::npos ? rest_.size() : lineEnd) - from;
        if (length > longestRest_) {
            ended_ = true;
            break;
        }
        if (lineEnd == std::string::npos)
            break;
        from = handed = lineEnd + 1;
    }
    std::string lines = rest_.substr(0, handed);
    rest_.erase(0, handed);
    if (next_ == limit_)
        ended_ = true;
    if (ended_)
        rest_ = {};
    return lines;
}
