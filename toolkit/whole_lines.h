// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The start of a text that comes a piece at a time, handed on in whole lines: from
// where what was handed on before ends, up to `limit` bytes into the text. What `take`
// gives ends at a line end (LF or CR; a CR LF may come apart between them); the rest
// waits for its line to end. A line longer than `longestRest` bytes (the first counted
// from where what was handed on before ends), or the limit, ends it: nothing of that
// line or after it is given.
class WholeLines {
public:
    WholeLines(std::uint64_t handedOn, std::uint64_t limit, std::size_t longestRest);
    // The piece at `at` in the text (the pieces come in order, none missing).
    std::string take(std::uint64_t at, std::string_view piece);
    bool ended() const { return ended_; }

private:
    std::uint64_t next_;  // the first byte of the text not seen yet
    std::uint64_t limit_;
    std::size_t longestRest_;
    std::string rest_;    // after the last line end handed on
    bool ended_ = false;
};
