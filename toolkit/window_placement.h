// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Rounds to the nearest integer; a value exactly halfway goes to the even neighbour
// (774.5 -> 774, 775.5 -> 776).
long roundHalfToEven(double value);

struct WindowOrigin {
    long left = 0;
    long top = 0;
};

// Where a secondary window's top-left corner goes: on the centre of the main window.
WindowOrigin secondaryWindowOrigin(long mainLeft, long mainTop, long mainWidth, long mainHeight);
