// SPDX-License-Identifier: GPL-3.0-or-later
#include "colouring/basic_blocks.h"

#include <algorithm>

namespace {

// Whether a token is this upper-case word, in any case.
bool is(std::string_view token, std::string_view word)
{
    // The word must be given in upper case, since only the token's letters are raised before they
    // are compared.
    if (token.size() != word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = token[i];
        // Only a to z are raised, whatever the locale, so other bytes must match exactly.
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != word[i])
            return false;
    }
    return true;
}

struct Token {
    // A view into the line being scanned, so a token must not outlive that line's text.
    std::string_view text;
    TokenKind kind = TokenKind::Space;

    bool word() const { return kind == TokenKind::Identifier || kind == TokenKind::Keyword; }
    bool isWord(std::string_view upper) const { return word() && is(text, upper); }
};

// The statement being read: its first tokens, and how many words came after its first.
struct Statement {
    // Three are enough for the longest patterns finish() looks at, such as PRIVATE SUB Name or
    // TYPE Name AS.
    Token first[3];
    // Goes on counting past the three tokens kept, so it must be capped before it is used as an
    // index into first.
    int count = 0;
    int namesAfterFirst = 0;
    bool ifStatement = false; // IF, ELSEIF or ELSE IF: the rest of the line is its own

    void add(const Token& token)
    {
        if (count < 3)
            first[count] = token;
        // Tested before count rises, so the statement's first word is left out: NEXT j, i gives 2.
        if (count > 0 && token.word())
            ++namesAfterFirst;
        ++count;
    }
};

} // namespace

void BlockState::open(BlockKind kind)
{
    // At the greatest depth the block is dropped, and neither the depth nor the kinds change.
    if (depth_ >= MostDepth)
        return;
    // Index 0 is the innermost block. The kinds shift outward by one and the outermost one kept
    // falls off the end, though depth_ still counts its block.
    std::move_backward(kinds_.begin(), kinds_.end() - 1, kinds_.end());
    kinds_[0] = kind;
    ++depth_;
}

void BlockState::close(BlockKind kind, int count)
{
    // Each round closes the innermost block of this kind together with whatever is still open
    // inside it. With For, If, Sub open from the inside out, closing If takes two blocks and
    // leaves Sub at depth 1.
    for (; count > 0 && depth_ > 0; --count) {
        // A block whose kind was not kept may be the one.
        const int known = std::min<int>(depth_, KindsKept);
        int found = -1;
        for (int i = 0; i < known; ++i) {
            const BlockKind open = kinds_[static_cast<std::size_t>(i)];
            // Only entries within the depth are looked at, so None here is a block whose kind was
            // pushed out earlier, not an empty slot.
            if (open == kind || open == BlockKind::None) {
                found = i;
                break;
            }
        }
        // The kept kinds are all known and none fits, so the nearest block beyond them is taken as
        // the match and every kept kind goes with it.
        if (found < 0 && depth_ > KindsKept)
            found = KindsKept;
        // A closing word with no block to match changes nothing, so a stray NEXT inside a SUB
        // leaves the SUB open.
        if (found < 0)
            return;
        const int closed = found + 1;
        const int shift = std::min(closed, KindsKept);
        std::move(kinds_.begin() + shift, kinds_.end(), kinds_.begin());
        std::fill(kinds_.end() - shift, kinds_.end(), BlockKind::None);
        // Cannot go below zero: found is either under known, which is at most depth_, or KindsKept
        // when depth_ is greater than that.
        depth_ = static_cast<std::uint8_t>(depth_ - closed);
    }
}

std::uint32_t BlockState::packed() const
{
    // Bits 0 to 7 hold the depth, bit 8 continued, bit 9 the waiting IF, and from bit 12 each kind
    // has four bits, innermost first. unpacked() must keep to the same layout.
    std::uint32_t packed = depth_;
    packed |= std::uint32_t(continued_) << 8;
    packed |= std::uint32_t(pendingIf_) << 9;
    for (int i = 0; i < KindsKept; ++i)
        packed |= std::uint32_t(kinds_[static_cast<std::size_t>(i)]) << (12 + 4 * i);
    return packed;
}

BlockState BlockState::unpacked(std::uint32_t packed)
{
    BlockState state;
    state.depth_ = static_cast<std::uint8_t>(packed & 0xFF);
    state.continued_ = (packed >> 8) & 1;
    state.pendingIf_ = (packed >> 9) & 1;
    for (int i = 0; i < KindsKept; ++i) {
        const auto kind = static_cast<std::uint8_t>((packed >> (12 + 4 * i)) & 0xF);
        // A number above the last kind becomes None, which close() treats as a block of unknown
        // kind.
        state.kinds_[static_cast<std::size_t>(i)] =
            kind <= static_cast<std::uint8_t>(BlockKind::Switch) ? static_cast<BlockKind>(kind) : BlockKind::None;
    }
    return state;
}

