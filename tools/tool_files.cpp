// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/tool_files.h"

#include "toolkit/file_bytes.h"

std::string findToolFile(const std::string& directory, std::string_view fileName)
{
    const std::string name(fileName);
    if (isExistingFile(directory + name))
        return name;
    constexpr std::string_view suffix = ".exe";
    if (name.size() > suffix.size() && name.ends_with(suffix)) {
        const std::string bare = name.substr(0, name.size() - suffix.size());
        if (isExistingFile(directory + bare))
            return bare;
    }
    return {};
}
