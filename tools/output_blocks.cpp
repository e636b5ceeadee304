// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/output_blocks.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {

// Collects a byte stream in separate anonymous mappings, so bytes already written keep their
// address while more arrive. A writer takes room from freeSpace(), fills the front of it and
// reports the amount to commit(), which counts it into the last block. The bytes are then read in
// place through pieces(), or handed on through drain(), which unmaps the blocks as it goes.
constexpr std::size_t FirstBlock = 64 * 1024;
constexpr std::size_t LargestBlock = 64 * 1024 * 1024;
constexpr std::size_t HugePage = 2 * 1024 * 1024;

} // namespace

void adviseHugePages(void* start, std::size_t length)
{
#ifdef MADV_HUGEPAGE
    // Rounds inwards, so memory outside the stretch is not advised: 6 MiB starting at address 3
    // MiB gives 4 to 8 MiB. A stretch without a whole huge page can put `last` below `first`, and
    // the unsigned difference would wrap.
    const auto first = (reinterpret_cast<std::uintptr_t>(start) + HugePage - 1) & ~(HugePage - 1);
    const auto last = (reinterpret_cast<std::uintptr_t>(start) + length) & ~(HugePage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)start;
    (void)length;
#endif
}

OutputBlocks::~OutputBlocks()
{
    release();
}

OutputBlocks::OutputBlocks(OutputBlocks&& other) noexcept
    : blocks_(std::exchange(other.blocks_, {})), size_(std::exchange(other.size_, 0))
{
}

OutputBlocks& OutputBlocks::operator=(OutputBlocks&& other) noexcept
{
    // Moving onto itself would otherwise release the blocks before taking them over.
    if (this != &other) {
        release();
        blocks_ = std::exchange(other.blocks_, {});
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void OutputBlocks::release()
{
    for (const Block& block : blocks_)
        ::munmap(block.mapping, block.mappedSize);
    blocks_.clear();
    size_ = 0;
}

std::span<char> OutputBlocks::freeSpace()
{
    // Capacities run 64 KiB, then 2 MiB (twice 64 KiB, clamped up), 4 MiB and so on to 64 MiB,
    // where they stay.
    if (blocks_.empty() || blocks_.back().used == blocks_.back().capacity) {
        // A small first block for the usual few lines; then at once huge-page sized ones.
        const std::size_t capacity = blocks_.empty() ? FirstBlock
                                                     : std::clamp(blocks_.back().capacity * 2, HugePage, LargestBlock);
        // Large blocks start on a huge-page boundary; pages are only resident once written.
        const std::size_t slack = capacity >= HugePage ? HugePage : 0;
        void* mapping = ::mmap(nullptr, capacity + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED)
            throw std::bad_alloc();
        char* data = static_cast<char*>(mapping);
        if (slack) {
            // The extra 2 MiB guarantee a boundary: a mapping at 5 MiB puts the data at 6 MiB.
            // munmap() still needs the original address and full length, hence `mapping` and
            // `mappedSize`.
            data = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(mapping) + HugePage - 1) & ~(HugePage - 1));
            adviseHugePages(data, capacity);
        }
        blocks_.push_back({data, capacity, 0, capacity + slack, static_cast<char*>(mapping)});
    }
    Block& last = blocks_.back();
    return {last.data + last.used, last.capacity - last.used};
}

void OutputBlocks::commit(std::size_t count)
{
    // Needs an earlier freeSpace(), and `count` within the span it returned; neither is checked
    // here.
    blocks_.back().used += count;
    size_ += count;
}

void OutputBlocks::drain(const std::function<void(std::string_view)>& take)
{
    constexpr std::size_t Piece = 4 * HugePage;
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    for (const Block& block : blocks_) {
        // Whole pages before `upTo` that are not yet given back.
        auto freed = reinterpret_cast<std::uintptr_t>(block.mapping);
        for (std::size_t offset = 0; offset < block.used;) {
            const std::size_t length = std::min(Piece, block.used - offset);
            take(std::string_view(block.data + offset, length));
            offset += length;
            // Rounded down, because the page where a piece ends may also hold the start of the
            // next piece.
            const std::uintptr_t upTo = (reinterpret_cast<std::uintptr_t>(block.data) + offset) & ~(pageSize - 1);
            if (upTo > freed) {
                ::madvise(reinterpret_cast<void*>(freed), upTo - freed, MADV_DONTNEED);
                freed = upTo;
            }
        }
        ::munmap(block.mapping, block.mappedSize);
    }
    blocks_.clear();
    size_ = 0;
}

std::vector<std::string_view> OutputBlocks::pieces() const
{
    std::vector<std::string_view> result;
    for (const Block& block : blocks_) {
        // A block that freeSpace() added may have had nothing committed to it.
        if (block.used > 0)
            result.emplace_back(block.data, block.used);
    }
    return result;
}
