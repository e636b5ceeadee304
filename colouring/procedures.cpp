// SPDX-License-Identifier: GPL-3.0-or-later
#include "colouring/procedures.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

namespace {

// Cuts program text into lines, has the scanner turn each into words, and records definitions,
// labels and jump targets from them. A jump and the numbered line it names may come in either
// order, so both are remembered and whichever comes second adds the entry. Entries are appended as
// they are discovered, and that order is kept in the shared list: one query sorts a copy by line,
// another hands out the part not yet taken. The line counter runs on across pieces, so they must
// be fed in program order.
struct Word {
    std::string_view text;
    TokenKind kind;
};

// Only the scanned text is converted, so `upper` must be given in capitals. The kind is tested as
// well: a word that the keyword list lacks does not match, however it is spelled.
bool isWord(const Word& word, std::string_view upper)
{
    if (word.kind != TokenKind::Keyword || word.text.size() != upper.size())
        return false;
    for (std::size_t i = 0; i < upper.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(word.text[i])) != upper[i])
            return false;
    return true;
}

bool isName(const Word& word)
{
    return word.kind == TokenKind::Identifier || word.kind == TokenKind::Variable;
}

} // namespace

std::string Procedure::title() const
{
    switch (kind) {
    case Kind::Sub:
        return "SUB " + name;
    case Kind::Function:
        return "FUNCTION " + name;
    case Kind::DefFn:
        return "DEF " + name;
    case Kind::Label:
        return name + ":";
    case Kind::LineNumber:
        break;
    }
    return name;
}

std::string Procedure::kindName() const
{
    switch (kind) {
    case Kind::Sub:
        return "SUB";
    case Kind::Function:
        return "FUNCTION";
    case Kind::DefFn:
        return "DEF FN";
    case Kind::Label:
        return "label";
    case Kind::LineNumber:
        break;
    }
    return "jump target";
}

void ProcedureScan::feed(std::string_view lines)
{
    while (!lines.empty()) {
        std::size_t end = lines.find_first_of("\r\n");
        if (end == std::string_view::npos)
            end = lines.size();
        line(lines.substr(0, end));
        ++nextLine_;
        // CR LF is joined only within one piece. If a piece ended between the two, the LF would
        // count as an empty line and shift the numbers of all that follow.
        if (end < lines.size() && lines[end] == '\r' && end + 1 < lines.size() && lines[end + 1] == '\n')
            ++end;
        // A last line without a line end has `end` at the size, and removing one byte more than
        // there is would be undefined.
        lines.remove_prefix(std::min(end + 1, lines.size()));
    }
}

std::vector<Procedure> ProcedureScan::takeFound()
{
    // A plain index is enough because found_ only grows at its end and is never reordered.
    std::vector<Procedure> news(found_.begin() + static_cast<std::ptrdiff_t>(taken_), found_.end());
    taken_ = found_.size();
    return news;
}

std::optional<Procedure> ProcedureScan::around() const
{
    // An END on the last line itself still belongs to its procedure.
    const long ended = lastEnd_ == nextLine_ - 1 ? 0 : lastEnd_;
    // Searching from the back gives the latest line for these kinds, as they are appended when
    // their own line is read; only numbered lines can be appended late.
    const auto last = [this](auto matches) -> const Procedure* {
        for (auto each = found_.rbegin(); each != found_.rend(); ++each)
            if (matches(each->kind))
                return &*each;
        return nullptr;
    };
    using Kind = Procedure::Kind;
    // In the last SUB or FUNCTION, unless it ended; else after the last label since.
    if (const Procedure* procedure = last([](Kind kind) { return kind == Kind::Sub || kind == Kind::Function; }))
        if (procedure->line > ended)
            return *procedure;
    if (const Procedure* label = last([](Kind kind) { return kind == Kind::Label; }))
        if (label->line > ended)
            return *label;
    return std::nullopt;
}

std::vector<Procedure> ProcedureScan::found() const
{
    std::vector<Procedure> ordered = found_;
    // One line can hold two entries, such as a jump target and a SUB; the stable sort leaves those
    // in the order found.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Procedure& a, const Procedure& b) { return a.line < b.line; });
    return ordered;
}

// Only the first jump to a number does anything. If its line has not come yet, the number waits in
// targets_ and line() adds the entry when it does, so a target is listed once.
void ProcedureScan::target(const std::string& number)
{
    if (!targets_.insert(number).second)
        return;
    if (const long line = numberedLine(number))
        found_.push_back({Procedure::Kind::LineNumber, number, line});
}

namespace {

// A number of up to nine digits without a leading zero, as a value.
std::optional<std::uint32_t> smallNumber(const std::string& number)
{
    // Refusing leading zeros keeps one spelling per value, so 0100 and 100 remain different
    // numbers. Nine digits reach 999999999, which fits in 32 bits.
    if (number.empty() || number.size() > 9 || (number[0] == '0' && number.size() > 1))
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : number) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

} // namespace

long ProcedureScan::numberedLine(const std::string& number) const
{
    // The binary search relies on rising_ being strictly ascending, which addNumbered keeps. A
    // small number may still be in the map if it came out of order, so a miss here goes on to the
    // lookup by text.
    if (const auto value = smallNumber(number)) {
        const auto at = std::lower_bound(rising_.begin(), rising_.end(), *value,
                                         [](const Numbered& numbered, std::uint32_t v) { return numbered.number < v; });
        if (at != rising_.end() && at->number == *value)
            return at->line;
    }
    const auto other = otherNumbered_.find(number);
    return other == otherNumbered_.end() ? 0 : other->second;
}

