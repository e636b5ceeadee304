// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/window_placement.h"

#include <algorithm>
#include <cmath>

// Works out window positions with plain numbers, without Qt.
long roundHalfToEven(double value)
{
    const double below = std::floor(value);
    // floor() goes down below zero too, so the fraction is at least 0 and less than 1: -2.5 gives
    // -3 and 0.5, and the odd -3 moves up to -2.
    const double fraction = value - below;
    if (fraction < 0.5)
        return static_cast<long>(below);
    if (fraction > 0.5)
        return static_cast<long>(below) + 1;
    const long even = static_cast<long>(below);
    return even % 2 == 0 ? even : even + 1;
}

WindowOrigin secondaryWindowOrigin(long mainLeft, long mainTop, long mainWidth, long mainHeight)
{
    return {roundHalfToEven(mainWidth * 0.5 + mainLeft), roundHalfToEven(mainHeight * 0.5 + mainTop)};
}

WindowRect fitIntoArea(const WindowRect& window, const WindowRect& area)
{
    WindowRect fitted = window;
    fitted.width = std::min(window.width, area.width);
    fitted.height = std::min(window.height, area.height);
    // The size is cut first, so that the upper bound is not below the lower one, as std::clamp
    // requires. In an area 1920 wide from 0, a window 400 wide at 1700 moves to 1520.
    fitted.left = std::clamp(window.left, area.left, area.left + area.width - fitted.width);
    fitted.top = std::clamp(window.top, area.top, area.top + area.height - fitted.height);
    return fitted;
}
