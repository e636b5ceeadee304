// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

class QsciScintillaBase;

// Screen readers read the source editor and the output pane through accessibles of our
// own: the text, the caret, the selection, and every change as it is made. Offsets are
// characters (code points, as AT-SPI counts them; a byte that is not valid UTF-8 is one
// character, as Scintilla counts it), converted to and from Scintilla's byte positions
// through Scintilla's line character index: a search over the lines and a walk along
// one line, never a count from the start of the text (QScintilla's own accessible does
// that for every change and caret move). None of this runs until a client (a screen
// reader) asks something of a view while Qt's accessibility bridge is on; the index is
// made at the first question, which may wait for it.

// Whether a client reads the views: Qt's bridge is on, and a client has asked.
bool assistiveTechnologyActive();
// Qt's bridge went on or off; Qt tells of every change through its activation
// observer, which calls this.
void assistiveTechnologyChanged(bool bridgeOn);

// Gives a view our accessible; call from its constructor. A view that is not editable
// (the output pane) offers no editing through it.
void makeAccessible(QsciScintillaBase* view, bool editable);

// Announces changes of a view to assistive technology, after they are made: bytes that
// went in at a position, and `length` bytes that went from a position (`removed` holds
// them when known). A change of more than a megabyte is announced by the caret alone,
// so that its text is never copied.
void announceInserted(QsciScintillaBase* view, long position, std::string_view bytes);
void announceRemoved(QsciScintillaBase* view, long position, long length, std::string_view removed);
