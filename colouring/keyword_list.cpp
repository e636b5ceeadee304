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

// The lines in their case-insensitive order, lines equal ignoring case in the file's
// order. Sorted eight bytes at a time: by the first eight bytes upper-cased as one
// number, then each run that ties on them by the next eight, and so on; so the lines'
// bytes are read once per eight bytes of shared start, not once per comparison, and the
// cost is the same whatever order the file is in.
std::vector<std::string_view> sortedIgnoringCase(const std::vector<std::string_view>& lines)
{
    struct Key {
        std::uint64_t chunk; // bytes [depth * 8, depth * 8 + 8) upper-cased, 0 past the end
        std::uint32_t count; // how many of those bytes the line has
        std::uint32_t index; // the line's place in the file
        std::string_view line;
        bool operator<(const Key& other) const
        {
            return chunk != other.chunk ? chunk < other.chunk : count != other.count ? count < other.count : index < other.index;
        }
    };
    std::vector<Key> keys(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        keys[i] = {0, 0, static_cast<std::uint32_t>(i), lines[i]};
    struct Run {
        std::size_t begin;
        std::size_t end;
        std::size_t depth;
    };
    std::vector<Run> runs{{0, keys.size(), 0}};
    while (!runs.empty()) {
        const Run run = runs.back();
        runs.pop_back();
        const std::size_t offset = run.depth * 8;
        for (std::size_t i = run.begin; i < run.end; ++i) {
            // The lines' bytes lie anywhere once sorted: ask for them a little ahead.
            if (i + 8 < run.end)
                __builtin_prefetch(keys[i + 8].line.data() + offset);
            const std::string_view line = keys[i].line;
            const std::size_t count = line.size() > offset ? std::min<std::size_t>(8, line.size() - offset) : 0;
            std::uint64_t chunk = 0;
            for (std::size_t k = 0; k < 8; ++k)
                chunk = (chunk << 8) | (k < count ? upperAscii(static_cast<unsigned char>(line[offset + k])) : 0u);
            keys[i].chunk = chunk;
            keys[i].count = static_cast<std::uint32_t>(count);
        }
        std::sort(keys.begin() + static_cast<std::ptrdiff_t>(run.begin), keys.begin() + static_cast<std::ptrdiff_t>(run.end));
        // Lines that tie on all eight bytes go on to the next eight.
        for (std::size_t i = run.begin; i < run.end;) {
            std::size_t j = i + 1;
            while (j < run.end && keys[j].chunk == keys[i].chunk && keys[j].count == keys[i].count)
                ++j;
            if (j - i > 1 && keys[i].count == 8)
                runs.push_back({i, j, run.depth + 1});
            i = j;
        }
    }
    std::vector<std::string_view> sorted(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        sorted[i] = keys[i].line;
    return sorted;
}

} // namespace

KeywordList KeywordList::fromFileBytes(std::string_view bytes)
{
    KeywordList list;
    const std::vector<std::string_view> sorted = sortedIgnoringCase(splitLines(bytes));
    list.entries_.reserve(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i + 8 < sorted.size())
            __builtin_prefetch(sorted[i + 8].data());
        const std::string_view line = sorted[i];
        if (!list.entries_.empty() && !lessIgnoringCase(list.entries_.back(), line))
            continue; // equal ignoring case to an earlier line, which comes first
        list.entries_.emplace_back(line);
    }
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

KeywordList KeywordList::combined(const KeywordList& list, const std::vector<std::string>& more)
{
    std::string bytes;
    for (const std::string& entry : list.entries_)
        bytes.append(entry).append("\n");
    for (const std::string& word : more)
        bytes.append(word).append("\n");
    return fromFileBytes(bytes);
}
