// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/line_lengths.h"

#include <algorithm>
#include <cstring>

namespace {

// Stretches without a line feed shorter than this are one line without looking further:
// a text with carriage returns alone as line ends has them close together.
constexpr std::size_t LookForReturnsFrom = 4096;

} // namespace

void LineLengths::feed(std::string_view piece)
{
    while (!piece.empty()) {
        const auto* feed = static_cast<const char*>(std::memchr(piece.data(), '\n', piece.size()));
        if (!feed) {
            stretch(piece);
            return;
        }
        const std::size_t at = static_cast<std::size_t>(feed - piece.data());
        stretch(piece.substr(0, at));
        // A carriage return before the feed belongs to the same end.
        if (at == 0 || piece[at - 1] != '\r') {
            longest_ = std::max(longest_, current_);
        } else if (current_ > 0) {
            --current_;
            longest_ = std::max(longest_, current_);
        }
        current_ = 0;
        piece.remove_prefix(at + 1);
    }
}

void LineLengths::stretch(std::string_view text)
{
    if (current_ + text.size() < LookForReturnsFrom || !std::memchr(text.data(), '\r', text.size())) {
        current_ += text.size();
        return;
    }
    for (const char c : text) {
        if (c == '\r') {
            longest_ = std::max(longest_, current_);
            current_ = 0;
        } else {
            ++current_;
        }
    }
}
