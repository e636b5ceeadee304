// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// A failure that the command running into it does not handle itself. It ends that
// command at once; the command guard (command_guard.h) shows it in the error box.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text of the error box for a failure message: the message with a final full
// stop, an empty line, and the two sentences that explain OK and Abort.
std::string errorBoxText(std::string_view message);
