// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The names the whole program goes by.

// The application title: the caption of every message box, the task-bar entry and
// the name of the per-user configuration folder.
inline constexpr const char* ApplicationTitle = "TembraBASIC-Editor";

// The program's file name, and its version (set once, in CMakeLists.txt).
inline constexpr const char* ProgramName = "tembrabasic-editor";
inline constexpr const char* ApplicationVersion = TEMBRA_VERSION;
