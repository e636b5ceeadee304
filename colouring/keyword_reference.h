// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>
#include <string_view>

// A word as references and manuals list it: in capitals (A to Z), without a trailing `$`.
std::string keywordForm(std::string_view word);

// The editor's own short reference of BASIC keywords (keyword_reference.txt beside the
// program): for each word, its syntax and one sentence. The file holds a line a word,
// "WORD<tab>syntax<tab>sentence"; lines starting with '#' and lines of another shape
// are passed over.
class KeywordReference {
public:
    struct Entry {
        std::string syntax;
        std::string sentence;
    };
    static KeywordReference fromFileBytes(std::string_view bytes);

    // The entry of a word in any case (a trailing `$` is passed over); nullptr when none.
    const Entry* find(std::string_view word) const;
    std::size_t size() const { return entries_.size(); }

private:
    std::map<std::string, Entry> entries_; // by the word in capitals
};
