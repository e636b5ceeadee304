// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

class QWidget;

// While it lives, keys and clicks meant for a window go nowhere (the window shows a busy
// pointer), but those of one of its controls (a Cancel button) and Escape, which calls
// `onEscape`: long work goes on while the window paints, and nothing reaches what the
// work is busy with.
class BusyInputGuard : public QObject {
    Q_OBJECT

public:
    BusyInputGuard(QWidget* window, QWidget* allowed, std::function<void()> onEscape);
    ~BusyInputGuard() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QWidget* allowed_;
    std::function<void()> onEscape_;
};
