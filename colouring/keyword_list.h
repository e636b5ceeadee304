// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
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

    // Reads a keyword file. Throws Failure (Unable to open file "<path>") when it
    // exists but cannot be read.
    static KeywordList fromFile(const std::string& path);

    // Whether an upper-cased word is a keyword.
    bool contains(std::string_view upperWord) const;

    // The entries in their case-insensitive order.
    const std::vector<std::string>& entries() const { return entries_; }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::vector<std::string> entries_;
    // Only the entries that have the shape of an upper-case word can ever match.
    std::unordered_set<std::string, Hash, std::equal_to<>> matchable_;
};
