// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/source_editor.h"

#include <QKeyEvent>
#include <QMouseEvent>

// Passes bytes to Scintilla and back unconverted, and turns its positions, which are byte offsets
// from 0, into lines and columns from 1. Key presses are announced before the base class acts on
// them, mouse presses after it.
SourceEditor::SourceEditor(QWidget* parent) : QsciScintilla(parent)
{
    SendScintilla(SCI_SETCODEPAGE, SC_CP_UTF8);
    // Every key press must reach keyDown on its own.
    setAttribute(Qt::WA_KeyCompression, false);
}

long SourceEditor::caretPosition() const
{
    return SendScintilla(SCI_GETCURRENTPOS);
}

long SourceEditor::caretLine() const
{
    return SendScintilla(SCI_LINEFROMPOSITION, caretPosition()) + 1;
}

long SourceEditor::caretColumn() const
{
    const long main = SendScintilla(SCI_GETMAINSELECTION);
    const long virtualSpace = SendScintilla(SCI_GETSELECTIONNCARETVIRTUALSPACE, main);
    // With a tab width of 4, a caret after one tab and two blank columns past the line's end gives
    // 4 + 2 + 1 = 7.
    return SendScintilla(SCI_GETCOLUMN, caretPosition()) + virtualSpace + 1;
}

void SourceEditor::loadBytes(std::string_view bytes)
{
    // Off while the text is replaced, so that the load itself is not kept as an undo step.
    SendScintilla(SCI_SETUNDOCOLLECTION, 0);
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.data());
    SendScintilla(SCI_SETUNDOCOLLECTION, 1);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    SendScintilla(SCI_GOTOPOS, 0);
}

std::string SourceEditor::textBytes() const
{
    const long length = SendScintilla(SCI_GETLENGTH);
    // This points into Scintilla's own buffer and holds only until the text changes, so the bytes
    // are copied at once.
    const auto* data = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    return std::string(data, static_cast<std::size_t>(length));
}

void SourceEditor::keyPressEvent(QKeyEvent* event)
{
    emit keyDown(event);
    QsciScintilla::keyPressEvent(event);
}

void SourceEditor::mousePressEvent(QMouseEvent* event)
{
    QsciScintilla::mousePressEvent(event);
    emit mouseDown(event);
}
