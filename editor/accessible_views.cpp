// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/accessible_views.h"

#include "editor/scintilla_bytes.h"
#include "editor/source_editor.h"
#include "editor/text/text_rules.h"

#include <Qsci/qsciscintillabase.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

using S = QsciScintillaBase;

// Changes larger than this are announced by the caret alone.
constexpr std::size_t AnnouncedTextLimit = 1 << 20;

// Qt's accessibility bridge is on (with a screen reader, or always when asked to be).
bool bridgeOn = false;
// And a client has asked something of a view: only then do the views keep an index,
// removed text and announcements. A bridge that is on with nobody reading costs
// nothing more than its own work.
bool active = false;

void clientAsked();

// How far into the text offsets are counted without the character index.
constexpr long UnindexedReach = 64 << 10;

// What we keep about a view: whether it holds a character index, and what was last
// announced of its caret and selection.
class ViewAccessibility : public QObject {
public:
    ViewAccessibility(QsciScintillaBase* view, bool editable) : QObject(view), view_(view), editable_(editable)
    {
        views().push_back(this);
        connect(view, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
            if (active && (updated & QsciScintillaBase::SC_UPDATE_SELECTION))
                announceCaret();
        });
        if (auto* editor = qobject_cast<SourceEditor*>(view)) {
            // The index belongs to Scintilla's document: a new one has none.
            connect(editor, &SourceEditor::documentReplaced, this, [this] {
                indexed_ = false;
                lastCaret_ = -1;
                lastSelection_ = {-1, -1};
            });
            connect(editor, &SourceEditor::textInserted, this,
                    [view](long position, std::string_view bytes) { announceInserted(view, position, bytes); });
            connect(editor, &SourceEditor::textRemoved, this,
                    [view](long position, long length, std::string_view removed) {
                        announceRemoved(view, position, length, removed);
                    });
        }
        if (active)
            activate(true);
    }
    ~ViewAccessibility() override
    {
        views().erase(std::remove(views().begin(), views().end(), this), views().end());
    }

    static std::vector<ViewAccessibility*>& views()
    {
        static std::vector<ViewAccessibility*> all;
        return all;
    }
    static ViewAccessibility* of(const QsciScintillaBase* view)
    {
        for (ViewAccessibility* each : views())
            if (each->view_ == view)
                return each;
        return nullptr;
    }

    bool editable() const { return editable_; }

    // While a client reads: removed text kept for the announcement of its removal. The
    // index is made when first needed, and given up with the rest.
    void activate(bool on)
    {
        if (!on && indexed_) {
            view_->SendScintilla(S::SCI_RELEASELINECHARACTERINDEX, S::SC_LINECHARACTERINDEX_UTF32);
            indexed_ = false;
        }
        if (auto* editor = qobject_cast<SourceEditor*>(view_))
            editor->keepRemovedText(on);
    }

    void ensureIndex()
    {
        if (indexed_)
            return;
        // Nothing but a client's question or an announcement to a client needs it.
        clientAsked();
        view_->SendScintilla(S::SCI_ALLOCATELINECHARACTERINDEX, S::SC_LINECHARACTERINDEX_UTF32);
        indexed_ = true;
    }

    // Character offsets and byte positions. Near the start of the text they are counted
    // without the index, so that a document just opened is read from its start (the
    // caret there, its line) without waiting for an index of the whole text.
    long characterCount()
    {
        ensureIndex();
        return characterOf(view_->SendScintilla(S::SCI_GETLENGTH));
    }
    long characterOf(long position)
    {
        if (!indexed_ && position >= 0 && position <= UnindexedReach) {
            clientAsked();
            return view_->SendScintilla(S::SCI_COUNTCHARACTERS, 0L, position);
        }
        ensureIndex();
        const long line = view_->SendScintilla(S::SCI_LINEFROMPOSITION, position);
        const long start = view_->SendScintilla(S::SCI_POSITIONFROMLINE, line);
        return view_->SendScintilla(S::SCI_INDEXPOSITIONFROMLINE, line, S::SC_LINECHARACTERINDEX_UTF32) +
               view_->SendScintilla(S::SCI_COUNTCHARACTERS, start, position);
    }
    long positionOf(long character)
    {
        if (!indexed_ && character >= 0 && character <= UnindexedReach) {
            clientAsked();
            // Past the end of the text, Scintilla answers 0: the index then says where it is.
            const long position = view_->SendScintilla(S::SCI_POSITIONRELATIVE, 0L, character);
            if ((position > 0 || character == 0) && position <= UnindexedReach)
                return position;
        }
        ensureIndex();
        character = std::clamp(character, 0L, characterCount());
        const long line = view_->SendScintilla(S::SCI_LINEFROMINDEXPOSITION, character, S::SC_LINECHARACTERINDEX_UTF32);
        const long start = view_->SendScintilla(S::SCI_POSITIONFROMLINE, line);
        const long into = character - view_->SendScintilla(S::SCI_INDEXPOSITIONFROMLINE, line, S::SC_LINECHARACTERINDEX_UTF32);
        const long position = view_->SendScintilla(S::SCI_POSITIONRELATIVE, start, into);
        return position > 0 || into == 0 ? position : view_->SendScintilla(S::SCI_GETLENGTH);
    }

    void announceCaret()
    {
        const long caret = characterOf(view_->SendScintilla(S::SCI_GETCURRENTPOS));
        if (caret != lastCaret_) {
            lastCaret_ = caret;
            QAccessibleTextCursorEvent event(view_, static_cast<int>(caret));
            QAccessible::updateAccessibility(&event);
        }
        const long start = characterOf(view_->SendScintilla(S::SCI_GETSELECTIONSTART));
        const long end = characterOf(view_->SendScintilla(S::SCI_GETSELECTIONEND));
        if (start != lastSelection_.first || end != lastSelection_.second) {
            lastSelection_ = {start, end};
            QAccessibleTextSelectionEvent event(view_, static_cast<int>(start), static_cast<int>(end));
            QAccessible::updateAccessibility(&event);
        }
    }

