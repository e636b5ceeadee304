// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/text_edits.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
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
// text: an expression that would go beyond them on a line, or on the whole text, fails
// the search with a message. A search may be stopped from another thread.
class TextReplacer {
public:
    explicit TextReplacer(const ReplaceQuery& query);

    // What a search run on another thread is told and tells: stopped when `stop` becomes
    // true (soon: between lines and matches, and within a long line's steps), and how far
    // it got in the text, in bytes, now and then.
    struct Watch {
        const std::atomic<bool>* stop = nullptr;
        std::atomic<std::size_t>* done = nullptr;
    };
    void watch(Watch watch) { watch_ = watch; }
    // Whether the last search was stopped (it found nothing then, and error() is empty).
    bool wasStopped() const { return stopped_; }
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

    // Every match replaced: how many, and each match with what replaces it, as edits of
    // the text (the rest stays as it is). Nothing (a count of 0) when the search fails.
    struct All {
        std::size_t count = 0;
        TextEdits edits;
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
    // A search begins: its bound on the steps of its expression, for a text of `size`.
    void beginSearch(std::size_t size) const;
    // Whether the search is to stop now (told, or its bound spent); says how far it got.
    bool stopping(std::size_t at) const;
    bool stopAsked() const;
    // pcre2_match from `at`, its steps bounded by what the line and the whole search may
    // take: a cheap match first, with more steps only for a line that needs them.
    int match(const unsigned char* subject, std::size_t length, std::size_t at) const;
    // The first match at or after `from`, which is in `line`; `line` becomes the match's.
    std::optional<Match> findExpression(std::string_view text, Line& line, std::size_t from) const;

    ReplaceQuery query_;
    mutable std::string error_;
    std::unique_ptr<Expression> expression_;
    Watch watch_;
    mutable bool stopped_ = false;
    mutable std::uint64_t budget_ = 0; // the steps the search may take
    mutable std::uint64_t spent_ = 0;
};
