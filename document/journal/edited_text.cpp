// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/journal/edited_text.h"

#include <algorithm>

// Keeps a text as a list of blocks that starts as views of the base, and copies a block only when
// an edit touches it. apply() finds the block through locate(), edits the block's own bytes and
// passes each change of size to the Fenwick tree through add(). The tree must agree with the block
// sizes before each locate(), so a change in the number of blocks calls for rebuild() instead.
EditedText::EditedText(std::string_view base)
{
    for (std::size_t at = 0; at < base.size(); at += BlockSize)
        blocks_.push_back({base.substr(at, BlockSize), {}, false});
    size_ = base.size();
    rebuild();
}

bool EditedText::apply(std::uint64_t position, std::uint64_t removed, std::string_view inserted)
{
    // Written as a subtraction because position + removed could overflow; the first test keeps
    // size_ - position from wrapping.
    if (position > size_ || removed > size_ - position)
        return false;
    // An empty base makes no blocks, and locate() needs at least one to point at.
    if (blocks_.empty()) {
        blocks_.push_back({{}, {}, true});
        rebuild();
    }
    auto [index, offset] = locate(position);
    // Removal: from this block, then from the blocks after it.
    std::uint64_t left = removed;
    // own() copies the block's view before the erase below needs it. With blocks of 4096, 4096 and
    // 1000 bytes, removing 4000 at position 5000 starts at offset 904 of the second block, takes
    // 3192 there and leaves 808 for the third.
    const std::size_t here = static_cast<std::size_t>(std::min<std::uint64_t>(left, own(index).own.size() - offset));
    blocks_[index].own.erase(offset, here);
    add(index, -static_cast<std::int64_t>(here));
    left -= here;
    // A block emptied here stays in the list with size zero, so the indexes and the tree's shape
    // hold; parts() leaves it out.
    for (std::size_t next = index + 1; left > 0 && next < blocks_.size(); ++next) {
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, blocks_[next].size()));
        own(next).own.erase(0, take);
        add(next, -static_cast<std::int64_t>(take));
        left -= take;
    }
    blocks_[index].own.insert(offset, inserted);
    add(index, static_cast<std::int64_t>(inserted.size()));
    size_ = size_ - removed + inserted.size();
    // A block that grew much is split, so that later edits in it stay cheap.
    if (blocks_[index].own.size() > 16 * BlockSize) {
        // Past 65536 bytes the block is cut into pieces of 4096, the last one perhaps shorter.
        const std::string whole = std::move(blocks_[index].own);
        std::vector<Block> pieces;
        for (std::size_t at = 0; at < whole.size(); at += BlockSize)
            pieces.push_back({{}, whole.substr(at, BlockSize), true});
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(index));
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(index), pieces.begin(), pieces.end());
        // The blocks after the split have new indexes, so add() cannot patch the tree.
        rebuild();
    }
    return true;
}

std::vector<std::string_view> EditedText::parts() const
{
    std::vector<std::string_view> out;
    for (const Block& block : blocks_)
        if (block.size() > 0)
            out.push_back(block.owned ? std::string_view(block.own) : block.view);
    return out;
}

EditedText::Block& EditedText::own(std::size_t index)
{
    // Once owned is set the view is ignored, so it is left as it was.
    Block& block = blocks_[index];
    if (!block.owned) {
        block.own.assign(block.view);
        block.owned = true;
    }
    return block;
}

void EditedText::rebuild()
{
    tree_.assign(blocks_.size() + 1, 0);
    for (std::size_t i = 1; i <= blocks_.size(); ++i) {
        tree_[i] += blocks_[i - 1].size();
        // i & (~i + 1) is the lowest set bit of i: 6 gives 2, so its parent is 8. Node i is
        // complete when the loop reaches it, so one pass fills the tree.
        const std::size_t parent = i + (i & (~i + 1));
        if (parent <= blocks_.size())
            tree_[parent] += tree_[i];
    }
    // The largest power of two not above the number of blocks, the first step of locate(): 5
    // blocks give 4. It stays 1 when there are none.
    top_ = 1;
    while (top_ * 2 <= blocks_.size())
        top_ *= 2;
}

void EditedText::add(std::size_t index, std::int64_t delta)
{
    // Visits the nodes whose sums include this block: index 2 changes nodes 3, 4, 8 and so on.
    for (std::size_t i = index + 1; i < tree_.size(); i += i & (~i + 1))
        tree_[i] = static_cast<std::uint64_t>(static_cast<std::int64_t>(tree_[i]) + delta);
}

std::pair<std::size_t, std::size_t> EditedText::locate(std::uint64_t position) const
{
    // The most blocks whose sizes add up to no more than the position.
    std::size_t count = 0;
    std::uint64_t before = 0;
    // For position 5000 in blocks of 4096, 4096 and 1000, step 2 fails (8192 is too much) and step
    // 1 passes, giving block 1 and offset 904. A position on a boundary goes to the start of the
    // later block.
    for (std::size_t step = top_; step > 0; step /= 2) {
        if (count + step < tree_.size() && before + tree_[count + step] <= position) {
            count += step;
            before += tree_[count];
        }
    }
    // At the end of the text every block has been counted, so the index steps back to the last
    // one.
    if (count == blocks_.size())
        return {count - 1, blocks_.back().size()};
    return {count, static_cast<std::size_t>(position - before)};
}
