// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QLineEdit;
class QRadioButton;
class SpokenNotice;

// Edit > Go to Line: asks for a line, or a line and a column ("120" or "120:8"). A line
// that the document does not have is told in the box, which stays open; nothing is
// rounded to a line that is there. In a program whose lines carry BASIC line numbers,
// the box offers a choice between a line of the file and the line that carries a number
// ("90 PRINT X"), the number first.
class GoToLineDialog : public QDialog {
    Q_OBJECT

public:
    explicit GoToLineDialog(QWidget* parent = nullptr);

    // The program's lines carry BASIC line numbers: `lineOf` gives the line of the file
    // that carries one (nothing when none does). Before ask().
    void offerLineNumbers(std::function<std::optional<long>(long number)> lineOf);

    // Shows the box on the current line; the line and column chosen (from 1, lines of
    // the file), or nothing when it was cancelled.
    std::optional<std::pair<long, long>> ask(long currentLine, long lastLine);

protected:
    void accept() override;

private:
    QLabel* prompt_;
    QLineEdit* field_;
    SpokenNotice* message_;
    QRadioButton* numberedChoice_;
    QRadioButton* fileChoice_;
    std::function<std::optional<long>(long)> lineOf_;
    long lastLine_ = 1;
    std::pair<long, long> chosen_{1, 1};
};
