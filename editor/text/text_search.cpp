// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/text/text_search.h"

#include <QChar>

#include <algorithm>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// One character: a code point, or an invalid byte as itself (0x110000 + byte).
struct Decoded {
    char32_t character;
    std::size_t length;
};

constexpr char32_t InvalidBase = 0x110000;

Decoded decode(std::string_view text, std::size_t at)
{
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80)
        return {byte, 1};
    std::size_t length = byte >= 0xF0 && byte < 0xF5 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 && byte < 0xE0 ? 2 : 0;
    if (length == 0 || at + length > text.size())
        return {InvalidBase + byte, 1};
    char32_t character = byte & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return {InvalidBase + byte, 1};
        character = (character << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are invalid.
    static constexpr char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (character < smallest[length] || (character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF)
        return {InvalidBase + byte, 1};
    return {character, length};
}

char32_t lower(char32_t character)
{
    if (character < 0x80)
        return character >= 'A' && character <= 'Z' ? character + 32 : character;
    if (character >= InvalidBase)
        return character;
    return QChar::toLower(static_cast<char32_t>(character));
}

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// Skips one line end (CR LF counts as one) at `at`; returns the position after it.
std::size_t skipLineEnd(std::string_view text, std::size_t at)
{
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
        return at + 2;
    return at + 1;
}

// Matches one lower-cased part at `at`; returns the end of the match in the text.
std::optional<std::size_t> matchPart(std::string_view text, std::size_t at, const std::vector<char32_t>& part)
{
    for (char32_t wanted : part) {
        if (at >= text.size() || isLineEnd(text[at]))
            return std::nullopt;
        const Decoded found = decode(text, at);
        if (lower(found.character) != wanted)
            return std::nullopt;
        at += found.length;
    }
    return at;
}

// The next position at or after `at` whose byte is `a` or `b` or a UTF-8 lead byte of
// a non-ASCII character (0xC0 and above); text.size() when there is none. Sixteen
// bytes at a time where the processor allows.
std::size_t nextCandidate(std::string_view text, std::size_t at, unsigned char a, unsigned char b)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
#if defined(__SSE2__)
    const __m128i wantA = _mm_set1_epi8(static_cast<char>(a));
    const __m128i wantB = _mm_set1_epi8(static_cast<char>(b));
    const __m128i leadBits = _mm_set1_epi8(static_cast<char>(0xC0));
    for (; at + 16 <= size; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, wantA), _mm_cmpeq_epi8(block, wantB)),
                                          _mm_cmpeq_epi8(_mm_and_si128(block, leadBits), leadBits));
        if (const int mask = _mm_movemask_epi8(hits))
            return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; at < size; ++at)
        if (bytes[at] == a || bytes[at] == b || bytes[at] >= 0xC0)
            return at;
    return size;
}

// The needle as the search compares it: its parts between its line ends, lower-cased,
// and which bytes a match can start on.
struct Needle {
    std::vector<std::vector<char32_t>> parts{1};
    // Where a match can start: bytes whose character may lower to the needle's first
    // character. Any non-ASCII lead byte may (K, the Kelvin sign, lowers to k); a needle
    // that starts with a line end or an invalid byte is tried everywhere.
    bool anywhere = false;
    unsigned char a = 0xC0;
    unsigned char b = 0xC0;

    explicit Needle(std::string_view needle)
    {
        for (std::size_t i = 0; i < needle.size();) {
            if (isLineEnd(needle[i])) {
                i = skipLineEnd(needle, i);
                parts.emplace_back();
                continue;
            }
            const Decoded d = decode(needle, i);
            parts.back().push_back(lower(d.character));
            i += d.length;
        }
        const std::vector<char32_t>& first = parts.front();
        anywhere = first.empty() || first.front() >= InvalidBase;
        if (!anywhere && first.front() < 0x80) {
            a = static_cast<unsigned char>(first.front());
            b = a >= 'a' && a <= 'z' ? static_cast<unsigned char>(a - 32) : a;
        }
    }

    bool mayStartAt(std::string_view text, std::size_t at) const
    {
        const auto byte = static_cast<unsigned char>(text[at]);
        return anywhere || byte == a || byte == b || byte >= 0xC0;
    }

    // The end of a match that starts at `at`, if one does.
    std::optional<std::size_t> matchAt(std::string_view text, std::size_t at) const
    {
        std::optional<std::size_t> end = matchPart(text, at, parts.front());
        for (std::size_t k = 1; end && k < parts.size(); ++k) {
            // The part before must have reached the end of its line.
            if (*end >= text.size() || !isLineEnd(text[*end]))
                return std::nullopt;
            end = matchPart(text, skipLineEnd(text, *end), parts[k]);
            if (end && k + 1 < parts.size() && (*end >= text.size() || !isLineEnd(text[*end])))
                return std::nullopt; // a middle part is a whole line
        }
        return end;
    }
};

} // namespace

std::optional<std::pair<std::size_t, std::size_t>> findIgnoringCase(std::string_view text, std::size_t from,
                                                                   std::string_view needle)
{
    if (needle.empty())
        return std::nullopt;
    const Needle wanted(needle);
    for (std::size_t at = from; at < text.size(); ++at) {
        if (!wanted.anywhere) {
            at = nextCandidate(text, at, wanted.a, wanted.b);
            if (at >= text.size())
                break;
        }
        if (const std::optional<std::size_t> end = wanted.matchAt(text, at))
            return std::make_pair(at, *end);
    }
    return std::nullopt;
}

std::optional<std::pair<std::size_t, std::size_t>> findIgnoringCaseBackwards(std::string_view text, std::size_t before,
                                                                            std::string_view needle)
{
    if (needle.empty())
        return std::nullopt;
    const Needle wanted(needle);
    for (std::size_t at = std::min(before, text.size()); at-- > 0;) {
        if (!wanted.mayStartAt(text, at))
            continue;
        if (const std::optional<std::size_t> end = wanted.matchAt(text, at))
            return std::make_pair(at, *end);
    }
    return std::nullopt;
}
