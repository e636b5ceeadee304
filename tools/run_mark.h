// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <spawn.h>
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

// Kills every process of the user's whose environment holds `entry`, as
// RunMark::endMarkedProcesses does.
void endProcessesMarked(const std::string& entry);

struct ToolCommand;

// Starts a tool as a freshly started program expects its signals (none blocked, the
// usual ones at their defaults), in a process group of its own or, with `ownSession`, a
// session of its own, with the program's environment and the run's mark; `actions` set
// up its files. Nothing goes through a shell. 0, or the system's error code.
int startMarkedTool(pid_t& pid, const ToolCommand& command, const posix_spawn_file_actions_t& actions, RunMark& mark,
                    bool ownSession);

// A file descriptor that becomes readable when the process ends, where the system has
// them (Linux 5.3); -1 otherwise.
int processEndFd(pid_t pid);
