// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Texts the main window shows in more than one place.
inline constexpr const char* swarning = "Warning!";
inline constexpr const char* sdatamodified = "The file has been changed.\r\nWhat do you want to do?";
inline constexpr const char* sdiscard = "Discard changes";
inline constexpr const char* skeep = "Keep changes";
inline constexpr const char* sreplace = "File already exists.\rDo you want to replace?";
inline constexpr const char* sloadcolourerror = "Error loading config file";
inline constexpr const char* ssavecolourerror = "Error saving config file";
