// SPDX-License-Identifier: GPL-3.0-or-later
#include "colouring/basic_scanner.h"

#include <cstring>

namespace basic_scanner_detail {

namespace {

Tables buildTables()
{
    Tables t{};
    const auto range = [](bool* table, int from, int to) {
        for (int b = from; b <= to; ++b)
            table[b] = true;
    };
    range(t.blank, 1, 9);
    range(t.blank, 11, 12);
    range(t.blank, 14, 32);
    for (int b = 0; b < 256; ++b)
        t.upper[b] = static_cast<unsigned char>(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
    for (const char* c = "_0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-?!"; *c; ++c)
        t.word[static_cast<unsigned char>(*c)] = true;
    for (const char* c = "0123456789.Eex"; *c; ++c)
        t.number[static_cast<unsigned char>(*c)] = true;
    for (const char* c = "0123456789ABCDEFabcdef"; *c; ++c)
        t.hex[static_cast<unsigned char>(*c)] = true;
    for (const char* c = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_"; *c; ++c)
        t.variable[static_cast<unsigned char>(*c)] = true;
    for (const int b : {33, 37, 38, 42, 43, 44, 45, 58, 60, 61, 62, 63, 64, 91, 92, 93, 94, 96, 124})
        t.other[b] = true;
    range(t.other, 126, 255); // DEL and every non-ASCII byte, continuation bytes among them

    for (int b = 0; b < 256; ++b) {
        Rule rule = Single; // also NUL, which no rule names: a symbol of its own
        if (t.blank[b])
            rule = Blank;
        else if (b == '\n' || b == '\r')
            rule = LineEnd;
        else if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_')
            rule = Word;
        else if (b >= '0' && b <= '9')
            rule = Digit;
        else if (b == '"')
            rule = Quote;
        else if (b == '\'')
            rule = Apostrophe;
        else if (b == '/')
            rule = Slash;
        else if (b == '$')
            rule = Dollar;
        else if (b == '#')
            rule = Hash;
        else if (t.other[b])
            rule = Other;
        t.rule[b] = rule; // ( ) { } ; . stay single symbols
    }
    return t;
}

} // namespace

const Tables& tables()
{
    static const Tables built = buildTables();
    return built;
}

} // namespace basic_scanner_detail

std::vector<BasicScanner::Token> BasicScanner::tokens(std::string_view text) const
{
    std::vector<Token> result;
    scan(text, [&](std::uint32_t start, std::uint32_t length, TokenKind kind) { result.push_back({start, length, kind}); });
    return result;
}

void BasicScanner::style(std::string_view text, char* styles) const
{
    const std::size_t size = text.size();
    scan(text, [styles, size](std::uint32_t start, std::uint32_t length, TokenKind kind) {
        // Most tokens are a few bytes long: one or two 8-byte stores of the kind beat a
        // call to memset. Bytes written past the token belong to the next one, which
        // overwrites them; only the end of the text needs care.
        char* out = styles + start;
        const std::uint64_t pattern = 0x0101010101010101ull * static_cast<unsigned char>(kind);
        if (length <= 16 && start + 16 <= size) {
            std::memcpy(out, &pattern, 8);
            std::memcpy(out + 8, &pattern, 8);
        } else {
            std::memset(out, static_cast<unsigned char>(kind), length);
        }
    });
}
