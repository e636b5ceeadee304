// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Every run of a tool carries a mark in its environment (TEMBRA_RUN=<random>), which
// whatever it starts inherits, so that stopping the run also ends the processes that left
// its process group or session (a process that clears its environment is not found).
struct RunMark {
    // The name of the environment variable that marks a run's processes.
    static constexpr const char* Name = "TEMBRA_RUN";

    RunMark();
    // "TEMBRA_RUN=<128 random bits in hexadecimal>".
    const std::string& entry() const { return entry_; }
    // The program's environment with this mark in the place of any other.
    std::vector<char*> environment();
    // Kills every process of the user's that carries the mark, until none is left (one
    // may start another while they are looked for).
    void endMarkedProcesses() const;

private:
    std::string entry_;
};

// A file descriptor that becomes readable when the process ends, where the system has
// them (Linux 5.3); -1 otherwise.
int processEndFd(pid_t pid);
