// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/termination_signals.h"

#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Carries a signal into the event loop: noteSignal() writes its number to a pipe, and a socket
// notifier reads it there and calls the handler. The write end is global because a signal handler
// gets no context, and it must be set before sigaction() installs noteSignal().
int writeEnd = -1;

void noteSignal(int signal)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // The pipe does not block, so when it is full the number is dropped rather than the program
    // hung.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &number, 1);
    errno = saved;
}

} // namespace

void onTerminationSignal(QObject* context, std::function<void(int)> handler)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    writeEnd = ends[1];
    auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [readEnd = ends[0], handler = std::move(handler)] {
        unsigned char number = 0;
        if (::read(readEnd, &number, 1) == 1)
            handler(number);
    });
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}
