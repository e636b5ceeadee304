// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/tool_process.h"

#include "toolkit/failure.h"
#include "tools/run_guard.h"
#include "tools/run_mark.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <span>
#include <vector>

namespace {

constexpr int PipeSize = 1 << 20;

// A pipe whose ends close on exec; the child gets copies of its ends.
struct Pipe {
    int read = -1;
    int write = -1;
    int error = 0;

    Pipe()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            error = errno;
            return;
        }
        read = ends[0];
        write = ends[1];
        // Bigger pipes mean fewer switches between the child and the collector.
        ::fcntl(read, F_SETPIPE_SZ, PipeSize);
    }
    void closeWrite()
    {
        if (write >= 0)
            ::close(write);
        write = -1;
    }
    void closeRead()
    {
        if (read >= 0)
            ::close(read);
        read = -1;
    }
};

// Reads what is there now into the blocks, up to a bound, so that a writer faster than
// the reader cannot keep the collector from looking at anything else. Returns false at
// the end of the output.
bool drain(int fd, OutputBlocks& into)
{
    constexpr std::size_t Bound = 16 << 20;
    for (std::size_t taken = 0; taken < Bound;) {
        const std::span<char> space = into.freeSpace();
        const ssize_t got = ::read(fd, space.data(), space.size());
        if (got > 0) {
            into.commit(static_cast<std::size_t>(got));
            taken += static_cast<std::size_t>(got);
            continue;
        }
        if (got == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    return true;
}

} // namespace

ToolProcess::ToolProcess(const ToolCommand& command)
{
    Pipe output;
    Pipe errors;
    int startError = output.error ? output.error : errors.error;

    if (startError == 0) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, output.write, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errors.write, STDERR_FILENO);
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
        // None of the editor's other files reach the tool.
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
        // A group of its own, so that stopping ends what the tool started too. The
        // editor's environment, and the run's mark, which whatever the tool starts
        // inherits: Stop finds them by it, also those that left the group.
        // Ended with the editor, however the editor ends.
        RunGuard::instance().runStarted(mark_.entry());
        startError = startMarkedTool(pid_, command, actions, mark_, false);
        posix_spawn_file_actions_destroy(&actions);
        if (startError != 0)
            RunGuard::instance().runEnded(mark_.entry());
    }
    output.closeWrite();
    errors.closeWrite();
    int wake[2] = {-1, -1};
    if (startError == 0 && ::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Without a way to wake the collector the run could not be stopped: end it.
        startError = errno;
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        RunGuard::instance().runEnded(mark_.entry());
    }
    if (startError != 0) {
        output.closeRead();
        errors.closeRead();
        pid_ = -1;
        throw Failure("Failed to execute " + command.commandLine + " : " + std::to_string(startError));
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    ::fcntl(output.read, F_SETFL, O_NONBLOCK);
    ::fcntl(errors.read, F_SETFL, O_NONBLOCK);
    collector_ = std::thread([this, out = output.read, err = errors.read] { collect(out, err); });
}

ToolProcess::~ToolProcess()
{
    if (collector_.joinable()) {
        stop();
        collector_.join();
    }
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

void ToolProcess::collect(int outputFd, int errorFd)
{
    const int endFd = processEndFd(pid_);
    bool outputOpen = true;
    bool errorsOpen = true;
    bool exited = false;
    while (outputOpen || errorsOpen || !exited) {
        std::array<pollfd, 4> watched{};
        nfds_t count = 0;
        watched[count++] = {wakeRead_, POLLIN, 0};
        if (outputOpen)
            watched[count++] = {outputFd, POLLIN, 0};
        if (errorsOpen)
            watched[count++] = {errorFd, POLLIN, 0};
        if (!exited && endFd >= 0)
            watched[count++] = {endFd, POLLIN, 0};
        // Without an end descriptor the child's end is looked for every 20 ms.
        const int timeout = !exited && endFd < 0 ? 20 : -1;
        if (::poll(watched.data(), count, timeout) < 0 && errno != EINTR && errno != EAGAIN) {
            // Nothing more can be waited for: end the tool rather than wait blind.
            ::kill(-pid_, SIGKILL);
            ::kill(pid_, SIGKILL);
            break;
        }
        // Stopped: the run ends with what was taken in so far. Whatever still holds the
        // pipes (a process that left the group) may write to them for ever.
        if (watched[0].revents != 0)
            break;
        if (outputOpen)
            outputOpen = drain(outputFd, output_);
        if (errorsOpen)
            errorsOpen = drain(errorFd, errors_);
        if (!exited) {
            const std::lock_guard lock(mutex_);
            reap(false);
            exited = reaped_;
        }
    }
    if (endFd >= 0)
        ::close(endFd);
    ::close(outputFd);
    ::close(errorFd);

    // The run is over: what it left running is its own.
    RunGuard::instance().runEnded(mark_.entry());
    std::function<void()> onEnd;
    {
        const std::lock_guard lock(mutex_);
        reap(true);
        finished_ = true;
        onEnd = std::move(onEnd_);
    }
    ended_.notify_all();
    if (onEnd)
        onEnd();
}

void ToolProcess::reap(bool block)
{
    if (reaped_)
        return;
    int status = 0;
    for (;;) {
        const pid_t got = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
        if (got == pid_ || (got < 0 && errno != EINTR)) {
            reaped_ = true;
            status_ = got == pid_ ? status : 0;
            return;
        }
        if (got == 0)
            return;
    }
}

bool ToolProcess::waitForEnd(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, limit, [this] { return finished_; });
}

void ToolProcess::notifyOnEnd(std::function<void()> onEnd)
{
    {
        const std::lock_guard lock(mutex_);
        if (!finished_) {
            onEnd_ = std::move(onEnd);
            return;
        }
    }
    onEnd();
}

void ToolProcess::stop()
{
    const std::lock_guard lock(mutex_);
    if (finished_)
        return;
    // The group outlives its leader while anything the tool started still runs.
    ::kill(-pid_, SIGKILL);
    if (!reaped_)
        ::kill(pid_, SIGKILL);
    // What left the group (a daemon in a session of its own) still carries the mark.
    mark_.endMarkedProcesses();
    stopped_ = true;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &byte, 1);
}

void ToolProcess::waitForCollector()
{
    {
        std::unique_lock lock(mutex_);
        ended_.wait(lock, [this] { return finished_; });
    }
    if (collector_.joinable())
        collector_.join();
}

OutputBlocks ToolProcess::takeOutput()
{
    waitForCollector();
    return std::move(output_);
}

OutputBlocks ToolProcess::takeErrors()
{
    waitForCollector();
    return std::move(errors_);
}

ToolProcess::Ending ToolProcess::ending()
{
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return finished_; });
    Ending ending;
    ending.stopped = stopped_;
    ending.exited = WIFEXITED(status_);
    ending.code = ending.exited ? WEXITSTATUS(status_) : WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
    return ending;
}

std::string ToolProcess::endingText(const Ending& ending)
{
    if (ending.stopped)
        return "was stopped";
    if (ending.exited)
        return ending.code == 0 ? std::string() : "exited with code " + std::to_string(ending.code);
    const char* name = ::strsignal(ending.code);
    return "ended by signal " + std::to_string(ending.code) + (name ? std::string(" (") + name + ")" : std::string());
}
