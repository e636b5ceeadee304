// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// While one lives on a thread, the large blocks that thread takes from the program's
// operator new (toolkit/large_allocations.cpp) get their pages at once, from several
// threads side by side, before they are handed over. For blocks that are filled whole
// as soon as they are taken (the text and the styles of a document made for a large
// file): the system's work of finding and clearing their pages, seconds for a GiB when
// its memory is in pieces, is shared among the processor's cores instead of being done
// on the one thread, page by page, as the block is first written. It takes no memory
// that the filling would not take. Programs built without that operator new (under
// AddressSanitizer) take their pages as they always do.
class PagesAtOnce {
public:
    PagesAtOnce();
    ~PagesAtOnce();
    PagesAtOnce(const PagesAtOnce&) = delete;
    PagesAtOnce& operator=(const PagesAtOnce&) = delete;

    // Whether one lives on this thread.
    static bool wanted();
};
