// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What Replace looks for and what it puts in its place.
struct ReplaceQuery {
    std::string find;
    std::string replacement;
    bool matchCase = false;
    bool wholeWord = false; // not inside a longer name: letters, digits, _ and the type signs $ % ! # &
    bool regularExpression = false; // Perl's (PCRE2), one line at a time; \1 to \9 in the replacement
};

// Finds and replaces by a query in UTF-8 text. Without matching case, letters match
// whatever their case in every script (as the search does). A regular expression (Perl's
// syntax, by PCRE2: characters, not bytes; classes such as \w in every script) works
// within a line and never across a line end; in its replacement \0 to \9 stand for the
// groups, \\ for a backslash, \n and \t for a line feed and a tab. Bytes that are not
// UTF-8 never match a character. Matching stays within bounds of time and memory on any
// text: an expression that would go beyond them fails the search with a message.
class TextReplacer {
public:
    explicit TextReplacer(const ReplaceQuery& query);
    ~TextReplacer();
    TextReplacer(const TextReplacer&) = delete;
    TextReplacer& operator=(const TextReplacer&) = delete;

    // Why the query cannot be used (an empty text to find, a regular expression that
    // does not compile), or why the last search failed (an expression that needs more
    // time or memory than a search may take); empty when neither.
    const std::string& error() const { return error_; }

    struct Match {
        std::size_t start;
        std::size_t end;
        std::string replacement;
    };
    // The first match at or after `from`.
    std::optional<Match> find(std::string_view text, std::size_t from) const;

    // Every match replaced: how many, and the text from the first match's start to the
    // last one's end as it becomes (the rest stays as it is). Nothing (a count of 0) when
    // the search fails.
    struct All {
        std::size_t count = 0;
        std::size_t start = 0; // of the first match
        std::size_t end = 0;   // of the last match
        std::string replaced;  // what [start, end) becomes
        // Where each match starts in the text, in order.
        std::vector<std::size_t> matchStarts;
    };
    All replaceAll(std::string_view text) const;

private:
    struct Expression;

    // A line of the text: where it starts and ends (before its line end).
    struct Line {
        std::size_t start;
        std::size_t end;
    };
    std::optional<Match> findPlain(std::string_view text, std::size_t from) const;
    // The first match at or after `from`, which is in `line`; `line` becomes the match's.
    std::optional<Match> findExpression(std::string_view text, Line& line, std::size_t from) const;

    ReplaceQuery query_;
    mutable std::string error_;
    std::unique_ptr<Expression> expression_;
};
