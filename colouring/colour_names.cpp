// SPDX-License-Identifier: GPL-3.0-or-later
#include "colouring/colour_names.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Names a colour from its red, green and blue by way of lightness, saturation and hue. Greys are
// settled first, since hue means little without spread between the components. colourInWords cuts
// each component to its low byte before both steps, so the name and the number describe the same
// colour.
std::string nameOf(int red, int green, int blue)
{
    const int high = std::max({red, green, blue});
    const int low = std::min({red, green, blue});
    const double lightness = (high + low) / 510.0;
    const double spread = (high - low) / 255.0;
    // Black and white have no spread and would divide by zero here.
    const double saturation = spread == 0 ? 0 : spread / (1 - std::abs(2 * lightness - 1));
    if (saturation < 0.12 || high - low < 20) {
        if (lightness < 0.12)
            return "black";
        if (lightness < 0.35)
            return "dark grey";
        if (lightness < 0.6)
            return "grey";
        if (lightness < 0.9)
            return "light grey";
        return "white";
    }
    double hue = 0; // degrees
    // The divisor is at least 20 here. Adding 6 keeps the hue from going negative: 255, 0, 128
    // gives about 330 degrees, not -30.
    if (high == red)
        hue = 60 * std::fmod((green - blue) / (high - low + 0.0) + 6, 6.0);
    else if (high == green)
        hue = 60 * ((blue - red) / (high - low + 0.0) + 2);
    else
        hue = 60 * ((red - green) / (high - low + 0.0) + 4);

    const bool dark = lightness < 0.3;
    const bool light = lightness > 0.72;
    // Some hues have a name of their own when dark or light.
    const char* name = "red";
    if (hue < 15 || hue >= 345)
        name = light ? "pink" : "red";
    else if (hue < 40)
        name = lightness < 0.4 ? "brown" : "orange";
    else if (hue < 70)
        name = dark ? "olive" : "yellow";
    else if (hue < 160)
        name = "green";
    else if (hue < 200)
        name = "cyan";
    else if (hue < 260)
        name = "blue";
    else if (hue < 290)
        name = "violet";
    else if (hue < 330)
        name = dark ? "purple" : "magenta";
    else
        name = "pink";
    const std::string plain = name;
    // These names already tell the lightness, so they take no prefix.
    if (plain == "brown" || plain == "olive" || plain == "purple" || (plain == "pink" && light))
        return plain;
    return (dark ? "dark " : light ? "light " : "") + plain;
}

} // namespace

std::string colourInWords(int red, int green, int blue)
{
    // Seven characters and the closing NUL; the masks hold each component to two digits.
    char number[8];
    std::snprintf(number, sizeof number, "#%02X%02X%02X", red & 0xFF, green & 0xFF, blue & 0xFF);
    return nameOf(red & 0xFF, green & 0xFF, blue & 0xFF) + ", " + number;
}
