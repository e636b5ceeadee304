// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/menu_shortcuts.h"

#include "editor/key_events.h"
#include "editor/source_editor.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

MenuShortcutsUnderAnyLayout::MenuShortcutsUnderAnyLayout(QWidget* window) : QObject(window), window_(window)
{
    // On the application the filter sees the events of every object in this thread, so
    // eventFilter() lets go of other events and other windows' widgets first.
    qApp->installEventFilter(this);
}

bool MenuShortcutsUnderAnyLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_ || qobject_cast<SourceEditor*>(widget))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const int latin = latinKeyOfChord(key);
    if (latin == 0)
        return false;
    // Other modifier bits, such as the keypad's, are dropped because they would keep the chord
    // from equalling a shortcut.
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QKeySequence chord(QKeyCombination(modifiers, Qt::Key(latin)));
    // The first enabled match is triggered and the key is consumed; with no match it goes on to
    // the widget.
    for (QAction* action : window_->findChildren<QAction*>()) {
        if (action->isEnabled() && action->shortcuts().contains(chord)) {
            action->trigger();
            return true;
        }
    }
    return false;
}
