// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colouring/keyword_list.h"

#include <QObject>
#include <QString>

#include <string>
#include <vector>

class QKeyEvent;
class QListWidget;
class SourceEditor;

// Completion of the word before the caret in the source editor: Ctrl+Space lists what
// can complete it (a single candidate completes at once), and the list opens by itself
// at a word's third letter when it has candidates, unless that is switched off. The list
// shows under the word without taking the keyboard: Up, Down, Page Up and Page Down
// choose, Tab takes the chosen word, and so does Enter once the list was asked for or
// moved in (else Enter breaks the line as always); Escape closes it. Typing on narrows
// it; a blank, a symbol or any other key closes it and does what it always does. What it
// shows and chooses is said for screen readers (the editor's said()).
class WordCompletion : public QObject {
    Q_OBJECT

public:
    // `keywords` are read at each completion: keywords.txt's and the interpreter's.
    WordCompletion(SourceEditor* editor, const KeywordList& keywords);

    void setAutomatic(bool automatic) { automatic_ = automatic; }
    bool automatic() const { return automatic_; }
    bool isOpen() const;
    // Ctrl+Space.
    void complete();
    // A key while the list is open: true when the list took it.
    bool takeKey(QKeyEvent* event);
    // Text went in at the caret (typed), or went before it (Backspace).
    void textTyped(const QString& text);
    void deletedBack();
    void close();
    // The words the list shows now (for the tests).
    QStringList shown() const;

private:
    // The word before the caret: where it starts, and its bytes.
    std::pair<long, std::string> wordBeforeCaret() const;
    std::vector<std::string> candidates(const std::string& prefix, long wordStart) const;
    // Opens or narrows the list for the word before the caret; false when nothing fits.
    bool show(bool asked);
    void move(int rows);
    void accept();
    void tellChosen(bool opened);

    SourceEditor* editor_;
    const KeywordList& keywords_;
    QListWidget* list_;
    bool automatic_ = true;
    bool asked_ = false; // opened by Ctrl+Space (Enter takes a word)
    bool moved_ = false; // moved in (Enter takes a word)
    long wordStart_ = 0;
    std::string prefix_;
};
