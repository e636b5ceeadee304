// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/message_boxes.h"

#include "toolkit/application_names.h"
#include "toolkit/failure.h"
#include "toolkit/native_string.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QMessageBox>

// Shows the program's modal message boxes and turns the button pressed into an answer. Message
// texts are UTF-8 and go through displayText() before they reach the box, which shows them as
// plain text, so that a '<' in a file name is not taken for markup. Each exec() runs an event loop
// of its own, and the caller goes on only when the box is closed.
QString displayText(std::string_view text)
{
    QString shown = textToQt(text);
    // The pair goes first: with lone carriage returns replaced first, "a\r\nb" would get two line
    // breaks.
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

QuestionAnswer askQuestion(QWidget* parent, std::string_view caption, std::string_view text,
                           std::string_view yesCaption, std::string_view noCaption)
{
    QMessageBox box(QMessageBox::Warning, textToQt(caption), displayText(text), QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("questionBox"));
    box.setTextFormat(Qt::PlainText);
    QAbstractButton* yes = box.addButton(textToQt(yesCaption), QMessageBox::YesRole);
    QAbstractButton* no = box.addButton(textToQt(noCaption), QMessageBox::NoRole);
    QAbstractButton* cancel = box.addButton(QMessageBox::Cancel);
    // Escape and the close box count as Cancel, so leaving the question unanswered is never taken
    // for a yes or a no.
    box.setEscapeButton(cancel);
    box.exec();
    // Buttons added with a caption have no standard code for exec() to return, so the clicked
    // button is compared by pointer.
    if (box.clickedButton() == yes)
        return QuestionAnswer::Yes;
    if (box.clickedButton() == no)
        return QuestionAnswer::No;
    return QuestionAnswer::Cancel;
}

bool askYesNo(QWidget* parent, std::string_view text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), displayText(text), QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setObjectName(QStringLiteral("replaceBox"));
    box.setTextFormat(Qt::PlainText);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

ErrorBoxAnswer showErrorBox(QWidget* parent, std::string_view message)
{
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ApplicationTitle), displayText(errorBoxText(message)),
                    QMessageBox::Ok | QMessageBox::Abort, parent);
    box.setObjectName(QStringLiteral("errorBox"));
    box.setTextFormat(Qt::PlainText);
    // Enter and Escape both mean Ok; Abort has to be chosen on purpose.
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Abort ? ErrorBoxAnswer::Abort : ErrorBoxAnswer::Ok;
}
