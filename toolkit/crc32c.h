// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// CRC-32C (Castagnoli) of bytes, fed in any number of pieces: pass the value of the
// pieces before (0 for none). Uses the processor's instruction where there is one.
std::uint32_t crc32c(std::uint32_t crc, std::string_view bytes);
// The CRC-32C of bytes A then B, from that of A, that of B and the length of B.
std::uint32_t crc32cCombine(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength);
// crc32c(0, bytes), the bytes shared among up to `threads` threads (the calling one
// among them) in parts of many megabytes; fewer, or this one alone, for fewer bytes.
std::uint32_t crc32cOnThreads(std::string_view bytes, unsigned threads);
