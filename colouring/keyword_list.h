// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The keyword list: the lines of keywords.txt as raw bytes. A word is a keyword when
// its upper-case form equals an entry exactly; entries are unique when A-Z case is
// ignored (the first of such lines in the file is kept) and ordered that way.
class KeywordList {
public:
    KeywordList() = default;

    // Builds the list from the bytes of a keyword file: one entry per line, line ends
    // CR LF, LF or CR (LF CR is two line ends), nothing trimmed, nothing converted.
    static KeywordList fromFileBytes(std::string_view bytes);
    // A list of these entries and more words besides (the words of an interpreter).
    static KeywordList combined(const KeywordList& list, const std::vector<std::string>& more);

    // A cheap hash of an upper-cased word (never empty): its length and three of its
    // bytes. Collisions are settled by comparing the bytes.
    static std::uint32_t hashWord(const char* word, std::size_t length)
    {
        const auto byte = [word](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(word[i])); };
        return ((static_cast<std::uint32_t>(length) << 24) ^ (byte(0) << 16) ^ (byte(length / 2) << 8) ^ byte(length - 1)) *
               2654435761u;
    }
    // Entries up to this length are told apart by length at the first test; longer
    // ones share one bit there and are settled by the lookup.
    static constexpr std::size_t LengthBits = 64;

    // Whether an upper-cased word is a keyword.
    bool contains(std::string_view upperWord) const;
    // Whether some entry has this first byte and length: most words are settled here.
    bool mayMatch(unsigned char firstByte, std::size_t length) const
    {
        return length > 0 && length <= longest_ && (lengthsByFirstByte_[firstByte] & lengthBit(length));
    }

    // The same, with the word's hash already taken (the scanner's hot path).
    bool contains(std::string_view upperWord, std::uint32_t hash) const
    {
        if (!mayMatch(static_cast<unsigned char>(upperWord.empty() ? 0 : upperWord[0]), upperWord.size()))
            return false;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = (hash >> 8) & mask; slots_[slot] >= 0; slot = (slot + 1) & mask)
            if (entries_[static_cast<std::size_t>(slots_[slot])] == upperWord)
                return true;
        return false;
    }


    // Words of up to eight bytes are looked up as one 64-bit number: their bytes in
    // memory order, zero beyond the word (a word never holds a NUL byte).
    static constexpr std::size_t MaxPackedLength = 8;
    static std::uint64_t packWord(const char* word, std::size_t length)
    {
        std::uint64_t packed = 0;
        for (std::size_t i = 0; i < length; ++i)
            packed |= static_cast<std::uint64_t>(static_cast<unsigned char>(word[i])) << (8 * i);
        return packed;
    }
    // Whether an upper-cased word of at most eight bytes, packed, is a keyword.
    bool containsPacked(std::uint64_t packed) const
    {
        const std::size_t mask = packedSlots_.size() - 1;
        for (std::size_t slot = (packed * 0x9E3779B97F4A7C15ull) >> 40 & mask; packedSlots_[slot] != 0; slot = (slot + 1) & mask)
            if (packedSlots_[slot] == packed)
                return true;
        return false;
    }

    // The entries in their case-insensitive order.
    const std::vector<std::string>& entries() const { return entries_; }

private:
    static std::uint64_t lengthBit(std::size_t length)
    {
        return std::uint64_t(1) << (std::min(length, LengthBits) - 1);
    }

    std::vector<std::string> entries_;
    // The entries that have the shape of an upper-case word (only they can match), in
    // an open-addressed table of indexes into entries_ (-1: empty).
    std::vector<int> slots_;
    // The same entries of up to eight bytes, packed, in a table of their own (0: empty).
    std::vector<std::uint64_t> packedSlots_ = std::vector<std::uint64_t>(1, 0);
    std::size_t longest_ = 0;
    // For each first byte, bit n - 1 set when an entry of n bytes starts with it (the
    // last bit: of LengthBits bytes or more): most words are settled by this alone.
    std::uint64_t lengthsByFirstByte_[256] = {};
};
