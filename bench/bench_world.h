// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <fstream>
#include <string>

// A world of the benchmark's own, made before the application: offscreen, with a home,
// configuration and state directory in a temporary directory, which also serves as
// the program's directory (keywords.txt is copied there when a keyword file is named).
class BenchWorld {
public:
    explicit BenchWorld(const char* keywordFile = nullptr)
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        root_ = dir_.path().toStdString() + "/";
        qputenv("HOME", QByteArray::fromStdString(root_));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(root_ + "config"));
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString(root_ + "state"));
        if (keywordFile) {
            std::ifstream keywords(keywordFile, std::ios::binary);
            std::ofstream(root_ + "keywords.txt", std::ios::binary) << keywords.rdbuf();
        }
    }
    // With a trailing '/'.
    const std::string& root() const { return root_; }

private:
    QTemporaryDir dir_;
    std::string root_;
};
