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
    // Also when the owner still counts as active: a dialog that closes soon after it
    // showed (a Stop box of a short run) may not have had the keys yet, and takes them
    // from the owner as it goes (the window system gives them to no window then).
    if (owner->isVisible() && (!active || active == dialog || active == owner))
        owner->activateWindow();
    return false;
}
