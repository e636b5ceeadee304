// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

// What the command line asks for. Options come before the document; "--" ends them, so
// that a document whose name begins with '-' can still be named.
struct CommandLine {
    bool help = false;
    bool version = false;
    // The arguments the program goes on with: the document first, as given.
    std::vector<std::string> arguments;
};

// Reads the arguments after the program's name (Qt's own options already taken out).
CommandLine readCommandLine(const std::vector<std::string>& arguments);

// The texts of --help (naming the directory the program runs from) and --version.
std::string helpText(const std::string& programDirectory);
std::string versionText();

// A document path as the user meant it: relative to the directory the program was
// started in, which the program leaves before it opens the document.
std::string absoluteDocumentPath(const std::string& path, const std::string& startDirectory);
