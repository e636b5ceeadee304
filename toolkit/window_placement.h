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

struct WindowRect {
    long left = 0;
    long top = 0;
    long width = 0;
    long height = 0;
    bool operator==(const WindowRect&) const = default;
};

// Where a window goes on a screen: where its design puts it when it fits in the area the
// desktop leaves free; otherwise moved into that area, and only if it is larger than
// the area, made as large as the area.
WindowRect fitIntoArea(const WindowRect& window, const WindowRect& area);
