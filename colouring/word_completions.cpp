// SPDX-License-Identifier: GPL-3.0-or-later
#include "colouring/word_completions.h"

#include "colouring/basic_scanner.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Offers completions for a prefix: first the names used in the surrounding text, nearest first,
// then matching entries of the keyword list. The text on either side of the word is scanned into
// one shared map, keyed by the upper-case name, which keeps the spelling of the nearest use. The
// same map then keeps keywords already offered as names from appearing twice. Only A to Z are
// folded, so other bytes must match exactly.
std::string upper(std::string_view word)
{
    std::string out(word);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

struct Found {
    std::size_t distance;
    std::string spelling;
};

// The names of a text that begin with the prefix (upper case), each with how far it is
// from the word being completed: from the text's end when `fromEnd`, else from its start.
void collectNames(std::string_view text, bool fromEnd, const std::string& prefix, const BasicScanner& scanner,
                  std::unordered_map<std::string, Found>& found)
{
    std::size_t wordStart = 0;
    std::size_t wordEnd = 0;
    // A name is held back for one token, because a `$` directly after it belongs to it: `a$` must
    // be taken as one name, not as `a`.
    bool pending = false;
    const auto take = [&](std::size_t end) {
        pending = false;
        const std::string_view word = text.substr(wordStart, end - wordStart);
        if (word.size() < prefix.size() || word.size() == 0)
            return;
        std::string key = upper(word);
        if (key.compare(0, prefix.size(), prefix) != 0)
            return;
        // Measured to the start of the name on both sides, so the two scans compare. In a
        // preceding text of 6 bytes, a name at offset 4 is 2 away.
        const std::size_t distance = fromEnd ? text.size() - wordStart : wordStart;
        auto [at, inserted] = found.try_emplace(std::move(key), Found{distance, std::string(word)});
        if (!inserted && distance < at->second.distance)
            at->second = Found{distance, std::string(word)};
    };
    bool remark = false; // after REM, up to the line's end
    scanner.scan(text, [&](std::uint32_t start, std::uint32_t length, TokenKind kind) {
        if (remark) {
            remark = !(kind == TokenKind::Space && (text[start] == '\n' || text[start] == '\r'));
            return;
        }
        if (pending) {
            // A name and the $ right after it: a string's name.
            if (kind == TokenKind::Variable && start == wordEnd && length == 1 && text[start] == '$') {
                take(start + 1);
                return;
            }
            take(wordEnd);
        }
        if (kind != TokenKind::Identifier && kind != TokenKind::Keyword)
            return;
        const std::string_view token = text.substr(start, length);
        if (upper(token) == "REM") {
            remark = true;
            return;
        }
        // Only what a name is made of (the colouring's words may hold - ? !).
        std::size_t nameLength = 0;
        // A token cut short here cannot gain a `$`, since the next token no longer starts at
        // wordEnd.
        while (nameLength < token.size() && isCompletionNameByte(token[nameLength]))
            ++nameLength;
        if (nameLength == 0)
            return;
        wordStart = start;
        wordEnd = start + nameLength;
        pending = true;
    });
    // A name that ends the text has no later token to release it.
    if (pending)
        take(wordEnd);
}

} // namespace

std::vector<std::string> wordCompletions(std::string_view prefix, std::string_view before, std::string_view after,
                                         const KeywordList& keywords, std::size_t most)
{
    std::vector<std::string> out;
    if (prefix.empty())
        return out;
    const std::string wanted = upper(prefix);
    // This list matches nothing, so REM has to be recognised by its spelling above. It is declared
    // before the scanner that is given it, and so outlives it.
    const KeywordList noKeywords;
    const BasicScanner scanner(noKeywords);
    std::unordered_map<std::string, Found> found;
    collectNames(before, true, wanted, scanner, found);
    collectNames(after, false, wanted, scanner, found);
    std::vector<std::pair<std::string, Found>> names(found.begin(), found.end());
    // Two names can be equally far away, one on each side; the key then decides, so the result
    // does not depend on the hash map's order.
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
        return a.second.distance != b.second.distance ? a.second.distance < b.second.distance : a.first < b.first;
    });
    for (auto& [key, name] : names) {
        if (out.size() >= most)
            return out;
        // The spelling is moved out of the copy in `names`; the keys in `found` are still needed
        // below.
        out.push_back(std::move(name.spelling));
    }
    for (const std::string& entry : keywords.entries()) {
        if (out.size() >= most)
            break;
        const std::string key = upper(entry);
        if (key.size() >= wanted.size() && key.compare(0, wanted.size(), wanted) == 0 && !found.count(key) &&
            std::all_of(entry.begin(), entry.end(), isCompletionNameByte))
            out.push_back(entry);
    }
    return out;
}
