// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "navigation/replace_dialog.h"

#include <QObject>
#include <QString>

#include <string>

class KeywordList;
class EditorBuffer;
class QWidget;
class SpokenNotice;

// Finding one's way in the open document: Search (a text from the caret on, in any
// case), Replace (ReplaceDialog), Go to Line (GoToLineDialog), the procedure list
// (ProceduresDialog) and the way back and forth along the jumps. Each jump is said beside
// the status line with the procedure it lands in, for those who do not see the caret.
class Navigation : public QObject {
    Q_OBJECT

public:
    // `lastSearchText` is the text searched for last, as the window keeps it; the boxes
    // show over `window`; `notice` tells where a jump went.
    Navigation(QWidget* window, EditorBuffer* document, SpokenNotice* notice, std::string& lastSearchText,
               const KeywordList& keywords, QObject* parent = nullptr);

    // Asks for the text (offering the last one, or else the selection) and selects its
    // next match from the caret on; none found changes nothing.
    void search();
    // F3 and Shift+F3: the next (or previous) match of the text searched for last, from
    // the caret on (or before the selection), no wrapping round; one not found is said.
    // With no text searched for yet, Search asks for one.
    void findAgain(bool forward);
    // The Replace box, offering the selection within a line, else what Replace looked
    // for last, else what was searched for last; the replacement and the options are
    // those it was left with last.
    void replace();
    void goToLine();
    void showProcedures();
    void goBack();
    void goForward();

private:
    QWidget* window_;
    EditorBuffer* document_;
    SpokenNotice* notice_;
    std::string& lastSearchText_;
    const KeywordList& keywords_;
    std::string lastReplaceFind_; // what Replace looked for last: its own, apart from Search's
    ReplaceDialog::Kept replaceKept_;
};
