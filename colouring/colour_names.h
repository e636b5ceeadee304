// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// A colour in words, for those who hear the screen rather than see it: a plain name of
// its hue, darkness and greyness ("dark blue", "light grey", "brown"), then its number as
// the web writes it ("#000080"). Components run from 0 to 255.
std::string colourInWords(int red, int green, int blue);
