// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The directory part of a path, with its trailing '/': "/a/b/c.bas" -> "/a/b/".
// A name without any '/' gives the empty string.
std::string directoryPart(const std::string& path);

// Appends a '/' unless the path already ends with one.
std::string withTrailingDelimiter(std::string path);

// The path of the running executable, as the system reports it.
std::string runningProgramPath();

// Lets a file be run by those who may read it (as chmod +x does, within the umask):
// a program just made. Nothing when it cannot.
void makeRunnable(const std::string& path);

// The user's home directory ($HOME, else the password database), with a trailing '/'.
std::string homeDirectory();

// The per-user configuration directory for an application: $XDG_CONFIG_HOME (when
// set to an absolute path) or ~/.config, then the application's name, with a trailing '/'.
std::string configDirectory(const std::string& applicationName);

// The per-user state directory for an application: $XDG_STATE_HOME (when set to an
// absolute path) or ~/.local/state, then the application's name, with a trailing '/'.
std::string stateDirectory(const std::string& applicationName);

// The process's current directory.
std::string currentDirectory();
