// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/run_guard.h"

#include "toolkit/folders.h"
#include "tools/run_mark.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <set>
#include <spawn.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

RunGuard& RunGuard::instance()
{
    static RunGuard guard;
    return guard;
}

RunGuard::~RunGuard()
{
    // The guard sees the end, and finds nothing left to end.
    if (socket_ >= 0)
        ::close(socket_);
}

bool RunGuard::start()
{
    if (socket_ >= 0)
        return true;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    const std::string program = directoryPart(runningProgramPath()) + ProgramName;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    // A session of its own: what ends the program's session does not end its guard.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Without any run's mark: were this program itself a run of another editor, stopping
    // that run must not end the guard before it has ended this program's runs.
    const std::string markPrefix = std::string(RunMark::Name) + "=";
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable)
        if (!std::string_view(*variable).starts_with(markPrefix))
            environment.push_back(*variable);
    environment.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environment.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (error != 0) {
        ::close(ends[0]);
        return false;
    }
    socket_ = ends[0];
    pid_ = pid;
    return true;
}

void RunGuard::tell(char what, const std::string& markEntry)
{
    const std::lock_guard lock(mutex_);
    const std::string line = what + markEntry + "\n";
    // Twice at most: a guard that someone ended is started again for a run that starts.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (what == '+' && !start())
            return;
        if (socket_ < 0)
            return;
        std::string_view rest = line;
        while (!rest.empty()) {
            const ssize_t sent = ::send(socket_, rest.data(), rest.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                break;
            rest.remove_prefix(static_cast<std::size_t>(sent));
        }
        if (rest.empty())
            break;
        ::close(socket_);
        socket_ = -1;
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, WNOHANG);
        pid_ = -1;
    }
    // A guard that ended meanwhile is reaped, not left a zombie.
    if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        ::close(socket_);
        socket_ = -1;
        pid_ = -1;
    }
}

void RunGuard::runStarted(const std::string& markEntry)
{
    tell('+', markEntry);
}

void RunGuard::runEnded(const std::string& markEntry)
{
    tell('-', markEntry);
}

bool RunGuard::watching()
{
    const std::lock_guard lock(mutex_);
    return socket_ >= 0;
}

int guardRuns(int input)
{
    // Only the program's end ends the guard: its terminal and Ctrl+C there do not.
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    std::set<std::string> going;
    std::string received;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(input, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = received.find('\n')) != std::string::npos; received.erase(0, end + 1)) {
            const std::string_view line = std::string_view(received).substr(0, end);
            if (line.size() < 2)
                continue;
            const std::string entry(line.substr(1));
            if (line.front() == '+')
                going.insert(entry);
            else if (line.front() == '-')
                going.erase(entry);
        }
    }
    for (const std::string& entry : going)
        endProcessesMarked(entry);
    return 0;
}
