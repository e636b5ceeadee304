// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/file_identity.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Replaces a file's contents so that it is never left half-written: the bytes go to a
// new file beside it, which is flushed to disk and then renamed over the old one. A
// path that is a symbolic link writes the link's target; the old file's permissions
// (and, where allowed, owner) carry over; a new file gets the usual permissions.
// Throws Failure, with the old file untouched, when the bytes cannot be written, the
// file is read-only, or the path names something other than a regular file. Returns
// the identity of the file written.
FileIdentity writeFileAtomically(const std::string& path, std::string_view bytes);

// The same for bytes in parts, written one after the other. `written`, when given, is
// told how many bytes are written so far, now and then (from the calling thread).
FileIdentity writeFileAtomically(const std::string& path, const std::vector<std::string_view>& parts,
                                 const std::function<void(std::uint64_t written)>& written = {});

// Removes what saves of the file at `path` left beside it when the process writing them
// ended before the end (a kill during a save): their new files, named after the file
// and the process, where that process no longer runs. A save does this first.
void removeStaleTemporaries(const std::string& path);

// Creates a directory and any missing parents. Throws Failure when it cannot.
void createDirectories(const std::string& directory);
