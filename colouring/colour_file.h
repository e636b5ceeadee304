// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colouring/colour_scheme.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The colour file that start-up reads from the program's directory.
inline constexpr std::string_view ColourFileName = "color.conf";

// A colour file: six lines, one colour value per line in the scheme's field order,
// each written in decimal and ended by CR LF.

// Converts one token of a colour file: an optional sign, an optional base prefix
// ("$", "x", "X", "0x", "0X" for 16; "%" for 2; "&" for 8) and digits. Decimal values
// must fit a signed 32-bit integer; other bases may fill 32 bits, taken as signed.
// Returns nothing when the token does not convert.
std::optional<ColourValue> convertColourToken(std::string_view token);

// Where a colour file's bytes come from: fills up to `capacity` bytes of the buffer and
// returns how many, 0 at the end; throws when the bytes cannot be read.
using ColourFileSource = std::function<std::size_t(char* buffer, std::size_t capacity)>;

// Reads a colour file into the scheme. Each value is the first token of its line;
// blank lines are passed over, byte 26 ends the file, and values missing at the end
// are 0. Every value replaces its field as soon as it is read, so a failure (a source
// that throws, a token that does not convert) leaves the fields before it read and
// the others as they were. Nothing after the sixth value is read.
bool parseColourFile(const ColourFileSource& source, ColorScheme& scheme);

// The bytes of a colour file for a scheme.
std::string colourFileText(const ColorScheme& scheme);

// Colour files on disk.

// Reads a colour file into the scheme; false when it cannot be opened or read (a
// directory, a pipe or a device counts as unreadable) or holds a value that does not
// convert. The fields read before a failure keep their new values.
bool ReadColorFile(const std::string& path, ColorScheme& scheme);

// Writes a scheme to a colour file, replacing an existing file atomically: a failed
// write leaves the old file as it was.
bool WriteColorFile(const std::string& path, const ColorScheme& scheme);
