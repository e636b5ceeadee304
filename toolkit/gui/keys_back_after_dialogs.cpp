// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/gui/keys_back_after_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

KeysBackAfterDialogs::KeysBackAfterDialogs(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

bool KeysBackAfterDialogs::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Hide)
        return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog || !dialog->isWindow() || !dialog->parentWidget())
        return false;
    QWidget* owner = dialog->parentWidget()->window();
    const QWidget* active = QApplication::activeWindow();
    if (owner->isVisible() && (!active || active == dialog))
        owner->activateWindow();
    return false;
}
