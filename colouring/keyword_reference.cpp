// SPDX-License-Identifier: GPL-3.0-or-later
#include "colouring/keyword_reference.h"

// Reads a tab-separated reference text into a map and looks words up in it, passing the word
// through the same key form on both sides, so that `left$` finds what a line for `LEFT` stored.
std::string keywordForm(std::string_view word)
{
    std::string upper(word);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (!upper.empty() && upper.back() == '$')
        upper.pop_back();
    return upper;
}

KeywordReference KeywordReference::fromFileBytes(std::string_view bytes)
{
    KeywordReference reference;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        // Both tabs must be there and the word before the first must not be empty; an empty syntax
        // or sentence is accepted.
        const std::size_t first = line.find('\t');
        const std::size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
        if (second == std::string_view::npos || first == 0)
            continue;
        // An existing key is left alone, so of a LEFT line and a LEFT$ line the first stays.
        reference.entries_.emplace(keywordForm(line.substr(0, first)),
                                   Entry{std::string(line.substr(first + 1, second - first - 1)), std::string(line.substr(second + 1))});
    }
    return reference;
}

const KeywordReference::Entry* KeywordReference::find(std::string_view word) const
{
    const auto found = entries_.find(keywordForm(word));
    return found == entries_.end() ? nullptr : &found->second;
}