private:
    QsciScintillaBase* view_;
    bool editable_;
    bool indexed_ = false;
    long lastCaret_ = -1;
    std::pair<long, long> lastSelection_{-1, -1};
};

// Text for assistive technology: one character per character as Scintilla counts them,
// so that offsets into it are character offsets; a byte that is not valid UTF-8 stands
// as U+FFFD, and a NUL as U+2400.
QString textOf(std::string_view bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = characterLength(bytes, at);
        const auto lead = static_cast<unsigned char>(bytes[at]);
        if (length == 1 && lead >= 0x80) {
            text += QChar(QChar::ReplacementCharacter);
        } else if (lead == 0) {
            // The accessibility bus carries text as strings that end at a NUL: the
            // symbol for it stands in its place, as the view draws a mark for it.
            text += QChar(0x2400);
        } else if (length == 1) {
            text += QChar(lead);
        } else {
            char32_t code = lead & (0x7F >> length);
            for (std::size_t k = 1; k < length; ++k)
                code = (code << 6) | (static_cast<unsigned char>(bytes[at + k]) & 0x3F);
            text += QString::fromUcs4(&code, 1);
        }
        at += length;
    }
    return text;
}

constexpr long MostBytesPerAnswer = 4L << 20;

class ViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface, public QAccessibleEditableTextInterface {
public:
    explicit ViewAccessible(QsciScintillaBase* view) : QAccessibleWidget(view, QAccessible::EditableText), view_(view) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface && state().editable)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiLine = true;
        state.selectableText = true;
        const bool readOnly = !helper() || !helper()->editable() || view_->SendScintilla(S::SCI_GETREADONLY);
        state.readOnly = readOnly;
        state.editable = !readOnly;
        return state;
    }

    // Text.
    int characterCount() const override { return count(); }
    QString text(int startOffset, int endOffset) const override
    {
        const long start = position(startOffset);
        long end = position(endOffset);
        // An answer has to reach the reader within its time limit (Orca waits 0.8 s) and
        // within the bus's size limit (beyond it, the bus cuts the program off, and every
        // later question fails): a longer span is answered with its first characters, up to
        // this many bytes of text. The rest is there to be asked for by offsets.
        if (end - start > MostBytesPerAnswer)
            end = position(character(start + MostBytesPerAnswer));
        return end > start ? textOf(bytes(start, end)) : QString();
    }
    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return text(0, count());
        return QAccessibleWidget::text(type);
    }
    int cursorPosition() const override { return character(view_->SendScintilla(S::SCI_GETCURRENTPOS)); }
    void setCursorPosition(int offset) override { select(offset, offset); }

    int selectionCount() const override
    {
        int count = 0;
        for (long i = 0, n = view_->SendScintilla(S::SCI_GETSELECTIONS); i < n; ++i)
            count += view_->SendScintilla(S::SCI_GETSELECTIONNEND, i) > view_->SendScintilla(S::SCI_GETSELECTIONNSTART, i);
        return count;
    }
    // A column block is one selection per line.
    void selection(int index, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        int found = 0;
        for (long i = 0, n = view_->SendScintilla(S::SCI_GETSELECTIONS); i < n; ++i) {
            const long start = view_->SendScintilla(S::SCI_GETSELECTIONNSTART, i);
            const long end = view_->SendScintilla(S::SCI_GETSELECTIONNEND, i);
            if (end <= start)
                continue;
            if (found++ == index) {
                *startOffset = character(start);
                *endOffset = character(end);
                return;
            }
        }
    }
    void addSelection(int startOffset, int endOffset) override { select(startOffset, endOffset); }
    void setSelection(int, int startOffset, int endOffset) override { select(startOffset, endOffset); }
    void removeSelection(int) override { setCursorPosition(cursorPosition()); }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const override
    {
        const auto [start, end] = unitAt(offset, boundary);
        return spanText(start, end, startOffset, endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const override
    {
        const long at = unitAt(offset, boundary).first;
        if (at <= 0)
            return spanText(0, 0, startOffset, endOffset);
        const auto [start, end] = unitAt(static_cast<int>(at - 1), boundary);
        return spanText(start, end, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const override
    {
        const long at = unitAt(offset, boundary).second;
        if (at >= count())
            return spanText(count(), count(), startOffset, endOffset);
        const auto [start, end] = unitAt(static_cast<int>(at), boundary);
        return spanText(start, end, startOffset, endOffset);
    }

    QRect characterRect(int offset) const override
    {
        const long at = position(offset);
        const long x = view_->SendScintilla(S::SCI_POINTXFROMPOSITION, 0UL, at);
        const long y = view_->SendScintilla(S::SCI_POINTYFROMPOSITION, 0UL, at);
        const long line = view_->SendScintilla(S::SCI_LINEFROMPOSITION, at);
        const long next = view_->SendScintilla(S::SCI_POSITIONAFTER, at);
        long width = 0;
        if (next > at && view_->SendScintilla(S::SCI_LINEFROMPOSITION, next) == line)
            width = view_->SendScintilla(S::SCI_POINTXFROMPOSITION, 0UL, next) - x;
        if (width <= 0)
            width = view_->SendScintilla(S::SCI_TEXTWIDTH, S::STYLE_DEFAULT, " ");
        const QPoint topLeft = view_->viewport()->mapToGlobal(QPoint(static_cast<int>(x), static_cast<int>(y)));
        return QRect(topLeft, QSize(static_cast<int>(width), static_cast<int>(view_->SendScintilla(S::SCI_TEXTHEIGHT, line))));
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = view_->viewport()->mapFromGlobal(point);
        const long at = view_->SendScintilla(S::SCI_POSITIONFROMPOINTCLOSE, local.x(), local.y());
        return at < 0 ? -1 : character(at);
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        view_->SendScintilla(S::SCI_SCROLLRANGE, position(endIndex), position(startIndex));
    }
    // The text has no attributes; the run that holds an offset is its line (readers
    // build what they speak from runs, so a run must cover the character asked for).
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        const auto [start, end] = unitAt(offset, QAccessible::LineBoundary);
        *startOffset = static_cast<int>(start);
        *endOffset = static_cast<int>(std::max(end, std::min<long>(count(), start + 1)));
        return {};
    }

    // Editing (the editor only).
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, {}); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        if (!state().editable)
            return;
        const long start = position(startOffset);
        const long end = std::max(start, position(endOffset));
        const QByteArray bytes = text.toUtf8();
        view_->SendScintilla(S::SCI_SETTARGETRANGE, start, end);
        view_->SendScintilla(S::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
        // Announced now, not at the next drawing.
        if (auto* editor = qobject_cast<SourceEditor*>(view_))
            editor->reportEdits();
    }

private:
    ViewAccessibility* helper() const { return ViewAccessibility::of(view_); }
    int count() const { return helper() ? static_cast<int>(helper()->characterCount()) : 0; }
    int character(long at) const { return helper() ? static_cast<int>(helper()->characterOf(at)) : 0; }
    long position(int offset) const { return helper() ? helper()->positionOf(offset) : 0; }

    std::string_view bytes(long start, long end) const
    {
        return scintillaBytes(view_, start, end);
    }

    QString spanText(long start, long end, int* startOffset, int* endOffset) const
    {
        *startOffset = static_cast<int>(start);
        *endOffset = static_cast<int>(end);
        return text(static_cast<int>(start), static_cast<int>(end));
    }

    // The span of characters of a kind that holds an offset: a word runs from its start
    // to the next word's (see wordStartAtOrBefore); a line to the start of the next; a
    // sentence is a line (the text is a program); a paragraph is a run of lines that are
    // not blank.
    std::pair<long, long> unitAt(int offset, QAccessible::TextBoundaryType boundary) const
    {
        // Offsets past the end mean the end. The whole text's count is asked for only
        // where the answer needs it (it waits for the index).
        const long length = view_->SendScintilla(S::SCI_GETLENGTH);
        const long at = position(std::max(offset, 0));
        const long character = this->character(at);
        const long total = at >= length ? character : -1;
        switch (boundary) {
        case QAccessible::CharBoundary:
            return {character, at < length ? character + 1 : character};
        case QAccessible::WordBoundary: {
            // As AT-SPI counts words (its word-start boundary, which Qt's bridge asks for):
            // from the start of a word to the start of the next, the blanks and other
            // characters after a word with it; before the first word, from the start.
            if (at >= length)
                return {character, character};
            return {this->character(wordStartAtOrBefore(at)), this->character(wordStartAfter(at))};
        }
        case QAccessible::SentenceBoundary:
        case QAccessible::LineBoundary: {
            const long line = view_->SendScintilla(S::SCI_LINEFROMPOSITION, at);
            return {this->character(view_->SendScintilla(S::SCI_POSITIONFROMLINE, line)),
                    this->character(lineEnd(line))};
        }
        case QAccessible::ParagraphBoundary: {
            long first = view_->SendScintilla(S::SCI_LINEFROMPOSITION, at);
            long last = first;
            const long lines = view_->SendScintilla(S::SCI_GETLINECOUNT);
            if (!blank(first)) {
                while (first > 0 && !blank(first - 1))
                    --first;
                while (last + 1 < lines && !blank(last + 1))
                    ++last;
            }
            return {this->character(view_->SendScintilla(S::SCI_POSITIONFROMLINE, first)), this->character(lineEnd(last))};
        }
        case QAccessible::NoBoundary:
            return {0, total >= 0 ? total : count()};
        }
        return {character, character};
    }
    // Words are runs of word characters, as Scintilla's word moves see them.
    bool wordCharacterAt(long at) const
    {
        return at < view_->SendScintilla(S::SCI_GETLENGTH) && view_->SendScintilla(S::SCI_WORDENDPOSITION, at, 1L) > at;
    }
    long wordStartAtOrBefore(long at) const
    {
        if (!wordCharacterAt(at)) {
            // Back over what is no word, to the end of the word before.
            while (at > 0) {
                const long before = view_->SendScintilla(S::SCI_POSITIONBEFORE, at);
                if (wordCharacterAt(before))
                    break;
                at = before;
            }
            if (at == 0)
                return 0;
            at = view_->SendScintilla(S::SCI_POSITIONBEFORE, at);
        }
        return view_->SendScintilla(S::SCI_WORDSTARTPOSITION, at, 1L);
    }
    long wordStartAfter(long at) const
    {
        const long length = view_->SendScintilla(S::SCI_GETLENGTH);
        if (wordCharacterAt(at))
            at = view_->SendScintilla(S::SCI_WORDENDPOSITION, at, 1L);
        while (at < length && !wordCharacterAt(at))
            at = view_->SendScintilla(S::SCI_POSITIONAFTER, at);
        return at;
    }
    // Where the line after a line starts; the text's end after the last.
    long lineEnd(long line) const
    {
        return line + 1 < view_->SendScintilla(S::SCI_GETLINECOUNT) ? view_->SendScintilla(S::SCI_POSITIONFROMLINE, line + 1)
                                                                   : view_->SendScintilla(S::SCI_GETLENGTH);
    }
    bool blank(long line) const
    {
        return view_->SendScintilla(S::SCI_GETLINEINDENTPOSITION, line) == view_->SendScintilla(S::SCI_GETLINEENDPOSITION, line);
    }

    void select(int startOffset, int endOffset)
    {
        const long anchor = position(startOffset);
        const long caret = position(endOffset);
        if (auto* editor = qobject_cast<SourceEditor*>(view_)) {
            editor->selectMatch(anchor, caret);
            return;
        }
        view_->SendScintilla(S::SCI_SETSEL, anchor, caret);
        view_->SendScintilla(S::SCI_CHOOSECARETX);
    }

    QsciScintillaBase* view_;
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("SourceEditor") && className != QLatin1String("OutputPane"))
        return nullptr;
    auto* view = qobject_cast<QsciScintillaBase*>(object);
    return view ? new ViewAccessible(view) : nullptr;
}

