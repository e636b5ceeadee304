// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/command_lines.h"
#include "tools/run_mark.h"
#include "tools/tool_process.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>

// A tool run as in a terminal: the child has a pseudo-terminal of its own as its
// standard input, output and error (80 columns; what is typed is not echoed, the
// transcript shows it), in a session of its own, so that it sees a terminal: it writes
// its prompts before it waits and its lines as it prints them. It starts in the current
// directory with the program's environment and the run's mark (see RunMark).
// A terminal holds only a few kilobytes: a thread of its own reads it as fast as the
// program writes, into memory of its own, up to QueueLimit bytes (the program waits
// beyond that, so that memory stays bounded). The caller watches outputNotice() in its
// event loop and takes what came; nothing the caller calls blocks.
class ConsoleProcess {
public:
    // Throws Failure "Failed to execute <command line> : <code>" when the tool cannot be
    // started on a terminal.
    explicit ConsoleProcess(const ToolCommand& command);
    // Stops a program that still runs.
    ~ConsoleProcess();
    ConsoleProcess(const ConsoleProcess&) = delete;
    ConsoleProcess& operator=(const ConsoleProcess&) = delete;

    // Output taken in and not handed on beyond this makes the program wait.
    static constexpr std::size_t QueueLimit = 8 << 20;

    // The editor's end of the terminal: writable when it can take what is typed.
    int terminal() const { return terminal_; }
    // Readable when output came (or its end) since it was last taken.
    int outputNotice() const { return noticeFd_; }
    // Readable once the program has ended; -1 where the system has no such descriptor
    // (then look with hasEnded() now and then).
    int endNotice() const { return endFd_; }

    // Appends to `into` what the program wrote, at most `most` bytes; how many.
    std::size_t takeOutput(std::string& into, std::size_t most);
    // Whether everything it wrote was taken and its output is at its end (no process
    // holds the terminal any more).
    bool outputEnded() const;
    // Waits up to `limit` for the output's end (after stop(), the terminal is let go of
    // as the processes go).
    void waitForOutputEnd(std::chrono::milliseconds limit);
    // Types for the program (a line, with its line end). What the terminal cannot take
    // now waits, and goes with the next type() or typeWaiting().
    void type(std::string_view text);
    void typeWaiting();
    bool hasWaitingInput() const { return !waiting_.empty(); }
    // The longest line (in bytes, without its end) the program can be given whole now:
    // a terminal that collects lines for the program (as programs read by default)
    // keeps no more of one; nothing while it passes on each byte as it comes.
    std::optional<std::size_t> longestLine() const;
    // The end of the input, as Ctrl+D at the start of a line gives it.
    void endInput();
    // Ctrl+C: SIGINT to the processes in the terminal's foreground (the program's group
    // when it cannot be told).
    void interrupt();
    // Ends the program, its process group, and every process of the user's that carries
    // the run's mark.
    void stop();

    // The run is over: what the program left running is no longer ended with the editor.
    void letGo();

    // Whether the program has ended (it is reaped then).
    bool hasEnded();
    // Waits for the end of a program that was stopped.
    void waitForEnd();
    // How it ended, once it has.
    ToolProcess::Ending ending() const;
    // Whether the program waits for what is typed: a process in the terminal's
    // foreground reads from the terminal.
    bool waitsForInput() const;

private:
    void readTerminal();
    void stopReading();

    pid_t pid_ = -1;
    int terminal_ = -1;
    int endFd_ = -1;
    int noticeFd_ = -1; // an eventfd
    int wakeRead_ = -1; // wakes the reader to end
    int wakeWrite_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable room_;
    std::deque<std::string> queue_;
    std::size_t queued_ = 0;
    bool readerDone_ = false;
    bool quitting_ = false;
    std::thread reader_;
    std::string slaveName_;
    RunMark mark_;
    std::string waiting_;
    bool ended_ = false;
    bool stopped_ = false;
    bool letGo_ = false;
    int status_ = 0;
};
