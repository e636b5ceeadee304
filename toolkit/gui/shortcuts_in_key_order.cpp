// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/gui/shortcuts_in_key_order.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

ShortcutsInKeyOrder::ShortcutsInKeyOrder(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

bool ShortcutsInKeyOrder::eventFilter(QObject* watched, QEvent* event)
{
    if (!event->spontaneous())
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        deferredKey_ = 0;
        if (!QAccessible::isActive())
            return false;
        // Taken: no shortcut now. The press that follows goes to the bridge.
        deferredKey_ = static_cast<QKeyEvent*>(event)->key();
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress || deferredKey_ == 0)
        return false;
    // The window's stage comes first; the bridge takes its keys there. A press that
    // reaches a control still as the window system's own was not taken: it is handed on
    // as the program's, which looks up its shortcut first.
    if (!watched->isWidgetType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool deferred = key->key() == deferredKey_;
    deferredKey_ = 0;
    if (!deferred)
        return false;
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                   key->nativeModifiers(), key->text(), key->isAutoRepeat(), key->count(), key->device());
    QCoreApplication::sendEvent(watched, &copy);
    event->setAccepted(copy.isAccepted());
    return true;
}
