// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/scintilla_bytes.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>

// Trims the requested range to the text, then has Scintilla point at what is left.
std::string_view scintillaBytes(const QsciScintillaBase* view, long start, long end)
{
    using S = QsciScintillaBase;
    const long length = view->SendScintilla(S::SCI_GETLENGTH);
    start = std::clamp(start, 0L, length);
    // A reversed range comes out empty: in 10 bytes, 8 to 3 becomes 8 to 8.
    end = std::clamp(end, start, length);
    if (end == start)
        return {};
    const auto* text = reinterpret_cast<const char*>(view->SendScintilla(S::SCI_GETRANGEPOINTER, start, end - start));
    return {text, static_cast<std::size_t>(end - start)};
}
