// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/native_string.h"

#include <QFile>

// Converts file names by Qt's file name encoding and message texts as UTF-8, passing lengths along
// because a string_view need not end in a null.
QString pathToQt(const std::string& path)
{
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string pathFromQt(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString textToQt(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
