// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colouring/basic_blocks.h"
#include "toolkit/text_edits.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A program laid out by its blocks: each line's leading blanks become `width` spaces for
// each block it stands in (the lines of a block one level in from its first line, END IF
// and ELSE with their IF, a CASE one level in from its SELECT). Blank lines, lines that
// begin with a label or a BASIC line number, and the lines a statement goes on onto (after
// " _") keep theirs. Nothing but leading blanks changes.
struct BlockLayout {
    std::size_t lines = 0; // lines whose leading blanks change
    TextEdits edits;       // each such line's leading blanks, as they become (positions of the text)
};

// `text` is whole lines, `entering` the blocks open at its start.
BlockLayout layOutBlocks(std::string_view text, BlockState entering, const KeywordList& keywords, int width);
