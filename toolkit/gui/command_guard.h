// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string_view>

class QWidget;

// Shows a failure that a command did not handle in the error box. OK returns to the
// caller; Abort ends the program at once, running no close query and writing nothing.
void reportUnhandledFailure(QWidget* parent, std::string_view message);

// Runs an event handler so that no exception leaves it into Qt's event loop: whatever
// it throws ends the handler and goes to reportUnhandledFailure.
void runCommand(QWidget* parent, const std::function<void()>& handler);

// A slot for connect() that runs a handler through runCommand.
template <typename Handler>
auto guarded(QWidget* parent, Handler handler)
{
    return [parent, handler]() { runCommand(parent, handler); };
}
