// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/crc32c.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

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
// The instruction takes three cycles and can start one every cycle: three blocks fed side
// by side go three times as fast as one. Their CRCs are put together as the CRC is linear:
// that of A then B is the CRC of A shifted over as many zero bytes as B has, XOR that of B
// from zero.
constexpr std::size_t Block = 8192;

// The register after `Block` zero bytes, for every register: a linear map, kept as four
// tables of 256, one for each byte of the register.
const std::array<std::array<std::uint32_t, 256>, 4>& blockShift()
{
    static const auto built = [] {
        const auto& byteTable = tables()[0];
        std::array<std::uint32_t, 32> bitImage{};
        for (int bit = 0; bit < 32; ++bit) {
            std::uint32_t c = 1u << bit;
            for (std::size_t i = 0; i < Block; ++i)
                c = (c >> 8) ^ byteTable[c & 0xFF];
            bitImage[bit] = c;
        }
        std::array<std::array<std::uint32_t, 256>, 4> t{};
        for (int byte = 0; byte < 4; ++byte)
            for (std::uint32_t value = 0; value < 256; ++value)
                for (int bit = 0; bit < 8; ++bit)
                    if (value & (1u << bit))
                        t[byte][value] ^= bitImage[byte * 8 + bit];
        return t;
    }();
    return built;
}

std::uint32_t shiftOverBlock(std::uint32_t crc)
{
    const auto& t = blockShift();
    return t[0][crc & 0xFF] ^ t[1][(crc >> 8) & 0xFF] ^ t[2][(crc >> 16) & 0xFF] ^ t[3][crc >> 24];
}

__attribute__((target("sse4.2"))) std::uint32_t withInstruction(std::uint32_t crc, const unsigned char* p, std::size_t n)
{
    std::uint64_t c = crc;
    while (n >= 3 * Block) {
        std::uint64_t c1 = 0;
        std::uint64_t c2 = 0;
        for (std::size_t at = 0; at < Block; at += 8) {
            std::uint64_t w0, w1, w2;
            std::memcpy(&w0, p + at, 8);
            std::memcpy(&w1, p + Block + at, 8);
            std::memcpy(&w2, p + 2 * Block + at, 8);
            c = _mm_crc32_u64(c, w0);
            c1 = _mm_crc32_u64(c1, w1);
            c2 = _mm_crc32_u64(c2, w2);
        }
        c = shiftOverBlock(static_cast<std::uint32_t>(c)) ^ c1;
        c = shiftOverBlock(static_cast<std::uint32_t>(c)) ^ c2;
        p += 3 * Block;
        n -= 3 * Block;
    }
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

// Multiplies two polynomials modulo the CRC's, both in the reflected order (x^0 in the
// highest bit).
std::uint32_t multiplyModulo(std::uint32_t a, std::uint32_t b)
{
    std::uint32_t product = 0;
    for (std::uint32_t bit = 1u << 31; bit != 0; bit >>= 1) {
        if (a & bit)
            product ^= b;
        b = (b & 1) ? (b >> 1) ^ Polynomial : b >> 1;
    }
    return product;
}

// x^(8n) modulo the CRC's polynomial: what n zero bytes do to the register.
std::uint32_t zeroBytes(std::uint64_t n)
{
    std::uint32_t power = 1u << 31; // x^0
    std::uint32_t square = 1u << 23; // x^8, one byte; squared as n is read bit by bit
    for (; n != 0; n >>= 1) {
        if (n & 1)
            power = multiplyModulo(power, square);
        square = multiplyModulo(square, square);
    }
    return power;
}

} // namespace

std::uint32_t crc32cCombine(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength)
{
    return multiplyModulo(zeroBytes(secondLength), first) ^ second;
}

std::uint32_t crc32cOnThreads(std::string_view bytes, unsigned threads)
{
    // Parts too small would cost more in threads than they save.
    constexpr std::size_t LeastPart = 16 << 20;
    const std::size_t most = bytes.size() / LeastPart;
    const std::size_t parts = std::max<std::size_t>(1, std::min<std::size_t>(threads, most));
    if (parts == 1)
        return crc32c(0, bytes);
    const std::size_t part = (bytes.size() + parts - 1) / parts;
    std::vector<std::uint32_t> crcs(parts);
    std::vector<std::thread> helpers;
    std::size_t started = 1;
    try {
        for (; started < parts; ++started)
            helpers.emplace_back([&crcs, bytes, part, started] { crcs[started] = crc32c(0, bytes.substr(started * part, part)); });
    } catch (const std::system_error&) {
        // No more threads to be had: the parts left are done here.
    }
    for (std::size_t i = started; i < parts; ++i)
        crcs[i] = crc32c(0, bytes.substr(i * part, part));
    crcs[0] = crc32c(0, bytes.substr(0, part));
    for (std::thread& helper : helpers)
        helper.join();
    std::uint32_t crc = crcs[0];
    for (std::size_t i = 1; i < parts; ++i)
        crc = crc32cCombine(crc, crcs[i], bytes.substr(i * part, part).size());
    return crc;
}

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
