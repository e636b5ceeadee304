// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// A colour value: 0x00BBGGRR for an ordinary colour (red in the low byte), or one of
// the platform values below, which every operation passes on unchanged.
using ColorValue = std::int32_t;

inline constexpr ColorValue clNone = 0x1FFFFFFF;    // no colour
inline constexpr ColorValue clDefault = 0x20000000; // the platform's default colour
inline constexpr ColorValue SystemColorBase = static_cast<ColorValue>(0x80000000u);

inline constexpr ColorValue clBlack = 0x00000000;
inline constexpr ColorValue clRed = 0x000000FF;
inline constexpr ColorValue clGreen = 0x00008000;
inline constexpr ColorValue clBlue = 0x00FF0000;
inline constexpr ColorValue clPurple = 0x00800080;
inline constexpr ColorValue clGray = 0x00808080;
inline constexpr ColorValue clSilver = 0x00C0C0C0;
inline constexpr ColorValue clWhite = 0x00FFFFFF;
inline constexpr ColorValue clCream = 0x00F0FBFF;
inline constexpr ColorValue clMedGray = 0x00A4A0A0;
inline constexpr ColorValue clBtnFace = SystemColorBase + 15;
inline constexpr ColorValue clHighlight = SystemColorBase + 13;
inline constexpr ColorValue clHighlightText = SystemColorBase + 14;

// The six colours of the editor, in the one order that the colour file, the defaults,
// applying a scheme and the preview all use.
struct ColorScheme {
    ColorValue BackgroundColor = clCream;
    ColorValue KeywordColor = clBlue;
    ColorValue CommentColor = clMedGray;
    ColorValue NumberColor = clRed;
    ColorValue StringColor = clGreen;
    ColorValue TextColor = clDefault;

    bool operator==(const ColorScheme&) const = default;
};
