// SPDX-License-Identifier: GPL-3.0-or-later
// The main window from the keyboard alone: the menu bar, the areas of the window, the
// tool bar's buttons.
#include "main_window/keyboard_route.h"

#include "toolkit/gui/menu_style.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QToolButton>

KeyboardRoute::KeyboardRoute(QMainWindow* window, Areas areas) : QObject(window), window_(window), areas_(std::move(areas))
{
    // None of these keys is in the editor's key map: the editor leaves them to the window.
    const auto shortcut = [this](const QKeySequence& keys, auto action) {
        auto* made = new QShortcut(keys, window_);
        made->setContext(Qt::WindowShortcut);
        connect(made, &QShortcut::activated, this, action);
    };
    // F10 opens the File menu as its Alt chord does: the bar takes the keys and the first
    // item is highlighted, so that Left and Right go along the bar from menu to menu (a
    // menu opened otherwise gives the keys back to the editor between two menus).
    shortcut(QKeySequence(Qt::Key_F10), [this] {
        QKeyEvent chord(QEvent::KeyPress, Qt::Key_F, Qt::AltModifier, QStringLiteral("f"));
        QCoreApplication::sendEvent(window_->menuBar(), &chord);
    });
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::Key_F6)})
        shortcut(keys, [this] { moveFocusArea(true); });
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                     QKeySequence(Qt::SHIFT | Qt::Key_F6)})
        shortcut(keys, [this] { moveFocusArea(false); });
    areas_.output->installEventFilter(this);
    for (QToolButton* button : areas_.buttons)
        button->installEventFilter(this);

    // The menus: the keys reach their disabled items too, and one Escape from a menu of
    // the bar goes back to where the keys were (not to the bar, which would need a second).
    auto* menuStyle = new MenusReachDisabledItems;
    menuStyle->setParent(this);
    for (QMenu* menu : window_->findChildren<QMenu*>())
        menu->setStyle(menuStyle);
    for (QAction* action : window_->menuBar()->actions())
        if (action->menu())
            action->menu()->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now != window_->menuBar() && now->window() == window_)
            lastControl_ = now;
    });
}

void KeyboardRoute::leaveMenuBar()
{
    // Escape given to the bar itself closes its open menu and gives the keys back to
    // where they were, at once: Escape in the menu would leave the bar highlighted and
    // holding the keys (a screen reader would name the bar's item), waiting for another.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(window_->menuBar(), &escape);
    // The bar gives the keys back to the control it took them from. When it took them
    // from itself (keys that came in a burst put it in its keyboard mode twice), they go
    // to the control that had them last, or to the editor.
    if (!window_->focusWidget() || window_->focusWidget() == window_->menuBar())
        (lastControl_ ? lastControl_.data() : areas_.editor)->setFocus(Qt::MenuBarFocusReason);
}

void KeyboardRoute::moveFocusArea(bool forward)
{
    // Editor, output pane, the program's input line while a program runs in the console,
    // tool bar, and round again.
    QList<QWidget*> areas{areas_.editor, areas_.output};
    if (areas_.consoleInput->isVisible())
        areas.append(areas_.consoleInput);
    areas.append(areas_.toolBar);
    const auto count = static_cast<int>(areas.size());
    QWidget* focus = window_->focusWidget();
    int area = 0;
    for (int i = 0; i < count; ++i)
        if (areas[i] == focus || areas[i]->isAncestorOf(focus))
            area = i;
    area = (area + (forward ? 1 : count - 1)) % count;
    if (areas[area] == areas_.toolBar)
        focusToolBar(nullptr, 1);
    else
        areas[area]->setFocus(Qt::ShortcutFocusReason);
}

void KeyboardRoute::focusToolBar(QToolButton* from, int step)
{
    // The next enabled button along from `from` (the first one when none), round the bar.
    const QList<QToolButton*>& buttons = areas_.buttons;
    const int count = static_cast<int>(buttons.size());
    int at = from ? static_cast<int>(buttons.indexOf(from)) : (step > 0 ? -1 : count);
    for (int tried = 0; tried < count; ++tried) {
        at = (at + step + count) % count;
        if (buttons[at]->isEnabled()) {
            buttons[at]->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}

bool KeyboardRoute::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (qobject_cast<QMenu*>(watched) && plain && key->key() == Qt::Key_Escape) {
        leaveMenuBar();
        return true;
    }
    if (watched == areas_.output && plain && key->key() == Qt::Key_Escape) {
        areas_.editor->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    if (auto* button = qobject_cast<QToolButton*>(watched); button && areas_.toolBar->isAncestorOf(button) && plain) {
        switch (key->key()) {
        case Qt::Key_Left:
            focusToolBar(button, -1);
            return true;
        case Qt::Key_Right:
            focusToolBar(button, 1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            button->click();
            return true;
        case Qt::Key_Escape:
            areas_.editor->setFocus(Qt::ShortcutFocusReason);
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
