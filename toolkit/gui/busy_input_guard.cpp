// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/gui/busy_input_guard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

BusyInputGuard::BusyInputGuard(QWidget* window, QWidget* allowed, std::function<void()> onEscape)
    : window_(window), allowed_(allowed), onEscape_(std::move(onEscape))
{
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

BusyInputGuard::~BusyInputGuard()
{
    QApplication::restoreOverrideCursor();
}

bool BusyInputGuard::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_)
        return false;
    const bool toAllowed = allowed_ && (widget == allowed_ || allowed_->isAncestorOf(widget));
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            onEscape_();
            return true;
        }
        return !toAllowed;
    case QEvent::ShortcutOverride:
        // Taken here, so that no shortcut of the window acts; the key then goes nowhere.
        event->accept();
        return true;
    case QEvent::Shortcut:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return !toAllowed;
    default:
        return false;
    }
}
