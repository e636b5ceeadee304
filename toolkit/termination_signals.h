// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QObject;

// Calls `handler`, in the event loop, with the signal's number when the program is asked
// to end by SIGTERM (the desktop logging out), SIGHUP (its terminal closing) or SIGINT
// (Ctrl+C). The signal handler itself only writes the number into a pipe; everything
// else happens in the event loop. `context` owns the watch: it ends with it.
void onTerminationSignal(QObject* context, std::function<void(int)> handler);
