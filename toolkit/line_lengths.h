// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

// The longest line of a text that comes a piece at a time: lines end at LF, CR or CR LF,
// as the editor's lines do. Fast on lines of any length: a piece is searched for line
// feeds, and only a stretch long without one for carriage returns.
class LineLengths {
public:
    void feed(std::string_view piece);
    // In bytes, without its end; the line still open counts as far as it came.
    std::uint64_t longest() const { return longest_ > current_ ? longest_ : current_; }

private:
    void stretch(std::string_view text); // text without a line feed
    std::uint64_t current_ = 0;
    std::uint64_t longest_ = 0;
};
