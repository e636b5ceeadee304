// SPDX-License-Identifier: GPL-3.0-or-later
// What the source editor keeps up with as the text changes: change bars, lines whose
// trailing blanks are due for trimming, the line-number width, the bold brackets.
#include "editor/source_editor.h"

#include "editor/block_folding.h"
#include "editor/text/text_rules.h"

#include <QPainter>

namespace {

constexpr std::size_t BracketSearchLimit = 1 << 20;
constexpr long SteadyCaretLine = 1 << 20;
// Removed text is kept for its report up to this size; beyond it only its length.
constexpr long RemovedTextLimit = 1 << 20;
constexpr long ModifiedColor = 0x0000E9FC; // a yellow, as 0x00BBGGRR
constexpr long SavedColor = 0x00008000;    // green

} // namespace

void SourceEditor::onModified(int position, int type, int length, int token)
{
    if (loading_)
        return;
    if (type & SC_MOD_CONTAINER) {
        // Many edits made at once, to be undone or made again once Scintilla's undo or
        // redo is over.
        if (type & (SC_PERFORMED_UNDO | SC_PERFORMED_REDO))
            manyEditsDue_ = ManyEditsDue{token, (type & SC_PERFORMED_UNDO) != 0};
        return;
    }
    longestLineCache_ = -1;
    forgetColumnsFrom(position);
    const bool byUndo = (type & (SC_PERFORMED_UNDO | SC_PERFORMED_REDO)) || (makingManyEdits_ > 0 && manyEditsByUndo_);
    if (!byUndo && makingManyEdits_ == 0)
        forgetUndoneManyEdits();
    // The bold brackets move with the text around them.
    for (long& bold : boldPositions_) {
        if (bold < position)
            continue;
        if (type & SC_MOD_BEFOREINSERT)
            bold += length;
        else if (type & SC_MOD_BEFOREDELETE)
            bold = bold < position + length ? -1 : bold - length;
    }
    const std::uint8_t flags = byUndo ? LineMarks::Modified : LineMarks::Modified | LineMarks::Edited;
    if (type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)) {
        emit aboutToChange();
        movePlaces(position, type & SC_MOD_BEFOREINSERT ? length : 0, type & SC_MOD_BEFOREDELETE ? length : 0);
        if (!errorMarks_.empty()) {
            const long first = SendScintilla(SCI_LINEFROMPOSITION, position);
            const long last = type & SC_MOD_BEFOREDELETE ? SendScintilla(SCI_LINEFROMPOSITION, position + length) : first;
            for (long line = SendScintilla(SCI_MARKERNEXT, first, 1 << ErrorMarker); line >= 0 && line <= last;
                 line = SendScintilla(SCI_MARKERNEXT, line + 1, 1 << ErrorMarker))
                errorLineEdited(line);
        }
    }
    if (type & SC_MOD_BEFOREINSERT) {
        reportEdits();
        const long line = SendScintilla(SCI_LINEFROMPOSITION, position);
        pendingChanges_.push_back({true, position, length, position == SendScintilla(SCI_POSITIONFROMLINE, line), byUndo, {}});
        pendingChanges_.back().partOfMany = makingManyEdits_ > 0;
    } else if (type & SC_MOD_BEFOREDELETE) {
        reportEdits();
        // Reported once it is gone; its bytes only while they are still here.
        std::string removed;
        if (keepsRemovedText_ && length <= RemovedTextLimit)
            removed = rangeBytes(position, position + length);
        pendingChanges_.push_back({false, position, length, false, byUndo, std::move(removed)});
        const long line = SendScintilla(SCI_LINEFROMPOSITION, position);
        const long joined = SendScintilla(SCI_LINEFROMPOSITION, position + length) - line;
        folding_->linesChanged(line, -joined);
        // Many edits at once mark their lines themselves, once they are all made.
        if (makingManyEdits_ == 0) {
            lineMarks_.linesJoined(line, joined);
            lineMarks_.set(line, line, flags);
            // Blanks that undo or redo put back are not trimmed again.
            if (byUndo)
                lineMarks_.clear(line, LineMarks::Edited);
        }
    }
}

