// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// A colour value: 0x00BBGGRR for an ordinary colour (red in the low byte), or one of
// the platform values below, which every operation passes on unchanged.
using ColourValue = std::int32_t;

inline constexpr ColourValue clNone = 0x1FFFFFFF;    // no colour
inline constexpr ColourValue clDefault = 0x20000000; // the platform's default colour
inline constexpr ColourValue SystemColourBase = static_cast<ColourValue>(0x80000000u);

inline constexpr ColourValue clBlack = 0x00000000;
inline constexpr ColourValue clRed = 0x000000FF;
inline constexpr ColourValue clGreen = 0x00008000;
inline constexpr ColourValue clBlue = 0x00FF0000;
inline constexpr ColourValue clPurple = 0x00800080;
inline constexpr ColourValue clGray = 0x00808080;
inline constexpr ColourValue clSilver = 0x00C0C0C0;
inline constexpr ColourValue clWhite = 0x00FFFFFF;
inline constexpr ColourValue clCream = 0x00F0FBFF;
inline constexpr ColourValue clMedGray = 0x00A4A0A0;
inline constexpr ColourValue clBtnFace = SystemColourBase + 15;
inline constexpr ColourValue clHighlight = SystemColourBase + 13;
inline constexpr ColourValue clHighlightText = SystemColourBase + 14;

// The six colours of the editor, in the one order that the colour file, the defaults,
// applying a scheme and the preview all use.
struct ColorScheme {
    ColourValue BackgroundColor = clCream;
    ColourValue KeywordColor = clBlue;
    ColourValue CommentColor = clMedGray;
    ColourValue NumberColor = clRed;
    ColourValue StringColor = clGreen;
    ColourValue TextColor = clDefault;

    bool operator==(const ColorScheme&) const = default;
};
