// SPDX-License-Identifier: GPL-3.0-or-later
#include "colouring/block_layout.h"

BlockLayout layOutBlocks(std::string_view text, BlockState entering, const KeywordList& keywords, int width)
{
    BlockLayout layout;
    std::string spaces;
    BlockScanner(keywords).lines(text, entering, [&](std::size_t, std::size_t start, const LineBlocks& blocks, const BlockState&) {
        // The scanner has already taken this line into the block state, so the lines after it
        // still get the right indent.
        if (blocks.blank || blocks.label || blocks.continuation)
            return true;
        std::size_t blanks = start;
        while (blanks < text.size() && (text[blanks] == ' ' || text[blanks] == '\t'))
            ++blanks;
        // With a width of 4, indent 2 gives 8 spaces; a negative indent counts as 0, as the cast
        // would make it huge.
        const std::size_t wanted = static_cast<std::size_t>(std::max(0, blocks.indent) * width);
        const std::size_t now = blanks - start;
        // A tab counts as one character here, so a lone tab where one space is wanted still
        // becomes an edit.
        if (now == wanted && text.substr(start, now).find('\t') == std::string_view::npos)
            return true;
        // Grows only for a deeper indent than any before; shallower lines take a prefix.
        if (spaces.size() < wanted)
            spaces.assign(wanted, ' ');
        layout.edits.add(start, text.substr(start, now), std::string_view(spaces).substr(0, wanted));
        ++layout.lines;
        return true;
    });
    return layout;
}
