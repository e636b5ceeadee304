// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/text/text_replace.h"

#include "editor/text/text_search.h"

#include <algorithm>
#include <cstdint>
#include <new>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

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

// Where the line after one that ends at `end` starts (past the text's end after the last).
std::size_t nextLineStart(std::string_view text, std::size_t end)
{
    if (end >= text.size())
        return text.size() + 1;
    return end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
}

// What a match may cost: PCRE2 counts its steps and the memory it backtracks with, and
// gives up beyond these (an expression that backtracks without end, on a long line).
constexpr std::uint32_t MatchSteps = 50'000'000;
// What a whole search may cost: a few lines' worth, and some steps for every byte of the
// text. A match is tried first with few steps; what passes within them counts as the
// bytes it looked at (a plain expression takes a step or two a line), what needs more
// counts as the steps it was allowed, tried again with eight times as many.
constexpr std::uint64_t SearchSteps = 4ull * MatchSteps;
constexpr std::uint64_t StepsPerByte = 16;
constexpr std::uint32_t FewSteps = 1024;
// Bytes of plain text looked at between two looks at whether to stop.
constexpr std::size_t StopCheckBytes = 1 << 20;
constexpr std::uint32_t MatchHeapKiB = 256 << 10;
constexpr std::size_t JitStackStart = 32 << 10;
constexpr std::size_t JitStackMost = 16 << 20;

std::string pcreMessage(int code)
{
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, sizeof buffer);
    return length > 0 ? std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length)) : std::string();
}

} // namespace

struct TextReplacer::Expression {
    pcre2_code* code = nullptr;
    pcre2_match_data* match = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* jitStack = nullptr;

    ~Expression()
    {
        pcre2_jit_stack_free(jitStack);
        pcre2_match_context_free(context);
        pcre2_match_data_free(match);
        pcre2_code_free(code);
    }
};

TextReplacer::TextReplacer(const ReplaceQuery& query) : query_(query)
{
    if (query_.find.empty()) {
        error_ = "There is nothing to find.";
        return;
    }
    if (!query_.regularExpression)
        return;
    // Characters of UTF-8, classes and case in every script; bytes that are not UTF-8
    // are taken as they come and match no character.
    std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (!query_.matchCase)
        options |= PCRE2_CASELESS;
    auto expression = std::make_unique<Expression>();
    int code = 0;
    PCRE2_SIZE offset = 0;
    expression->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(query_.find.data()), query_.find.size(), options,
                                     &code, &offset, nullptr);
    if (!expression->code) {
        error_ = "The regular expression is not valid: " + pcreMessage(code) + " (at character " +
                 std::to_string(offset + 1) + ").";
        return;
    }
    expression->match = pcre2_match_data_create_from_pattern(expression->code, nullptr);
    expression->context = pcre2_match_context_create(nullptr);
    if (!expression->match || !expression->context)
        throw std::bad_alloc();
    pcre2_set_match_limit(expression->context, MatchSteps);
    pcre2_set_heap_limit(expression->context, MatchHeapKiB);
    // Compiled to machine code where the system can; it backtracks on a stack of its own.
    if (pcre2_jit_compile(expression->code, PCRE2_JIT_COMPLETE) == 0) {
        expression->jitStack = pcre2_jit_stack_create(JitStackStart, JitStackMost, nullptr);
        if (expression->jitStack)
            pcre2_jit_stack_assign(expression->context, nullptr, expression->jitStack);
    }
    expression_ = std::move(expression);
}

TextReplacer::~TextReplacer() = default;

void TextReplacer::beginSearch(std::size_t size) const
{
    stopped_ = false;
    spent_ = 0;
    budget_ = SearchSteps + StepsPerByte * size;
}

bool TextReplacer::stopping(std::size_t at) const
{
    if (watch_.done)
        watch_.done->store(at, std::memory_order_relaxed);
    return stopAsked();
}

bool TextReplacer::stopAsked() const
{
    if (!stopped_ && watch_.stop && watch_.stop->load(std::memory_order_relaxed))
        stopped_ = true;
    return stopped_;
}

int TextReplacer::match(const unsigned char* subject, std::size_t length, std::size_t at) const
{
    const Expression& expression = *expression_;
    std::uint64_t limit = FewSteps;
    for (;;) {
        const std::uint64_t left = budget_ > spent_ ? budget_ - spent_ : 0;
        const auto allowed = static_cast<std::uint32_t>(std::min({limit, std::uint64_t{MatchSteps}, left}));
        pcre2_set_match_limit(expression.context, std::max<std::uint32_t>(allowed, 1));
        const int found = pcre2_match(expression.code, subject, length, at, 0, expression.match, expression.context);
        if (found != PCRE2_ERROR_MATCHLIMIT) {
            if (limit == FewSteps) {
                const PCRE2_SIZE* groups = pcre2_get_ovector_pointer(expression_->match);
                spent_ += (found >= 0 ? groups[1] : length) - at + 1;
            } else {
                spent_ += allowed;
            }
            return found;
        }
        spent_ += allowed;
        // The line's bound, the whole search's, or a stop: no more steps.
        if (allowed == MatchSteps || allowed < limit || stopAsked())
            return found;
        limit *= 8;
    }
}

