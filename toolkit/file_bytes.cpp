// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/file_bytes.h"

#include "toolkit/failure.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Tests paths with stat, which follows links, and reads regular files through an InputFile that
// owns its descriptor from constructor to destructor. Both functions that return bytes loop over
// InputFile::read, since one call may give fewer bytes than asked, and then cut the buffer to what
// arrived.
bool isExistingFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool isExistingDirectory(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

InputFile::InputFile(const std::string& path) : path_(path)
{
    // Non-blocking, so that a pipe or a device of that name cannot hang the editor;
    // such files are refused below.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        // A constructor that throws runs no destructor, so an open descriptor must be closed here.
        if (fd_ >= 0)
            ::close(fd_);
        throw Failure("Unable to open file \"" + path + "\"");
    }
    size_ = static_cast<std::size_t>(info.st_size);
    identity_ = fileIdentityOf(info);
}

InputFile::~InputFile()
{
    ::close(fd_);
}

std::size_t InputFile::read(char* buffer, std::size_t capacity)
{
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, capacity);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        // EINTR means a signal came before any byte was read; nothing is lost, and the loop tries
        // again.
        if (errno != EINTR)
            throw Failure("Unable to read file \"" + path_ + "\"");
    }
}

std::string readFileBytes(const std::string& path)
{
    InputFile file(path);
    std::string bytes;
    bytes.resize(file.size());
    std::size_t filled = 0;
    for (;;) {
        // A full buffer does not prove the end of the file, only a read of 0 does. So even an
        // unchanged file of 10 bytes gets more room after its 10 bytes; without it the next read
        // would ask for 0 bytes and look like the end.
        if (filled == bytes.size())
            bytes.resize(bytes.size() + 65536); // the file grew while we read it
        const std::size_t got = file.read(bytes.data() + filled, bytes.size() - filled);
        if (got == 0)
            break;
        filled += got;
    }
    bytes.resize(filled);
    return bytes;
}

std::string readFileStart(const std::string& path, std::size_t limit)
{
    InputFile file(path);
    std::string bytes(limit, '\0');
    std::size_t filled = 0;
    while (filled < limit) {
        const std::size_t got = file.read(bytes.data() + filled, limit - filled);
        if (got == 0)
            break;
        filled += got;
    }
    bytes.resize(filled);
    return bytes;
}
