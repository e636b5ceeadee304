// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/basic_highlighter.h"

#include "editor/scintilla_bytes.h"
#include "editor/source_editor.h"

#include <algorithm>

namespace {

// Past this many unstyled bytes before the screen, only the screen is styled at once.
constexpr long LazyDistance = 1 << 20;

// How far typed text is first looked around for the point where the colours meet the
// old ones again; the stretch doubles until they do or the line ends.
constexpr long TypedWindow = 256;

int plainStyle(int style)
{
    return style >= BoldTwinOffset && style < 2 * BoldTwinOffset ? style - BoldTwinOffset : style;
}

} // namespace

BasicHighlighter::BasicHighlighter(SourceEditor* editor, const KeywordList& keywords)
    : QObject(editor), editor_(editor), scanner_(keywords)
{
    editor_->SendScintilla(QsciScintillaBase::SCI_SETLEXER, QsciScintillaBase::SCLEX_CONTAINER);
    connect(editor_, &QsciScintillaBase::SCN_STYLENEEDED, this, [this](int position) { styleNeeded(position); });
    connect(editor_, &SourceEditor::aboutToPaint, this, [this] { beforePaint(); });
    connect(editor_, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                onModified(position, type, length);
            });
    connect(editor_, &SourceEditor::typed, this, [this](long start, long end) { styleTyped(start, end); });
    // The lexer belongs to Scintilla's document, and so do the stretches pending: another
    // document is coloured afresh as it is shown.
    connect(editor_, &SourceEditor::documentReplaced, this, [this] {
        editor_->SendScintilla(QsciScintillaBase::SCI_SETLEXER, QsciScintillaBase::SCLEX_CONTAINER);
        pending_.clear();
        editor_->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, 0UL, 0L);
    });
}

void BasicHighlighter::styleNeeded(long position)
{
    using S = QsciScintillaBase;
    long start = editor_->SendScintilla(S::SCI_GETENDSTYLED);
    if (position - start > LazyDistance) {
        const long screenStart = editor_->SendScintilla(S::SCI_POSITIONFROMLINE, editor_->documentLinesOnScreen().first);
        if (screenStart > start) {
            addPending(start, screenStart);
            start = screenStart;
        }
    }
    styleShownLines(start, position);
}

void BasicHighlighter::styleShownLines(long start, long end)
{
    using S = QsciScintillaBase;
    if (editor_->SendScintilla(S::SCI_GETALLLINESVISIBLE)) {
        styleLines(start, end);
        return;
    }
    const long lines = editor_->SendScintilla(S::SCI_GETLINECOUNT);
    const long length = editor_->SendScintilla(S::SCI_GETLENGTH);
    const long lastLine = editor_->SendScintilla(S::SCI_LINEFROMPOSITION, end);
    const auto lineStart = [&](long line) { return line < lines ? editor_->SendScintilla(S::SCI_POSITIONFROMLINE, line) : length; };
    const auto shown = [&](long line) { return editor_->SendScintilla(S::SCI_GETLINEVISIBLE, line) != 0; };
    std::vector<std::pair<long, long>> hidden;
    for (long line = editor_->SendScintilla(S::SCI_LINEFROMPOSITION, start); line <= lastLine;) {
        long next = line + 1;
        if (shown(line)) {
            while (next <= lastLine && shown(next))
                ++next;
            styleLines(lineStart(line), std::min(end, lineStart(next) - 1));
        } else {
            // Hidden up to the next line that shows.
            const long shownNext = editor_->SendScintilla(S::SCI_DOCLINEFROMVISIBLE, editor_->SendScintilla(S::SCI_VISIBLEFROMDOCLINE, line));
            next = shownNext > line ? std::min(shownNext, lastLine + 1) : lastLine + 1;
            hidden.push_back({lineStart(line), lineStart(next)});
        }
        line = next;
    }
    for (const auto& [from, to] : hidden)
        addPending(from, to);
    // Counted as styled up to the end, what is hidden there pending.
    const long to = lineStart(lastLine + 1);
    if (editor_->SendScintilla(S::SCI_GETENDSTYLED) < to)
        editor_->SendScintilla(S::SCI_STARTSTYLING, static_cast<unsigned long>(to), 0L);
}

void BasicHighlighter::recolour()
{
    pending_.clear();
    editor_->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, 0UL, 0L);
    editor_->viewport()->update();
}

