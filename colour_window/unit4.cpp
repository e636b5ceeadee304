// SPDX-License-Identifier: GPL-3.0-or-later
#include "colour_window/unit4.h"

#include "main_window/place_secondary_window.h"

TForm4::TForm4(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Color options"));
}

void TForm4::resizeEvent(QResizeEvent*)
{
    PlaceSecondaryWindow(this, 660, 327);
}
