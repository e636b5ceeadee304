// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

class QsciScintillaBase;

// The bytes of [start, end) of a Scintilla view's text, in place, clamped to the text.
// Every read of a range goes through here. Scintilla keeps its text on either side of a
// gap and moves the gap to a range that runs across it; a range never runs past the end
// here, so a text whose gap is at its end (held still while a save's thread writes it)
// is never moved by a read. The view stays valid until the text next changes or another
// range is read.
std::string_view scintillaBytes(const QsciScintillaBase* view, long start, long end);
