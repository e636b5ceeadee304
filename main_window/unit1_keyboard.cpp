// SPDX-License-Identifier: GPL-3.0-or-later
// The main window from the keyboard alone: the menu bar, the three areas of the window,
// the tool bar's buttons.
#include "main_window/unit1.h"

#include "editor/console_input.h"
#include "editor/output_pane.h"
#include "editor/source_editor.h"
#include "main_window/error_links.h"
#include "toolkit/gui/menu_style.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QToolButton>

void TForm1::connectKeyboardRoute()
{
    // None of these keys is in the editor's key map: the editor leaves them to the window.
    const auto shortcut = [this](const QKeySequence& keys, auto action) {
        auto* made = new QShortcut(keys, this);
        made->setContext(Qt::WindowShortcut);
        connect(made, &QShortcut::activated, this, action);
    };
    // F10 opens the File menu as its Alt chord does: the bar takes the keys and the first
    // item is highlighted, so that Left and Right go along the bar from menu to menu (a
    // menu opened otherwise gives the keys back to the editor between two menus).
    shortcut(QKeySequence(Qt::Key_F10), [this] {
        QKeyEvent chord(QEvent::KeyPress, Qt::Key_F, Qt::AltModifier, QStringLiteral("f"));
        QCoreApplication::sendEvent(menuBar(), &chord);
    });
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::Key_F6)})
        shortcut(keys, [this] { moveFocusArea(true); });
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                     QKeySequence(Qt::SHIFT | Qt::Key_F6)})
        shortcut(keys, [this] { moveFocusArea(false); });
    // Run in the console, from anywhere in the window (as F5, also while its menu item is
    // disabled: the command looks for itself); along the marked errors.
    shortcut(QKeySequence(Qt::Key_F9), command([this] { RunInConsole(); }));
    shortcut(QKeySequence(Qt::ALT | Qt::Key_Left), command([this] { GoBack(); }));
    shortcut(QKeySequence(Qt::ALT | Qt::Key_Right), command([this] { GoForward(); }));
    shortcut(QKeySequence(Qt::Key_F4), [this] { errorLinks_->goToNext(true); });
    shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F4), [this] { errorLinks_->goToNext(false); });
    Memo1->installEventFilter(this);

    // The menus: the keys reach their disabled items too, and one Escape from a menu of
    // the bar goes back to where the keys were (not to the bar, which would need a second).
    auto* menuStyle = new MenusReachDisabledItems;
    menuStyle->setParent(this);
    for (QMenu* menu : findChildren<QMenu*>())
        menu->setStyle(menuStyle);
    for (QAction* action : menuBar()->actions())
        if (action->menu())
            action->menu()->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now != menuBar() && now->window() == this)
            lastControl_ = now;
    });
}

void TForm1::leaveMenuBar()
{
    // Escape given to the bar itself closes its open menu and gives the keys back to
    // where they were, at once: Escape in the menu would leave the bar highlighted and
    // holding the keys (a screen reader would name the bar's item), waiting for another.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(menuBar(), &escape);
    // The bar gives the keys back to the control it took them from. When it took them
    // from itself (keys that came in a burst put it in its keyboard mode twice), they go
    // to the control that had them last, or to the editor.
    if (!focusWidget() || focusWidget() == menuBar())
        (lastControl_ ? lastControl_.data() : static_cast<QWidget*>(SynMemo1))->setFocus(Qt::MenuBarFocusReason);
}

void TForm1::moveFocusArea(bool forward)
{
    // Editor, output pane, the program's input line while a program runs in the console,
    // tool bar, and round again.
    QList<QWidget*> areas{SynMemo1, Memo1};
    if (consoleRow_->isVisible())
        areas.append(consoleInput_);
    areas.append(Panel1);
    const auto count = static_cast<int>(areas.size());
    int area = 0;
    for (int i = 0; i < count; ++i)
        if (areas[i] == focusWidget() || areas[i]->isAncestorOf(focusWidget()))
            area = i;
    area = (area + (forward ? 1 : count - 1)) % count;
    if (areas[area] == Panel1)
        focusToolBar(nullptr, 1);
    else
        areas[area]->setFocus(Qt::ShortcutFocusReason);
}

void TForm1::focusToolBar(QToolButton* from, int step)
{
    // The next enabled button along from `from` (the first one when none), round the bar.
    const QList<QToolButton*> buttons{speedNew,        speedOpen,    speedSave, speedCompile, speedRunApp,
                                      speedRunConsole, speedOptions, speedExit};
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

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == static_cast<QObject*>(statusText_) && event->type() == QEvent::MouseButtonDblClick) {
        command([this] { GoToLine(); })();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (qobject_cast<QMenu*>(watched) && plain && key->key() == Qt::Key_Escape) {
        leaveMenuBar();
        return true;
    }
    if (watched == Memo1 && plain && key->key() == Qt::Key_Escape) {
        SynMemo1->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    if (auto* button = qobject_cast<QToolButton*>(watched); button && Panel1->isAncestorOf(button) && plain) {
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
            SynMemo1->setFocus(Qt::ShortcutFocusReason);
            return true;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
