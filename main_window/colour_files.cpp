// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/colour_files.h"

#include "colouring/colour_file.h"
#include "toolkit/atomic_file.h"
#include "toolkit/failure.h"
#include "toolkit/file_bytes.h"

// Both functions turn a thrown Failure into false, so callers get a plain bool; any other
// exception passes through.
bool ReadColorFile(const std::string& path, ColorScheme& scheme)
{
    try {
        InputFile file(path);
        // The lambda borrows file, so readColorFile can pull bytes only while this call lasts.
        return readColorFile([&file](char* buffer, std::size_t capacity) { return file.read(buffer, capacity); }, scheme);
    } catch (const Failure&) {
        return false;
    }
}

bool WriteColorFile(const std::string& path, const ColorScheme& scheme)
{
    try {
        // The whole text is built before the write starts.
        writeFileAtomically(path, colorFileText(scheme));
        return true;
    } catch (const Failure&) {
        return false;
    }
}
