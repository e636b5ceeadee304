// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colouring/colour_scheme.h"

#include <QColor>
#include <QPalette>

// What a colour value stands for when it is the platform's default colour.
enum class ColourUse { Foreground, Background };

// The one conversion of colour values into colours on screen. Ordinary colours are
// 0x00BBGGRR; clDefault is the palette's text colour (foreground) or base colour
// (background); system colours (0x80000000 plus an index) come from the palette; clNone
// gives the fallback. The value itself is never changed.
QColor toQColor(ColourValue value, ColourUse use, const QPalette& palette, const QColor& fallback = QColor());

// A text colour as it is drawn on a background. The default colour on a background of
// an explicit colour is black or white, whichever reads better on it: the desktop's
// text colour is meant for the desktop's own background, and under a dark theme it is
// light. On the default background the desktop's own pair is used. clNone gives the
// fallback; every other value is its colour.
QColor textColourOn(ColourValue text, ColourValue background, const QPalette& palette, const QColor& fallback = QColor());

// The colour value of an ordinary colour chosen on screen: 0x00BBGGRR.
ColourValue colourValueOf(const QColor& colour);

// The colour as Scintilla takes it: 0x00BBGGRR.
long toScintillaColour(const QColor& colour);
