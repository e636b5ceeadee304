// SPDX-License-Identifier: GPL-3.0-or-later
// A program that floods its output (cat of a large file, started as the interpreter) run
// in the console through the main window, against the same program writing to a pipe that
// a plain thread drains and nobody shows. On both sides a key goes to the editor every
// 20 ms; each key's time from being posted to the editor taking it is measured (with the
// same window idle on the peer's side). For the record, the same program on a terminal
// read plainly by a thread.
//   bench_console FILE KEYWORDS
// Prints the time and throughput of each side, the keys' median and worst, the peak
// memory of the whole run (the pane keeps the last 64 MiB), and the ratios.
#include "editor/source_editor.h"
#include "main_window/unit1.h"

#include "bench_support.h"
#include "bench_world.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Side {
    double seconds = 0;
    std::vector<double> keys; // milliseconds
};

double peakMiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Posts a key to the editor every 20 ms while `going`; measures when it is taken.
class KeyClock : public QObject {
public:
    KeyClock(SourceEditor* editor, std::vector<double>& times) : editor_(editor), times_(times)
    {
        connect(editor, &SourceEditor::keyDown, this, [this](QKeyEvent* event) {
            if (event->key() == Qt::Key_F12 && posted_.isValid())
                times_.push_back(static_cast<double>(posted_.nsecsElapsed()) / 1e6);
        });
        connect(&timer_, &QTimer::timeout, this, [this] {
            posted_.start();
            QCoreApplication::postEvent(editor_, new QKeyEvent(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier));
        });
        timer_.start(20);
    }

private:
    SourceEditor* editor_;
    std::vector<double>& times_;
    QTimer timer_;
    QElapsedTimer posted_;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE KEYWORDS\n", argv[0]);
        return 2;
    }
    const BenchWorld world(argv[2]);
    const std::string& root = world.root();
    const std::string flood = argv[1];
    struct stat info {};
    ::stat(flood.c_str(), &info);
    const double megabytes = static_cast<double>(info.st_size) / 1e6;
    // The "interpreter": prints the large file, whatever script it is given.
    const std::string tool = root + "flood.sh";
    std::ofstream(tool) << "#!/bin/sh\nexec cat '" << flood << "'\n";
    ::chmod(tool.c_str(), 0755);
    const std::string script = root + "run.bas";
    std::ofstream(script) << "PRINT 1\n";

    QApplication application(argc, argv);
    TForm1 form(StartupEnvironment{root + "tembrabasic-editor", {script}});
    form.show();
    QApplication::processEvents();
    form.setToolPath(TForm1::Tool::Interpreter, tool);
    SourceEditor* editor = ui(form).SynMemo1;
    QWidget* inputRow = form.findChild<QWidget*>(QStringLiteral("consoleRow"));

    // The peer: the same program into a pipe that a thread drains; the window idle.
    Side peer;
    {
        KeyClock keys(editor, peer.keys);
        QElapsedTimer clock;
        clock.start();
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return 1;
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(ends[1], 1);
            ::execl(tool.c_str(), tool.c_str(), script.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ends[1]);
        std::atomic<bool> done = false;
        std::thread drain([&] {
            std::vector<char> buffer(1 << 16);
            while (::read(ends[0], buffer.data(), buffer.size()) > 0) {
            }
            ::waitpid(child, nullptr, 0);
            done = true;
            QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        drain.join();
        ::close(ends[0]);
        peer.seconds = clock.nsecsElapsed() / 1e9;
    }

    // For the record: the same program on a terminal that a thread reads plainly, shown
    // nowhere (what a terminal itself lets through).
    double terminalSeconds = 0;
    {
        QElapsedTimer clock;
        clock.start();
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ::grantpt(master);
        ::unlockpt(master);
        const std::string slave = ::ptsname(master);
        const pid_t child = ::fork();
        if (child == 0) {
            ::setsid();
            const int fd = ::open(slave.c_str(), O_RDWR);
            ::dup2(fd, 0);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::execl(tool.c_str(), tool.c_str(), script.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::vector<char> buffer(1 << 16);
        while (::read(master, buffer.data(), buffer.size()) > 0) {
        }
        ::waitpid(child, nullptr, 0);
        ::close(master);
        terminalSeconds = clock.nsecsElapsed() / 1e9;
    }

    // Ours: Run in Console.
    Side ours;
    {
        KeyClock keys(editor, ours.keys);
        QElapsedTimer clock;
        clock.start();
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_F9);
        while (inputRow->isVisible())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ours.seconds = clock.nsecsElapsed() / 1e9;
    }

    const auto summary = [](std::vector<double> times) {
        std::sort(times.begin(), times.end());
        return times.empty() ? std::pair{0.0, 0.0} : std::pair{times[times.size() / 2], times.back()};
    };
    const auto [oursMedian, oursWorst] = summary(ours.keys);
    const auto [peerMedian, peerWorst] = summary(peer.keys);
    std::printf("console_s=%.2f (%.0f MB/s) pipe_s=%.2f (%.0f MB/s) ratio=%.2f\n", ours.seconds, megabytes / ours.seconds,
                peer.seconds, megabytes / peer.seconds, ours.seconds / peer.seconds);
    std::printf("terminal_read_plainly_s=%.2f (%.0f MB/s) ratio=%.2f\n", terminalSeconds, megabytes / terminalSeconds,
                ours.seconds / terminalSeconds);
    std::printf("keys_ms median=%.2f worst=%.1f (%zu keys) idle_window median=%.2f worst=%.1f (%zu keys)\n", oursMedian,
                oursWorst, ours.keys.size(), peerMedian, peerWorst, peer.keys.size());
    std::printf("peak_memory_MiB=%.0f for %.0f MB of output\n", peakMiB(), megabytes);
    return 0;
}
