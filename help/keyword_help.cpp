// SPDX-License-Identifier: GPL-3.0-or-later
#include "help/keyword_help.h"

#include "toolkit/gui/spoken_notice.h"
#include "tools/interpreters.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Shows help for a word as pages of HTML in a dialog, and keeps the pages shown as a history that
// can be walked both ways. A word or a followed link is first turned into a page from the manual's
// section, the short reference or a message, and go() adds that page to the history. showAt() then
// displays it and is the one place that moves the current index after construction, so text, title
// and button states stay in step. Texts and reference entries are escaped before they enter the
// HTML, while manual sections go in as the markup they already are.
QString escaped(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped();
}

} // namespace

KeywordHelp::KeywordHelp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("keywordHelp"));
    setWindowTitle(QStringLiteral("BASIC keywords"));
    resize(620, 480);
    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    back_ = new QPushButton(QStringLiteral("&Back"), this);
    back_->setObjectName(QStringLiteral("helpBack"));
    forward_ = new QPushButton(QStringLiteral("F&orward"), this);
    forward_->setObjectName(QStringLiteral("helpForward"));
    // Enter belongs to Find: neither button is the box's default.
    back_->setAutoDefault(false);
    forward_->setAutoDefault(false);
    auto* findLabel = new QLabel(QStringLiteral("F&ind:"), this);
    find_ = new QLineEdit(this);
    find_->setObjectName(QStringLiteral("helpFind"));
    find_->setAccessibleDescription(QStringLiteral("Enter finds the text in the help; Shift+Enter finds it backwards"));
    findLabel->setBuddy(find_);
    row->addWidget(back_);
    row->addWidget(forward_);
    row->addWidget(findLabel);
    row->addWidget(find_, 1);
    column->addLayout(row);
    text_ = new QTextBrowser(this);
    text_->setObjectName(QStringLiteral("helpText"));
    text_->setAccessibleName(QStringLiteral("Keyword help"));
    // With its own link handling off, the browser still reports each click through anchorClicked,
    // so followLink() alone decides what opens and the history here stays complete.
    text_->setOpenLinks(false);
    // Read from the keyboard too: the caret moves through the text.
    text_->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    column->addWidget(text_, 1);
    found_ = new SpokenNotice(this);
    found_->setObjectName(QStringLiteral("helpFound"));
    found_->hide();
    column->addWidget(found_);
    connect(back_, &QPushButton::clicked, this, [this] {
        if (at_ > 0)
            showAt(at_ - 1);
    });
    connect(forward_, &QPushButton::clicked, this, [this] {
        // Adding to the index rather than subtracting from the size keeps this right for an empty
        // history, where size minus one would wrap round to a huge unsigned number.
        if (at_ + 1 < pages_.size())
            showAt(at_ + 1);
    });
    connect(text_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { followLink(link); });
    // returnPressed carries no modifiers, so Shift is looked up when the signal arrives.
    connect(find_, &QLineEdit::returnPressed, this,
            [this] { find(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier); });
    // Its keys before the text's own (which keeps a history of its own on Alt+Left).
    text_->installEventFilter(this);
    find_->installEventFilter(this);
    back_->setEnabled(false);
    forward_->setEnabled(false);
}

// The anchors in the sections must belong to the HTML given with them, as both are used together
// at each lookup. Pages already in the history keep their text, since each holds its own copy.
void KeywordHelp::setManual(const QString& interpreter, std::string html, std::map<std::string, std::string> sections)
{
    interpreter_ = interpreter;
    manual_ = std::move(html);
    sections_ = std::move(sections);
}

KeywordHelp::Page KeywordHelp::pageOfSection(const std::string& anchor) const
{
    const std::string_view section = manualSection(manual_, anchor);
    // The section is a view into the manual's bytes; the conversion copies it, so the page does
    // not depend on them afterwards. The title is left empty for the caller to fill in.
    return {QString(), QString::fromUtf8(section.data(), static_cast<qsizetype>(section.size()))};
}

