// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/word_completion.h"

#include "colouring/basic_scanner.h"
#include "colouring/token_kind.h"
#include "colouring/word_completions.h"
#include "editor/source_editor.h"

#include <QKeyEvent>
#include <QListWidget>

#include <algorithm>

namespace {

using S = QsciScintillaBase;

// How far around the word its names are looked for, each way.
constexpr long LookAround = 512 << 10;
// A word typed further along a line than this opens no list by itself.
constexpr long LongestLineLookedAt = 64 << 10;
// Rows the list shows at most.
constexpr int ShownRows = 8;

// The range test comes before the cast, which would otherwise cut U+0141 down to the byte of an A.
// Empty text, as many non-character keys give, is no name.
bool isNameText(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 128 && isCompletionNameByte(static_cast<char>(c.unicode()));
    });
}

} // namespace

WordCompletion::WordCompletion(SourceEditor* editor, const KeywordList& keywords)
    : QObject(editor), editor_(editor), keywords_(keywords)
{
    // A child of the viewport, so the positions Scintilla gives in show() serve as its coordinates
    // unchanged, and Qt deletes it with its parent.
    list_ = new QListWidget(editor->viewport());
    list_->setObjectName(QStringLiteral("completionList"));
    list_->setAccessibleName(QStringLiteral("Completions"));
    // Without focus, the list leaves the keys with the editor, so typing can go on while it is
    // open.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setUniformItemSizes(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->hide();
    // The clicked row is made current first, because accept() takes the current item.
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        list_->setCurrentItem(item);
        accept();
    });
}

bool WordCompletion::isOpen() const
{
    return list_->isVisible();
}

// Walks back over name bytes from the caret, at most 256 bytes and never past the line's start,
// then drops leading digits. With the caret at 10 after "x = 10prin" it gives 6 and "prin"; after
// "123" it gives the caret itself and an empty word.
std::pair<long, std::string> WordCompletion::wordBeforeCaret() const
{
    const long caret = editor_->caretPosition();
    const long lineStart = editor_->lineStartPosition(editor_->lineOfPosition(caret));
    const std::string_view line = editor_->textRange(std::max(lineStart, caret - 256), caret);
    std::size_t start = line.size();
    while (start > 0 && isCompletionNameByte(line[start - 1]))
        --start;
    // A name begins with a letter or _.
    while (start < line.size() && line[start] >= '0' && line[start] <= '9')
        ++start;
    return {caret - static_cast<long>(line.size() - start), std::string(line.substr(start))};
}

// The word at the caret is left out of both texts, including its part after the caret, so it
// cannot be offered as its own completion: in "pri|nt" the text before ends ahead of "pri" and the
// text after begins behind "nt".
std::vector<std::string> WordCompletion::candidates(const std::string& prefix, long wordStart) const
{
    const long caret = editor_->caretPosition();
    long wordEnd = caret;
    const long length = editor_->SendScintilla(S::SCI_GETLENGTH);
    while (wordEnd < length && isCompletionNameByte(static_cast<char>(editor_->SendScintilla(S::SCI_GETCHARAT, wordEnd))))
        ++wordEnd;
    // Whole lines around the word, as far as the completion looks.
    const long from = editor_->lineStartPosition(editor_->lineOfPosition(std::max(0L, wordStart - LookAround)));
    const long toLine = editor_->lineOfPosition(std::min(length, wordEnd + LookAround));
    // The last line has no following line start, so the range then ends with the text.
    const long to = toLine + 1 < editor_->SendScintilla(S::SCI_GETLINECOUNT) ? editor_->lineStartPosition(toLine + 1) : length;
    const std::string before(editor_->textRange(from, wordStart));
    const std::string after(editor_->textRange(wordEnd, to));
    return wordCompletions(prefix, before, after, keywords_);
}

void WordCompletion::complete()
{
    if (!show(true)) {
        const auto [start, prefix] = wordBeforeCaret();
        emit editor_->said(prefix.empty() ? QStringLiteral("Type the start of a word to complete it.")
                                          : QStringLiteral("Nothing completes \"%1\".").arg(QString::fromStdString(prefix)));
        return;
    }
    // A single candidate is taken at once; show() has already made row 0 current, which accept()
    // relies on.
    if (list_->count() == 1)
        accept();
}

