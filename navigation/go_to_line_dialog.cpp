// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/go_to_line_dialog.h"

#include "toolkit/gui/spoken_notice.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A whole number of digits alone, from 1; nothing otherwise (or past what a long holds).
std::optional<long> positiveNumber(const QString& text)
{
    // "120" and " 8 " give 120 and 8; an empty text, "0", "-3" and "12a" give nothing. toLong()
    // itself takes a leading plus sign, so "+5" is turned away apart.
    bool ok = false;
    const long number = text.trimmed().toLong(&ok);
    if (!ok || number < 1 || text.trimmed().startsWith('+'))
        return std::nullopt;
    return number;
}

} // namespace

// The two choices stay hidden unless offerLineNumbers() is called; without it a typed number is a
// line of the file.
GoToLineDialog::GoToLineDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("goToLineDialog"));
    setWindowTitle(QStringLiteral("Go to Line"));
    auto* column = new QVBoxLayout(this);
    prompt_ = new QLabel(this);
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("goToLineField"));
    prompt_->setBuddy(field_);
    message_ = new SpokenNotice(this);
    message_->setObjectName(QStringLiteral("goToLineMessage"));
    message_->setWordWrap(true);
    numberedChoice_ = new QRadioButton(QStringLiteral("The line &numbered so (as GOTO names it)"), this);
    numberedChoice_->setObjectName(QStringLiteral("goToNumberedLine"));
    fileChoice_ = new QRadioButton(QStringLiteral("The line &counted from the top of the file"), this);
    fileChoice_->setObjectName(QStringLiteral("goToFileLine"));
    numberedChoice_->hide();
    fileChoice_->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // QDialog::accept is virtual, so OK and Enter run the checks in accept() below before the box
    // can close.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(prompt_);
    column->addWidget(field_);
    column->addWidget(numberedChoice_);
    column->addWidget(fileChoice_);
    column->addWidget(message_);
    column->addWidget(buttons);
}

void GoToLineDialog::offerLineNumbers(std::function<std::optional<long>(long)> lineOf)
{
    lineOf_ = std::move(lineOf);
    numberedChoice_->show();
    fileChoice_->show();
    numberedChoice_->setChecked(true);
}

// chosen_ is read only after exec() was accepted, which accept() allows only once it has set it.
// lastLine_ is the limit accept() checks against, so it is set before the box shows.
std::optional<std::pair<long, long>> GoToLineDialog::ask(long currentLine, long lastLine)
{
    lastLine_ = lastLine;
    prompt_->setText(QStringLiteral("&Line, from 1 to %1 (or line:column):").arg(lastLine));
    field_->setAccessibleDescription(QStringLiteral("The caret is on line %1 of %2").arg(currentLine).arg(lastLine));
    field_->setText(QString::number(currentLine));
    field_->selectAll();
    field_->setFocus();
    message_->hide();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return chosen_;
}

void GoToLineDialog::accept()
{
    const QStringList parts = field_->text().split(QLatin1Char(':'));
    const std::optional<long> line = parts.size() <= 2 ? positiveNumber(parts.value(0)) : std::nullopt;
    const std::optional<long> column = parts.size() == 2 ? positiveNumber(parts.value(1)) : std::optional<long>(1);
    QString problem;
    std::optional<long> fileLine = line;
    // fileLine starts as the typed line, and only the numbered choice turns it into another one.
    if (line && lineOf_ && numberedChoice_->isChecked())
        fileLine = lineOf_(*line);
    // The order matters: the later messages read *line, which is there only once this test has
    // passed. An empty fileLine after it can only mean that no line carries the number.
    if (!line || !column)
        problem = QStringLiteral("Type a line number, or a line and a column such as 120:8.");
    else if (!fileLine)
        problem = QStringLiteral("No line of the program is numbered %1.").arg(*line);
    else if (*fileLine > lastLine_)
        problem = QStringLiteral("There is no line %1: the document has %2 lines.").arg(*line).arg(lastLine_);
    // Returning without QDialog::accept() keeps the box open, with the text selected so that
    // typing replaces it.
    if (!problem.isEmpty()) {
        message_->say(problem);
        field_->selectAll();
        field_->setFocus();
        return;
    }
    chosen_ = {*fileLine, *column};
    QDialog::accept();
}
