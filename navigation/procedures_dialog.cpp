// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/procedures_dialog.h"

#include "editor/source_editor.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// What is read at one turn of the event loop.
constexpr long ReadStep = 4 << 20;
// What a row shows of its line at most: a line may be a megabyte long.
constexpr long LineShown = 160;

// A row: the place's name, its line's number, what kind of place it is and the line's
// text, as one reads it and as a screen reader says it ("Start:\tline 5, label: Start:").
QString rowText(const Procedure& procedure, std::string_view line, bool cut)
{
    // A tab or other control character in the program's line would break up the row, whose own tab
    // parts the name from the rest, so each becomes a space.
    QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    text = text.trimmed();
    if (cut)
        text += QChar(0x2026);
    // The kind and the line's text go in with one arg() call, so a "%3" in the program's text
    // stays as it is.
    return QStringLiteral("%1\tline %2, %3: %4")
        .arg(QString::fromStdString(procedure.title()))
        .arg(procedure.line)
        .arg(QString::fromStdString(procedure.kindName()), text);
}

} // namespace

// Nothing is read here; ask() starts the reading. The filter keeps the keyboard focus, and its
// event filter passes the moving keys on to the list.
ProceduresDialog::ProceduresDialog(SourceEditor* editor, const KeywordList& keywords, QWidget* parent)
    : QDialog(parent), editor_(editor), scan_(keywords)
{
    setObjectName(QStringLiteral("proceduresDialog"));
    setWindowTitle(QStringLiteral("Procedures"));
    auto* column = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Filter:"), this);
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("proceduresFilter"));
    filter_->setAccessibleDescription(QStringLiteral("Up and Down go along the list, Enter goes to the procedure"));
    label->setBuddy(filter_);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("proceduresList"));
    list_->setAccessibleName(QStringLiteral("Procedures"));
    list_->setUniformItemSizes(true);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("proceduresCount"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    column->addWidget(label);
    column->addWidget(filter_);
    column->addWidget(list_, 1);
    column->addWidget(count_);
    column->addWidget(buttons);
    resize(fontMetrics().averageCharWidth() * 60, fontMetrics().height() * 24);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Typing narrows the rows already listed; add() applies the same test to those that come
    // later.
    connect(filter_, &QLineEdit::textChanged, this, [this] { filter(); });
    connect(filter_, &QLineEdit::returnPressed, this, &QDialog::accept);
    connect(list_, &QListWidget::itemActivated, this, [this] { accept(); });
    connect(list_, &QListWidget::currentRowChanged, this, [this] { showCurrent(); });
    filter_->installEventFilter(this);
}

// The caret and the first visible line are noted before anything moves, since browsing the list
// moves the editor. Each way out uses them: giving up restores the view, and choosing starts the
// jump from there.
std::optional<Procedure> ProceduresDialog::ask()
{
    caretLine_ = editor_->caretLine();
    caretColumn_ = editor_->caretColumn();
    firstRow_ = editor_->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    // The first step is read before the box shows, so a program of up to 4 MiB is listed whole
    // from the start.
    readMore();
    filter_->setFocus();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    const int row = list_->currentRow();
    // The row is -1 when the filter leaves no row to stand on.
    if (row < 0 || list_->isRowHidden(row)) {
        // Enter with nothing to go to: back where the caret was, as Escape goes.
        editor_->goToLine(caretLine_, caretColumn_, false);
        editor_->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, firstRow_);
        return std::nullopt;
    }
    // The jump is remembered from where the caret was before the list showed places.
    const Procedure& chosen = listed_[static_cast<std::size_t>(row)];
    // This step back is made with false, as the browsing moves are, so it is not itself a jump to
    // remember; the next call makes the one jump that goBack() undoes.
    editor_->goToLine(caretLine_, caretColumn_, false);
    editor_->goToLine(chosen.line);
    return chosen;
}

// Reads one step, lists what the scan found in it and queues the next step, until read_ reaches
// the text's length. Positions are kept between steps, so the text must not change while the box
// is up.
void ProceduresDialog::readMore()
{
    const long length = editor_->length();
    // With a text of 10,000,000 bytes the first end is 4,194,304, which is then moved on to the
    // start of the following line. Each step thus begins at a line's start, and a very long line
    // makes its step longer.
    long end = std::min(length, read_ + ReadStep);
    // Whole lines.
    if (end < length)
        end = editor_->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                     editor_->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, end) + 1);
    scan_.feed(editor_->textRange(read_, end));
    read_ = end;
    readAll_ = read_ >= length;
    add(scan_.takeFound());
    tellCount();
    // A zero timer lets waiting keys and repaints in between two steps. With this dialog as its
    // context, it is dropped when the dialog is destroyed.
    if (!readAll_)
        QTimer::singleShot(0, this, [this] { readMore(); });
}

