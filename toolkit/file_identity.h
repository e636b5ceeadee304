// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct stat;

// What tells one state of a file on disk from another: which file it is (device and
// inode), its size and its modification time to the nanosecond. A file that another
// program rewrote, replaced or touched has a different identity.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

FileIdentity fileIdentityOf(const struct stat& info);

// The identity of the file a path names now (links followed); nothing when there is
// no such file.
std::optional<FileIdentity> fileIdentity(const std::string& path);
