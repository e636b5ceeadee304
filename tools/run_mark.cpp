// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/run_mark.h"

#include "tools/command_lines.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

// Tags a tool's processes through an inherited environment variable and later finds them again by
// reading /proc. Constructing a mark draws its random entry, startMarkedTool puts that entry into
// the child's environment, and endProcessesMarked scans for processes that hold it and kills them.
// No list of process ids is kept, so the entry string is the one link between starting and ending
// a run.
extern char** environ;

namespace {

// Whether a process's environment, as it was started, holds the entry.
bool environmentHolds(pid_t process, std::string_view entry)
{
    const std::string path = "/proc/" + std::to_string(process) + "/environ";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string environment;
    char buffer[1 << 14];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0 && environment.size() < (8 << 20);)
        environment.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    for (std::size_t at = 0; at < environment.size();) {
        // The last entry may lack its closing NUL: find then gives npos, which min turns into the
        // end of the data. Whole entries are compared, so a longer value that begins with the mark
        // does not match.
        const std::size_t end = std::min(environment.find('\0', at), environment.size());
        if (std::string_view(environment).substr(at, end - at) == entry)
            return true;
        at = end + 1;
    }
    return false;
}

} // namespace

RunMark::RunMark()
{
    // A mark no other run has.
    unsigned char bytes[16] = {};
    // A short result counts as a failure too, and the fallback then fills all 16 bytes afresh.
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        std::random_device device;
        for (unsigned char& byte : bytes)
            byte = static_cast<unsigned char>(device());
    }
    static constexpr char Hex[] = "0123456789abcdef";
    entry_ = std::string(Name) + "=";
    for (const unsigned char byte : bytes) {
        entry_ += Hex[byte >> 4];
        entry_ += Hex[byte & 0xF];
    }
}

std::vector<char*> RunMark::environment()
{
    // With the "=" in the prefix, a variable whose name merely begins with the same letters is
    // kept.
    const std::string prefix = std::string(Name) + "=";
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable)
        if (!std::string_view(*variable).starts_with(prefix))
            environment.push_back(*variable);
    // The list borrows its strings from entry_ and environ, so it is valid only while this mark
    // lives and the environment is unchanged.
    environment.push_back(entry_.data());
    environment.push_back(nullptr);
    return environment;
}

void RunMark::endMarkedProcesses() const
{
    endProcessesMarked(entry_);
}

void endProcessesMarked(const std::string& mark)
{
    // A process in the middle of starting a program shows no environment for a moment:
    // the search ends only after a few rounds in a row, a moment apart, found none.
    constexpr int QuietRounds = 3;
    int quiet = 0;
    for (int round = 0; round < 100 && quiet < QuietRounds; ++round) {
        DIR* processes = ::opendir("/proc");
        if (!processes)
            return;
        std::vector<pid_t> marked;
        while (const dirent* entry = ::readdir(processes)) {
            char* end = nullptr;
            const long number = std::strtol(entry->d_name, &end, 10);
            // Names such as "self" parse as 0 and are passed over. The calling process is skipped
            // because it may carry the mark itself.
            if (number <= 0 || *end != '\0' || number == ::getpid())
                continue;
            if (environmentHolds(static_cast<pid_t>(number), mark))
                marked.push_back(static_cast<pid_t>(number));
        }
        ::closedir(processes);
        for (const pid_t process : marked)
            ::kill(process, SIGKILL);
        if (!marked.empty()) {
            // A find starts the count again: after none, none, found, three more empty rounds are
            // needed. The limit of 100 rounds ends the search even if processes keep appearing.
            quiet = 0;
            continue;
        }
        if (++quiet < QuietRounds)
            ::usleep(2000);
    }
}

int startMarkedTool(pid_t& pid, const ToolCommand& command, const posix_spawn_file_actions_t& actions, RunMark& mark,
                    bool ownSession)
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // Ignored signals stay ignored across an exec, so they are reset by name here.
    for (int signal : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGHUP, SIGXFSZ, SIGTSTP, SIGTTIN, SIGTTOU})
        sigaddset(&defaults, signal);
    posix_spawnattr_setflags(&attributes, static_cast<short>((ownSession ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP) |
                                                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
    // Group 0 means the child's own pid; it has no effect when the session flag was chosen, as a
    // new session brings its own group.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(command.program.c_str()));
    for (const std::string& argument : command.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> environment = mark.environment();
    // The error comes back as the result, not in errno, and pid is meaningful only when that is 0.
    const int error = ::posix_spawn(&pid, command.program.c_str(), &actions, &attributes, argv.data(), environment.data());
    posix_spawnattr_destroy(&attributes);
    return error;
}

int processEndFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    // The caller owns the descriptor and must close it; a kernel without the call gives -1 here as
    // well.
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}
