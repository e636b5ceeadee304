// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

// Where the editor keeps its recovery journals: the per-user state directory, then
// "recovery/" (with a trailing '/').
std::string recoveryDirectory();

// Makes the recovery directory and the editor's state directory above it where they
// are missing, each the user's alone (0700), with its entry flushed to disk. Throws
// Failure when one cannot be made or is not safe to keep work in (see below).
void makeRecoveryDirectory(const std::string& directory);

// Why a directory of the editor's is not safe to keep or read journals in: it is not a
// directory, belongs to another user, or others may write into it (they could plant or
// replace journals there). Nothing when it is safe, or does not exist.
std::optional<std::string> unsafeDirectoryReason(const std::string& directory);

// Flushes a directory's entries to disk, so that a file just made in it survives a
// power cut. Returns false when it cannot.
bool syncDirectory(const std::string& directory);
