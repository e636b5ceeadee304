// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/tool_files.h"

#include "toolkit/file_bytes.h"
#include "toolkit/folders.h"

#include <sys/stat.h>
#include <unistd.h>

// Both lookups test candidate paths on disk in order and return the first that passes, so an
// earlier name or directory wins.
std::string findToolFile(const std::string& directory, std::string_view fileName)
{
    const std::string name(fileName);
    if (isExistingFile(directory + name))
        return name;
    constexpr std::string_view suffix = ".exe";
    // The strict comparison keeps a name that is just ".exe" from being cut to nothing.
    if (name.size() > suffix.size() && name.ends_with(suffix)) {
        const std::string bare = name.substr(0, name.size() - suffix.size());
        if (isExistingFile(directory + bare))
            return bare;
    }
    return {};
}

std::string findToolOnPath(std::string_view fileName, std::string_view searchPath)
{
    std::string name(fileName);
    constexpr std::string_view suffix = ".exe";
    if (name.size() > suffix.size() && name.ends_with(suffix))
        name.resize(name.size() - suffix.size());
    while (true) {
        const std::size_t colon = searchPath.find(':');
        // "/a::/b" gives "/a", "." and "/b"; for the last, colon is npos and substr takes the
        // rest.
        std::string directory(searchPath.substr(0, colon));
        if (directory.empty())
            directory.push_back('.');
        const std::string candidate = withTrailingDelimiter(directory) + name;
        struct stat info {};
        // Directories can pass X_OK too, hence the regular-file test; stat follows symbolic links.
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        // Without this exit npos + 1 would wrap to 0 and the last entry repeat for ever.
        if (colon == std::string_view::npos)
            return {};
        searchPath.remove_prefix(colon + 1);
    }
}
