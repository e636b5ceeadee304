// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/error_places.h"

#include <cctype>
#include <charconv>

namespace {

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// What follows a place: the message after a colon and blanks.
std::string messageAfter(std::string_view rest)
{
    rest = trimmed(rest);
    if (!rest.empty() && rest.front() == ':')
        rest = trimmed(rest.substr(1));
    return std::string(rest);
}

// A line number at the start of `text` (from 1); its digits are taken off `text`.
std::optional<long> numberAt(std::string_view& text)
{
    long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end == text.data() || number <= 0)
        return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return number;
}

std::string_view baseName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Whether a file name a tool printed is the document.
bool namesDocument(std::string_view file, std::string_view documentPath)
{
    file = trimmed(file);
    if (file.size() >= 2 && file.front() == '"' && file.back() == '"')
        file = file.substr(1, file.size() - 2);
    if (file.empty() || documentPath.empty())
        return false;
    if (file == documentPath)
        return true;
    if (file.front() == '/')
        return false;
    // Relative: the name alone, or a path the document's ends with.
    return documentPath.size() > file.size() && documentPath.ends_with(file) &&
           documentPath[documentPath.size() - file.size() - 1] == '/';
}

bool containsWord(std::string_view text, std::string_view word)
{
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < word.size() && lower(text[at + i]) == word[i])
            ++i;
        if (i == word.size())
            return true;
    }
    return false;
}

// ---Error in FILE, line N: ...
std::optional<ErrorPlace> yabasicPlace(std::string_view line, std::string_view documentPath, bool& named)
{
    for (const auto& [prefix, warning] : {std::pair{std::string_view("---Error in "), false},
                                          std::pair{std::string_view("---Fatal in "), false},
                                          std::pair{std::string_view("---Warning in "), true}}) {
        const std::size_t at = line.find(prefix);
        if (at == std::string_view::npos)
            continue;
        std::string_view rest = line.substr(at + prefix.size());
        const std::size_t comma = rest.rfind(", line ");
        if (comma == std::string_view::npos)
            continue;
        named = true;
        const std::string_view file = rest.substr(0, comma);
        rest.remove_prefix(comma + 7);
        const std::optional<long> number = numberAt(rest);
        if (!number || !namesDocument(file, documentPath))
            return std::nullopt;
        return ErrorPlace{*number, warning, messageAfter(rest)};
    }
    return std::nullopt;
}

// FILE(N) ... and FILE:N: ..., FILE being the document.
std::optional<ErrorPlace> filePlace(std::string_view line, std::string_view documentPath, bool& named)
{
    const std::string_view name = baseName(documentPath);
    if (name.empty())
        return std::nullopt;
    const std::string_view text = trimmed(line);
    for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if (end >= text.size() || (text[end] != '(' && text[end] != ':'))
            continue;
        std::string_view rest = text.substr(end + 1);
        const std::optional<long> number = numberAt(rest);
        if (!number)
            continue;
        if (text[end] == '(') {
            if (!rest.empty() && rest.front() == ',') { // a column
                rest.remove_prefix(1);
                numberAt(rest);
            }
            if (rest.empty() || rest.front() != ')')
                continue;
            rest.remove_prefix(1);
        } else {
            if (rest.empty() || rest.front() != ':')
                continue;
            rest.remove_prefix(1);
            std::string_view column = rest;
            if (numberAt(column) && !column.empty() && column.front() == ':')
                rest = column.substr(1);
        }
        named = true;
        if (!namesDocument(text.substr(0, end), documentPath))
            return std::nullopt;
        const bool warning = containsWord(rest.substr(0, 12), "warning");
        return ErrorPlace{*number, warning, messageAfter(rest)};
    }
    return std::nullopt;
}

// Whether the words before "line N" only say what is there: "ERROR in ", "Warning at ".
bool leadsToPlace(std::string_view words)
{
    words = trimmed(words);
    std::string lowered;
    for (const char c : words)
        lowered += lower(c);
    for (const std::string_view kind : {std::string_view("error"), std::string_view("warning")})
        for (const std::string_view where : {std::string_view(" in"), std::string_view(" at"), std::string_view(" on")})
            if (lowered == std::string(kind) + std::string(where))
                return true;
    return false;
}

// Line N: ... at the line's start, or "line N" beside "error" or "warning".
std::optional<ErrorPlace> linePlace(std::string_view line)
{
    const std::string_view text = trimmed(line);
    // Most lines have no "ine " at all: looked for first, the words only then.
    for (std::size_t found = text.find("ine "); found != std::string_view::npos; found = text.find("ine ", found + 1)) {
        if (found == 0 || lower(text[found - 1]) != 'l')
            continue;
        const std::size_t at = found - 1;
        if (at > 0 && std::isalnum(static_cast<unsigned char>(text[at - 1])))
            continue;
        std::string_view rest = text.substr(found + 4);
        const std::optional<long> number = numberAt(rest);
        if (!number || (!rest.empty() && std::isalnum(static_cast<unsigned char>(rest.front()))))
            continue;
        const bool error = containsWord(text, "error");
        const bool warning = !error && containsWord(text, "warning");
        // Else "Line N:" at the start; "line N" elsewhere is a program's own words.
        if (!error && !warning && (at > 0 || rest.empty() || rest.front() != ':'))
            return std::nullopt;
        // "ERROR in line 90: Divide by 0." (bwbasic): the message is what follows.
        if (!rest.empty() && rest.front() == ':' && leadsToPlace(text.substr(0, at)))
            return ErrorPlace{*number, warning, messageAfter(rest)};
        return ErrorPlace{*number, warning, std::string(text)};
    }
    return std::nullopt;
}

// Whether a line starts with a place in some file: a name with a dot or a slash, then
// (N) or :N:.
bool namesSomeFile(std::string_view line)
{
    const std::string_view text = trimmed(line);
    const std::size_t end = text.find_first_of("(:");
    if (end == std::string_view::npos || end == 0 || text.substr(0, end).find_first_of("./") == std::string_view::npos)
        return false;
    std::string_view rest = text.substr(end + 1);
    return numberAt(rest) && !rest.empty() && (rest.front() == (text[end] == '(' ? ')' : ':') || rest.front() == ',');
}

} // namespace

std::optional<ErrorPlace> errorPlaceIn(std::string_view line, std::string_view documentPath)
{
    // A place in a file that is not the document is nobody's here.
    bool named = false;
    if (auto place = yabasicPlace(line, documentPath, named))
        return place;
    if (named)
        return std::nullopt;
    if (auto place = filePlace(line, documentPath, named))
        return place;
    if (named || namesSomeFile(line))
        return std::nullopt;
    return linePlace(line);
}

std::optional<std::string> errorMessageIn(std::string_view line)
{
    for (const std::string_view prefix :
         {std::string_view("---Error: "), std::string_view("---Fatal: "), std::string_view("---Warning: ")}) {
        const std::size_t at = line.find(prefix);
        if (at != std::string_view::npos)
            return std::string(trimmed(line.substr(at + prefix.size())));
    }
    return std::nullopt;
}
