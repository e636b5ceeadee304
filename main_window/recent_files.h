// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The file beside the last-document file that keeps File > Recent Files between starts:
// one absolute path a line, the newest first.
inline constexpr std::string_view RecentFilesFileName = "recent_files.conf";

// The documents opened or saved last, the newest first, each once, ten at most.
class RecentFiles {
public:
    static constexpr std::size_t Kept = 10;

    // Read from the file's bytes: a path a line (LF, CR LF or CR ends). Lines that are
    // no absolute path, repeats and lines after the tenth path are left out.
    static RecentFiles fromFileBytes(std::string_view bytes);
    // What the file holds: each path and a line end.
    std::string fileBytes() const;

    // Puts a path first, taking it from where it was (the oldest goes when there are
    // more than ten): whether the list changed. A path that is not absolute, or that
    // holds a line end (which the file cannot give back), is not kept.
    bool add(const std::string& path);
    // Takes a path off: whether it was there.
    bool remove(const std::string& path);

    const std::vector<std::string>& paths() const { return paths_; }

private:
    std::vector<std::string> paths_;
};
