// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/working_directory.h"

#include "toolkit/failure.h"
#include "toolkit/folders.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Moves the process into the directory part of a path. The public functions all go through
// enterDirectoryOf(), which hands a directory to changeTo(); that turns a failed chdir() into a
// Failure. The current directory belongs to the whole process, so a change affects relative paths
// in every thread.
void changeTo(const std::string& directory)
{
    if (::chdir(directory.c_str()) == 0)
        return;
    if (errno == ENOENT || errno == ENOTDIR)
        throw Failure("Invalid filename");
    throw Failure(std::string("Unable to change to directory \"") + directory + "\": " + std::strerror(errno));
}

std::string enterDirectoryOf(const std::string& path)
{
    const std::string directory = directoryPart(path);
    // chdir() fails with ENOENT on an empty path, which would wrongly be reported as an invalid
    // filename.
    if (!directory.empty())
        changeTo(directory);
    return directory;
}

} // namespace

std::string enterProgramDirectory(const std::string& programPath)
{
    return enterDirectoryOf(programPath);
}

std::string enterDocumentDirectory(const std::string& documentPath)
{
    return enterDirectoryOf(documentPath);
}

void enterToolDirectory(const std::string& toolPath)
{
    enterDirectoryOf(toolPath);
}

void enterChosenToolDirectory(const std::string& toolPath)
{
    enterDirectoryOf(toolPath);
}
