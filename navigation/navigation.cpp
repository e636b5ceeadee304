// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/navigation.h"

#include "colouring/procedures.h"
#include "document/editor_buffer.h"
#include "editor/source_editor.h"
#include "navigation/go_to_line_dialog.h"
#include "navigation/procedures_dialog.h"
#include "navigation/replace_dialog.h"
#include "toolkit/gui/spoken_notice.h"
#include "toolkit/native_string.h"

#include <QInputDialog>

// Runs the commands that move through the open document, each by way of a short-lived box or
// straight on the document. The boxes are made anew each time, so what must outlast them is held
// here: the text and options of Replace, and a reference to the window's last search text, which
// must outlive this object. Search and Find Again share that text, while Replace only borrows it
// as an offer. After a jump the notice is worded from where the caret then stands.
Navigation::Navigation(QWidget* window, EditorBuffer* document, SpokenNotice* notice, std::string& lastSearchText,
                       const KeywordList& keywords, QObject* parent)
    : QObject(parent), window_(window), document_(document), notice_(notice), lastSearchText_(lastSearchText),
      keywords_(keywords)
{
}

// The selection is stored before the box opens, so even after Cancel it is the text that F3 looks
// for next.
void Navigation::search()
{
    // The selection offers the text only while there is none from before.
    if (lastSearchText_.empty())
        lastSearchText_ = document_->selectedTextForSearch();

    const QString offered = textToQt(lastSearchText_);
    bool confirmed = false;
    const QString entered = QInputDialog::getText(window_, QStringLiteral("Search"), QStringLiteral("Enter string to search"),
                                                  QLineEdit::Normal, offered, &confirmed);
    // Cancel, or closing the box, gives back the text it was opened with.
    if (confirmed)
        lastSearchText_ = entered.toStdString();

    // Forward from the caret to the end; no wrap-around.
    document_->findForward(lastSearchText_);
}

void Navigation::findAgain(bool forward)
{
    if (lastSearchText_.empty()) {
        search();
        return;
    }
    const bool found = forward ? document_->findForward(lastSearchText_) : document_->findBackward(lastSearchText_);
    // Both texts go in with one arg() call, so a "%2" within the searched text is not taken for a
    // place to fill.
    if (!found)
        notice_->say(QStringLiteral("\"%1\" is not found %2 the caret.")
                         .arg(textToQt(lastSearchText_), forward ? QStringLiteral("after") : QStringLiteral("before")));
}

void Navigation::replace()
{
    SourceEditor* editor = document_->editor();
    ReplaceDialog dialog(editor, window_);
    // The selection within a line, else what Replace looked for last, else what was
    // searched for last, is offered. What Replace looks for (a regular expression, say)
    // is its own: Search keeps its text.
    std::string offered = document_->selectedTextForSearch();
    // A selection over several lines is not offered as the text to find; ReplaceDialog ticks its
    // selection box for it instead.
    if (offered.empty() || offered.find_first_of("\r\n") != std::string::npos)
        offered = lastReplaceFind_.empty() ? lastSearchText_ : lastReplaceFind_;
    dialog.ask(offered, replaceKept_);
    // A find field left empty does not wipe out the text remembered from before.
    if (!dialog.lastFind().empty())
        lastReplaceFind_ = dialog.lastFind();
    replaceKept_ = dialog.kept();
    editor->setFocus();
}

void Navigation::goToLine()
{
    GoToLineDialog dialog(window_);
    if (document_->isNumberedProgram())
        dialog.offerLineNumbers([this](long number) { return document_->lineNumbered(number); });
    const auto chosen = dialog.ask(document_->caretLine(), document_->lines());
    // The editor gets the focus back before the test, so that a cancelled box returns there too.
    document_->editor()->setFocus();
    if (!chosen)
        return;
    document_->goToLine(chosen->first, chosen->second);
    // The caret is read after the jump, so for a BASIC number this tells the line of the file. The
    // column is told only when one past 1 was asked for.
    notice_->say(document_->placeOfLine(QStringLiteral("Line"), document_->caretLine()) +
                 (chosen->second > 1 ? QStringLiteral(", column %1").arg(document_->caretColumn()) : QString()));
}

void Navigation::showProcedures()
{
    ProceduresDialog dialog(document_->editor(), keywords_, window_);
    const auto chosen = dialog.ask();
    document_->editor()->setFocus();
    // The dialog has moved the caret already; only the telling is left.
    if (chosen)
        notice_->say(QStringLiteral("Line %1, %2").arg(chosen->line).arg(QString::fromStdString(chosen->title())));
}

void Navigation::goBack()
{
    // The caret's line is read only after goBack() has moved it.
    if (document_->goBack())
        notice_->say(document_->placeOfLine(QStringLiteral("Back to line"), document_->caretLine()));
    else
        notice_->say(QStringLiteral("There is no jump to go back from."));
}

void Navigation::goForward()
{
    if (document_->goForward())
        notice_->say(document_->placeOfLine(QStringLiteral("Forward to line"), document_->caretLine()));
    else
        notice_->say(QStringLiteral("There is no jump to go forward to."));
}
