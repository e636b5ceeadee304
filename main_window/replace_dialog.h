// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
class SourceEditor;
class SpokenNotice;
class TextReplacer;
struct ReplaceQuery;

// Edit > Replace: what to find and what to put in its place, with match case, whole word
// and regular expression. Replace puts it in place of the match that is selected (and
// selects the next one, round the text); Replace All replaces every match in the
// selection when In selection is ticked, else in the whole text, as one edit that one
// Undo takes back, and says how many.
class ReplaceDialog : public QDialog {
    Q_OBJECT

public:
    ReplaceDialog(SourceEditor* editor, QWidget* parent = nullptr);

    // Shows the box, offering `find`, until it is closed.
    void ask(const std::string& find);
    // What was looked for last.
    std::string lastFind() const;

private:
    ReplaceQuery query() const;
    void replaceOne();
    void replaceAll();
    // Selects the next match from the caret, round the text; false when there is none.
    bool selectNext(const TextReplacer& replacer);

    SourceEditor* editor_;
    QLineEdit* find_;
    QLineEdit* replacement_;
    QCheckBox* matchCase_;
    QCheckBox* wholeWord_;
    QCheckBox* expression_;
    QCheckBox* inSelection_;
    SpokenNotice* result_;
};
