// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// A tool to start: the program as its path stands, its arguments, and the command
// line that stands for both in messages (the path unquoted, each argument after a
// blank in double quotes). The child is started from the program and the arguments,
// never through a shell, so no character of a path can change what runs.
struct ToolCommand {
    std::string program;
    std::vector<std::string> arguments;
    std::string commandLine;
};

// Runs a script: the interpreter with the document.
ToolCommand scriptCommand(const std::string& interpreterPath, const std::string& document);

// Makes an executable: the binder with the second binder, the document and the
// executable to create.
ToolCommand binderCommand(const std::string& binderPath, const std::string& vexaBinderPath,
                          const std::string& document, const std::string& executable);

// Makes an executable with an interpreter that binds a script to itself (yabasic):
// the interpreter with --bind, the executable to create and the document.
ToolCommand bindCommand(const std::string& interpreterPath, const std::string& document, const std::string& executable);

// The executable beside a document: its path less the last four characters, then
// ".exe" ("demo.bas" gives "demo.exe", "demo.basic" gives "demo.b.exe"). Characters
// are UTF-8 sequences, so a multi-byte character is never cut in half.
std::string executablePath(const std::string& document);
