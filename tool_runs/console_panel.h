// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class ConsoleInput;
class QPushButton;

// The row under the output pane while a program runs in the console ("consoleRow"):
// "Input:", the line the user types in for the program ("consoleInput") and the button
// that stops it ("consoleStop"). Hidden while nothing runs there.
class ConsolePanel : public QWidget {
    Q_OBJECT

public:
    explicit ConsolePanel(QWidget* parent = nullptr);

    ConsoleInput* input() const { return input_; }
    QPushButton* stopButton() const { return stop_; }

private:
    ConsoleInput* input_;
    QPushButton* stop_;
};