std::optional<TextReplacer::Match> TextReplacer::find(std::string_view text, std::size_t from) const
{
    beginSearch(text.size());
    if (!error_.empty() || from > text.size())
        return std::nullopt;
    if (!query_.regularExpression)
        return findPlain(text, from);
    std::size_t start = from == 0 ? std::string_view::npos : text.find_last_of("\r\n", from - 1);
    start = start == std::string_view::npos ? 0 : start + 1;
    Line line{start, lineEnd(text, start)};
    return findExpression(text, line, from);
}

std::optional<TextReplacer::Match> TextReplacer::findPlain(std::string_view text, std::size_t from) const
{
    const std::string_view needle = query_.find;
    while (from <= text.size()) {
        if (stopping(from))
            return std::nullopt;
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

std::optional<TextReplacer::Match> TextReplacer::findExpression(std::string_view text, Line& line,
                                                                std::size_t from) const
{
    // Line by line: the line is all the expression sees, so its start and end are what ^
    // and $ see, and no match goes across a line end.
    for (;;) {
        const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data() + line.start);
        const std::size_t length = line.end - line.start;
        std::size_t at = std::max(from, line.start) - line.start;
        if (stopping(line.start))
            return std::nullopt;
        while (at <= length) {
            const int found = match(subject, length, at);
            if (found == PCRE2_ERROR_NOMATCH)
                break;
            if (stopped_)
                return std::nullopt;
            if (found == PCRE2_ERROR_MATCHLIMIT && spent_ >= budget_) {
                error_ = "The regular expression needs more than a search may take on this text (it tries too many ways "
                         "on too many lines).";
                return std::nullopt;
            }
            if (found < 0) {
                error_ = "The regular expression needs more than a search may take on a line of " +
                         std::to_string(length) + " bytes (" + pcreMessage(found) + ").";
                return std::nullopt;
            }
            const PCRE2_SIZE* groups = pcre2_get_ovector_pointer(expression_->match);
            const std::size_t start = line.start + groups[0];
            const std::size_t stop = line.start + groups[1];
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
                        if (group < static_cast<std::size_t>(found) && groups[2 * group] != PCRE2_UNSET)
                            replacement.append(text.substr(line.start + groups[2 * group],
                                                           groups[2 * group + 1] - groups[2 * group]));
                    } else {
                        replacement += next == 'n' ? '\n' : next == 't' ? '\t' : next;
                    }
                }
                return Match{start, stop, std::move(replacement)};
            }
            // A character on: over the whole of a UTF-8 character.
            at = groups[0] + 1;
            while (at < length && (static_cast<unsigned char>(text[line.start + at]) & 0xC0) == 0x80)
                ++at;
        }
        const std::size_t next = nextLineStart(text, line.end);
        if (next > text.size())
            return std::nullopt;
        line = {next, lineEnd(text, next)};
    }
}

TextReplacer::All TextReplacer::replaceAll(std::string_view text) const
{
    All all;
    beginSearch(text.size());
    if (!error_.empty())
        return all;
    // A word in its case, the commonest: found and put together without a Match each.
    if (query_.matchCase && !query_.regularExpression) {
        const std::string_view needle = query_.find;
        std::size_t looked = 0;
        for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) {
            if (at - looked >= StopCheckBytes || (all.count & 0xFFF) == 0) {
                looked = at;
                if (stopping(at))
                    return {};
            }
            const std::size_t end = at + needle.size();
            if (query_.wholeWord && !isWholeWord(text, at, end))
                continue;
            if (all.count > 0 && at < all.edits.end())
                continue; // inside the last match
            all.edits.add(at, text.substr(at, needle.size()), query_.replacement);
            ++all.count;
            at = end - 1;
        }
        return all;
    }
    std::size_t from = 0;
    Line line{0, lineEnd(text, 0)};
    const auto next = [&]() -> std::optional<Match> {
        if (!query_.regularExpression)
            return findPlain(text, from);
        // The line is carried from match to match: a long line with many matches is
        // walked once.
        return from <= text.size() ? findExpression(text, line, from) : std::nullopt;
    };
    while (const std::optional<Match> match = next()) {
        all.edits.add(match->start, text.substr(match->start, match->end - match->start), match->replacement);
        ++all.count;
        from = match->end;
    }
    if (!error_.empty() || stopped_)
        return {}; // all or nothing
    return all;
}
