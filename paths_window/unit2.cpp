// SPDX-License-Identifier: GPL-3.0-or-later
#include "paths_window/unit2.h"

#include "main_window/place_secondary_window.h"

TForm2::TForm2(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Options"));
}

void TForm2::resizeEvent(QResizeEvent*)
{
    PlaceSecondaryWindow(this, 371, 305);
}
