// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// CRC-32C (Castagnoli) of bytes, fed in any number of pieces: pass the value of the
// pieces before (0 for none). Uses the processor's instruction where there is one.
std::uint32_t crc32c(std::uint32_t crc, std::string_view bytes);
