// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colouring/procedures.h"

#include <QDialog>

#include <optional>
#include <vector>

class KeywordList;
class QLabel;
class QLineEdit;
class QListWidget;
class SourceEditor;

// Edit > Procedures: the program's SUBs, FUNCTIONs, DEF FNs, labels and numbered lines
// that jumps name, in the program's order, each with its line's number, its kind and the
// line's text, narrowed to those whose name holds what is typed in its filter (in any
// case). The list shows at once and fills as the program is read, a few MiB at each turn
// of the event loop, so that a huge program keeps the window answering. Moving in the list shows each place in the editor; Enter
// (or a double click) goes there, Escape goes back to where the caret was.
class ProceduresDialog : public QDialog {
    Q_OBJECT

public:
    ProceduresDialog(SourceEditor* editor, const KeywordList& keywords, QWidget* parent = nullptr);

    // The procedure gone to, or nothing when the box was given up.
    std::optional<Procedure> ask();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void readMore();
    void add(const std::vector<Procedure>& found);
    void filter();
    void showCurrent();
    void tellCount();

    SourceEditor* editor_;
    ProcedureScan scan_;
    QLineEdit* filter_;
    QListWidget* list_;
    QLabel* count_;
    std::vector<Procedure> listed_; // as the list's rows, in the program's order
    long read_ = 0;                 // the text is read up to here
    bool readAll_ = false;
    long caretLine_ = 1;            // where the caret was, to go back to
    long caretColumn_ = 1;
    long firstRow_ = 0;
};
