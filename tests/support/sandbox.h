// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "main_window/editor_state.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <string>
#include <vector>

// A temporary world for one test: a program directory, a home, a configuration and a
// state directory of its own. HOME, XDG_CONFIG_HOME and XDG_STATE_HOME point into it
// while it lives, and PATH is a folder of its own before the system's programs, and the current directory is restored when it ends. No test touches
// the real home.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // Directories, each with a trailing '/'.
    std::string root() const;
    std::string programDir() const;
    std::string homeDir() const;
    std::string configHome() const;
    std::string stateHome() const;
    // A folder on the search path ($PATH) while the sandbox lives, before the system's.
    std::string searchPathDir() const;
    // Where the editor keeps its recovery journals.
    std::string recoveryDir() const;

    // Where the program "runs" from: a path in the program directory.
    std::string programPath() const;

    // Writes a file below the root (directories are created) and returns its path.
    std::string writeFile(const std::string& relativePath, const QByteArray& bytes) const;
    // Creates a directory below the root and returns its path (with a trailing '/').
    std::string makeDirectory(const std::string& relativePath) const;
    // Copies the data files that ship beside the program (keywords.txt, the keyword
    // reference, bwbasic's words) into the program directory.
    void installShippedKeywords() const;

    // Without an interpreter of the system's found on the search path, unless asked for.
    StartupEnvironment environment(std::vector<std::string> arguments = {}, bool findKnownInterpreters = false) const;

private:
    QTemporaryDir dir_;
    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    std::vector<Saved> savedEnvironment_;
    std::string oldCurrentDir_;
};
