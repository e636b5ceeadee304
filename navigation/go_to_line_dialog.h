// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <optional>
#include <utility>

class QLabel;
class QLineEdit;
class SpokenNotice;

// Edit > Go to Line: asks for a line, or a line and a column ("120" or "120:8"). A line
// that the document does not have is told in the box, which stays open; nothing is
// rounded to a line that is there.
class GoToLineDialog : public QDialog {
    Q_OBJECT

public:
    explicit GoToLineDialog(QWidget* parent = nullptr);

    // Shows the box on the current line; the line and column chosen (from 1), or
    // nothing when it was cancelled.
    std::optional<std::pair<long, long>> ask(long currentLine, long lastLine);

protected:
    void accept() override;

private:
    QLabel* prompt_;
    QLineEdit* field_;
    SpokenNotice* message_;
    long lastLine_ = 1;
    std::pair<long, long> chosen_{1, 1};
};
