// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>
#include <unordered_map>

// The BASIC line numbers of a program: a line that starts with digits (after blanks)
// carries that number, as classic BASIC programs have them ("90 PRINT X"). Lines end
// at LF, CR or CR LF. Where two lines carry one number, the first counts.
class LineNumbers {
public:
    explicit LineNumbers(std::string_view text);

    // The line of the file (from 1) that carries a number; nothing when none does.
    std::optional<long> lineOf(long number) const;
    // Whether any line carries a number.
    bool any() const { return !lines_.empty(); }
    // Whether it is a numbered program: most of its lines that hold something carry a
    // number.
    bool numbersMost() const { return 2 * numbered_ > filled_; }

private:
    std::unordered_map<long, long> lines_;
    long numbered_ = 0;
    long filled_ = 0;
};
