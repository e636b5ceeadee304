// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// QScintilla's own accessible counts the characters up to the caret on every caret
// move and copies the text of every edit, which grows with the document. Unless
// assistive technology is running, the source editor gets Qt's plain widget accessible
// instead (name and role, no text interface). Call before the first editor is made.
void installEditorAccessibility();
