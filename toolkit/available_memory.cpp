// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/available_memory.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

// A number read from the first line of a file ("max" and anything else: nothing).
std::optional<std::uint64_t> numberIn(const std::string& path)
{
    std::ifstream file(path);
    std::string text;
    // A limit file without a limit holds "max", which fails the digit test, as a sign would, so
    // stoull is given digits alone.
    if (!(file >> text) || text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoull(text);
}

// Room left under the limit of the program's control group (version 2) and of the
// groups above it.
std::optional<std::uint64_t> controlGroupRoom()
{
    std::ifstream membership("/proc/self/cgroup");
    std::string line;
    std::string group;
    while (std::getline(membership, line))
        if (line.starts_with("0::"))
            group = line.substr(3);
    if (group.empty())
        return std::nullopt;
    std::optional<std::uint64_t> room;
    // Goes up one group per turn: "/a/b", then "/a", then "", which is the mount's root folder.
    for (std::string at = group;; at = at.substr(0, at.rfind('/'))) {
        const std::string folder = "/sys/fs/cgroup" + (at == "/" ? std::string() : at);
        const std::optional<std::uint64_t> limit = numberIn(folder + "/memory.max");
        const std::optional<std::uint64_t> used = numberIn(folder + "/memory.current");
        // The tightest level wins: 300 free in the group and 100 in its parent give 100. Usage can
        // exceed the limit, where the unsigned subtraction would wrap, so that counts as 0.
        if (limit && used)
            room = std::min(room.value_or(UINT64_MAX), *limit > *used ? *limit - *used : 0);
        // Without a slash rfind gives npos and substr returns the same string, so the loop would
        // never end.
        if (at.empty() || at == "/" || at.find('/') == std::string::npos)
            break;
    }
    return room;
}

} // namespace

std::optional<std::uint64_t> availableMemory()
{
    std::ifstream info("/proc/meminfo");
    std::string name;
    std::uint64_t kib = 0;
    std::string unit;
    std::optional<std::uint64_t> available;
    std::uint64_t swapFree = 0;
    while (info >> name >> kib) {
        // Drops the rest of the line, with or without a unit, so that the next read starts at a
        // name.
        std::getline(info, unit);
        if (name == "MemAvailable:")
            available = kib << 10;
        else if (name == "SwapFree:")
            swapFree = kib << 10;
    }
    if (!available)
        return std::nullopt;
    const std::uint64_t system = *available + swapFree;
    const std::optional<std::uint64_t> group = controlGroupRoom();
    // Free swap counts towards the system's figure only; the group's room can lower the result but
    // never raise it.
    return group ? std::min(system, *group) : system;
}

std::string memorySizeText(std::uint64_t bytes)
{
    char text[32];
    // Units are decimal: 1,500,000,000 bytes give "1.5 GB", 512,000,000 give "512 MB".
    if (bytes >= 1'000'000'000)
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
    else
        std::snprintf(text, sizeof text, "%.0f MB", static_cast<double>(bytes) / 1e6);
    return text;
}
