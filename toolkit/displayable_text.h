// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// A name from outside (a path named in a file, say) as it may be shown in a message:
// control characters (C0, DEL, C1) and the marks that reorder text on screen
// (bidirectional embeddings, overrides, isolates and marks) are written out as
// \xNN or \u{NNNN}, so that what the user reads is what the name holds. Bytes that are
// not UTF-8 are written out as \xNN too.
std::string displayableText(std::string_view text);
