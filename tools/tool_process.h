// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/command_lines.h"
#include "tools/output_blocks.h"
#include "tools/run_mark.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

// One run of an external tool. The child starts in the current directory with the
// program's environment, standard input at its end, in a process group of its own. Its
// environment also carries the run's mark (TEMBRA_RUN=<random>), which whatever it
// starts inherits, so that stopping the run also ends processes that left the group
// (a process that clears its environment is not found).
// A thread of its own takes in both outputs while the child runs, each collected in
// memory. The run ends when the child has
// ended and both outputs are at their end, or at once when it is stopped: a process
// that left the group (a daemon) may hold the outputs open for ever.
class ToolProcess {
public:
    // Starts the tool. Throws Failure "Failed to execute <command line> : <code>" with
    // the system's error code when it cannot be started.
    explicit ToolProcess(const ToolCommand& command);
    // Stops a run that is still going and waits for its thread.
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    // Waits up to `limit` for the end of the run; true once it has ended.
    bool waitForEnd(std::chrono::milliseconds limit);
    // Calls `onEnd` once when the run ends (from the collecting thread), or at once
    // when it has ended already.
    void notifyOnEnd(std::function<void()> onEnd);
    // Ends the child, everything in its process group and every process of the user's
    // that carries the run's mark, and ends the run without waiting for the outputs'
    // end; what was written to them until then is kept.
    void stop();

    // What the child wrote to its standard output; waits for the end.
    OutputBlocks takeOutput();
    // What it wrote to its standard error; waits for the end.
    OutputBlocks takeErrors();

    // How the run ended, once it has.
    struct Ending {
        bool stopped = false; // by stop()
        bool exited = false;  // with an exit code (else ended by a signal)
        int code = 0;         // the exit code, or the signal's number
    };
    Ending ending();
    // The run's end told in words when it was no success ("exited with code 1", "ended
    // by signal 11 (Segmentation fault)", "was stopped"); empty after exit code 0.
    static std::string endingText(const Ending& ending);

private:
    void collect(int outputFd, int errorFd);
    void reap(bool block);
    // Waits for the run's end and for the collecting thread to finish.
    void waitForCollector();

    pid_t pid_ = -1;
    RunMark mark_;
    // Written to by stop(): wakes the collecting thread, which then ends the run.
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool finished_ = false;
    bool reaped_ = false;
    bool stopped_ = false;
    int status_ = 0; // as waitpid gives it
    std::function<void()> onEnd_;
    OutputBlocks output_;
    OutputBlocks errors_;
    std::thread collector_;
};
