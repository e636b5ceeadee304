// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <QStringList>

#include <functional>

// The line where the user types for a program running in the console. Enter sends the
// line; Up and Down bring back the lines sent before; Ctrl+D sends what is typed and then
// the end of the input; Ctrl+C interrupts the program; Escape stops it. F5 and F7 are
// told, as the editor tells them.
class ConsoleInput : public QLineEdit {
    Q_OBJECT

public:
    explicit ConsoleInput(QWidget* parent = nullptr);

    // Enter (and Ctrl+D) send the line only when `takes` takes it, which says why when it
    // does not; the line then stays as it is. Empty: every line is sent.
    void setLineCheck(std::function<bool(const QString& line)> takes) { takes_ = std::move(takes); }

signals:
    void lineEntered(const QString& line);
    void inputEnded(const QString& rest);
    void interruptRequested();
    void stopRequested();
    // F5 or F7 (run, make), which the editor takes elsewhere.
    void runKeyPressed(int key);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void recall(int step);

    std::function<bool(const QString&)> takes_;
    QStringList history_;
    int recalled_ = 0;  // the history line shown (history_.size(): the line being typed)
    QString unsent_;    // the line being typed, kept while earlier ones are looked at
};