void SourceEditor::markPendingChanges() const
{
    // An insertion's lines are marked once it is in place: whole lines that went in
    // before a line move that line down unchanged.
    for (PendingChange& insert : pendingChanges_) {
        if (!insert.isInsert || insert.marked)
            continue;
        insert.marked = true;
        const long first = SendScintilla(SCI_LINEFROMPOSITION, insert.position);
        long last = SendScintilla(SCI_LINEFROMPOSITION, insert.position + insert.length);
        const long added = last - first;
        const char lastByte = insert.length > 0
                                  ? static_cast<char>(SendScintilla(SCI_GETCHARAT, insert.position + insert.length - 1))
                                  : 0;
        folding_->linesChanged(first, added);
        if (insert.partOfMany)
            continue;
        if (insert.atLineStart && added > 0 && (lastByte == '\n' || lastByte == '\r')) {
            lineMarks_.linesInserted(first - 1, added);
            --last;
        } else {
            lineMarks_.linesInserted(first, added);
        }
        lineMarks_.set(first, last, insert.byUndo ? LineMarks::Modified : LineMarks::Modified | LineMarks::Edited);
        if (insert.byUndo)
            for (long line = first; line <= last; ++line)
                lineMarks_.clear(line, LineMarks::Edited);
        viewport()->update(changeBarsRect());
    }
}

void SourceEditor::reportEdits()
{
    if (pendingChanges_.empty())
        return;
    markPendingChanges();
    // Listeners hear of every change in order, once it is in place. Taken out first:
    // a listener may ask for the changes to be reported again.
    std::vector<PendingChange> changes;
    changes.swap(pendingChanges_);
    for (const PendingChange& change : changes) {
        if (change.isInsert)
            emit textInserted(change.position, rangeBytes(change.position, change.position + change.length));
        else
            emit textRemoved(change.position, change.length, change.removed);
    }
    viewport()->update(changeBarsRect());
}

QRect SourceEditor::changeBarsRect() const
{
    long x = 0;
    for (int margin = 0; margin < 3; ++margin)
        x += SendScintilla(SCI_GETMARGINWIDTHN, margin);
    return QRect(int(x), 0, 2, viewport()->height());
}

void SourceEditor::paintChangeBars()
{
    // The marks are the text's put aside, not the preview's.
    if (isPreviewing())
        return;
    const auto [first, last] = documentLinesOnScreen();
    const auto marks = lineMarks_.range(first, last + 2);
    if (marks.empty())
        return;
    const int x = changeBarsRect().x();
    QPainter painter(viewport());
    for (const auto& [line, flags] : marks) {
        if (!(flags & (LineMarks::Modified | LineMarks::Saved)))
            continue;
        const long top = SendScintilla(SCI_POINTYFROMPOSITION, 0UL, SendScintilla(SCI_POSITIONFROMLINE, line));
        const long height = SendScintilla(SCI_TEXTHEIGHT, line);
        const long colour = (flags & LineMarks::Modified) ? ModifiedColor : SavedColor;
        painter.fillRect(QRect(x, int(top), 2, int(height)),
                         QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)));
    }
}

void SourceEditor::paintEvent(QPaintEvent* event)
{
    emit aboutToPaint();
    reportEdits();
    QsciScintillaBase::paintEvent(event);
    paintChangeBars();
}

void SourceEditor::onUpdateUi(int updated)
{
    if (updated & SC_UPDATE_CONTENT)
        updateLineNumberWidth();
    afterInput();
}

void SourceEditor::afterInput()
{
    // A preview is only read: the marks, the caret's line and the brackets kept here are
    // the text's put aside.
    if (isPreviewing())
        return;
    reportEdits();
    revealCaretLine();
    const long line = SendScintilla(SCI_LINEFROMPOSITION, caretPlace().position);
    if (line != lastCaretLine_) {
        const long left = lastCaretLine_;
        lastCaretLine_ = line;
        if (lineMarks_.flags(left) & LineMarks::Edited)
            trimLine(left);
        if (folding_->isFolded(line))
            emit said(QStringLiteral("Line %1 is folded: %2 lines hidden. Alt+Shift+Delete unfolds it.")
                          .arg(line + 1)
                          .arg(folding_->blockLength(line)));
    }
    updateBracketHighlight();
    updateCaretBlink(line);
    const Place caret = caretPlace();
    if (caret.position != reportedCaret_.position || caret.virtualSpace != reportedCaret_.virtualSpace) {
        reportedCaret_ = caret;
        emit caretMoved();
    }
}