void BasicHighlighter::addPending(long start, long end)
{
    pending_.push_back({start, end});
    std::sort(pending_.begin(), pending_.end());
    std::vector<std::pair<long, long>> merged;
    for (const auto& range : pending_) {
        if (!merged.empty() && range.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }
    pending_ = std::move(merged);
}

void BasicHighlighter::beforePaint()
{
    using S = QsciScintillaBase;
    if (pending_.empty())
        return;
    const long lines = editor_->SendScintilla(S::SCI_GETLINECOUNT);
    const auto [first, lastShown] = editor_->documentLinesOnScreen();
    const long last = std::min(lines - 1, lastShown + 2);
    const long from = editor_->SendScintilla(S::SCI_POSITIONFROMLINE, first);
    const long to = last + 1 < lines ? editor_->SendScintilla(S::SCI_POSITIONFROMLINE, last + 1)
                                     : editor_->SendScintilla(S::SCI_GETLENGTH);
    std::vector<std::pair<long, long>> kept;
    std::vector<std::pair<long, long>> toStyle;
    for (const auto& [start, end] : pending_) {
        if (end <= from || start >= to) {
            kept.push_back({start, end});
            continue;
        }
        // Whole lines of the stretch on screen are styled; the rest stays pending.
        const long styleFrom = std::max(start, from);
        const long styleTo = std::min(end, to);
        const long styledTo = editor_->SendScintilla(S::SCI_GETENDSTYLED);
        toStyle.push_back({styleFrom, styleTo});
        editor_->SendScintilla(S::SCI_STARTSTYLING, static_cast<unsigned long>(styledTo), 0L);
        if (start < from)
            kept.push_back({start, from});
        if (end > to)
            kept.push_back({to, end});
    }
    pending_ = std::move(kept);
    // Styled once the pending list holds what stays pending: what folded blocks hide
    // there goes back into it.
    for (const auto& [styleFrom, styleTo] : toStyle) {
        const long styledTo = editor_->SendScintilla(S::SCI_GETENDSTYLED);
        styleShownLines(styleFrom, styleTo - 1);
        editor_->SendScintilla(S::SCI_STARTSTYLING, static_cast<unsigned long>(styledTo), 0L);
    }
}

void BasicHighlighter::onModified(long position, int type, long length)
{
    if (type & QsciScintillaBase::SC_MOD_BEFOREINSERT)
        styledBeforeInsert_ = editor_->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
    if (pending_.empty())
        return;
    std::vector<std::pair<long, long>> moved;
    for (auto [start, end] : pending_) {
        if (type & QsciScintillaBase::SC_MOD_BEFOREINSERT) {
            if (start >= position)
                start += length;
            if (end > position)
                end += length;
        } else if (type & QsciScintillaBase::SC_MOD_BEFOREDELETE) {
            const auto shift = [position, length](long at) {
                return at <= position ? at : std::max(position, at - length);
            };
            start = shift(start);
            end = shift(end);
        } else {
            continue;
        }
        if (end > start)
            moved.push_back({start, end});
    }
    if (type & (QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE))
        pending_ = std::move(moved);
}

void BasicHighlighter::styleLines(long start, long end)
{
    using S = QsciScintillaBase;
    const long firstLine = editor_->SendScintilla(S::SCI_LINEFROMPOSITION, start);
    const long lastLine = editor_->SendScintilla(S::SCI_LINEFROMPOSITION, end);
    const long from = editor_->SendScintilla(S::SCI_POSITIONFROMLINE, firstLine);
    const long length = editor_->SendScintilla(S::SCI_GETLENGTH);
    const long to = lastLine + 1 < editor_->SendScintilla(S::SCI_GETLINECOUNT)
                        ? editor_->SendScintilla(S::SCI_POSITIONFROMLINE, lastLine + 1)
                        : length;
    if (to <= from)
        return;
    const std::string_view text = scintillaBytes(editor_, from, to);
    styles_.resize(text.size());
    scanner_.style(text, styles_.data());
    editor_->SendScintilla(S::SCI_STARTSTYLING, static_cast<unsigned long>(from), 0L);
    editor_->SendScintilla(S::SCI_SETSTYLINGEX, static_cast<unsigned long>(styles_.size()), styles_.data());
    editor_->restoreBracketHighlight(from, to);
}

void BasicHighlighter::styleTyped(long start, long end)
{
    // The rules start afresh at every blank outside strings and comments. The text is
    // scanned again from the last such blank before the typed text to the first one
    // after it that was a blank before too: from there on the old colours hold. Only
    // that stretch changes, so the line is laid out once, with its colours final.
    using S = QsciScintillaBase;
    const long inserted = end - start;
    const long styledEnd = styledBeforeInsert_ + inserted; // what was styled, where it is now
    if (styledBeforeInsert_ < start)
        return; // not styled yet: it is when it is drawn
    for (const auto& [pendingStart, pendingEnd] : pending_)
        if (pendingStart < styledEnd && pendingEnd > start - 1)
            return; // counted as styled but not styled: the old colours say nothing

    const long line = editor_->SendScintilla(S::SCI_LINEFROMPOSITION, start);
    const long lineStart = editor_->SendScintilla(S::SCI_POSITIONFROMLINE, line);
    const long lineEnd = std::min(styledEnd, line + 1 < editor_->SendScintilla(S::SCI_GETLINECOUNT)
                                                 ? editor_->SendScintilla(S::SCI_POSITIONFROMLINE, line + 1)
                                                 : editor_->SendScintilla(S::SCI_GETLENGTH));
    const auto styleAt = [this](long position) { return plainStyle(static_cast<int>(editor_->SendScintilla(S::SCI_GETSTYLEAT, position))); };
    const int blank = static_cast<int>(TokenKind::Space);

    // Back to a blank; inside a very long string or comment, back to the line's start.
    long from = start - 1;
    const long lookBack = std::max(lineStart, start - LazyDistance);
    while (from > lookBack && styleAt(from) != blank)
        --from;
    if (from < lineStart || styleAt(from) != blank)
        from = lineStart;

    for (long window = TypedWindow;; window *= 2) {
        const long to = std::min(lineEnd, end + window);
        const std::string_view text = scintillaBytes(editor_, from, to);
        styles_.resize(text.size());
        scanner_.style(text, styles_.data());
        long meet = -1;
        for (long at = end; at < to; ++at) {
            if (styles_[static_cast<std::size_t>(at - from)] == blank && styleAt(at) == blank) {
                meet = at;
                break;
            }
        }
        if (meet < 0 && to < lineEnd)
            continue;
        const long until = meet < 0 ? to : meet;
        editor_->SendScintilla(S::SCI_STARTSTYLING, static_cast<unsigned long>(from), 0L);
        editor_->SendScintilla(S::SCI_SETSTYLINGEX, static_cast<unsigned long>(until - from), styles_.data());
        editor_->restoreBracketHighlight(from, until);
        editor_->SendScintilla(S::SCI_STARTSTYLING, static_cast<unsigned long>(styledEnd), 0L);
        return;
    }
}
