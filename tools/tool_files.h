// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// The file names under which the tools come beside the program.
inline constexpr std::string_view InterpreterFileName = "vornicbasic.exe";
inline constexpr std::string_view VexaBinderFileName = "vexabinder.exe";
inline constexpr std::string_view BinderFileName = "binder.exe";

// Looks for a tool in a directory (given with its trailing '/'): under its file name,
// or, failing that, under the same name without ".exe", as programs are named on
// Linux. Directories do not count. Returns the name found, or the empty string.
std::string findToolFile(const std::string& directory, std::string_view fileName);

// Looks for a tool on the search path (`searchPath`, as $PATH holds it: directories
// separated by ':', an empty one meaning the current directory), under its name
// without ".exe", as installed programs find their helpers. Only a regular file that
// may be executed counts. Returns its full path, or the empty string.
std::string findToolOnPath(std::string_view fileName, std::string_view searchPath);
