// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The names the whole program goes by.

// The application title: the caption of every message box, the task-bar entry and
// the name of the per-user configuration folder.
inline constexpr const char* ApplicationTitle = "TembraBASIC-Editor";
