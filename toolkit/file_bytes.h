// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// True when path names something that exists and is not a directory (a file, or a
// link to one).
bool isExistingFile(const std::string& path);

// True when path names an existing directory.
bool isExistingDirectory(const std::string& path);

// Reads a whole regular file as raw bytes. Throws Failure with the message
// Unable to open file "<path>" when the file cannot be opened or is no regular file
// (a directory, a pipe, a device), and Unable to read file "<path>" when reading fails.
std::string readFileBytes(const std::string& path);
