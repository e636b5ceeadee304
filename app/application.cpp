// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"

#include "toolkit/application_names.h"
#include "toolkit/gui/keys_back_after_dialogs.h"

#include <QApplication>
#include <QIcon>

void configureApplication(QApplication& application)
{
    if (!application.findChild<KeysBackAfterDialogs*>(QString(), Qt::FindDirectChildrenOnly))
        new KeysBackAfterDialogs(&application);
    // The title names the per-user configuration folder and the task-bar entry. It is
    // not set as the display name, which X11 would append to every window caption.
    QApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    // Sharp at the sizes task bars and window switchers draw (the launcher and menus
    // take the installed theme icons, up to 256). Every size given is decoded and sent
    // to the X server when the first window is made: 256x256 alone would cost more
    // than all the others together.
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/hicolor/%1x%1/apps/tembrabasic-editor.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    QApplication::setDesktopFileName(QLatin1String(ProgramName));
}
