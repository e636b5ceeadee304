// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colouring/colour_scheme.h"

#include <string>
#include <vector>

// The editor's state for the whole run. Paths are the system's bytes; the three
// directories always end with '/'. The document's file is the document's own
// (Document::currentFile()).
struct EditorState {
    std::string InterpreterPath;
    std::string BinderPath;
    std::string VexaBinderPath;
    bool InterpreterFound = false; // found beside the program at start-up
    bool BinderFound = false;
    bool VexaBinderFound = false;
    std::string WorkingDir;     // the program's directory, then the last opened or saved-as document's
    std::string HomeDir;        // where the document and colour file dialogs open
    std::string ConfigDir;      // holds the last-document file
    ::ColorScheme ColorScheme;
    std::string LastSearchText;
    std::string LastToolOutput; // standard output of the last tool run
};

// What the start-up handler learns from outside the program: where the running
// program lies, and the command-line arguments after the program name.
struct StartupEnvironment {
    std::string programPath;
    std::vector<std::string> arguments;
    // Whether the BASIC interpreters the editor knows (yabasic, bwbasic) are looked for on
    // the search path when no vornicbasic is found (a test of the editor without an
    // interpreter says no).
    bool findKnownInterpreters = true;
    // How long work on the document goes on before the window shows how far it got (a
    // test of that display says 0, so that it shows however fast the machine reads).
    long long progressDelayMs = 500;
};
