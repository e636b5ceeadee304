// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/gui/message_boxes.h"

#include "toolkit/application_names.h"
#include "toolkit/failure.h"
#include "toolkit/native_string.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace {

// Words longer than this many characters are cut before they are measured: no screen
// shows them whole, and measuring megabytes of text would freeze the program.
constexpr qsizetype MeasuredWordLimit = 4096;

// The box wraps its lines between words; a word wider than the screen can show (a long
// path, most often) keeps its start and its end and loses its middle instead, so that
// the box fits and both the kind of message and the file's name stay readable.
void fitToScreen(QMessageBox& box, QWidget* parent)
{
    // Without a parent the text is measured for the primary screen; with no screen at all it stays
    // uncut.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // A word may take four fifths of the free width, 1536 of 1920 pixels for example; the rest is
    // left for the box's icon and margins.
    const int width = screen->availableGeometry().width() * 4 / 5;
    const QFontMetrics metrics(box.font());
    const QString text = box.text();
    QString fitted;
    fitted.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        // Spaces and line breaks are copied one by one, so runs of them survive. This also means
        // that the word read below has at least one character and the loop moves on.
        if (text[at] == QLatin1Char(' ') || text[at] == QLatin1Char('\n')) {
            fitted += text[at++];
            continue;
        }
        qsizetype end = at;
        while (end < text.size() && text[end] != QLatin1Char(' ') && text[end] != QLatin1Char('\n'))
            ++end;
        QString word = text.mid(at, end - at);
        at = end;
        // A word of 10000 characters becomes its first 2048, an ellipsis and its last 2048, which
        // is then measured like any other.
        if (word.size() > MeasuredWordLimit)
            word = word.left(MeasuredWordLimit / 2) + QChar(0x2026) + word.right(MeasuredWordLimit / 2);
        if (metrics.horizontalAdvance(word) > width)
            word = metrics.elidedText(word, Qt::ElideMiddle, width);
        fitted += word;
    }
    if (fitted != text)
        box.setText(fitted);
}

} // namespace

QString displayText(std::string_view text)
{
    QString shown = textToQt(text);
    // The pairs go first: if lone CRs were replaced before them, each CR LF would end up as two
    // line breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void showInformation(QWidget* parent, std::string_view text)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(ApplicationTitle), displayText(text), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("informationBox"));
    // Without this Qt guesses the format, and a message with something like a tag in it could be
    // shown as rich text instead of as written.
    box.setTextFormat(Qt::PlainText);
    fitToScreen(box, parent);
    box.exec();
}

QuestionAnswer askQuestion(QWidget* parent, std::string_view caption, std::string_view text,
                           std::string_view yesCaption, std::string_view noCaption)
{
    QMessageBox box(QMessageBox::Warning, textToQt(caption), displayText(text), QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("questionBox"));
    box.setTextFormat(Qt::PlainText);
    fitToScreen(box, parent);
    QAbstractButton* yes = box.addButton(textToQt(yesCaption), QMessageBox::YesRole);
    QAbstractButton* no = box.addButton(textToQt(noCaption), QMessageBox::NoRole);
    QAbstractButton* cancel = box.addButton(QMessageBox::Cancel);
    // Escape and the window's close button now count as a click on Cancel, which reaches the last
    // return below.
    box.setEscapeButton(cancel);
    box.exec();
    // Buttons added with their own captions have no standard button value for exec to return, so
    // the clicked button is compared by pointer.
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
    fitToScreen(box, parent);
    // Closing the box makes exec return No, so the comparison below yields false.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool askToRecover(QWidget* parent, std::string_view text)
{
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(ApplicationTitle), displayText(text),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("recoveryBox"));
    box.setTextFormat(Qt::PlainText);
    // Enter accepts the recovery, while Escape or closing the box declines it.
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    fitToScreen(box, parent);
    return box.exec() == QMessageBox::Yes;
}

ErrorBoxAnswer showErrorBox(QWidget* parent, std::string_view message)
{
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ApplicationTitle), displayText(errorBoxText(message)),
                    QMessageBox::Ok | QMessageBox::Abort, parent);
    box.setObjectName(QStringLiteral("errorBox"));
    box.setTextFormat(Qt::PlainText);
    fitToScreen(box, parent);
    // Ok is both the default and the escape button, so neither a stray Enter nor closing the box
    // can abort; Abort has to be chosen.
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Abort ? ErrorBoxAnswer::Abort : ErrorBoxAnswer::Ok;
}
