// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/file_identity.h"

#include <cstddef>
#include <string>

// True when path names something that exists and is not a directory (a file, or a
// link to one).
bool isExistingFile(const std::string& path);

// True when path names an existing directory.
bool isExistingDirectory(const std::string& path);

// A regular file opened for reading in blocks. Opening throws Failure with the message
// Unable to open file "<path>" when the file cannot be opened or is no regular file
// (a directory, a pipe, a device); reading throws Unable to read file "<path>".
class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The size the file had when it was opened.
    std::size_t size() const { return size_; }
    // Which file it is, and its size and modification time when it was opened.
    const FileIdentity& identity() const { return identity_; }
    // Reads up to `capacity` bytes; 0 at the end of the file.
    std::size_t read(char* buffer, std::size_t capacity);

private:
    std::string path_;
    int fd_ = -1;
    std::size_t size_ = 0;
    FileIdentity identity_;
};

// Reads a whole regular file as raw bytes. Throws Failure with the message
// Unable to open file "<path>" when the file cannot be opened or is no regular file
// (a directory, a pipe, a device), and Unable to read file "<path>" when reading fails.
std::string readFileBytes(const std::string& path);

// The first bytes of a regular file, at most `limit` of them; fails as readFileBytes.
std::string readFileStart(const std::string& path, std::size_t limit);
