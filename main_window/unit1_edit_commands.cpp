// SPDX-License-Identifier: GPL-3.0-or-later
// Cut, Copy, Paste, Undo, Search and Replace on the source editor; going to a line, to a
// procedure, and back and forth along the jumps.
#include "main_window/unit1.h"

#include "colouring/procedures.h"
#include "editor/source_editor.h"
#include "editor/text/text_search.h"
#include "main_window/go_to_line_dialog.h"
#include "main_window/procedures_dialog.h"
#include "main_window/replace_dialog.h"
#include "toolkit/gui/spoken_notice.h"
#include "toolkit/native_string.h"

#include <QInputDialog>

#include <algorithm>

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

void TForm1::ReplaceText()
{
    ReplaceDialog dialog(SynMemo1, this);
    // The selection within a line, else what Replace looked for last, else what was
    // searched for last, is offered. What Replace looks for (a regular expression, say)
    // is its own: Search keeps its text.
    std::string offered = SynMemo1->selectedTextForSearch();
    if (offered.empty() || offered.find_first_of("\r\n") != std::string::npos)
        offered = lastReplaceFind_.empty() ? State.LastSearchText : lastReplaceFind_;
    dialog.ask(offered);
    if (!dialog.lastFind().empty())
        lastReplaceFind_ = dialog.lastFind();
    SynMemo1->setFocus();
    UpdateStatusLine();
}

void TForm1::GoToLine()
{
    GoToLineDialog dialog(this);
    const auto chosen = dialog.ask(SynMemo1->caretLine(), SynMemo1->lines());
    SynMemo1->setFocus();
    if (!chosen)
        return;
    SynMemo1->goToLine(chosen->first, chosen->second);
    notice_->say(placeOfLine(QStringLiteral("Line"), SynMemo1->caretLine()) +
                 (chosen->second > 1 ? QStringLiteral(", column %1").arg(SynMemo1->caretColumn()) : QString()));
}

QString TForm1::placeOfLine(const QString& words, long line) const
{
    // The procedure the line is in, from the lines before it: a few thousand, a few
    // megabytes at most, so that it is said at once in any document.
    constexpr long LinesLookedAt = 5000;
    constexpr long BytesLookedAt = 4 << 20;
    using S = QsciScintillaBase;
    const long end = SynMemo1->SendScintilla(S::SCI_GETLINEENDPOSITION, line - 1);
    long first = std::max(0L, line - 1 - LinesLookedAt);
    if (end - SynMemo1->SendScintilla(S::SCI_POSITIONFROMLINE, first) > BytesLookedAt)
        first = std::min(line - 1, SynMemo1->SendScintilla(S::SCI_LINEFROMPOSITION, end - BytesLookedAt) + 1);
    ProcedureScan scan(Keywords);
    scan.feed(SynMemo1->textRange(SynMemo1->SendScintilla(S::SCI_POSITIONFROMLINE, first), end));
    QString said = words + QStringLiteral(" %1").arg(line);
    if (const std::optional<Procedure> procedure = scan.around())
        said += QStringLiteral(", ") + QString::fromStdString(procedure->title());
    return said;
}

void TForm1::ShowProcedures()
{
    ProceduresDialog dialog(SynMemo1, Keywords, this);
    const auto chosen = dialog.ask();
    SynMemo1->setFocus();
    if (chosen)
        notice_->say(QStringLiteral("Line %1, %2").arg(chosen->line).arg(QString::fromStdString(chosen->title())));
}

void TForm1::GoBack()
{
    if (SynMemo1->goBack())
        notice_->say(placeOfLine(QStringLiteral("Back to line"), SynMemo1->caretLine()));
    else
        notice_->say(QStringLiteral("There is no jump to go back from."));
}

void TForm1::GoForward()
{
    if (SynMemo1->goForward())
        notice_->say(placeOfLine(QStringLiteral("Forward to line"), SynMemo1->caretLine()));
    else
        notice_->say(QStringLiteral("There is no jump to go forward to."));
}
