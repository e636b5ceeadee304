// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/console_process.h"

#include "toolkit/failure.h"
#include "tools/run_guard.h"

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The system call a process is blocked in now and its first argument, as
// /proc/PID/syscall tells them; nothing when it runs or cannot be looked at.
std::optional<std::pair<long, long>> blockedIn(pid_t process)
{
    const std::string path = "/proc/" + std::to_string(process) + "/syscall";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char text[256] = {};
    // One byte is held back, so that the zeroed array still ends the text for strtol().
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0)
        return std::nullopt;
    char* end = nullptr;
    // The call number is decimal and the arguments after it are hexadecimal: "0 0x5 ..." gives
    // call 0 and argument 5.
    const long call = std::strtol(text, &end, 10);
    if (end == text)
        return std::nullopt; // "running"
    const long argument = std::strtol(end, nullptr, 16);
    return std::pair{call, argument};
}

// readlink() adds no terminating null, so its result sets the length. A failure gives an empty
// string; a target over 512 bytes is cut.
std::string linkTarget(const std::string& path)
{
    char target[512];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

} // namespace

ConsoleProcess::ConsoleProcess(const ToolCommand& command)
{
    const auto fail = [&command](int error) -> void {
        throw Failure("Failed to execute " + command.commandLine + " : " + std::to_string(error));
    };
    terminal_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal_ < 0)
        fail(errno);
    char name[128] = {};
    if (::grantpt(terminal_) != 0 || ::unlockpt(terminal_) != 0 || ::ptsname_r(terminal_, name, sizeof name) != 0) {
        const int error = errno;
        ::close(terminal_);
        fail(error);
    }
    slaveName_ = name;
    // What is typed is shown by the transcript, not echoed by the terminal.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave >= 0) {
        termios settings{};
        if (::tcgetattr(slave, &settings) == 0) {
            settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
            ::tcsetattr(slave, TCSANOW, &settings);
        }
        winsize size{24, 80, 0, 0};
        ::ioctl(slave, TIOCSWINSZ, &size);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A session of its own, whose controlling terminal the terminal becomes as it is
    // opened there; it is the program's standard input, output and error.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, name, O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // Ended with the editor, however the editor ends.
    RunGuard::instance().runStarted(mark_.entry());
    const int error = startMarkedTool(pid_, command, actions, mark_, true);
    posix_spawn_file_actions_destroy(&actions);
    // Only the program holds the terminal now: its output ends when it (and whatever it
    // started) has let go of it.
    if (slave >= 0)
        ::close(slave);
    if (error != 0) {
        RunGuard::instance().runEnded(mark_.entry());
        ::close(terminal_);
        pid_ = -1;
        fail(error);
    }
    ::fcntl(terminal_, F_SETFL, ::fcntl(terminal_, F_GETFL) | O_NONBLOCK);
    endFd_ = processEndFd(pid_);
    noticeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    int wake[2] = {-1, -1};
    if (noticeFd_ < 0 || ::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Without them the run could be neither read nor stopped: it ends here.
        const int error = errno;
        ::kill(-pid_, SIGKILL);
        waitForEnd();
        ::close(terminal_);
        if (noticeFd_ >= 0)
            ::close(noticeFd_);
        if (endFd_ >= 0)
            ::close(endFd_);
        RunGuard::instance().runEnded(mark_.entry());
        fail(error);
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    reader_ = std::thread([this] { readTerminal(); });
}

ConsoleProcess::~ConsoleProcess()
{
    if (!hasEnded()) {
        stop();
        waitForEnd();
    }
    stopReading();
    letGo();
    for (const int fd : {endFd_, noticeFd_, wakeRead_, wakeWrite_, terminal_})
        if (fd >= 0)
            ::close(fd);
}

void ConsoleProcess::letGo()
{
    if (!std::exchange(letGo_, true))
        RunGuard::instance().runEnded(mark_.entry());
}

