// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/window_command.h"

#include <QAction>
#include <QToolButton>

// Ties one action to its handler and lets buttons and menu items stand for it: a click on them
// triggers the action, and its enabled state flows back to them, so the handler is reached by one
// way only.
WindowCommand::WindowCommand(QAction* action, std::function<void()> handler, QObject* parent)
    : QObject(parent), action_(action)
{
    connect(action_, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
}

void WindowCommand::addButton(QToolButton* button)
{
    // enabledChanged tells only of later changes, so the present state is copied first.
    button->setEnabled(action_->isEnabled());
    connect(button, &QToolButton::clicked, action_, &QAction::trigger);
    connect(action_, &QAction::enabledChanged, button, &QToolButton::setEnabled);
}

void WindowCommand::addItem(QAction* item)
{
    item->setEnabled(action_->isEnabled());
    connect(item, &QAction::triggered, action_, &QAction::trigger);
    connect(action_, &QAction::enabledChanged, item, &QAction::setEnabled);
}

void WindowCommand::setEnabled(bool enabled)
{
    action_->setEnabled(enabled);
}

bool WindowCommand::isEnabled() const
{
    return action_->isEnabled();
}
