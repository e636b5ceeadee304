// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>
#include <string_view>

// Paths are kept as the system's bytes; these convert them for Qt and back.
QString pathToQt(const std::string& path);
std::string pathFromQt(const QString& path);

// Message texts are UTF-8.
QString textToQt(std::string_view text);
