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
    // An argument that looks like an option (--word, or a dash and letters or digits
    // alone, like -v) but is none of ours or Qt's; empty when there is none.
    std::string unknownOption;
    // The arguments the program goes on with: the document first, as given.
    std::vector<std::string> arguments;
};

// Reads the arguments after the program's name. Qt's own options (-style NAME,
// -platform NAME, -reverse, ...) are passed over: Qt takes them itself.
CommandLine readCommandLine(const std::vector<std::string>& arguments);

// The texts of --help (naming the directory the program runs from) and --version.
std::string helpText(const std::string& programDirectory);
// The usage lines, for a command line the program does not understand.
std::string usageText();
std::string versionText();

// A document path as the user meant it: relative to the directory the program was
// started in, which the program leaves before it opens the document.
std::string absoluteDocumentPath(const std::string& path, const std::string& startDirectory);
