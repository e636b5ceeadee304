// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/failure.h"

// Copies the message and appends to it; the full stop is added only where it is missing, so "Disk
// full" gains one and an empty message gives a lone ".".
std::string errorBoxText(std::string_view message)
{
    std::string text(message);
    if (text.empty() || text.back() != '.')
        text += '.';
    text += "\r\n\r\n";
    text += "Press OK to ignore and risk data corruption.";
    text += "\r\n";
    text += "Press Abort to kill the program.";
    return text;
}
