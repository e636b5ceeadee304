// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colouring/keyword_list.h"
#include "colouring/token_kind.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Cuts BASIC text into tokens by the colouring rules: one rule per first byte, chosen
// from a 256-entry table, and no state carried from one line to the next.
class BasicScanner {
public:
    struct Token {
        std::uint32_t start; // byte offset in the text
        std::uint32_t length;
        TokenKind kind;

        bool operator==(const Token&) const = default;
    };

    explicit BasicScanner(const KeywordList& keywords) : keywords_(&keywords) {}

    // Calls sink(start, length, kind) for each token of the text, left to right; the
    // tokens cover the text without gaps. The text may hold several lines: a line end
    // (LF, CR, CR LF) is a space token of its own and ends every rule that runs to the
    // end of a line.
    template <typename Sink>
    void scan(std::string_view text, Sink&& sink) const;

    // The tokens of a text, for callers that want them as a list.
    std::vector<Token> tokens(std::string_view text) const;

    // Writes each byte's token kind into styles (one byte per byte of text).
    void style(std::string_view text, char* styles) const;

private:
    const KeywordList* keywords_;
};

namespace basic_scanner_detail {

enum Rule : std::uint8_t { Blank, LineEnd, Word, Digit, Quote, Apostrophe, Slash, Dollar, Hash, Single, Other };

struct Tables {
    Rule rule[256];
    bool word[256];     // continues a word
    bool number[256];   // 0-9 . E e x
    bool hex[256];
    bool variable[256]; // 0-9 A-Z a-z _
    bool other[256];    // continues a run of other bytes (continuation bytes included)
    bool blank[256];
    unsigned char upper[256];
};

const Tables& tables();

// Makes the bytes a-z of eight ASCII bytes upper case, all eight at once.
inline std::uint64_t upperCasePacked(std::uint64_t bytes)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    const std::uint64_t low7 = bytes & (0x7F * ones);
    const std::uint64_t atLeastA = low7 + (0x80 - 'a') * ones;      // high bit: byte >= 'a'
    const std::uint64_t aboveZ = low7 + (0x80 - 'z' - 1) * ones;     // high bit: byte > 'z'
    const std::uint64_t lower = atLeastA & ~aboveZ & ~bytes & (0x80 * ones);
    return bytes ^ (lower >> 2); // 0x80 >> 2 is the case bit 0x20
}

} // namespace basic_scanner_detail

template <typename Sink>
void BasicScanner::scan(std::string_view text, Sink&& sink) const
{
    using namespace basic_scanner_detail;
    const Tables& t = tables();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    // The end of the line: the first LF or CR, found by memchr.
    const auto toLineEnd = [&](std::size_t i) {
        const void* lf = std::memchr(bytes + i, '\n', size - i);
        const std::size_t end = lf ? static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - bytes) : size;
        const void* cr = std::memchr(bytes + i, '\r', end - i);
        return cr ? static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - bytes) : end;
    };
    std::size_t i = 0;
    while (i < size) {
        const std::size_t start = i;
        TokenKind kind = TokenKind::Symbol;
        const Rule rule = t.rule[bytes[i]];
        // The commonest tokens are tested first; the rest go through the table.
        if (rule == Blank) {
            kind = TokenKind::Space;
            while (++i < size && t.blank[bytes[i]]) {
            }
            sink(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(i - start), kind);
            continue;
        }
        if (rule == Word) {
            while (++i < size && t.word[bytes[i]]) {
            }
            const std::size_t length = i - start;
            kind = TokenKind::Identifier;
            if (keywords_->mayMatch(t.upper[bytes[start]], length)) {
                if (length <= KeywordList::MaxPackedLength && start + 8 <= size) {
                    // Eight bytes at once, the word's bytes kept, a-z made upper case.
                    std::uint64_t packed;
                    std::memcpy(&packed, bytes + start, 8);
                    if (length < 8)
                        packed &= (std::uint64_t(1) << (8 * length)) - 1;
                    if (keywords_->containsPacked(upperCasePacked(packed)))
                        kind = TokenKind::Keyword;
                } else {
                    // Words longer than the buffer are rare: they take a copy of their own.
                    char buffer[KeywordList::LengthBits];
                    std::string longWord;
                    char* upper = buffer;
                    if (length > sizeof buffer) {
                        longWord.resize(length);
                        upper = longWord.data();
                    }
                    for (std::size_t k = 0; k < length; ++k)
                        upper[k] = static_cast<char>(t.upper[bytes[start + k]]);
                    if (keywords_->contains(std::string_view(upper, length)))
                        kind = TokenKind::Keyword;
                }
            }
            sink(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(i - start), kind);
            continue;
        }
        if (rule == Other) {
            while (++i < size && t.other[bytes[i]]) {
            }
            sink(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(i - start), kind);
            continue;
        }
        switch (rule) {
        case Blank:
        case Word:
        case Other:
            break; // taken above
        case LineEnd:
            kind = TokenKind::Space;
            i += (bytes[i] == '\r' && i + 1 < size && bytes[i + 1] == '\n') ? 2 : 1;
            break;
        case Digit:
            kind = TokenKind::Number;
            ++i;
            while (i < size && t.number[bytes[i]]) {
                if (bytes[i] == '.' && i + 1 < size && bytes[i + 1] == '.')
                    break;
                if (bytes[i] == 'x') {
                    ++i;
                    while (i < size && t.hex[bytes[i]])
                        ++i;
                    break;
                }
                ++i;
            }
            break;
        case Quote:
            kind = TokenKind::String;
            ++i;
            if (i + 1 < size && bytes[i] == '"' && bytes[i + 1] == '"')
                i += 2;
            while (i < size && bytes[i] != '\n' && bytes[i] != '\r') {
                if (bytes[i++] == '"')
                    break;
            }
            break;
        case Apostrophe:
            kind = TokenKind::Comment;
            i = toLineEnd(i);
            break;
        case Slash:
            if (i + 1 < size && bytes[i + 1] == '/') {
                kind = TokenKind::Comment;
                i = toLineEnd(i);
            } else {
                ++i;
            }
            break;
        case Dollar:
            kind = TokenKind::Variable;
            while (++i < size && t.variable[bytes[i]]) {
            }
            break;
        case Hash:
            kind = TokenKind::String;
            while (++i < size && bytes[i] >= '0' && bytes[i] <= '9') {
            }
            break;
        case Single:
            ++i;
            break;
        }
        sink(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(i - start), kind);
    }
}
