// SPDX-License-Identifier: GPL-3.0-or-later
// Cut, copy and paste. Other programs see plain text; pasting back into the editor
// keeps the selection mode: QScintilla marks column blocks itself, and whole-lines
// pieces carry a format of our own.
#include "editor/source_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace {

// Presence of this format on the clipboard is what makes pasteFromClipboard insert whole lines; a
// piece without it goes to SCI_PASTE. It holds the same UTF-8 bytes that are offered as plain
// text.
const QString LinesFormat = QStringLiteral("application/x-tembrabasic-editor-lines");

} // namespace

// Widens the selection to whole lines, the last line's own line end included. With "ab\n" and
// "cd\n" at the start of a longer text, a selection from 1 to 4 gives {0, 6}. The document's last
// line has no next line to measure to, so the range then stops at the text's length.
std::pair<long, long> SourceEditor::selectedLinesRange() const
{
    const long start = std::min(anchorPlace().position, caretPlace().position);
    const long end = std::max(anchorPlace().position, caretPlace().position);
    const long from = SendScintilla(SCI_POSITIONFROMLINE, SendScintilla(SCI_LINEFROMPOSITION, start));
    const long lastLine = SendScintilla(SCI_LINEFROMPOSITION, end);
    const long to = lastLine + 1 < SendScintilla(SCI_GETLINECOUNT) ? SendScintilla(SCI_POSITIONFROMLINE, lastLine + 1)
                                                                   : SendScintilla(SCI_GETLENGTH);
    return {from, to};
}

void SourceEditor::copyToClipboard()
{
    if (!hasSelection())
        return;
    if (activeSelectionMode() != SelectionMode::Lines) {
        SendScintilla(SCI_COPY);
        return;
    }
    const auto [from, to] = selectedLinesRange();
    const std::string_view text = rangeBytes(from, to);
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    auto* data = new QMimeData;
    data->setText(QString::fromUtf8(bytes));
    data->setData(LinesFormat, bytes);
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

void SourceEditor::cutToClipboard()
{
    if (!hasSelection())
        return;
    if (activeSelectionMode() != SelectionMode::Lines) {
        SendScintilla(SCI_CUT);
        return;
    }
    // Copying comes first, while the lines are still in the text; it changes nothing in the
    // document, so the range read next is the one that was copied.
    copyToClipboard();
    const auto [from, to] = selectedLinesRange();
    SendScintilla(SCI_SETTARGETRANGE, from, to);
    SendScintilla(SCI_REPLACETARGET, 0UL, "");
    // Leaves lines mode with the caret where the removed lines began.
    selectRange(SelectionMode::Normal, {from, 0}, {from, 0});
}

void SourceEditor::pasteFromClipboard()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasText() || data->text().isEmpty())
        return;
    if (!data->hasFormat(LinesFormat)) {
        // A column block with no extent is turned into a plain caret first; one with an extent is
        // left to SCI_PASTE.
        if (activeSelectionMode() == SelectionMode::Column && !hasSelection())
            clearColumnBlockForTyping();
        SendScintilla(SCI_PASTE);
        return;
    }
    // Whole lines go in before the caret line.
    const QByteArray bytes = data->data(LinesFormat);
    SendScintilla(SCI_BEGINUNDOACTION);
    if (activeSelectionMode() == SelectionMode::Column)
        clearColumnBlockForTyping();
    else if (hasSelection())
        SendScintilla(SCI_CLEAR);
    // Looked up after the deletion above, which may have moved the caret. With the caret at 12 in
    // a line starting at 10, six bytes go in at 10 and the caret ends at 16, the start of that
    // same line.
    const long at = SendScintilla(SCI_POSITIONFROMLINE, SendScintilla(SCI_LINEFROMPOSITION, caretPlace().position));
    SendScintilla(SCI_SETTARGETRANGE, at, at);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
    const long end = at + bytes.size();
    selectRange(SelectionMode::Normal, {end, 0}, {end, 0});
    SendScintilla(SCI_CHOOSECARETX);
    SendScintilla(SCI_ENDUNDOACTION);
}

// Joins the pieces of a multiple or column selection with CR LF and turns virtual space into real
// blanks.
std::string SourceEditor::selectedTextForSearch() const
{
    if (!hasSelection())
        return {};
    const long ranges = SendScintilla(SCI_GETSELECTIONS);
    std::string text;
    for (long range = 0; range < ranges; ++range) {
        Place start{SendScintilla(SCI_GETSELECTIONNSTART, range), 0};
        Place end{SendScintilla(SCI_GETSELECTIONNEND, range), 0};
        const long anchor = SendScintilla(SCI_GETSELECTIONNANCHOR, range);
        const long anchorSpace = SendScintilla(SCI_GETSELECTIONNANCHORVIRTUALSPACE, range);
        const long caretSpace = SendScintilla(SCI_GETSELECTIONNCARETVIRTUALSPACE, range);
        // Tells which end the anchor is, so each virtual space goes with its own end. When both
        // ends share one position, the smaller virtual space counts as the start.
        const bool anchorFirst = anchor == start.position && (anchor != end.position || anchorSpace <= caretSpace);
        start.virtualSpace = anchorFirst ? anchorSpace : caretSpace;
        end.virtualSpace = anchorFirst ? caretSpace : anchorSpace;
        if (range > 0)
            text += "\r\n";
        // Line ends inside the selection become CR LF.
        const std::string_view piece = rangeBytes(start.position, end.position);
        for (std::size_t i = 0; i < piece.size(); ++i) {
            if (piece[i] == '\r' || piece[i] == '\n') {
                // A CR LF pair is taken as one line end, so it is not doubled.
                if (piece[i] == '\r' && i + 1 < piece.size() && piece[i + 1] == '\n')
                    ++i;
                text += "\r\n";
            } else {
                text += piece[i];
            }
        }
        // Both ends at one position with virtual spaces 2 and 5 give 3 blanks; a start elsewhere
        // gives all 5.
        const long blanks = end.virtualSpace - (start.position == end.position ? start.virtualSpace : 0);
        if (blanks > 0)
            text.append(static_cast<std::size_t>(blanks), ' ');
    }
    return text;
}

void SourceEditor::selectMatch(long start, long end)
{
    selectRange(SelectionMode::Normal, {start, 0}, {end, 0});
    SendScintilla(SCI_CHOOSECARETX);
}
