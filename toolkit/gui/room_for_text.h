// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Windows laid out by hand, control by control, at their design font: with a larger
// font (a desktop set to 11 points, say) their texts would be cut. These measure each
// label's, button's and field's text at the font it has now against the control's
// design size, and grow the whole window evenly when any needs it.

// How much a window's design has to grow for every text in it to show whole: 1 when all
// fit (as at the design font), more otherwise.
double textRoomFactor(const QWidget* window);

// Puts the window's controls at their design places and sizes times `factor`. The first
// call takes the controls' places and sizes then as their design.
void scaleControls(QWidget* window, double factor);
