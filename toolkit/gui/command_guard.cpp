// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/gui/command_guard.h"

#include "toolkit/gui/message_boxes.h"

#include <cstdlib>
#include <exception>
#include <new>

// Turns what a handler throws into a message for the error box. Any answer but Abort returns to
// the caller; std::_Exit skips destructors and atexit handlers.
void reportUnhandledFailure(QWidget* parent, std::string_view message)
{
    if (showErrorBox(parent, message) == ErrorBoxAnswer::Abort)
        std::_Exit(EXIT_FAILURE);
}

void runCommand(QWidget* parent, const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base class, which would otherwise take it and show
        // what() instead.
        reportUnhandledFailure(parent, "Out of memory");
    } catch (const std::exception& failure) {
        reportUnhandledFailure(parent, failure.what());
    } catch (...) {
        reportUnhandledFailure(parent, "Unknown failure");
    }
}
