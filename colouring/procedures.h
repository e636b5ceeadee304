// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colouring/basic_scanner.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// A place in a program to go to by its name.
struct Procedure {
    enum class Kind { Sub, Function, DefFn, Label, LineNumber };
    Kind kind;
    std::string name;
    long line; // counted from 1

    // As a list shows it: "SUB Draw", "FUNCTION Area", "DEF FNarea", "Start:", "100".
    std::string title() const;
    // What kind of place it is, in a word or two: "SUB", "FUNCTION", "DEF FN", "label",
    // "jump target" (a numbered line that a GOTO, GOSUB, THEN or ELSE names).
    std::string kindName() const;
    bool operator==(const Procedure&) const = default;
};

// Finds the procedures of a BASIC program: SUB, FUNCTION and DEF FN definitions, labels
// (a name and a colon that begin a line) and the numbered lines that a GOTO or GOSUB (or
// a THEN or ELSE before a number) names. Words are read as the colouring reads them: a
// definition's word counts when the keyword list holds it, in any case, and nothing in a
// string or a comment counts. Fed whole lines a piece at a time (a 1 GiB program need
// not be read at once); what it found comes in the program's order.
class ProcedureScan {
public:
    // The list is read as the lines come: it outlives the scan.
    explicit ProcedureScan(const KeywordList& keywords) : scanner_(keywords) {}

    // The next lines of the program, whole (the last may lack its line end at the end
    // of the text).
    void feed(std::string_view lines);
    // What was found so far, in the program's order.
    std::vector<Procedure> found() const;
    // What was found since the last call (a numbered line may come after later lines,
    // once a jump names it).
    std::vector<Procedure> takeFound();
    // Where the last line fed is: in the last SUB or FUNCTION begun and not ended (END
    // SUB, END FUNCTION) before that line, else after the last label since the last end;
    // nothing otherwise.
    std::optional<Procedure> around() const;

private:
    void line(std::string_view text);
    void target(const std::string& number);
    // A line that begins with a number: false when a line before began with it.
    bool addNumbered(const std::string& number, long line);
    // The line that a number begins, or 0.
    long numberedLine(const std::string& number) const;

    BasicScanner scanner_;
    long nextLine_ = 1;
    long lastEnd_ = 0; // the line of the last END SUB or END FUNCTION
    std::vector<Procedure> found_;
    std::size_t taken_ = 0; // of found_, which keeps the order found
    // The numbered lines: most programs number every line, so they are kept small. A
    // number of up to nine digits (no leading zero) with the line it begins, in the order
    // they come while they rise (found by halves); those that come out of order, and
    // longer numbers, by their text.
    struct Numbered {
        std::uint32_t number;
        std::uint32_t line;
    };
    std::vector<Numbered> rising_;
    std::unordered_map<std::string, long> otherNumbered_;
    std::unordered_set<std::string> targets_; // numbers that jumps name
};
