// SPDX-License-Identifier: GPL-3.0-or-later
// Cut, Copy, Paste, Undo and Search on the source editor.
#include "main_window/unit1.h"

#include "editor/source_editor.h"
#include "editor/text/text_search.h"
#include "toolkit/native_string.h"

#include <QInputDialog>

// Each command leaves the status line showing where the caret is after it.

void TForm1::CutSelection()
{
    SynMemo1->cutToClipboard();
    UpdateStatusLine();
}

void TForm1::CopySelection()
{
    SynMemo1->copyToClipboard();
}

void TForm1::PasteClipboard()
{
    SynMemo1->pasteFromClipboard();
    UpdateStatusLine();
}

void TForm1::UndoLastEdit()
{
    SynMemo1->undoEdit();
    UpdateStatusLine();
}

void TForm1::SearchDocument()
{
    // The selection offers the text only while there is none from before.
    if (State.LastSearchText.empty())
        State.LastSearchText = SynMemo1->selectedTextForSearch();

    const QString offered = textToQt(State.LastSearchText);
    bool confirmed = false;
    const QString entered = QInputDialog::getText(this, QStringLiteral("Search"), QStringLiteral("Enter string to search"),
                                                  QLineEdit::Normal, offered, &confirmed);
    // Cancel, or closing the box, gives back the text it was opened with.
    if (confirmed)
        State.LastSearchText = entered.toStdString();

    // Forward from the caret to the end; no wrap-around.
    const auto from = static_cast<std::size_t>(SynMemo1->caretPosition());
    const auto match = findIgnoringCase(SynMemo1->textView(), from, State.LastSearchText);
    if (match)
        SynMemo1->selectMatch(static_cast<long>(match->first), static_cast<long>(match->second));
    UpdateStatusLine();
}
