// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/pictures.h"

#include <QFile>

QIcon pictureAtBothScales(const QString& path)
{
    // QIcon(path) looks for the @2x file only at the scale the application had when the
    // icon was made; a window moved to a screen of another scale would then get a
    // stretched 1x picture. Both files are added, each at its own size.
    QIcon icon;
    icon.addFile(path);
    QString doubled = path;
    doubled.insert(doubled.lastIndexOf(QLatin1Char('.')), QLatin1String("@2x"));
    if (QFile::exists(doubled))
        icon.addFile(doubled);
    return icon;
}
