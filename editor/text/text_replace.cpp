// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/text/text_replace.h"

#include "editor/text/text_search.h"

#include <regex>

namespace {

// What a name is made of in BASIC: letters (of any script), digits, _ and the type signs.
bool isNameByte(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '%' || c == '!' || c == '#' || c == '&' || c >= 0x80;
}

// Whether [start, end) is a whole word: no name goes on past an edge that is part of one.
bool isWholeWord(std::string_view text, std::size_t start, std::size_t end)
{
    const auto at = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const bool before = start > 0 && isNameByte(at(start)) && isNameByte(at(start - 1));
    const bool after = end < text.size() && end > start && isNameByte(at(end - 1)) && isNameByte(at(end));
    return !before && !after;
}

std::size_t lineEnd(std::string_view text, std::size_t from)
{
    const std::size_t end = text.find_first_of("\r\n", from);
    return end == std::string_view::npos ? text.size() : end;
}

} // namespace

struct TextReplacer::Expression {
    std::regex regex;
};

TextReplacer::TextReplacer(const ReplaceQuery& query) : query_(query)
{
    if (query_.find.empty()) {
        error_ = "There is nothing to find.";
        return;
    }
    if (!query_.regularExpression)
        return;
    try {
        auto flags = std::regex::ECMAScript;
        if (!query_.matchCase)
            flags |= std::regex::icase;
        expression_ = std::make_unique<Expression>(Expression{std::regex(query_.find, flags)});
    } catch (const std::regex_error& failure) {
        error_ = std::string("The regular expression is not valid: ") + failure.what();
    }
}

TextReplacer::~TextReplacer() = default;

std::optional<TextReplacer::Match> TextReplacer::find(std::string_view text, std::size_t from) const
{
    if (!error_.empty() || from > text.size())
        return std::nullopt;
    return query_.regularExpression ? findExpression(text, from) : findPlain(text, from);
}

std::optional<TextReplacer::Match> TextReplacer::findPlain(std::string_view text, std::size_t from) const
{
    const std::string_view needle = query_.find;
    while (from <= text.size()) {
        std::size_t start;
        std::size_t end;
        if (query_.matchCase) {
            start = text.find(needle, from);
            if (start == std::string_view::npos)
                return std::nullopt;
            end = start + needle.size();
        } else {
            const auto found = findIgnoringCase(text, from, needle);
            if (!found)
                return std::nullopt;
            std::tie(start, end) = *found;
        }
        if (!query_.wholeWord || isWholeWord(text, start, end))
            return Match{start, end, query_.replacement};
        from = start + 1;
    }
    return std::nullopt;
}

std::optional<TextReplacer::Match> TextReplacer::findExpression(std::string_view text, std::size_t from) const
{
    // Line by line: the line's start and end are what ^ and $ see.
    std::size_t lineStart = text.find_last_of("\r\n", from == 0 ? 0 : from - 1);
    lineStart = from == 0 || lineStart == std::string_view::npos ? 0 : lineStart + 1;
    while (lineStart <= text.size()) {
        const std::size_t end = lineEnd(text, lineStart);
        std::size_t at = std::max(from, lineStart);
        while (at <= end) {
            std::cmatch found;
            auto flags = std::regex_constants::match_default;
            if (at > lineStart)
                flags |= std::regex_constants::match_prev_avail;
            if (!std::regex_search(text.data() + at, text.data() + end, found, expression_->regex, flags))
                break;
            const std::size_t start = at + static_cast<std::size_t>(found.position(0));
            const std::size_t stop = start + static_cast<std::size_t>(found.length(0));
            // An empty match replaces nothing: looked for again a character on.
            if (stop > start && (!query_.wholeWord || isWholeWord(text, start, stop))) {
                std::string replacement;
                const std::string& pattern = query_.replacement;
                for (std::size_t i = 0; i < pattern.size(); ++i) {
                    if (pattern[i] != '\\' || i + 1 == pattern.size()) {
                        replacement += pattern[i];
                        continue;
                    }
                    const char next = pattern[++i];
                    if (next >= '0' && next <= '9') {
                        const auto group = static_cast<std::size_t>(next - '0');
                        if (group < found.size())
                            replacement += found.str(group);
                    } else {
                        replacement += next == 'n' ? '\n' : next == 't' ? '\t' : next;
                    }
                }
                return Match{start, stop, std::move(replacement)};
            }
            at = start + 1;
        }
        if (end == text.size())
            break;
        lineStart = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return std::nullopt;
}

TextReplacer::All TextReplacer::replaceAll(std::string_view text) const
{
    All all;
    if (!error_.empty())
        return all;
    // A word in its case, the commonest: found and put together without a Match each.
    if (query_.matchCase && !query_.regularExpression) {
        const std::string_view needle = query_.find;
        for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) {
            const std::size_t end = at + needle.size();
            if (query_.wholeWord && !isWholeWord(text, at, end))
                continue;
            if (all.count == 0) {
                all.start = at;
                all.replaced.reserve(text.size() - at + text.size() / 8);
            } else {
                if (at < all.end)
                    continue; // inside the last match
                all.replaced.append(text.substr(all.end, at - all.end));
            }
            all.replaced += query_.replacement;
            all.end = end;
            all.matchStarts.push_back(at);
            ++all.count;
            at = end - 1;
        }
        return all;
    }
    std::size_t from = 0;
    while (const std::optional<Match> match = find(text, from)) {
        if (all.count == 0)
            all.start = match->start;
        else
            all.replaced.append(text.substr(all.end, match->start - all.end));
        all.replaced += match->replacement;
        all.end = match->end;
        all.matchStarts.push_back(match->start);
        ++all.count;
        from = match->end;
    }
    return all;
}