// Fills or refreshes the list for the word at the caret and returns whether it is open afterwards.
// Typing and deleting call it again with false, and it closes the list when no candidates are
// left.
bool WordCompletion::show(bool asked)
{
    const auto [start, prefix] = wordBeforeCaret();
    const std::vector<std::string> found = prefix.empty() ? std::vector<std::string>{} : candidates(prefix, start);
    // Nothing to offer, or only the word as it is.
    const auto same = [&](const std::string& word) {
        return word.size() == prefix.size() &&
               std::equal(word.begin(), word.end(), prefix.begin(), [](char a, char b) { return std::toupper(a) == std::toupper(b); });
    };
    // With "PRINT" typed and only "Print" found, an unasked list closes, since the word is
    // complete. An asked one stays, so that accepting it can still change the letters' case.
    if (found.empty() || (!asked && found.size() == 1 && same(found.front()))) {
        close();
        return false;
    }
    // Read before list_->show() makes it true. The two flags are set only on opening, so a refresh
    // while typing forgets neither that the list was asked for nor that the choice was moved.
    const bool opening = !isOpen();
    if (opening) {
        asked_ = asked;
        moved_ = false;
    }
    wordStart_ = start;
    prefix_ = prefix;
    // In the editor's font, at its zoom, so that the words look as they will in the text.
    QFont font = editor_->editorFont();
    // Scintilla's zoom is in points, so it adds to the font's size; the floor matters when zoomed
    // far out: 10 points at zoom -8 would be 2, and becomes 4.
    font.setPointSizeF(std::max(4.0, font.pointSizeF() + static_cast<double>(editor_->SendScintilla(S::SCI_GETZOOM))));
    list_->setFont(font);
    list_->clear();
    for (const std::string& word : found)
        list_->addItem(QString::fromStdString(word));
    list_->setCurrentRow(0);
    // Under the word, or over it where there is no room below.
    const int rowHeight = std::max(1, list_->sizeHintForRow(0));
    const int height = rowHeight * std::min(ShownRows, list_->count()) + 2 * list_->frameWidth();
    int width = 0;
    for (int row = 0; row < list_->count(); ++row)
        width = std::max(width, list_->fontMetrics().horizontalAdvance(list_->item(row)->text()));
    width += 2 * list_->frameWidth() + 24;
    const long x = editor_->SendScintilla(S::SCI_POINTXFROMPOSITION, 0UL, wordStart_);
    const long top = editor_->SendScintilla(S::SCI_POINTYFROMPOSITION, 0UL, wordStart_);
    const long lineHeight = editor_->SendScintilla(S::SCI_TEXTHEIGHT, editor_->lineOfPosition(wordStart_));
    const QRect view = editor_->viewport()->rect();
    // The list goes above only if it fits there whole. In a view 400 high, with the word's top at
    // 350, lines of 20 and a list of 100, the bottom would be 470, so y becomes 250. If neither
    // side has room it stays below.
    int y = static_cast<int>(top + lineHeight);
    if (y + height > view.height() && top - height >= 0)
        y = static_cast<int>(top) - height;
    // The inner max keeps the clamp's upper bound from going below 0 when the list is wider than
    // the view.
    list_->setGeometry(std::clamp(static_cast<int>(x), 0, std::max(0, view.width() - width)), y, width, height);
    list_->show();
    list_->raise();
    tellChosen(opening);
    return true;
}

// Rows count from 0 but are told from 1. Opening with three words says "Completions: 3. Print, 1
// of 3. Tab takes it, Escape closes."; later changes say only "Print, 1 of 3".
void WordCompletion::tellChosen(bool opened)
{
    const QString word = list_->currentItem() ? list_->currentItem()->text() : QString();
    const QString place = QStringLiteral("%1, %2 of %3").arg(word).arg(list_->currentRow() + 1).arg(list_->count());
    emit editor_->said(opened ? QStringLiteral("Completions: %1. %2. Tab takes it, Escape closes.").arg(list_->count()).arg(place)
                              : place);
}