LineBlocks BlockScanner::line(std::string_view text, BlockState& state) const
{
    LineBlocks blocks;
    // The indent starts as the depth before the line, so a line that opens a block stands outside
    // it. For NEXT: FOR at depth 1, start and end are both 1 but lowest is 0, which shows that a
    // block ended there.
    blocks.start = blocks.lowest = blocks.indent = state.depth();
    blocks.continuation = state.continued();
    // A statement that goes on from the line before is read on to its end, not as a
    // statement of its own; an IF among them waits for its THEN at a line's end.
    bool continuing = state.continued();
    const bool ifWaiting = state.pendingIf();
    bool firstStatement = !continuing;
    bool significant = false; // anything but blanks and comments so far
    bool remark = false;      // REM: the rest of the line is a remark
    Statement statement;
    Token last;               // the line's last token that counts
    bool anything = false;    // anything but blanks

    const auto lower = [&] { blocks.lowest = std::min(blocks.lowest, state.depth()); };
    const auto middle = [&](bool first) {
        // ELSE, ELSEIF: the statement stands with its IF.
        if (first && state.innermost() == BlockKind::If)
            blocks.indent = std::max(0, state.depth() - 1);
    };
    const auto caseLabel = [&](bool first) {
        // A CASE ends the one before it. Under a SELECT at depth 1, each label is indented by 1
        // and leaves the depth at 2.
        if (state.innermost() == BlockKind::Case) {
            state.close(BlockKind::Case);
            lower();
        }
        if (state.innermost() == BlockKind::Select || state.innermost() == BlockKind::Switch) {
            if (first)
                blocks.indent = state.depth();
            state.open(BlockKind::Case);
        }
    };
    // What a finished statement does; `thenLast` says whether THEN ends the line.
    const auto finish = [&](bool thenLast) {
        const bool first = firstStatement;
        // An empty statement, as between two colons, does not use up the line's first statement.
        if (statement.count == 0)
            return;
        firstStatement = false;
        const Token* w = statement.first;
        int at = 0;
        const int count = std::min(statement.count, 3);
        const auto word = [&](int i) -> const Token* { return at + i < count ? &w[at + i] : nullptr; };
        const auto wordIs = [&](int i, std::string_view upper) {
            const Token* t = word(i);
            return t && t->isWord(upper);
        };
        if (!w[0].word())
            return;
        // With at set to 1 the tests below count from SUB or FUNCTION, so word(1) is the
        // procedure's name in both forms.
        if ((wordIs(0, "PRIVATE") || wordIs(0, "PUBLIC") || wordIs(0, "STATIC") || wordIs(0, "EXPORT")) &&
            (wordIs(1, "SUB") || wordIs(1, "FUNCTION")))
            at = 1;
        const auto closing = [&](BlockKind kind, int times = 1) {
            state.close(kind, times);
            lower();
            if (first)
                blocks.indent = state.depth();
        };
        const Token* next = word(1);
        if (wordIs(0, "SUB")) {
            if (next && next->word())
                state.open(BlockKind::Sub);
        } else if (wordIs(0, "FUNCTION")) {
            if (next && next->word())
                state.open(BlockKind::Function);
        } else if (wordIs(0, "END")) {
            // END alone, or before another word, matches none of these and closes nothing.
            if (wordIs(1, "SUB"))
                closing(BlockKind::Sub);
            else if (wordIs(1, "FUNCTION"))
                closing(BlockKind::Function);
            else if (wordIs(1, "IF"))
                closing(BlockKind::If);
            else if (wordIs(1, "SELECT"))
                closing(BlockKind::Select);
            else if (wordIs(1, "TYPE"))
                closing(BlockKind::Type);
            else if (wordIs(1, "WHILE"))
                closing(BlockKind::While);
            else if (wordIs(1, "SWITCH"))
                closing(BlockKind::Switch);
        } else if (wordIs(0, "ENDIF") || (wordIs(0, "FI") && statement.count == 1)) {
            // FI counts only when it stands alone, so an assignment to a variable of that name
            // closes no block.
            closing(BlockKind::If);
        } else if (wordIs(0, "FOR")) {
            state.open(BlockKind::For);
        } else if (wordIs(0, "NEXT")) {
            // NEXT alone closes one FOR, and NEXT j, i closes two.
            closing(BlockKind::For, std::max(1, statement.namesAfterFirst));
        } else if (wordIs(0, "WHILE")) {
            state.open(BlockKind::While);
        } else if (wordIs(0, "WEND")) {
            closing(BlockKind::While);
        } else if (wordIs(0, "DO")) {
            state.open(BlockKind::Do);
        } else if (wordIs(0, "LOOP")) {
            // Only the first word decides, so LOOP UNTIL closes the DO and does not reach the
            // UNTIL branch, which belongs to REPEAT.
            closing(BlockKind::Do);
        } else if (wordIs(0, "IF")) {
            // With anything after THEN, the IF is complete on its line and opens no block.
            if (thenLast)
                state.open(BlockKind::If);
        } else if (wordIs(0, "ELSEIF")) {
            middle(first);
        } else if (wordIs(0, "ELSE")) {
            middle(first);
            // ELSE IF opens a further block that needs its own END IF, while ELSEIF stays within
            // the block it continues.
            if (wordIs(1, "IF") && thenLast)
                state.open(BlockKind::If);
        } else if (wordIs(0, "SELECT")) {
            if (wordIs(1, "CASE"))
                state.open(BlockKind::Select);
        } else if (wordIs(0, "CASE") || wordIs(0, "DEFAULT")) {
            caseLabel(first);
        } else if (wordIs(0, "TYPE")) {
            // TYPE Count AS LONG is complete on one line, so it opens no block.
            if (next && next->word() && !wordIs(2, "AS"))
                state.open(BlockKind::Type);
        } else if (wordIs(0, "REPEAT")) {
            state.open(BlockKind::Repeat);
        } else if (wordIs(0, "UNTIL")) {
            closing(BlockKind::Repeat);
        } else if (wordIs(0, "SWITCH")) {
            state.open(BlockKind::Switch);
        }
    };

    scanner_.scan(text, [&](std::uint32_t start, std::uint32_t length, TokenKind kind) {
        if (kind == TokenKind::Space)
            return; // blanks, and the line end
        const std::string_view token = text.substr(start, length);
        anything = true;
        if (kind == TokenKind::Comment || remark)
            return;
        const Token t{token, kind};
        if (continuing) {
            significant = true;
            last = t;
            // A colon ends the continued statement and what follows is read normally, except in a
            // waiting IF, which owns the rest of its line.
            if (!ifWaiting && kind == TokenKind::Symbol && token.find(':') != std::string_view::npos)
                continuing = false;
            return;
        }
        // REM begins a remark where a statement begins, and after THEN.
        if (t.isWord("REM") && (statement.count == 0 || (statement.ifStatement && last.isWord("THEN")))) {
            // last is left as it was, so IF a THEN REM note still ends in THEN and opens a block.
            remark = true;
            return;
        }
        significant = true;
        if (kind == TokenKind::Symbol && token.find(':') != std::string_view::npos && !statement.ifStatement) {
            // A label: a name alone before the colon that begins the line.
            if (firstStatement && statement.count == 1 && statement.first[0].kind == TokenKind::Identifier)
                blocks.label = true;
            last = t;
            finish(false);
            statement = Statement{};
            return;
        }
        last = t;
        // A line number first is the line's label.
        if (firstStatement && statement.count == 0 && kind == TokenKind::Number && !blocks.label) {
            // The number is not added to the statement, so in 10 NEXT the NEXT is still the first
            // word and sets the indent.
            blocks.label = true;
            return;
        }
        statement.add(t);
        if (statement.count == 1 && (t.isWord("IF") || t.isWord("ELSEIF")))
            statement.ifStatement = true;
        if (statement.count == 2 && t.isWord("IF") && statement.first[0].isWord("ELSE"))
            statement.ifStatement = true;
    });
    blocks.blank = !anything;
    // A line that ends in " _" goes on on the next.
    const bool goesOn = significant && last.word() && last.text == "_";
    const bool thenLast = last.isWord("THEN");
    if (continuing) {
        // For IF a AND _ followed by b THEN, the block opens here, on the second line.
        if (ifWaiting && !goesOn && thenLast)
            state.open(BlockKind::If);
        state.setContinued(goesOn, ifWaiting);
    } else {
        if (!goesOn)
            finish(thenLast);
        state.setContinued(goesOn, goesOn && statement.ifStatement);
        // Statements other than IF do not depend on how they end, so FOR i = 1 _ opens its block
        // at once on this line.
        if (goesOn && !statement.ifStatement)
            finish(false);
    }
    blocks.end = state.depth();
    return blocks;
}

std::vector<FoldLine> foldLines(std::string_view text, const KeywordList& keywords)
{
    std::vector<FoldLine> folds;
    // One state runs through the whole text, so each line's fold depends on the lines before it.
    BlockState state;
    BlockScanner(keywords).lines(text, state, [&](std::size_t, std::size_t, const LineBlocks& blocks, const BlockState&) {
        folds.push_back(foldLineOf(blocks));
        return true;
    });
    return folds;
}
