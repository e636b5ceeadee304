// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The process's current directory. The editor changes it at four moments only, each
// with a function of its own here, and nothing else changes it. Each throws Failure
// ("Invalid filename" for a directory that does not exist), leaving it as it was.
// Nothing the editor reads itself depends on it: it is where tools run, and where
// file names typed without a directory resolve.

// At start: the program's own directory. Returns it (with a trailing '/').
std::string enterProgramDirectory(const std::string& programPath);

// After Open and Save as: the document's directory. Returns it.
std::string enterDocumentDirectory(const std::string& documentPath);

// Before a tool runs: the tool's directory (a path without one changes nothing).
void enterToolDirectory(const std::string& toolPath);

// After a tool is chosen in the paths window: its directory (a path without one
// changes nothing).
void enterChosenToolDirectory(const std::string& toolPath);
