// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/replace_dialog.h"

#include "editor/text/text_replace.h"
#include "toolkit/gui/spoken_notice.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace {

// How often a search in the background says how far it got.
constexpr int ProgressInterval = 1000;

// 0 gives "Not found.", 1 gives "1 match replaced." and 3 gives "3 matches replaced."
QString matchesReplaced(std::size_t count)
{
    return count == 0 ? QStringLiteral("Not found.")
                      : QStringLiteral("%1 %2 replaced.").arg(count).arg(count == 1 ? "match" : "matches");
}

} // namespace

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
    // Adds a check box to the column at once, so the boxes stand in the order of the calls below.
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
    auto* buttons = new QDialogButtonBox(this);
    // An ActionRole button neither accepts nor rejects the box, so it stays open from one
    // replacement to the next. Close has the reject role and ends in reject().
    replaceButton_ = buttons->addButton(QStringLiteral("&Replace"), QDialogButtonBox::ActionRole);
    replaceButton_->setObjectName(QStringLiteral("replaceButton"));
    allButton_ = buttons->addButton(QStringLiteral("Replace &All"), QDialogButtonBox::ActionRole);
    allButton_->setObjectName(QStringLiteral("replaceAllButton"));
    closeButton_ = buttons->addButton(QDialogButtonBox::Close);
    closeButton_->setObjectName(QStringLiteral("replaceCloseButton"));
    // Enter replaces, as in the search boxes of other editors.
    replaceButton_->setDefault(true);
    column->addWidget(buttons);
    connect(replaceButton_, &QPushButton::clicked, this, [this] { replaceOne(); });
    connect(allButton_, &QPushButton::clicked, this, [this] { replaceAll(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &ReplaceDialog::reject);

    progress_ = new QTimer(this);
    progress_->setInterval(ProgressInterval);
    connect(progress_, &QTimer::timeout, this, [this] {
        // 3,000,000 of 4,000,000 bytes gives 75. The number stops at 99, since the search is over
        // only when searchEnded() runs, and that ends this timer.
        const auto percent = total_ ? static_cast<int>(100 * static_cast<double>(done_.load()) / static_cast<double>(total_)) : 0;
        result_->setText(QStringLiteral("Searching: %1% (Escape stops).").arg(std::min(percent, 99)));
    });
}

// A std::thread destroyed while joinable ends the program, and the worker uses the replacer and
// the frozen text, so it is stopped and waited for before the members go.
ReplaceDialog::~ReplaceDialog()
{
    if (worker_.joinable()) {
        stop_ = true;
        worker_.join();
    }
}

// Returns when the box is closed; the caller then reads lastFind() and kept() from the fields,
// which still hold what was typed.
void ReplaceDialog::ask(const std::string& find, const Kept& kept)
{
    if (!find.empty())
        find_->setText(QString::fromStdString(find));
    replacement_->setText(kept.replacement);
    matchCase_->setChecked(kept.matchCase);
    wholeWord_->setChecked(kept.wholeWord);
    expression_->setChecked(kept.expression);
    find_->selectAll();
    find_->setFocus();
    result_->hide();
    // A selection of more than one line is what Replace All works in.
    const auto selected = editor_->selectedRange();
    inSelection_->setEnabled(selected.has_value());
    // A selection within one line is more likely the text to find, so the box is left unticked for
    // it, though it can be ticked.
    inSelection_->setChecked(selected && editor_->textRange(selected->first, selected->second).find('\n') != std::string_view::npos);
    exec();
}

std::string ReplaceDialog::lastFind() const
{
    return find_->text().toStdString();
}

ReplaceDialog::Kept ReplaceDialog::kept() const
{
    return Kept{replacement_->text(), matchCase_->isChecked(), wholeWord_->isChecked(), expression_->isChecked()};
}

// During a search, Escape and the Stop button only ask the worker to stop; the box stays open and
// searchEnded() tells the result. A second Escape then closes it. The thread stays joinable until
// searchEnded() joins it, so the box cannot close between the worker's end and that call either.
void ReplaceDialog::reject()
{
    if (worker_.joinable()) {
        stop_ = true;
        return;
    }
    QDialog::reject();
}

ReplaceQuery ReplaceDialog::query() const
{
    return ReplaceQuery{find_->text().toStdString(), replacement_->text().toStdString(), matchCase_->isChecked(),
                        wholeWord_->isChecked(), expression_->isChecked()};
}

// Runs work on the text and then the follow-up, which is always called on the window's thread. A
// text of up to AtOnce bytes is done before this returns; a longer one goes to a worker thread,
// and this returns at once. So work must touch no widget, and both functions must own or share
// what they use. replacer_ must be set before the call.
void ReplaceDialog::search(std::function<void(std::string_view text)> work, std::function<void(bool stopped)> then)
{
    // Both are reset before the replacer gets their addresses, or a stop from the last search
    // would end this one too.
    stop_ = false;
    done_ = 0;
    replacer_->watch({&stop_, &done_});
    if (editor_->length() <= AtOnce) {
        work(editor_->textView());
        then(false);
        return;
    }
    // Held still while the thread reads it; nothing else can change it while the box is up.
    frozen_ = editor_->freezeText();
    total_ = frozen_->bytes().size();
    // Stored before the thread starts, since searchEnded() takes it from here.
    then_ = std::move(then);
    showSearching(true);
    // The text the worker reads belongs to frozen_, which is therefore kept until the thread has
    // been joined.
    worker_ = std::thread([this, work = std::move(work), text = frozen_->bytes()] {
        work(text);
        // Goes on here; dropped when the box is gone by then.
        QMetaObject::invokeMethod(this, [this] { searchEnded(); }, Qt::QueuedConnection);
    });
}

// Runs on the window's thread. The order counts: the worker is joined before the frozen text it
// reads is let go, and that is let go before the follow-up, which may edit the document.
void ReplaceDialog::searchEnded()
{
    worker_.join();
    frozen_.reset();
    showSearching(false);
    // Moved into a local, so the results it shares are released when this returns.
    const std::function<void(bool)> then = std::move(then_);
    then(stop_.load());
}

// The one button serves as Close and as Stop, and both go through reject(). With the replace
// buttons disabled, no second search can start and replacer_ is not exchanged under the worker.
void ReplaceDialog::showSearching(bool searching)
{
    replaceButton_->setEnabled(!searching);
    allButton_->setEnabled(!searching);
    closeButton_->setText(searching ? QStringLiteral("&Stop") : QStringLiteral("&Close"));
    if (searching) {
        closeButton_->setFocus();
        result_->say(QStringLiteral("Searching (Escape stops)."));
        progress_->start();
    } else {
        progress_->stop();
    }
}

// Looks from the caret to the end, then once more from the top. With the caret at 500 and the only
// match at 40, the first find gives nothing, the second gives 40, and round adds "from the start
// again". An error or a stop skips the second find.
void ReplaceDialog::selectNext(bool replaced)
{
    struct Found {
        std::optional<TextReplacer::Match> match;
        bool round = false;
    };
    // Shared by both functions below, because this method may have returned long before the worker
    // writes the match.
    auto found = std::make_shared<Found>();
    const auto from = static_cast<std::size_t>(editor_->caretPosition());
    TextReplacer* replacer = replacer_.get();
    search(
        [replacer, found, from](std::string_view text) {
            found->match = replacer->find(text, from);
            if (!found->match && replacer->error().empty() && !replacer->wasStopped()) {
                found->match = replacer->find(text, 0);
                found->round = found->match.has_value();
            }
        },
        [this, found, replaced](bool stopped) {
            // A match that came in just as the search was stopped is not selected.
            if (found->match && !stopped) {
                editor_->selectMatch(static_cast<long>(found->match->start), static_cast<long>(found->match->end));
                result_->say(QStringLiteral("Found at line %1%2.")
                                 .arg(editor_->caretLine())
                                 .arg(found->round ? QStringLiteral(", from the start again") : QString()));
                return;
            }
            // The stop comes first and an error next, so that neither is told as a text not found.
            result_->say(stopped                         ? QStringLiteral("Stopped.")
                         : !replacer_->error().empty() ? QString::fromStdString(replacer_->error())
                         : replaced                     ? QStringLiteral("Replaced; no more matches.")
                                                        : QStringLiteral("Not found."));
        });
}

// The query is read anew at each press, so changed fields count at once; a faulty expression is
// told before the text is touched.
void ReplaceDialog::replaceOne()
{
    replacer_ = std::make_unique<TextReplacer>(query());
    if (!replacer_->error().empty()) {
        result_->say(QString::fromStdString(replacer_->error()));
        return;
    }
    // The selected text, when it is a match, is replaced first: looked for in the lines
    // it is on, no further.
    bool replaced = false;
    // In "PRINT A" with the A selected, 6 to 7, and A looked for, the match is 6 to 7 too and is
    // replaced. With the whole line selected, 0 to 7, the match starts at 6 and not at 0, so
    // nothing is replaced and the search just moves on.
    if (const auto selected = editor_->selectedRange()) {
        const std::string_view text = editor_->textView();
        // On the last line find_first_of() gives npos, the largest value, which min() turns into
        // the text's length.
        const std::size_t lineEnd = std::min(text.find_first_of("\r\n", static_cast<std::size_t>(selected->second)), text.size());
        const auto match = replacer_->find(text.substr(0, lineEnd), static_cast<std::size_t>(selected->first));
        if (match && static_cast<long>(match->start) == selected->first && static_cast<long>(match->end) == selected->second) {
            editor_->replaceRange(selected->first, selected->second, match->replacement);
            replaced = true;
        }
    }
    selectNext(replaced);
}

// The worker only computes the replacements; the document is changed in one go at the end, so a
// stop or an error leaves it as it was.
void ReplaceDialog::replaceAll()
{
    replacer_ = std::make_unique<TextReplacer>(query());
    if (!replacer_->error().empty()) {
        result_->say(QString::fromStdString(replacer_->error()));
        return;
    }
    long start = 0;
    long end = editor_->length();
    // Without a ticked box or a selection the range stays the whole text.
    if (inSelection_->isEnabled() && inSelection_->isChecked())
        if (const auto selected = editor_->selectedRange())
            std::tie(start, end) = *selected;
    auto all = std::make_shared<TextReplacer::All>();
    TextReplacer* replacer = replacer_.get();
    // For a selection from 100 to 250 the replacer sees just those 150 bytes, and start, 100, goes
    // to applyReplaceAll() so that the result lands there.
    search(
        [replacer, all, start, end](std::string_view text) {
            *all = replacer->replaceAll(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
        },
        [this, all, start](bool stopped) {
            // Tested before all is used, since a stopped search may have gone through only part of
            // the text.
            if (stopped || replacer_->wasStopped()) {
                result_->say(QStringLiteral("Stopped; nothing was replaced."));
                return;
            }
            if (!replacer_->error().empty()) {
                result_->say(QString::fromStdString(replacer_->error()) + QStringLiteral(" Nothing was replaced."));
                return;
            }
            result_->say(matchesReplaced(editor_->applyReplaceAll(start, std::move(*all))));
        });
}