// listed_ and the list's rows share one index, so each procedure goes into both at the same place,
// and a row the filter rules out is hidden, not left out.
void ProceduresDialog::add(const std::vector<Procedure>& found)
{
    const QString wanted = filter_->text();
    for (const Procedure& procedure : found) {
        // In the program's order: most come at the end, a numbered line named later
        // goes back where it belongs.
        const auto at = std::upper_bound(listed_.begin(), listed_.end(), procedure.line,
                                         [](long line, const Procedure& p) { return line < p.line; });
        const int row = static_cast<int>(at - listed_.begin());
        listed_.insert(at, procedure);
        // Procedure lines count from 1, the editor's line positions from 0.
        const long start = editor_->lineStartPosition(procedure.line - 1);
        const long end = editor_->lineEndPosition(procedure.line - 1);
        // Only the part to be shown is fetched; shown < end then tells rowText() to add the
        // ellipsis.
        const long shown = std::min(end, start + LineShown);
        list_->insertItem(row, rowText(procedure, editor_->textRange(start, shown), shown < end));
        list_->setRowHidden(row, !wanted.isEmpty() && !QString::fromStdString(procedure.title()).contains(wanted, Qt::CaseInsensitive));
    }
    if (list_->currentRow() < 0)
        for (int row = 0; row < list_->count(); ++row)
            if (!list_->isRowHidden(row)) {
                // Choosing the first row by itself must not move the editor, as currentRowChanged
                // would through showCurrent(). The row is still what Enter goes to.
                const QSignalBlocker quiet(list_);
                list_->setCurrentRow(row);
                break;
            }
}

// Rows are hidden and never removed, so row numbers keep matching listed_ whatever is typed.
void ProceduresDialog::filter()
{
    const QString wanted = filter_->text();
    int first = -1;
    for (int row = 0; row < list_->count(); ++row) {
        const bool shown = wanted.isEmpty() ||
                           QString::fromStdString(listed_[static_cast<std::size_t>(row)].title()).contains(wanted, Qt::CaseInsensitive);
        list_->setRowHidden(row, !shown);
        if (shown && first < 0)
            first = row;
    }
    // A current row that still shows is kept. Otherwise the first shown one is taken, and the
    // editor follows it; with none shown, first is -1 and the list has no current row.
    if (list_->currentRow() < 0 || list_->isRowHidden(list_->currentRow()))
        list_->setCurrentRow(first);
    tellCount();
}

// The false keeps browsing out of the remembered jumps; only the choice made in ask() is one.
void ProceduresDialog::showCurrent()
{
    const int row = list_->currentRow();
    if (row >= 0 && !list_->isRowHidden(row))
        editor_->goToLine(listed_[static_cast<std::size_t>(row)].line, 1, false);
}

void ProceduresDialog::tellCount()
{
    int shown = 0;
    for (int row = 0; row < list_->count(); ++row)
        shown += list_->isRowHidden(row) ? 0 : 1;
    QString text = QStringLiteral("%1 of %2").arg(shown).arg(list_->count());
    // With 4,200,000 of 10,000,000 bytes read this says 42%. An empty text counts as 100, which
    // avoids dividing by zero.
    if (!readAll_)
        text += QStringLiteral(", reading the program (%1%)").arg(editor_->length() ? 100 * read_ / editor_->length() : 100);
    count_->setText(text);
}

bool ProceduresDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Up, Down and the page keys in the filter go along the list.
    if (watched == filter_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            // The list gets a copy of the key with its modifiers. Returning true keeps the key
            // from the field, so one can type and move without changing focus.
            QKeyEvent copy(QEvent::KeyPress, key, static_cast<QKeyEvent*>(event)->modifiers());
            QCoreApplication::sendEvent(list_, &copy);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Escape, Cancel and closing the box come here, while exec() in ask() still waits; ask() then
// returns nothing.
void ProceduresDialog::reject()
{
    // Back where the caret was, as the view was.
    editor_->goToLine(caretLine_, caretColumn_, false);
    // Going to the caret's line may scroll, so the first visible line is set after it.
    editor_->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, firstRow_);
    QDialog::reject();
}
