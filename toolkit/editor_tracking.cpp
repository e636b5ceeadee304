// SPDX-License-Identifier: GPL-3.0-or-later
// What the source editor keeps up with as the text changes: change bars, lines whose
// trailing blanks are due for trimming, the line-number width, the bold brackets.
#include "toolkit/source_editor.h"

#include "toolkit/editor_text_rules.h"

namespace {

// Two notifications drive this code. onModified hears of a change before it happens, moves the
// remembered bracket positions and marks or queues the lines concerned; onUpdateUi, once the text
// is settled, works off the queue, trims the line the caret has left and looks for a new bracket
// pair. Markers on the lines carry the state between the two: MarkerEdited says that a line is due
// for trimming. Bold is not a separate attribute but a second style number, BoldTwinOffset above
// the plain one.
constexpr std::size_t BracketSearchLimit = 1 << 20;

} // namespace

void SourceEditor::onModified(int position, int type, int length)
{
    if (loading_)
        return;
    longestLineCache_ = -1;
    const bool byUndo = type & (SC_PERFORMED_UNDO | SC_PERFORMED_REDO);
    // The bold brackets move with the text around them.
    for (long& bold : boldPositions_) {
        // This also skips -1, the value for no bracket. With a bracket at 10, deleting 3 bytes at
        // 4 moves it to 7; had it been at 5, it would go with the text and become -1.
        if (bold < position)
            continue;
        if (type & SC_MOD_BEFOREINSERT)
            bold += length;
        else if (type & SC_MOD_BEFOREDELETE)
            bold = bold < position + length ? -1 : bold - length;
    }
    if (type & SC_MOD_BEFOREINSERT) {
        // Earlier insertions are in place by now and this change is not, so their queued positions
        // still hold. Once it happens they could point to other lines.
        flushPendingChanges();
        // The inserted text is in place only after this notification; its lines are
        // marked at the next notification or when the view updates.
        pendingInserts_.push_back({position, byUndo ? -length - 1 : length});
    } else if (type & SC_MOD_BEFOREDELETE) {
        flushPendingChanges();
        // One line is enough: whatever the deletion joins ends up on the line where it starts.
        const long line = SendScintilla(SCI_LINEFROMPOSITION, position);
        markLines(line, line);
        if (byUndo)
            SendScintilla(SCI_MARKERDELETE, line, MarkerEdited);
    }
}

void SourceEditor::flushPendingChanges() const
{
    for (const auto& [position, signedLength] : pendingInserts_) {
        const bool byUndo = signedLength < 0;
        // Undo and redo are queued as -length - 1, which stays negative even for length 0: 3 is
        // stored as -4 and comes back as 3.
        const long length = byUndo ? -signedLength - 1 : signedLength;
        const long first = SendScintilla(SCI_LINEFROMPOSITION, position);
        const long last = SendScintilla(SCI_LINEFROMPOSITION, position + length);
        markLines(first, last);
        // Blanks that undo or redo put back are not trimmed again.
        if (byUndo)
            for (long line = first; line <= last; ++line)
                SendScintilla(SCI_MARKERDELETE, line, MarkerEdited);
    }
    pendingInserts_.clear();
}

void SourceEditor::markLines(long first, long last) const
{
    for (long line = first; line <= last; ++line) {
        // Scintilla adds a second copy of a marker already on the line, and a delete removes one
        // copy, so a marker is added only where it is absent.
        const long markers = SendScintilla(SCI_MARKERGET, line);
        if (!(markers & (1 << MarkerModified)))
            SendScintilla(SCI_MARKERADD, line, MarkerModified);
        if (markers & (1 << MarkerSaved))
            SendScintilla(SCI_MARKERDELETE, line, MarkerSaved);
        if (!(markers & (1 << MarkerEdited)))
            SendScintilla(SCI_MARKERADD, line, MarkerEdited);
    }
}

void SourceEditor::onUpdateUi(int updated)
{
    // This comes before the caret test below, which relies on MarkerEdited being on the lines just
    // typed.
    flushPendingChanges();
    if (updated & SC_UPDATE_CONTENT)
        updateLineNumberWidth();
    const long line = SendScintilla(SCI_LINEFROMPOSITION, caretPlace().position);
    if (line != lastCaretLine_) {
        const long left = lastCaretLine_;
        lastCaretLine_ = line;
        // The line left may no longer exist if the change removed lines at the end.
        if (left < SendScintilla(SCI_GETLINECOUNT) && (SendScintilla(SCI_MARKERGET, left) & (1 << MarkerEdited)))
            trimLine(left);
    }
    updateBracketHighlight();
}

void SourceEditor::trimLine(long line)
{
    SendScintilla(SCI_MARKERDELETE, line, MarkerEdited);
    const std::string_view bytes = lineBytes(line);
    std::size_t kept = bytes.size();
    while (kept > 0 && (bytes[kept - 1] == ' ' || bytes[kept - 1] == '\t'))
        --kept;
    if (kept == bytes.size())
        return;
    const long start = SendScintilla(SCI_POSITIONFROMLINE, line);
    // For "x = 1" with two blanks after it, kept is 5 of 7 bytes, and the target runs from start +
    // 5 to start + 7.
    SendScintilla(SCI_SETTARGETRANGE, start + static_cast<long>(kept), start + static_cast<long>(bytes.size()));
    SendScintilla(SCI_REPLACETARGET, 0UL, "");
    // Removing the blanks marked the line as edited again.
    flushPendingChanges();
    SendScintilla(SCI_MARKERDELETE, line, MarkerEdited);
}

void SourceEditor::setBold(long position, bool bold)
{
    if (position < 0 || position >= SendScintilla(SCI_GETLENGTH))
        return;
    const long style = SendScintilla(SCI_GETSTYLEAT, position);
    // Plain styles lie below BoldTwinOffset and their bold twins in the next range of the same
    // size. Styles beyond both have no twin and are left as they are.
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
    // The old pair is cleared before the new one is set; the other way round, a bracket in both
    // pairs would lose its bold.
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
        // The search works with offsets in the line: a quote at 120 on a line starting at 100 is
        // passed as 20, and an answer of 25 means 125.
        if (const auto index = matchingQuote(lineBytes(line), static_cast<std::size_t>(at - lineStart)))
            return lineStart + static_cast<long>(*index);
        return std::nullopt;
    }
    // The window reaches up to 1 MiB either way and includes the bracket itself, which bounds the
    // work per caret move in a large text.
    const long from = std::max(0L, at - static_cast<long>(BracketSearchLimit));
    const long to = std::min(length, at + static_cast<long>(BracketSearchLimit) + 1);
    const auto* text = reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, from, to - from));
    if (const auto index = matchingBracket(std::string_view(text, static_cast<std::size_t>(to - from)),
                                           static_cast<std::size_t>(at - from), BracketSearchLimit))
        return from + static_cast<long>(*index);
    return std::nullopt;
}

void SourceEditor::restoreBracketHighlight(long start, long end)
{
    // The end is exclusive. setBold reads the current style first, so a bracket that is still bold
    // is not shifted twice.
    for (long position : boldPositions_)
        if (position >= start && position < end)
            setBold(position, true);
}
