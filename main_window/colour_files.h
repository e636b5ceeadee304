// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colouring/colour_scheme.h"

#include <string>

// Colour files on disk (the format is in colouring/colour_file.h).

// Reads a colour file into the scheme; false when it cannot be opened or read (a
// directory, a pipe or a device counts as unreadable) or holds a value that does not
// convert. The fields read before a failure keep their new values.
bool ReadColorFile(const std::string& path, ColorScheme& scheme);

// Writes a scheme to a colour file, replacing an existing file atomically: a failed
// write leaves the old file as it was.
bool WriteColorFile(const std::string& path, const ColorScheme& scheme);
