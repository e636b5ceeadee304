// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colouring/keyword_list.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The words that complete the beginning of a word, without regard to case: the
// program's own names (variables, $ strings, arrays, SUB and FUNCTION names, labels) as
// the text around the word writes them, nearest first, then the keywords that are not
// among them, as the list has them. Words are read by the colouring's rules: nothing in a
// string or a comment counts. `before` is the text up to the word, `after` the text from
// its end on (each as much as the caller looks at).
std::vector<std::string> wordCompletions(std::string_view prefix, std::string_view before, std::string_view after,
                                         const KeywordList& keywords, std::size_t most = 100);

// Whether a byte may be part of a name being completed (letters, digits, _).
inline bool isCompletionNameByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
