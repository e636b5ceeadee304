// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/crc32c.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <nmmintrin.h>
#define TEMBRA_CRC32C_SSE42 1
#endif

namespace {

constexpr std::uint32_t Polynomial = 0x82F63B78; // reflected

// Eight tables: eight bytes at a time without the processor's instruction.
const std::array<std::array<std::uint32_t, 256>, 8>& tables()
{
    static const auto built = [] {
        std::array<std::array<std::uint32_t, 256>, 8> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ ((c & 1) ? Polynomial : 0);
            t[0][i] = c;
        }
        for (std::uint32_t i = 0; i < 256; ++i)
            for (std::size_t k = 1; k < 8; ++k)
                t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
        return t;
    }();
    return built;
}

std::uint32_t portable(std::uint32_t crc, const unsigned char* p, std::size_t n)
{
    const auto& t = tables();
    while (n >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        word ^= crc;
        crc = t[7][word & 0xFF] ^ t[6][(word >> 8) & 0xFF] ^ t[5][(word >> 16) & 0xFF] ^ t[4][(word >> 24) & 0xFF] ^
              t[3][(word >> 32) & 0xFF] ^ t[2][(word >> 40) & 0xFF] ^ t[1][(word >> 48) & 0xFF] ^ t[0][word >> 56];
        p += 8;
        n -= 8;
    }
    while (n-- > 0)
        crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
    return crc;
}

#ifdef TEMBRA_CRC32C_SSE42
__attribute__((target("sse4.2"))) std::uint32_t withInstruction(std::uint32_t crc, const unsigned char* p, std::size_t n)
{
    std::uint64_t c = crc;
    while (n >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        c = _mm_crc32_u64(c, word);
        p += 8;
        n -= 8;
    }
    auto c32 = static_cast<std::uint32_t>(c);
    while (n-- > 0)
        c32 = _mm_crc32_u8(c32, *p++);
    return c32;
}
#endif

} // namespace

std::uint32_t crc32c(std::uint32_t crc, std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    crc = ~crc;
#ifdef TEMBRA_CRC32C_SSE42
    static const bool hasInstruction = __builtin_cpu_supports("sse4.2");
    if (hasInstruction)
        return ~withInstruction(crc, p, bytes.size());
#endif
    return ~portable(crc, p, bytes.size());
}
