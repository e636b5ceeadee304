// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/message_boxes.h"

#include "toolkit/failure.h"
#include "toolkit/native_string.h"

#include <QMessageBox>

QString displayText(std::string_view text)
{
    QString shown = textToQt(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void showInformation(QWidget* parent, std::string_view text)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(ApplicationTitle), displayText(text), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("informationBox"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

ErrorBoxAnswer showErrorBox(QWidget* parent, std::string_view message)
{
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ApplicationTitle), displayText(errorBoxText(message)),
                    QMessageBox::Ok | QMessageBox::Abort, parent);
    box.setObjectName(QStringLiteral("errorBox"));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Abort ? ErrorBoxAnswer::Abort : ErrorBoxAnswer::Ok;
}
