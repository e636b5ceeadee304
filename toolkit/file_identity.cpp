// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/file_identity.h"

#include <sys/stat.h>

// Builds a FileIdentity from a stat result the caller holds or from a path; the values are given
// by position, so their order must match the struct's fields.
FileIdentity fileIdentityOf(const struct stat& info)
{
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::uint64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
            static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

std::optional<FileIdentity> fileIdentity(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return fileIdentityOf(info);
}
