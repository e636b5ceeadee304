// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"

#include "toolkit/application_names.h"

#include <QApplication>
#include <QIcon>

void configureApplication(QApplication&)
{
    // The title names the per-user configuration folder and the task-bar entry. It is
    // not set as the display name, which X11 would append to every window caption.
    QApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app.png")));
}
