// SPDX-License-Identifier: GPL-3.0-or-later
#include "sandbox.h"

#include "toolkit/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <stdexcept>

// Builds a throwaway directory tree and points the process's environment into it; the destructor
// undoes this from the values saved here. The old values must be saved before the first qputenv,
// or the destructor would put the sandbox's own paths back. The variables belong to the whole
// process, so sandboxes that overlap must end in reverse order of creation.
Sandbox::Sandbox()
{
    // Throwing here leaves the environment untouched, which matters because the destructor does
    // not run for a constructor that throws.
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary directory");
    // Whether a variable was set is kept beside its value, since qgetenv gives an empty array both
    // for an unset variable and for an empty one.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "PATH"})
        savedEnvironment_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    oldCurrentDir_ = currentDirectory();
    makeDirectory("program");
    makeDirectory("home");
    makeDirectory("config");
    makeDirectory("state");
    qputenv("HOME", QByteArray::fromStdString(homeDir()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(configHome()));
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(stateHome()));
    // The system's programs, and a folder of the sandbox's own in front of them where a
    // test puts tools to be found on the search path.
    makeDirectory("path");
    // The old PATH is replaced, not extended, so a tool installed elsewhere on the machine is not
    // found through it.
    qputenv("PATH", QByteArray::fromStdString(searchPathDir() + ":/usr/local/bin:/usr/bin:/bin"));
}

std::string Sandbox::searchPathDir() const
{
    return root() + "path/";
}

Sandbox::~Sandbox()
{
    for (const Saved& saved : savedEnvironment_) {
        if (saved.set)
            qputenv(saved.name, saved.value);
        else
            qunsetenv(saved.name);
    }
    // This runs before dir_ is destroyed, so the process has left the tree by the time
    // QTemporaryDir removes it.
    QDir::setCurrent(QString::fromStdString(oldCurrentDir_));
}

std::string Sandbox::root() const
{
    return dir_.path().toStdString() + "/";
}

std::string Sandbox::programDir() const
{
    return root() + "program/";
}

std::string Sandbox::homeDir() const
{
    return root() + "home/";
}

std::string Sandbox::configHome() const
{
    return root() + "config/";
}

std::string Sandbox::stateHome() const
{
    return root() + "state/";
}

std::string Sandbox::recoveryDir() const
{
    return stateHome() + "TembraBASIC-Editor/recovery/";
}

std::string Sandbox::programPath() const
{
    // Only a path is made up here; no file is created at it.
    return programDir() + "tembrabasic-editor";
}

std::string Sandbox::writeFile(const std::string& relativePath, const QByteArray& bytes) const
{
    const std::string path = root() + relativePath;
    // For "program/a/b.txt" this creates "program/a" below the root; a failure shows when the file
    // is opened.
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path);
    return path;
}

std::string Sandbox::makeDirectory(const std::string& relativePath) const
{
    const std::string path = root() + relativePath;
    QDir().mkpath(QString::fromStdString(path));
    return withTrailingDelimiter(path);
}

void Sandbox::installShippedKeywords() const
{
    for (const char* name : {"keywords.txt", "keyword_reference.txt", "bwbasic_keywords.txt"}) {
        // Read from the source tree fixed at compile time, so it does not depend on the current
        // directory.
        QFile shipped(QStringLiteral(TEMBRA_SOURCE_DIR "/resources/") + QLatin1String(name));
        if (!shipped.open(QIODevice::ReadOnly))
            throw std::runtime_error(std::string("cannot read the shipped ") + name);
        writeFile(std::string("program/") + name, shipped.readAll());
    }
}

StartupEnvironment Sandbox::environment(std::vector<std::string> arguments, bool findKnownInterpreters) const
{
    return StartupEnvironment{programPath(), std::move(arguments), findKnownInterpreters};
}
