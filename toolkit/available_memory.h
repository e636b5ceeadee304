// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// How much more memory the system can give this program now, in bytes: what it counts as
// available (MemAvailable in /proc/meminfo) and the free swap, or less where the
// program's control group is limited to less; nothing when it cannot be told.
std::optional<std::uint64_t> availableMemory();

// A size in bytes as people read it: "512 MB", "1.5 GB".
std::string memorySizeText(std::uint64_t bytes);
