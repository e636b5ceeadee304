// SPDX-License-Identifier: GPL-3.0-or-later
#include "about_window/unit3.h"

#include "toolkit/application_names.h"
#include "toolkit/gui/pictures.h"
#include "toolkit/gui/place_secondary_window.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

TForm3::TForm3(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("About"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAccessibleName(QStringLiteral("TembraBASIC-Editor banner"));
    Image1->setGeometry(0, 0, 264, 48);
    Image1->setAlignment(Qt::AlignCenter);
    banner_ = pictureAtBothScales(QStringLiteral(":/banner.png"));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(35, 63, 190, 68);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    // Four short lines: they fit the design's 190 pixels at the design font.
    Label1->setText(QStringLiteral("%1 %2\n"
                                   "\u00A9 2026 its developers\n"
                                   "GNU GPL 3 or later\n"
                                   "There is NO WARRANTY.")
                        .arg(QLatin1String(ApplicationTitle), QLatin1String(ApplicationVersion)));
    Label1->setAccessibleName(Label1->text());

    Button1 = new QPushButton(QStringLiteral("Done"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAccessibleName(QStringLiteral("Done"));
    Button1->setGeometry(73, 152, 120, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TForm3::Button1Click()
{
    close();
}

void TForm3::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The banner is drawn for the screen the window opens on (twice the size on screens
    // scaled by two); read when the window is first shown, not at start.
    Image1->setPixmap(banner_.pixmap(QSize(264, 48), devicePixelRatio()));
    Button1->setFocus(); // Done has the focus whenever the window opens
}

void TForm3::resizeEvent(QResizeEvent*)
{
    PlaceSecondaryWindow(this, 263, 210);
}