void SourceEditor::updateCaretBlink(long line)
{
    // Scintilla redraws a line from its start up to where it is shown, so each blink
    // of a caret far along a line of megabytes costs seconds. There the caret stays lit.
    if (caretPeriod_ < 0)
        caretPeriod_ = SendScintilla(SCI_GETCARETPERIOD);
    const long period = SendScintilla(SCI_LINELENGTH, line) > SteadyCaretLine ? 0 : caretPeriod_;
    if (SendScintilla(SCI_GETCARETPERIOD) != period)
        SendScintilla(SCI_SETCARETPERIOD, period);
}

void SourceEditor::trimLine(long line)
{
    // Not while a save reads the text: the line stays due for trimming.
    if (frozen_ > 0)
        return;
    lineMarks_.clear(line, LineMarks::Edited);
    const std::string_view bytes = lineBytes(line);
    std::size_t kept = bytes.size();
    while (kept > 0 && (bytes[kept - 1] == ' ' || bytes[kept - 1] == '\t'))
        --kept;
    if (kept == bytes.size())
        return;
    const long start = SendScintilla(SCI_POSITIONFROMLINE, line);
    SendScintilla(SCI_SETTARGETRANGE, start + static_cast<long>(kept), start + static_cast<long>(bytes.size()));
    SendScintilla(SCI_REPLACETARGET, 0UL, "");
    // Removing the blanks marked the line as edited again.
    lineMarks_.clear(line, LineMarks::Edited);
}

void SourceEditor::setBold(long position, bool bold)
{
    if (position < 0 || position >= SendScintilla(SCI_GETLENGTH))
        return;
    const long style = SendScintilla(SCI_GETSTYLEAT, position);
    const bool isBold = style >= BoldTwinOffset && style < 2 * BoldTwinOffset;
    if (bold == isBold || style >= 2 * BoldTwinOffset)
        return;
    // Styling moves Scintilla's "styled up to" mark; put it back where it was.
    const long styledTo = SendScintilla(SCI_GETENDSTYLED);
    SendScintilla(SCI_STARTSTYLING, static_cast<unsigned long>(position), 0L);
    SendScintilla(SCI_SETSTYLING, 1, bold ? style + BoldTwinOffset : style - BoldTwinOffset);
    SendScintilla(SCI_STARTSTYLING, static_cast<unsigned long>(styledTo), 0L);
}

void SourceEditor::updateBracketHighlight()
{
    std::array<long, 2> found{-1, -1};
    const long caret = caretPlace().position;
    // The character after the caret first, then the one before it.
    for (long at : {caret, caret - 1}) {
        if (const auto partner = bracketPartner(at)) {
            found = {at, *partner};
            break;
        }
    }
    if (found == boldPositions_)
        return; // restyling the same brackets would make Scintilla lay out their line again
    for (long position : boldPositions_)
        setBold(position, false);
    boldPositions_ = found;
    for (long position : boldPositions_)
        setBold(position, true);
}

std::optional<long> SourceEditor::bracketPartner(long at) const
{
    const long length = SendScintilla(SCI_GETLENGTH);
    if (at < 0 || at >= length)
        return std::nullopt;
    const char c = static_cast<char>(SendScintilla(SCI_GETCHARAT, at));
    if (!isHighlightedBracket(c))
        return std::nullopt;
    if (c == '\'' || c == '"') {
        const long line = SendScintilla(SCI_LINEFROMPOSITION, at);
        const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, line);
        if (const auto index = matchingQuote(lineBytes(line), static_cast<std::size_t>(at - lineStart)))
            return lineStart + static_cast<long>(*index);
        return std::nullopt;
    }
    const long from = std::max(0L, at - static_cast<long>(BracketSearchLimit));
    const long to = std::min(length, at + static_cast<long>(BracketSearchLimit) + 1);
    if (const auto index = matchingBracket(rangeBytes(from, to),
                                           static_cast<std::size_t>(at - from), BracketSearchLimit))
        return from + static_cast<long>(*index);
    return std::nullopt;
}

void SourceEditor::restoreBracketHighlight(long start, long end)
{
    for (long position : boldPositions_)
        if (position >= start && position < end)
            setBold(position, true);
}
