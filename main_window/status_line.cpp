// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/status_line.h"

// Joins labels and values in order; an empty file name leaves the text ending in "File: ".
std::string statusLineText(long line, long column, std::string_view currentFile)
{
    std::string text = "Line: ";
    text += std::to_string(line);
    text += " Column: ";
    text += std::to_string(column);
    text += " File: ";
    text += currentFile;
    return text;
}