// The reader can be waiting in two places, for room in the queue or in poll(), so it is woken in
// both: by room_ and by a byte in the wake pipe.
void ConsoleProcess::stopReading()
{
    {
        const std::lock_guard lock(mutex_);
        quitting_ = true;
    }
    room_.notify_all();
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &byte, 1);
    if (reader_.joinable())
        reader_.join();
}

// Runs on the reader thread and moves output into queue_ until the terminal ends or stopReading()
// calls it off. The mutex is not held during poll() and read(), so takeOutput() is not kept
// waiting by a silent tool.
void ConsoleProcess::readTerminal()
{
    const auto tell = [this] {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(noticeFd_, &one, sizeof one);
    };
    std::string block(1 << 16, '\0');
    for (;;) {
        {
            // The program waits while what was taken in is not handed on.
            std::unique_lock lock(mutex_);
            // The limit is tested before a read, so one block of up to 64 KiB can still carry the
            // queue past it.
            room_.wait(lock, [this] { return quitting_ || queued_ < QueueLimit; });
            if (quitting_)
                break;
        }
        pollfd watched[2] = {{terminal_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            break;
        }
        // Looked at before the terminal, so that a tool printing without pause cannot delay the
        // end.
        if (watched[1].revents != 0)
            break;
        const ssize_t got = ::read(terminal_, block.data(), block.size());
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (got <= 0)
            break; // EIO: the last process that held the terminal let go of it
        bool first;
        {
            const std::lock_guard lock(mutex_);
            // Only the step from empty to filled is told; while something is left, takeOutput()
            // renews the notice itself.
            first = queued_ == 0;
            queue_.emplace_back(block.data(), static_cast<std::size_t>(got));
            queued_ += static_cast<std::size_t>(got);
        }
        if (first)
            tell();
    }
    {
        const std::lock_guard lock(mutex_);
        readerDone_ = true;
    }
    room_.notify_all();
    // Told after readerDone_ is set, so that a caller waiting on the notice learns of the end even
    // when no output is left.
    tell();
}

// Appends at most `most` bytes and returns how many. A chunk that does not fit is split: with
// chunks of 10 and 8 bytes and a limit of 12, the first goes whole, the second gives 2 and keeps
// 6.
std::size_t ConsoleProcess::takeOutput(std::string& into, std::size_t most)
{
    // Reset before the queue is looked at, so that a block arriving later raises the notice anew.
    // A notice may therefore find nothing to take.
    std::uint64_t told = 0;
    [[maybe_unused]] const ssize_t read = ::read(noticeFd_, &told, sizeof told);
    std::size_t taken = 0;
    {
        const std::lock_guard lock(mutex_);
        while (!queue_.empty() && taken < most) {
            std::string& chunk = queue_.front();
            const std::size_t part = std::min(chunk.size(), most - taken);
            into.append(chunk, 0, part);
            if (part == chunk.size())
                queue_.pop_front();
            else
                chunk.erase(0, part);
            taken += part;
        }
        queued_ -= taken;
        // More left: told again, so that the caller comes back for it.
        if (!queue_.empty() || readerDone_) {
            // After the reader's end the notice stays raised even with an empty queue, so the
            // caller has to ask outputEnded() to know when to stop.
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write(noticeFd_, &one, sizeof one);
        }
    }
    room_.notify_one();
    return taken;
}

// Returns at the reader's end or at the limit without telling which. A reader held up by a full
// queue cannot finish until takeOutput() makes room, so the limit may pass although the tool is
// gone.
void ConsoleProcess::waitForOutputEnd(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    room_.wait_for(lock, limit, [this] { return readerDone_; });
}

bool ConsoleProcess::outputEnded() const
{
    const std::lock_guard lock(mutex_);
    // A finished reader may still leave chunks to be taken, so both must hold.
    return readerDone_ && queue_.empty();
}

void ConsoleProcess::type(std::string_view text)
{
    // Added behind what still waits, which keeps the input in the order it was typed.
    waiting_.append(text);
    typeWaiting();
}

// Writes what the terminal takes and keeps the rest for the next call. It never waits for room, so
// it has to be called again while waiting_ holds text.
void ConsoleProcess::typeWaiting()
{
    while (!waiting_.empty()) {
        const ssize_t written = ::write(terminal_, waiting_.data(), waiting_.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // Full for now (EAGAIN); or gone (EIO), and nothing more goes.
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                waiting_.clear();
            return;
        }
        waiting_.erase(0, static_cast<std::size_t>(written));
    }
}

std::optional<std::size_t> ConsoleProcess::longestLine() const
{
    // The settings of the program's side, which the editor's side reads too.
    termios settings{};
    if (::tcgetattr(terminal_, &settings) != 0 || (settings.c_lflag & ICANON) == 0)
        return std::nullopt;
    // Linux keeps 4096 bytes of a line, its end among them.
    return 4095;
}

void ConsoleProcess::endInput()
{
    // The terminal's end-of-file character: a read at the start of a line gets nothing.
    type(std::string_view("\x04", 1));
}

void ConsoleProcess::interrupt()
{
    // Once the tool has been collected, its number may belong to another process, so no signal is
    // sent.
    if (hasEnded())
        return;
    // Like Ctrl+C, the signal goes to the terminal's foreground group, or to the tool's own group
    // when none is known; a negative number addresses a group.
    const pid_t foreground = ::tcgetpgrp(terminal_);
    ::kill(-(foreground > 0 ? foreground : pid_), SIGINT);
}

// Only sends the signals; collecting the tool is left to hasEnded() or waitForEnd().
void ConsoleProcess::stop()
{
    if (hasEnded())
        return;
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    // What left the session still carries the mark.
    mark_.endMarkedProcesses();
    // Not reached when the tool had already ended, so ending() then reports the tool's own exit.
    stopped_ = true;
}

// Asks without waiting: waitpid() gives 0 while the tool runs. The first answer that it has ended
// is kept, since a process can be collected only once.
bool ConsoleProcess::hasEnded()
{
    if (!ended_ && pid_ > 0) {
        int status = 0;
        pid_t got;
        do
            got = ::waitpid(pid_, &status, WNOHANG);
        while (got < 0 && errno == EINTR);
        if (got == pid_ || got < 0) {
            ended_ = true;
            // When waitpid() fails the real status is unknown, and 0 reads as an exit with code 0.
            status_ = got == pid_ ? status : 0;
        }
    }
    return ended_;
}

void ConsoleProcess::waitForEnd()
{
    while (!hasEnded()) {
        int status = 0;
        const pid_t got = ::waitpid(pid_, &status, 0);
        // An interrupted wait goes round again; other errors count as the end, or the loop would
        // not finish.
        if (got == pid_ || (got < 0 && errno != EINTR)) {
            ended_ = true;
            status_ = got == pid_ ? status : 0;
        }
    }
}

// Reads the status left by hasEnded() or waitForEnd(), so one of them must have seen the end
// first. The code is an exit code or a signal number: a tool ended by SIGKILL gives exited false
// and code 9.
ToolProcess::Ending ConsoleProcess::ending() const
{
    ToolProcess::Ending ending;
    ending.stopped = stopped_;
    ending.exited = WIFEXITED(status_);
    ending.code = ending.exited ? WEXITSTATUS(status_) : WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
    return ending;
}

// Looks at the tool and at the leader of the foreground group, and says yes if either is blocked
// reading the terminal. A program that waits in poll() or select() is not recognised.
bool ConsoleProcess::waitsForInput() const
{
    if (ended_)
        return false;
    const pid_t foreground = ::tcgetpgrp(terminal_);
    for (const pid_t process : {pid_, foreground}) {
        if (process <= 0)
            continue;
        const auto blocked = blockedIn(process);
        if (!blocked || (blocked->first != SYS_read && blocked->first != SYS_readv))
            continue;
        // The blocked call's first argument is the descriptor being read; its link shows whether
        // it is this terminal or, say, a pipe.
        const std::string fd = "/proc/" + std::to_string(process) + "/fd/" + std::to_string(blocked->second);
        if (linkTarget(fd) == slaveName_)
            return true;
    }
    return false;
}
