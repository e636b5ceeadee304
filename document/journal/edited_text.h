// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Text built from a base by edits, in small blocks, so that an edit anywhere moves at
// most a block's bytes: a block is a view of the base until an edit makes it its own.
// Where a position lies is found in a Fenwick tree of the blocks' sizes, in steps that
// grow with the logarithm of the number of blocks. The base must outlive the text.
class EditedText {
public:
    explicit EditedText(std::string_view base);

    // At `position`, removes `removed` bytes and inserts `inserted`; false (and nothing
    // changed) when the range lies outside the text.
    bool apply(std::uint64_t position, std::uint64_t removed, std::string_view inserted);

    std::uint64_t size() const { return size_; }
    // The text, in order, as views valid until the next edit.
    std::vector<std::string_view> parts() const;

private:
    static constexpr std::size_t BlockSize = 4 << 10;

    struct Block {
        std::string_view view;
        std::string own;
        bool owned;
        std::size_t size() const { return owned ? own.size() : view.size(); }
    };

    Block& own(std::size_t index);
    void rebuild();
    void add(std::size_t index, std::int64_t delta);
    // The block holding a position and the offset in it; the end of the last block for
    // the end of the text.
    std::pair<std::size_t, std::size_t> locate(std::uint64_t position) const;

    std::vector<Block> blocks_;
    std::vector<std::uint64_t> tree_; // 1-based
    std::size_t top_ = 1;
    std::uint64_t size_ = 0;
};
