// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/replace_dialog.h"

#include "editor/source_editor.h"
#include "editor/text/text_replace.h"
#include "toolkit/gui/spoken_notice.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Lets the user find and replace text in the editor through a modal dialog. ask() fills in the
// fields and runs it, and the buttons lead to replaceOne() and replaceAll(). Both build a
// TextReplacer from query() on each press, so changed fields and options take effect at once, and
// both report an error from it before touching the text. replaceOne() replaces the selection when
// that is a match and then moves on through selectNext(). Outcomes are told in result_, and the
// dialog stays open until it is closed.
ReplaceDialog::ReplaceDialog(SourceEditor* editor, QWidget* parent) : QDialog(parent), editor_(editor)
{
    setObjectName(QStringLiteral("replaceDialog"));
    setWindowTitle(QStringLiteral("Replace"));
    auto* column = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    find_ = new QLineEdit(this);
    find_->setObjectName(QStringLiteral("replaceFind"));
    replacement_ = new QLineEdit(this);
    replacement_->setObjectName(QStringLiteral("replaceWith"));
    fields->addRow(QStringLiteral("Fi&nd what:"), find_);
    fields->addRow(QStringLiteral("Replace &with:"), replacement_);
    column->addLayout(fields);
    // The object name and the caption are separate, so the caption can change without breaking a
    // lookup by name.
    const auto box = [this, column](const char* name, const QString& caption) {
        auto* check = new QCheckBox(caption, this);
        check->setObjectName(QLatin1String(name));
        column->addWidget(check);
        return check;
    };
    matchCase_ = box("matchCase", QStringLiteral("Match &case"));
    wholeWord_ = box("wholeWord", QStringLiteral("W&hole word"));
    expression_ = box("regularExpression", QStringLiteral("Regular e&xpression (\\1 in the replacement)"));
    inSelection_ = box("inSelection", QStringLiteral("In &selection (Replace All)"));
    result_ = new SpokenNotice(this);
    result_->setObjectName(QStringLiteral("replaceResult"));
    column->addWidget(result_);
    // The action role leaves the dialog open when Replace or Replace All is pressed. Close has the
    // reject role, which arrives as the rejected signal connected below.
    auto* buttons = new QDialogButtonBox(this);
    auto* replaceButton = buttons->addButton(QStringLiteral("&Replace"), QDialogButtonBox::ActionRole);
    replaceButton->setObjectName(QStringLiteral("replaceButton"));
    auto* allButton = buttons->addButton(QStringLiteral("Replace &All"), QDialogButtonBox::ActionRole);
    allButton->setObjectName(QStringLiteral("replaceAllButton"));
    buttons->addButton(QDialogButtonBox::Close);
    // Enter replaces, as in the search boxes of other editors.
    replaceButton->setDefault(true);
    column->addWidget(buttons);
    connect(replaceButton, &QPushButton::clicked, this, [this] { replaceOne(); });
    connect(allButton, &QPushButton::clicked, this, [this] { replaceAll(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ReplaceDialog::ask(const std::string& find)
{
    // An empty find keeps the text of the last search, which is then selected so that typing
    // replaces it.
    if (!find.empty())
        find_->setText(QString::fromStdString(find));
    find_->selectAll();
    find_->setFocus();
    result_->hide();
    // A selection of more than one line is what Replace All works in.
    const auto selected = editor_->selectedRange();
    inSelection_->setEnabled(selected.has_value());
    // Set anew at each opening: a selection within one line leaves the box enabled but unchecked,
    // since it is more likely the text to find. Without a selection, && stops before the range is
    // read.
    inSelection_->setChecked(selected && editor_->textRange(selected->first, selected->second).find('\n') != std::string_view::npos);
    exec();
}

std::string ReplaceDialog::lastFind() const
{
    return find_->text().toStdString();
}

ReplaceQuery ReplaceDialog::query() const
{
    return ReplaceQuery{find_->text().toStdString(), replacement_->text().toStdString(), matchCase_->isChecked(),
                        wholeWord_->isChecked(), expression_->isChecked()};
}

// Searches from the caret to the end, then once more from the start. False means either no match
// or an error met while searching; the caller tells them apart by replacer.error().
bool ReplaceDialog::selectNext(const TextReplacer& replacer)
{
    // Fetched here rather than passed in, because replaceOne() may just have changed the text.
    const std::string_view text = editor_->textView();
    auto match = replacer.find(text, static_cast<std::size_t>(editor_->caretPosition()));
    bool round = false;
    // After an error a second search is pointless, so only a plain miss goes round to the start.
    if (!match && replacer.error().empty()) {
        match = replacer.find(text, 0);
        round = match.has_value();
    }
    if (!match)
        return false;
    editor_->selectMatch(static_cast<long>(match->start), static_cast<long>(match->end));
    // Comes after selectMatch(), so that the line given is the caret's with the match selected.
    result_->say(QStringLiteral("Found at line %1%2.")
                     .arg(editor_->caretLine())
                     .arg(round ? QStringLiteral(", from the start again") : QString()));
    return true;
}

// With no match selected, the first press only finds one; the next press replaces it and goes on
// to the one after.
void ReplaceDialog::replaceOne()
{
    const TextReplacer replacer(query());
    if (!replacer.error().empty()) {
        result_->say(QString::fromStdString(replacer.error()));
        return;
    }
    // The selected text, when it is a match, is replaced first.
    bool replaced = false;
    if (const auto selected = editor_->selectedRange()) {
        // The search runs over the whole text from the selection's start, not over a cut-out of
        // the selection. A match that starts later or ends elsewhere than the selection is left
        // alone.
        const auto match = replacer.find(editor_->textView(), static_cast<std::size_t>(selected->first));
        if (match && static_cast<long>(match->start) == selected->first && static_cast<long>(match->end) == selected->second) {
            editor_->replaceRange(selected->first, selected->second, match->replacement);
            replaced = true;
        }
    }
    // selectNext() has already reported a match it found, so a message is needed here only when it
    // found none.
    if (!selectNext(replacer))
        result_->say(!replacer.error().empty() ? QString::fromStdString(replacer.error())
                     : replaced                ? QStringLiteral("Replaced; no more matches.")
                                               : QStringLiteral("Not found."));
}

void ReplaceDialog::replaceAll()
{
    const TextReplacer replacer(query());
    if (!replacer.error().empty()) {
        result_->say(QString::fromStdString(replacer.error()));
        return;
    }
    // The whole text, unless the box is checked and there is still a selection to take its place.
    long start = 0;
    long end = editor_->length();
    if (inSelection_->isEnabled() && inSelection_->isChecked())
        if (const auto selected = editor_->selectedRange())
            std::tie(start, end) = *selected;
    const std::size_t count = editor_->replaceAll(start, end, replacer);
    // Asked again because an error can also turn up during the search, after the expression itself
    // was accepted. Without this it would be reported as "Not found."
    if (!replacer.error().empty()) {
        result_->say(QString::fromStdString(replacer.error()) + QStringLiteral(" Nothing was replaced."));
        return;
    }
    result_->say(count == 0 ? QStringLiteral("Not found.")
                            : QStringLiteral("%1 %2 replaced.").arg(count).arg(count == 1 ? "match" : "matches"));
}
