// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

// Bytes collected from a tool, in blocks that are never moved or copied while they
// grow. After a small first block, blocks start at 2 MiB and double up to 64 MiB; large ones are backed by huge pages where
// the system offers them, because filling fresh memory page by page costs more than
// reading a pipe.
class OutputBlocks {
public:
    OutputBlocks() = default;
    ~OutputBlocks();
    OutputBlocks(OutputBlocks&& other) noexcept;
    OutputBlocks& operator=(OutputBlocks&& other) noexcept;
    OutputBlocks(const OutputBlocks&) = delete;
    OutputBlocks& operator=(const OutputBlocks&) = delete;

    // Room to write at the end (never empty); commit() says how much was written.
    std::span<char> freeSpace();
    void commit(std::size_t count);

    std::size_t size() const { return size_; }
    // The bytes, block by block.
    std::vector<std::string_view> pieces() const;
    // Hands the bytes to `take` in order, in pieces of at most a few MiB, and gives each
    // piece's memory back to the system once `take` returns, so that what is made of
    // the bytes grows while they shrink. Leaves the blocks empty.
    void drain(const std::function<void(std::string_view)>& take);

private:
    struct Block {
        char* data;
        std::size_t capacity;
        std::size_t used;
        std::size_t mappedSize;
        char* mapping;
    };
    void release();

    std::vector<Block> blocks_;
    std::size_t size_ = 0;
};

// Asks the system to back a stretch of memory (e.g. a large buffer about to be
// filled) with huge pages; the whole 2 MiB pages inside it only. A hint: nothing
// happens where the system has none.
void adviseHugePages(void* start, std::size_t length);
