// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The kinds of token the BASIC colouring rules cut a line into. The value is also the
// editor style that draws the kind; the style eight above it is its bold twin, used
// to highlight a bracket.
enum class TokenKind : unsigned char {
    Space = 0,
    Identifier = 1,
    Symbol = 2,
    Keyword = 3,
    Comment = 4,
    Number = 5,
    String = 6,
    Variable = 7,
};

inline constexpr int TokenKindCount = 8;
inline constexpr int BoldTwinOffset = 8;
