// SPDX-License-Identifier: GPL-3.0-or-later
// Large blocks on huge pages. A document of a gigabyte is two blocks of a gigabyte in
// Scintilla (its text and its styles), which Scintilla fills with zeros as it takes them:
// on 4 KiB pages that is half a million page faults per block, more than half the time
// of opening such a file. Blocks of 32 MiB and more are asked to be backed by
// transparent huge pages (the kernel's "madvise" mode, Debian's default), as glibc does
// for every block when its glibc.malloc.hugetlb tunable is set. The blocks still come
// from malloc and go back with free, as the default operator new and delete do; only the
// advice is added.
//
// Built into the program (not into a library, so that it replaces the default operator
// new wherever the program runs), and left out under AddressSanitizer, which has an
// operator new of its own.
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

#if !defined(__SANITIZE_ADDRESS__)

namespace {

constexpr std::size_t HugeFrom = std::size_t{32} << 20;
constexpr std::uintptr_t HugePage = std::uintptr_t{2} << 20;

void adviseHugePages(void* block, std::size_t size)
{
    // The whole huge pages inside the block; the kernel gives 4 KiB pages at its ends.
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t end = (start + size) & ~(HugePage - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE); // advice only: its failure changes nothing
}

void* allocate(std::size_t size)
{
    if (size == 0)
        size = 1;
    for (;;) {
        if (void* block = std::malloc(size)) {
            if (size >= HugeFrom)
                adviseHugePages(block, size);
            return block;
        }
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}

void* operator new[](std::size_t size)
{
    return allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}

#endif
