// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What the editor knows of the BASIC interpreters it recognises by their program's name
// (Debian's yabasic and bwbasic): where it finds them, how their errors name a place,
// how they wait once a program has ended, where their words and their manual are, and
// whether they make executables themselves. An interpreter it does not recognise is
// taken as the editor takes any: its errors name lines of the file, and so on.
struct KnownInterpreter {
    // The program's file name, as it is found on the search path.
    std::string_view name;
    // How a line number in its messages names a place: a line of the file, or the
    // line of the program that starts with that BASIC line number.
    enum class Lines { OfFile, Numbered } lines = Lines::OfFile;
    // The prompt it waits at of its own once the program has ended or stopped at an
    // error, before reading commands; empty when it ends with the program.
    std::string_view ownPrompt;
    // Its manual, as its Debian package installs it (HTML, a section for each keyword);
    // empty when it has none the editor can show.
    std::string_view manual;
    // Its words, in a file beside the program (one a line), where its manual does not
    // give them.
    std::string_view wordsFile;
    // Whether it makes a program into an executable itself: PROGRAM --bind OUT SCRIPT.
    bool binds = false;
};

// The interpreters looked for on the search path when no vornicbasic is found, in this
// order: yabasic first (maintained, structured BASIC, runs a program and ends; its
// manual is installed with it), then bwbasic (classic line-numbered BASIC, which waits at
// a prompt of its own after the program).
std::span<const KnownInterpreter> knownInterpreters();

// The interpreter a path names, by its file name; nullptr when none is known by it.
const KnownInterpreter* recognisedInterpreter(std::string_view path);

// The keywords a manual of HTML documents, each with the anchor of its section: the words
// (in capitals, without a `$` or `()` after them) named at the start of each section
// whose anchor starts with "ref_" (yabasic's manual: "repeat — start a repeat-loop").
// Sections that name no word (concepts, signs) give none.
std::map<std::string, std::string> manualKeywords(std::string_view html);

// The words an interpreter has beyond keywords.txt, and its manual: read from its
// installed manual (its sections' words) or from its words' file in `programDirectory`
// (given with its trailing '/'). Empty where they are not there.
struct InterpreterWords {
    std::vector<std::string> keywords;               // in capitals
    std::string manual;                              // the manual's HTML
    std::map<std::string, std::string> sections;     // keyword -> the anchor of its section
};
InterpreterWords interpreterWords(const KnownInterpreter& interpreter, const std::string& programDirectory);

// The section of such a manual that an anchor names: the HTML from the start of its
// reference entry to the next one's; empty when the manual has no such anchor.
std::string_view manualSection(std::string_view html, std::string_view anchor);
