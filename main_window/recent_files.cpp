// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/recent_files.h"

#include <algorithm>

namespace {

// Reading the file and add() both apply this test, so fileBytes() can write each path as one line
// that reads back unchanged; a lone "/" fails too.
bool keepable(std::string_view path)
{
    return path.size() > 1 && path.front() == '/' && path.find_first_of("\r\n") == std::string_view::npos;
}

} // namespace

RecentFiles RecentFiles::fromFileBytes(std::string_view bytes)
{
    RecentFiles files;
    while (!bytes.empty() && files.paths_.size() < Kept) {
        // Without a line end the search gives npos, which min turns into the size, so an
        // unterminated last line still counts.
        const std::size_t end = std::min(bytes.find_first_of("\r\n"), bytes.size());
        const std::string path(bytes.substr(0, end));
        std::size_t next = end;
        if (next < bytes.size())
            next += bytes.compare(next, 2, "\r\n") == 0 ? 2 : 1;
        bytes.remove_prefix(next);
        // The first of two equal lines stays, which keeps the newer place.
        if (keepable(path) && std::find(files.paths_.begin(), files.paths_.end(), path) == files.paths_.end())
            files.paths_.push_back(path);
    }
    return files;
}

std::string RecentFiles::fileBytes() const
{
    std::string bytes;
    for (const std::string& path : paths_)
        bytes += path + "\n";
    return bytes;
}

bool RecentFiles::add(const std::string& path)
{
    if (!keepable(path) || (!paths_.empty() && paths_.front() == path))
        return false;
    // Taken out before the insert, a path already listed pushes nothing off a full list: 10 - 1 +
    // 1 = 10.
    remove(path);
    paths_.insert(paths_.begin(), path);
    if (paths_.size() > Kept)
        paths_.resize(Kept);
    return true;
}

bool RecentFiles::remove(const std::string& path)
{
    const auto found = std::find(paths_.begin(), paths_.end(), path);
    if (found == paths_.end())
        return false;
    paths_.erase(found);
    return true;
}