// For lines numbered 10, 30, 20, 30, the first two go to rising_, 20 goes to the map, and the
// second 30 is found already and refused, so the first line keeps the number.
bool ProcedureScan::addNumbered(const std::string& number, long line)
{
    const auto value = smallNumber(number);
    if (value && line <= static_cast<long>(std::numeric_limits<std::uint32_t>::max()) && (rising_.empty() || rising_.back().number < *value)) {
        // Above every number so far (those out of order are below the highest): new.
        rising_.push_back({*value, static_cast<std::uint32_t>(line)});
        return true;
    }
    if (numberedLine(number))
        return false;
    otherNumbered_.emplace(number, line);
    return true;
}

void ProcedureScan::line(std::string_view text)
{
    // The words of the line, without blanks, strings' insides and comments.
    std::vector<Word> words;
    scanner_.scan(text, [&](std::uint32_t start, std::uint32_t length, TokenKind kind) {
        if (kind == TokenKind::Space || kind == TokenKind::Comment)
            return;
        const std::string_view token = text.substr(start, length);
        // A symbol run (": ", ", ") counts by its first character.
        words.push_back({kind == TokenKind::Symbol ? token.substr(0, 1) : token, kind});
    });
    // REM and what follows it is a remark.
    for (std::size_t i = 0; i < words.size(); ++i)
        if (isWord(words[i], "REM")) {
            // Cut before anything is looked for, so a GOTO or a SUB inside a remark adds nothing.
            words.resize(i);
            break;
        }
    if (words.empty())
        return;
    std::size_t at = 0;
    // A line number first.
    if (words[0].kind == TokenKind::Number) {
        const std::string number(words[0].text);
        // addNumbered stands first because it must record the line even when no jump has named it
        // yet. Its false for a repeated number also keeps the second such line out of the list.
        if (addNumbered(number, nextLine_) && targets_.count(number)) {
            found_.push_back({Procedure::Kind::LineNumber, number, nextLine_});
        }
        at = 1;
    }
    if (at < words.size()) {
        const Word& first = words[at];
        const Word* next = at + 1 < words.size() ? &words[at + 1] : nullptr;
        // A definition: SUB or FUNCTION and its name (not after END, EXIT or DECLARE);
        // DEF and FN with the name, apart or together.
        std::size_t word = at;
        // In STATIC SUB Draw this walks on to SUB. In DECLARE SUB Draw it stops at DECLARE, which
        // no branch below accepts, so a declaration is not taken for a definition.
        while (word + 1 < words.size() && words[word].kind == TokenKind::Keyword &&
               !isWord(words[word], "SUB") && !isWord(words[word], "FUNCTION") && !isWord(words[word], "DEF") &&
               !isWord(words[word], "END") && !isWord(words[word], "EXIT") && !isWord(words[word], "DECLARE"))
            ++word; // STATIC SUB, PUBLIC FUNCTION, ...
        const Word& defining = words[word];
        const Word* name = word + 1 < words.size() ? &words[word + 1] : nullptr;
        if (isWord(defining, "END") && name && (isWord(*name, "SUB") || isWord(*name, "FUNCTION"))) {
            lastEnd_ = nextLine_;
        } else if ((isWord(defining, "SUB") || isWord(defining, "FUNCTION")) && name && isName(*name)) {
            found_.push_back({isWord(defining, "SUB") ? Procedure::Kind::Sub : Procedure::Kind::Function,
                              std::string(name->text), nextLine_});
        } else if (isWord(defining, "DEF") && name && isName(*name)) {
            std::string fn(name->text);
            // When FN comes as a name of its own, DEF FN area is joined to FNarea, the same form
            // as DEF FNarea gives. A bare DEF FN stays at two characters and is not recorded.
            const bool apart = fn.size() == 2 && std::toupper(static_cast<unsigned char>(fn[0])) == 'F' &&
                               std::toupper(static_cast<unsigned char>(fn[1])) == 'N';
            if (apart && word + 2 < words.size() && isName(words[word + 2]))
                fn += std::string(words[word + 2].text);
            if (fn.size() > 2 && (fn[0] == 'F' || fn[0] == 'f') && (fn[1] == 'N' || fn[1] == 'n'))
                found_.push_back({Procedure::Kind::DefFn, fn, nextLine_});
        } else if (isName(first) && next && next->kind == TokenKind::Symbol && next->text == ":") {
            found_.push_back({Procedure::Kind::Label, std::string(first.text), nextLine_});
        }
    }
    // The numbers that jumps name: GOTO and GOSUB with a list of them, THEN and ELSE with one.
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (isWord(words[i], "GOTO") || isWord(words[i], "GOSUB")) {
            // Steps over number and comma together: GOTO 100, 200 names 100, then 200, and ends
            // where no comma follows. This line's own number is recorded by now, so a jump to
            // itself is found too.
            for (std::size_t j = i + 1; j < words.size() && words[j].kind == TokenKind::Number; j += 2) {
                target(std::string(words[j].text));
                if (j + 1 >= words.size() || words[j + 1].text != ",")
                    break;
            }
        } else if ((isWord(words[i], "THEN") || isWord(words[i], "ELSE")) && words[i + 1].kind == TokenKind::Number) {
            // In THEN GOTO 100 the word after THEN is no number, so the target comes from the GOTO
            // one step later.
            target(std::string(words[i + 1].text));
        }
    }
}
