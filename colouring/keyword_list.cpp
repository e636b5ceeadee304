// SPDX-License-Identifier: GPL-3.0-or-later
#include "colouring/keyword_list.h"

#include <algorithm>

namespace {

unsigned char upperAscii(unsigned char byte)
{
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

// Orders byte strings ignoring the case of A-Z; ties are equal entries.
bool lessIgnoringCase(std::string_view a, std::string_view b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return upperAscii(static_cast<unsigned char>(x)) < upperAscii(static_cast<unsigned char>(y));
    });
}

// An upper-case letter or underscore, then upper-case letters, digits, '_', '-', '?', '!'.
bool hasUpperWordShape(std::string_view entry)
{
    if (entry.empty())
        return false;
    const auto first = static_cast<unsigned char>(entry.front());
    if (!((first >= 'A' && first <= 'Z') || first == '_'))
        return false;
    return std::all_of(entry.begin() + 1, entry.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '?' || c == '!';
    });
}

std::vector<std::string_view> splitLines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.push_back(bytes.substr(start, i - start));
        i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    if (start < bytes.size())
        lines.push_back(bytes.substr(start));
    return lines;
}

} // namespace

KeywordList KeywordList::fromFileBytes(std::string_view bytes)
{
    KeywordList list;
    // A stable sort keeps lines that are equal ignoring case in file order, so the
    // first of them is the one kept.
    std::vector<std::string_view> lines = splitLines(bytes);
    std::stable_sort(lines.begin(), lines.end(), lessIgnoringCase);
    const auto last = std::unique(lines.begin(), lines.end(), [](std::string_view a, std::string_view b) {
        return !lessIgnoringCase(a, b) && !lessIgnoringCase(b, a);
    });
    list.entries_.reserve(static_cast<std::size_t>(last - lines.begin()));
    for (auto line = lines.begin(); line != last; ++line)
        list.entries_.emplace_back(*line);
    std::size_t capacity = 16;
    while (capacity < list.entries_.size() * 2)
        capacity *= 2;
    list.slots_.assign(capacity, -1);
    list.packedSlots_.assign(capacity, 0);
    for (std::size_t index = 0; index < list.entries_.size(); ++index) {
        const std::string& entry = list.entries_[index];
        if (!hasUpperWordShape(entry))
            continue;
        list.longest_ = std::max(list.longest_, entry.size());
        list.lengthsByFirstByte_[static_cast<unsigned char>(entry[0])] |= lengthBit(entry.size());
        std::size_t slot = (hashWord(entry.data(), entry.size()) >> 8) & (capacity - 1);
        while (list.slots_[slot] >= 0)
            slot = (slot + 1) & (capacity - 1);
        list.slots_[slot] = static_cast<int>(index);
        if (entry.size() <= MaxPackedLength) {
            const std::uint64_t packed = packWord(entry.data(), entry.size());
            std::size_t packedSlot = (packed * 0x9E3779B97F4A7C15ull) >> 40 & (capacity - 1);
            while (list.packedSlots_[packedSlot] != 0)
                packedSlot = (packedSlot + 1) & (capacity - 1);
            list.packedSlots_[packedSlot] = packed;
        }
    }
    return list;
}

bool KeywordList::contains(std::string_view upperWord) const
{
    if (upperWord.empty() || upperWord.size() > longest_)
        return false;
    if (upperWord.size() <= MaxPackedLength)
        return mayMatch(static_cast<unsigned char>(upperWord[0]), upperWord.size()) &&
               containsPacked(packWord(upperWord.data(), upperWord.size()));
    return contains(upperWord, hashWord(upperWord.data(), upperWord.size()));
}
