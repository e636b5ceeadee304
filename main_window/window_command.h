// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

class QAction;
class QToolButton;

// One command of the main window: one action, which is its menu item (with the object
// name and the shortcut the menu item has) and which every other way to the command
// triggers: its tool bar button and its item in the editor's pop-up menu stand for it
// (they keep their own object names, pictures and tool tips, as screen readers and the
// tests know them) and follow its enabled state. The command's handler runs when the
// action is triggered, whichever way.
class WindowCommand : public QObject {
    Q_OBJECT

public:
    WindowCommand(QAction* action, std::function<void()> handler, QObject* parent = nullptr);

    QAction* action() const { return action_; }
    // A tool bar button that stands for the command.
    void addButton(QToolButton* button);
    // An item of a pop-up menu that stands for the command.
    void addItem(QAction* item);
    // Enables or disables the command, wherever it is offered.
    void setEnabled(bool enabled);
    bool isEnabled() const;

private:
    QAction* action_;
};