// Stops at the ends without wrapping: from row 5 of eight, a page of 7 asks for 12 and gets 7. The
// list must hold a row, or the clamp's upper bound would be -1.
void WordCompletion::move(int rows)
{
    const int row = std::clamp(list_->currentRow() + rows, 0, list_->count() - 1);
    // Set even if the row stays the same, so pressing Up on the first row is enough for Enter to
    // accept it.
    moved_ = true;
    if (row == list_->currentRow())
        return;
    list_->setCurrentRow(row);
    tellChosen(false);
}

// The start and the word are copied before close(), because clearing the list deletes its items.
// The replaced range runs to the caret as it is now, so letters typed since the list opened are
// covered too.
void WordCompletion::accept()
{
    QListWidgetItem* item = list_->currentItem();
    const long start = wordStart_;
    const QByteArray word = item ? item->text().toUtf8() : QByteArray();
    close();
    if (word.isEmpty())
        return;
    editor_->replaceRange(start, editor_->caretPosition(), std::string_view(word.constData(), static_cast<std::size_t>(word.size())));
}

void WordCompletion::close()
{
    if (list_->isVisible())
        list_->hide();
    list_->clear();
}

// Returns true when the key is used up here and false when the editor is still to act on it, even
// if the list was closed on the way.
bool WordCompletion::takeKey(QKeyEvent* event)
{
    // The mask drops the keypad flag, so Enter on the keypad counts as a key without modifiers.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int page = ShownRows - 1;
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Up: move(-1); return true;
        case Qt::Key_Down: move(1); return true;
        case Qt::Key_PageUp: move(-page); return true;
        case Qt::Key_PageDown: move(page); return true;
        case Qt::Key_Tab: accept(); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter in a list that opened by itself and was not moved through closes it and stays
            // an ordinary Enter, so typing quickly to a line's end does not insert a completion.
            if (asked_ || moved_) {
                accept();
                return true;
            }
            close();
            return false;
        case Qt::Key_Escape: close(); return true;
        // The list stays open here; deletedBack() refreshes it for the shortened word.
        case Qt::Key_Backspace: return false;
        default: break;
        }
    }
    switch (event->key()) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta: case Qt::Key_AltGr:
        return false; // a modifier alone changes nothing yet
    default: break;
    }
    // Typing on narrows the list; anything else closes it and does what it does.
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier)) && isNameText(event->text()))
        return false;
    close();
    return false;
}

// Refreshes an open list, whatever was typed; only a closed one has to pass the tests for opening
// by itself.
void WordCompletion::textTyped(const QString& text)
{
    if (isOpen()) {
        show(false);
        return;
    }
    if (!automatic_ || !isNameText(text))
        return;
    // The third letter of a word, at its end, outside strings and comments.
    const auto [start, prefix] = wordBeforeCaret();
    const long caret = editor_->caretPosition();
    // Exactly three, so a list closed with Escape after "pri" does not come back when "n" follows.
    if (prefix.size() != 3 || caret - start != 3)
        return;
    if (caret < editor_->SendScintilla(S::SCI_GETLENGTH) &&
        isCompletionNameByte(static_cast<char>(editor_->SendScintilla(S::SCI_GETCHARAT, caret))))
        return;
    // The colouring's token the word ends, read from the line's start (the colours on
    // screen may not have caught up with the typing).
    const long lineStart = editor_->lineStartPosition(editor_->lineOfPosition(caret));
    if (caret - lineStart > LongestLineLookedAt)
        return;
    const std::string_view line = editor_->textRange(lineStart, caret);
    TokenKind last = TokenKind::Space;
    // Each token overwrites the last, and the text stops at the caret, so what remains is the kind
    // of the token the new letter belongs to.
    BasicScanner(keywords_).scan(line, [&](std::uint32_t, std::uint32_t, TokenKind kind) { last = kind; });
    if (last == TokenKind::Comment || last == TokenKind::String)
        return;
    show(false);
}

// Never opens a closed list. When the whole word has been deleted the prefix is empty, and show()
// closes the list.
void WordCompletion::deletedBack()
{
    if (isOpen())
        show(false);
}

QStringList WordCompletion::shown() const
{
    QStringList words;
    if (isOpen())
        for (int row = 0; row < list_->count(); ++row)
            words << list_->item(row)->text();
    return words;
}
