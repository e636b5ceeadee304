// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool_runs/run_keys.h"

#include <QKeyEvent>
#include <QWidget>

// Installs one event filter on the given controls and hands their F5 and F7 presses to a callback,
// consuming them so the control does not act on them too; other events pass through unchanged.
RunKeysAnywhere::RunKeysAnywhere(const QList<QWidget*>& controls, std::function<void(int key)> run, QObject* parent)
    : QObject(parent), run_(std::move(run))
{
    for (QWidget* control : controls)
        control->installEventFilter(this);
}

bool RunKeysAnywhere::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F5 || key == Qt::Key_F7) {
            run_(key);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
