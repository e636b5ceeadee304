// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mutex>
#include <string>
#include <sys/types.h>

// Ends the processes of the runs still going when the program ends, however it ends (a
// kill included): a small process of its own, the guard, started with the first run,
// is told of each run's mark (see RunMark) as the run starts and as it ends. The guard
// holds the other end of a socket that only this program holds: when the program is
// gone, however it went, the socket closes, and the guard ends every process that
// carries the mark of a run that was still going, as Stop does, and then itself. It runs
// in a session of its own, so that what ends the program's session (its terminal
// closing) does not end it first.
//
// The guard is the program "tembrabasic-run-guard" beside the running program. Where it
// cannot be started, runs go on without it, and a run's processes outlive a program that
// was killed.
class RunGuard {
public:
    // The one guard of the program.
    static RunGuard& instance();

    // A run whose processes carry `markEntry` ("TEMBRA_RUN=...") starts: told before its
    // first process starts. Any thread.
    void runStarted(const std::string& markEntry);
    // It ended, or was stopped: what it left running is no longer ended with the program.
    void runEnded(const std::string& markEntry);
    // Whether a guard watches now.
    bool watching();

    // The guard's file name.
    static constexpr const char* ProgramName = "tembrabasic-run-guard";

private:
    RunGuard() = default;
    ~RunGuard();
    bool start();
    void tell(char what, const std::string& markEntry);

    std::mutex mutex_;
    int socket_ = -1;
    pid_t pid_ = -1;
};

// The guard's own work: reads "+ENTRY" and "-ENTRY" lines from `input` until its end,
// then ends the processes that carry an entry told as started and not as ended. 0.
int guardRuns(int input);
