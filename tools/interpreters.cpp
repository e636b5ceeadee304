// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/interpreters.h"

#include "toolkit/failure.h"
#include "toolkit/file_bytes.h"

#include <array>

namespace {

constexpr std::array Known{
    KnownInterpreter{"yabasic", KnownInterpreter::Lines::OfFile, "", "/usr/share/doc/yabasic/yabasic.htm", "", true},
    KnownInterpreter{"bwbasic", KnownInterpreter::Lines::Numbered, "bwBASIC: ", "", "bwbasic_keywords.txt", false},
};

bool isWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The text of HTML from `at` on, its tags left out and its blanks made single, as far as
// `most` characters of it.
std::string plainText(std::string_view html, std::size_t at, std::size_t most)
{
    std::string text;
    bool inTag = false;
    for (; at < html.size() && text.size() < most; ++at) {
        const char c = html[at];
        if (c == '<') {
            inTag = true;
        } else if (c == '>') {
            inTag = false;
            if (!text.empty() && text.back() != ' ')
                text += ' ';
        } else if (!inTag) {
            const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
            if (!blank)
                text += c;
            else if (!text.empty() && text.back() != ' ')
                text += ' ';
        }
    }
    return text;
}

} // namespace

std::span<const KnownInterpreter> knownInterpreters()
{
    return Known;
}

const KnownInterpreter* recognisedInterpreter(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    for (const KnownInterpreter& known : Known)
        if (name == known.name)
            return &known;
    return nullptr;
}

std::map<std::string, std::string> manualKeywords(std::string_view html)
{
    // <... id="ref_repeat"> ... Name repeat — start a repeat-loop ...
    std::map<std::string, std::string> words;
    constexpr std::string_view Anchor = "id=\"ref_";
    for (std::size_t at = html.find(Anchor); at != std::string_view::npos; at = html.find(Anchor, at + 1)) {
        const std::size_t nameStart = at + 4;
        const std::size_t nameEnd = html.find('"', nameStart);
        if (nameEnd == std::string_view::npos)
            break;
        const std::string anchor(html.substr(nameStart, nameEnd - nameStart));
        // The section's title: "Name WORDS — what they do" ("—" is U+2014 in UTF-8, or the
        // entity), the words before the dash; within the section (an index's anchor is
        // followed by another's section).
        const std::size_t next = html.find(Anchor, nameEnd);
        std::string title = plainText(html.substr(0, next), nameEnd, 400);
        const std::size_t name = title.find("Name ");
        if (name == std::string::npos)
            continue;
        title.erase(0, name + 5);
        std::size_t dash = title.find("\xE2\x80\x94");
        if (dash == std::string::npos)
            dash = title.find("&#8212;");
        if (dash == std::string::npos)
            dash = title.find("&mdash;");
        if (dash == std::string::npos)
            continue;
        title.resize(dash);
        // Its words: letters, digits and _ from a letter on, then a `$` or `()` at most.
        for (std::size_t i = 0; i < title.size();) {
            // Not inside a word, nor an entity's name ("&lt;").
            if (!isWordByte(title[i]) || (title[i] >= '0' && title[i] <= '9') ||
                (i > 0 && (isWordByte(title[i - 1]) || title[i - 1] == '&'))) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < title.size() && isWordByte(title[end]))
                ++end;
            std::string word;
            for (std::size_t k = i; k < end; ++k)
                word += upper(title[k]);
            // "and" between two names joins them; one letter is no keyword.
            if (word.size() > 1 && word != "AND")
                words.emplace(word, anchor);
            else if (word == "AND" && anchor.find("and") != std::string::npos)
                words.emplace(word, anchor);
            i = end;
        }
    }
    return words;
}

std::string_view manualSection(std::string_view html, std::string_view anchor)
{
    const std::string id = "id=\"" + std::string(anchor) + "\"";
    const std::size_t at = html.find(id);
    if (at == std::string_view::npos)
        return {};
    constexpr std::string_view Entry = "<div class=\"refentry\"";
    std::size_t start = html.rfind(Entry, at);
    if (start == std::string_view::npos)
        start = html.rfind('<', at);
    std::size_t end = html.find(Entry, at);
    if (end == std::string_view::npos)
        end = html.size();
    return html.substr(start, end - start);
}

InterpreterWords interpreterWords(const KnownInterpreter& interpreter, const std::string& programDirectory)
{
    InterpreterWords words;
    // A file that is not there, or cannot be read, gives no words: the colouring and the
    // help go on without them.
    const auto read = [](const std::string& path) -> std::string {
        try {
            return readFileBytes(path);
        } catch (const Failure&) {
            return {};
        }
    };
    if (!interpreter.manual.empty()) {
        words.manual = read(std::string(interpreter.manual));
        words.sections = manualKeywords(words.manual);
        for (const auto& section : words.sections)
            words.keywords.push_back(section.first);
    }
    if (!interpreter.wordsFile.empty()) {
        const std::string listed = read(programDirectory + std::string(interpreter.wordsFile));
        std::string_view rest = listed;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (!line.empty() && line.front() != '#') {
                std::string word(line);
                for (char& c : word)
                    c = upper(c);
                words.keywords.push_back(std::move(word));
            }
        }
    }
    return words;
}