class ActivationObserver : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool on) override { assistiveTechnologyChanged(on); }
};

} // namespace

namespace {

void clientAsked()
{
    if (active || !bridgeOn)
        return;
    active = true;
    for (ViewAccessibility* view : ViewAccessibility::views())
        view->activate(true);
}

} // namespace

bool assistiveTechnologyActive()
{
    return active;
}

void assistiveTechnologyChanged(bool on)
{
    bridgeOn = on;
    if (on || !active)
        return;
    // The views give up their index and what they kept.
    active = false;
    for (ViewAccessibility* view : ViewAccessibility::views())
        view->activate(false);
}

void makeAccessible(QsciScintillaBase* view, bool editable)
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        // Installed after QScintilla's own, so asked first.
        QAccessible::installFactory(accessibleFactory);
        static ActivationObserver observer;
        QAccessible::installActivationObserver(&observer);
        bridgeOn = bridgeOn || QAccessible::isActive();
    }
    new ViewAccessibility(view, editable);
}

void announceInserted(QsciScintillaBase* view, long position, std::string_view bytes)
{
    if (!active)
        return;
    ViewAccessibility* helper = ViewAccessibility::of(view);
    if (!helper)
        return;
    if (bytes.size() <= AnnouncedTextLimit) {
        QAccessibleTextInsertEvent event(view, static_cast<int>(helper->characterOf(position)), textOf(bytes));
        QAccessible::updateAccessibility(&event);
    }
    helper->announceCaret();
}

void announceRemoved(QsciScintillaBase* view, long position, long length, std::string_view removed)
{
    if (!active)
        return;
    ViewAccessibility* helper = ViewAccessibility::of(view);
    if (!helper)
        return;
    if (length > 0 && removed.size() == static_cast<std::size_t>(length)) {
        QAccessibleTextRemoveEvent event(view, static_cast<int>(helper->characterOf(position)), textOf(removed));
        QAccessible::updateAccessibility(&event);
    }
    helper->announceCaret();
}
