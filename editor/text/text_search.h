// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

// Finds a needle in UTF-8 text from a byte position forward, ignoring letter case by
// the Unicode simple lower-case mapping (for every script, not only ASCII). Every
// character of the needle stands for itself; a needle holding line ends (CR LF, LF or
// CR) matches across as many line ends of any kind in the text. Bytes that are not
// valid UTF-8 stand for themselves. Returns the match as [start, end) byte offsets;
// an empty needle finds nothing.
std::optional<std::pair<std::size_t, std::size_t>> findIgnoringCase(std::string_view text, std::size_t from,
                                                                   std::string_view needle);

// The same backwards: the last match that starts before the byte position `before` (it
// may reach past it), as [start, end) byte offsets.
std::optional<std::pair<std::size_t, std::size_t>> findIgnoringCaseBackwards(std::string_view text, std::size_t before,
                                                                            std::string_view needle);
