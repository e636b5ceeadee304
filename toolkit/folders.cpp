// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/folders.h"


#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Works out the per-user and process paths a program needs, and marks a file runnable. A directory
// that is found comes back ending in '/', so names can be appended directly. The configuration and
// state paths fall back on homeDirectory when their XDG variable is unset or relative. No
// directory is created here, so a returned one may not exist.
std::string directoryPart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string withTrailingDelimiter(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

std::string runningProgramPath()
{
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        // readlink cuts a long target short without an error, so a full buffer may hold only part
        // of it: 4096 bytes read into 4096 means another try with 8192.
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

std::string homeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return withTrailingDelimiter(home);
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return withTrailingDelimiter(entry->pw_dir);
    return "/";
}

std::string configDirectory(const std::string& applicationName)
{
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        base = withTrailingDelimiter(xdg);
    else
        base = homeDirectory() + ".config/";
    return base + applicationName + "/";
}

std::string stateDirectory(const std::string& applicationName)
{
    std::string base;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/')
        base = withTrailingDelimiter(xdg);
    else
        base = homeDirectory() + ".local/state/";
    return base + applicationName + "/";
}

std::string currentDirectory()
{
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return withTrailingDelimiter(buffer.data());
}

void makeRunnable(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    // The mask can only be read by setting one, so the second call puts it back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // Each read bit moves down two places to its own class's execute bit: mode 0640 under umask
    // 022 becomes 0750.
    const mode_t readers = info.st_mode & 0444;
    ::chmod(path.c_str(), (info.st_mode | ((readers >> 2) & ~mask)) & 07777);
}
