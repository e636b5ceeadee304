// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colouring/basic_scanner.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// The kinds of block a BASIC program nests. Case is the stretch after a CASE (or
// yabasic's DEFAULT) up to the next one or the end of its SELECT or SWITCH.
enum class BlockKind : std::uint8_t { None, Sub, Function, For, While, Do, If, Select, Case, Type, Repeat, Switch };

// The blocks open where a line starts: how many, and the kinds of the innermost few (a
// deeper one is of a kind not kept, which any end may close). It packs into 32 bits, as
// the editor keeps it beside each line.
class BlockState {
public:
    static constexpr int KindsKept = 5;
    static constexpr int MostDepth = 255;

    int depth() const { return depth_; }
    // The innermost open block's kind; None when none is open or its kind was not kept.
    BlockKind innermost() const { return kinds_[0]; }
    void open(BlockKind kind);
    // Ends the innermost open block of this kind and every block opened inside it and left
    // open (a FOR without its NEXT ends with the SUB around it): `count` times. Nothing
    // happens for an end whose block is not open.
    void close(BlockKind kind, int count = 1);

    // A statement goes on from the line before (that line ends in " _"), and whether it
    // is an IF that waits for its THEN.
    bool continued() const { return continued_; }
    bool pendingIf() const { return pendingIf_; }
    void setContinued(bool continued, bool pendingIf)
    {
        continued_ = continued;
        pendingIf_ = continued && pendingIf;
    }

    std::uint32_t packed() const;
    static BlockState unpacked(std::uint32_t packed);
    bool operator==(const BlockState&) const = default;

private:
    std::uint8_t depth_ = 0;
    bool continued_ = false;
    bool pendingIf_ = false;
    std::array<BlockKind, KindsKept> kinds_{}; // innermost first
};

// What one line does to the blocks: the blocks open at its start, the fewest open
// anywhere on it, the blocks open at its end, and the level its first statement stands
// at for a layout (after the blocks it ends, before those it begins: END IF and ELSE
// stand with their IF).
struct LineBlocks {
    int start = 0;
    int lowest = 0;
    int end = 0;
    int indent = 0;
    bool label = false;        // begins with a label ("Start:") or a BASIC line number
    bool continuation = false; // goes on with a statement of the line before
    bool blank = false;        // holds nothing but blanks

    // It begins a block that goes on after it.
    bool opensBlock() const { return end > lowest; }
};

// Reads the blocks of BASIC text by the colouring's tokens: SUB and FUNCTION, FOR and
// NEXT, WHILE and WEND (or END WHILE), DO and LOOP, a block IF (THEN last on its line) and
// END IF (ENDIF, yabasic's FI), SELECT CASE and END SELECT with its CASEs, TYPE and END
// TYPE, and yabasic's REPEAT and UNTIL and SWITCH and END SWITCH, in any case; nothing in
// a string or a comment (nor after REM) counts. A statement begins a line, or follows a
// colon, a line number or a label.
class BlockScanner {
public:
    explicit BlockScanner(const KeywordList& keywords) : scanner_(keywords) {}

    // One line (with or without its line end), from the state at its start, which
    // becomes the state at its end.
    LineBlocks line(std::string_view text, BlockState& state) const;

    // Each line of a text in turn: sink(index of the line from 0, where it starts, its
    // LineBlocks, the state at its end), until the sink gives false. A text that ends in
    // a line end has no last empty line here.
    template <typename Sink>
    void lines(std::string_view text, BlockState& state, Sink&& sink) const
    {
        std::size_t start = 0;
        std::size_t index = 0;
        while (start < text.size()) {
            std::size_t end = start;
            while (end < text.size() && text[end] != '\n' && text[end] != '\r')
                ++end;
            if (end < text.size())
                end += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
            const LineBlocks blocks = line(text.substr(start, end - start), state);
            if (!sink(index++, start, blocks, state))
                return;
            start = end;
        }
    }

private:
    BasicScanner scanner_;
};

// A line's fold as the editor shows it: its level (the blocks around it; a line that
// begins a block has the level of the blocks around that block) and whether a block
// begins on it.
struct FoldLine {
    int level = 0;
    bool header = false;
    bool operator==(const FoldLine&) const = default;
};
inline FoldLine foldLineOf(const LineBlocks& blocks)
{
    return blocks.opensBlock() ? FoldLine{blocks.lowest, true} : FoldLine{blocks.start, false};
}

// The folds of every line of a text.
std::vector<FoldLine> foldLines(std::string_view text, const KeywordList& keywords);
