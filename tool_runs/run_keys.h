// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QWidget;

// F5 and F7 in the controls of a window that do not take them themselves (the output
// pane, the tool bar's buttons, the console's Stop button), with any of Shift, Ctrl and
// Alt: the key runs `run`, as it does in the source editor and the console's input line,
// which pass it on themselves.
class RunKeysAnywhere : public QObject {
    Q_OBJECT

public:
    RunKeysAnywhere(const QList<QWidget*>& controls, std::function<void(int key)> run, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(int key)> run_;
};