KeywordHelp::Page KeywordHelp::pageOfWord(const std::string& word) const
{
    if (word.empty())
        return {QStringLiteral("BASIC keywords"),
                QStringLiteral("<p>Put the caret on a keyword and press F1 to read what it does.</p>")};
    const std::string upper = keywordForm(word);
    const QString title = QStringLiteral("BASIC keywords: %1").arg(escaped(upper));
    // The lookup is exact, so a section is found only when its key is spelt as keywordForm() gives
    // the word.
    if (const auto section = sections_.find(upper); section != sections_.end()) {
        Page page = pageOfSection(section->second);
        page.title = title;
        page.html += QStringLiteral("<hr/><p>From %1's manual.</p>").arg(interpreter_.toHtmlEscaped());
        return page;
    }
    if (const KeywordReference::Entry* entry = reference_.find(upper)) {
        // One call fills all three places in a single pass, so a "%1" inside a syntax text is not
        // mistaken for a place to fill.
        QString html = QStringLiteral("<h2>%1</h2><p><code>%2</code></p><p>%3</p>")
                           .arg(escaped(upper), escaped(entry->syntax), escaped(entry->sentence));
        html += QStringLiteral("<hr/><p>From the editor's own short reference of the words of keywords.txt");
        if (!interpreter_.isEmpty())
            html += QStringLiteral(" (%1's manual has no section for it)").arg(interpreter_.toHtmlEscaped());
        html += QStringLiteral(".</p>");
        return {title, html};
    }
    QString who = QStringLiteral("the editor's reference of the words of keywords.txt");
    if (!interpreter_.isEmpty())
        who = QStringLiteral("%1's manual nor %2").arg(interpreter_.toHtmlEscaped(), who);
    return {title, QStringLiteral("<p>There is no help for \"%1\": neither %2 documents it.</p>").arg(escaped(word), who)};
}

void KeywordHelp::showWord(const std::string& word)
{
    go(pageOfWord(word));
    show();
    raise();
    activateWindow();
    text_->setFocus(Qt::OtherFocusReason);
}

// With pages A, B and C and A shown, going to D cuts the list to A, then appends D: the list is A,
// D and the index 1.
void KeywordHelp::go(Page page)
{
    // What was ahead of the page shown goes, as in a browser.
    if (!pages_.empty())
        pages_.resize(at_ + 1);
    pages_.push_back(std::move(page));
    showAt(pages_.size() - 1);
}

// The index must be below the number of pages; it is not checked here, so callers see to it.
void KeywordHelp::showAt(std::size_t index)
{
    at_ = index;
    const Page& page = pages_[at_];
    setWindowTitle(page.title.isEmpty() ? QStringLiteral("BASIC keywords") : page.title);
    text_->setHtml(page.html);
    text_->moveCursor(QTextCursor::Start);
    back_->setEnabled(at_ > 0);
    forward_->setEnabled(at_ + 1 < pages_.size());
}

void KeywordHelp::followLink(const QUrl& link)
{
    // A section of the manual: shown as a page of its own. Nothing else is opened.
    const std::string anchor = link.fragment().toStdString();
    // A link such as "#ref_print" passes: it is relative, has no path, and its fragment starts
    // with "ref_".
    if (link.isRelative() && link.path().isEmpty() && anchor.starts_with("ref_")) {
        Page page = pageOfSection(anchor);
        if (page.html.isEmpty())
            return;
        std::string word;
        // Several keywords may share a section; the loop runs on, so the last in the map's order
        // names the page. If ELSE and IF both lead to one anchor, the title says IF.
        for (const auto& [keyword, section] : sections_)
            if (section == anchor)
                word = keyword;
        page.title = QStringLiteral("BASIC keywords: %1").arg(QString::fromStdString(word.empty() ? anchor : word));
        go(std::move(page));
    }
}

void KeywordHelp::find(bool backwards)
{
    const QString wanted = find_->text();
    if (wanted.isEmpty())
        return;
    const QTextDocument::FindFlags flags = backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    // The search starts at the text's caret and a match becomes the selection, so pressing Enter
    // again goes on to the next one.
    bool found = text_->find(wanted, flags);
    if (!found) {
        // Round the text again, from its other end.
        const QTextCursor kept = text_->textCursor();
        text_->moveCursor(backwards ? QTextCursor::End : QTextCursor::Start);
        found = text_->find(wanted, flags);
        // The jump to the other end moved the caret; a failed search puts it and its selection
        // back where the reader was.
        if (!found)
            text_->setTextCursor(kept);
    }
    found_->say(found ? QStringLiteral("Found.") : QStringLiteral("\"%1\" is not in this help.").arg(wanted));
}

bool KeywordHelp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Arrow keys can carry the keypad modifier too, which would make the exact comparisons below
    // fail.
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        close();
        return true;
    }
    if (key->key() == Qt::Key_Left && modifiers == Qt::AltModifier) {
        // Clicking a disabled button does nothing, so the history's ends need no check here; the
        // key is still taken, which keeps the browser's own history out of it.
        back_->click();
        return true;
    }
    if (key->key() == Qt::Key_Right && modifiers == Qt::AltModifier) {
        forward_->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
