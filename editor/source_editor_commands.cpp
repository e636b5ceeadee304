// SPDX-License-Identifier: GPL-3.0-or-later
// The source editor's key-map commands: caret moves, selections, editing, bookmarks.
#include "editor/source_editor.h"

#include "editor/block_folding.h"
#include "editor/word_completion.h"

#include "editor/text/text_rules.h"

namespace {

// Runs the editor's key-map commands on top of Scintilla. runAction takes each command and either
// sends a single Scintilla message or calls a method here. Most methods read the selection as two
// Places (anchorPlace, caretPlace), work out a new pair and hand it to selectRange, which also
// unfolds and scrolls to the caret. Columns count from 0 and include the blank columns past a
// line's end, so columnOf and placeAtColumn turn places into columns and back. Edits made of
// several steps share one UndoGroup, and positions are read again after each step that changes the
// text.
constexpr int BlockIndentWidth = 2;
// The caret may stand past the end of a line up to this column, or one column past
// the longest line when that is further.
constexpr long MaxLeftChar = 1024;

// Groups the edits of one command into one undo step.
class UndoGroup {
public:
    // The group lasts as long as this object, so an early return closes it too. The editor is not
    // owned and must outlive it.
    explicit UndoGroup(QsciScintillaBase* editor) : editor_(editor)
    {
        editor_->SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
    }
    ~UndoGroup() { editor_->SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION); }
    // A copy would end the same undo action a second time.
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;

private:
    QsciScintillaBase* editor_;
};

} // namespace

SourceEditor::SelectionMode SourceEditor::activeSelectionMode() const
{
    switch (SendScintilla(SCI_GETSELECTIONMODE)) {
    // A thin selection is a column block with no characters in it, so it still counts as Column.
    case SC_SEL_RECTANGLE:
    case SC_SEL_THIN: return SelectionMode::Column;
    case SC_SEL_LINES: return SelectionMode::Lines;
    default: return SelectionMode::Normal;
    }
}

SourceEditor::Place SourceEditor::anchorPlace() const
{
    // Scintilla keeps a column block as one selection per row. The main selection would give the
    // corner of just one row, so the block's own anchor is asked for.
    if (activeSelectionMode() == SelectionMode::Column)
        return {SendScintilla(SCI_GETRECTANGULARSELECTIONANCHOR), SendScintilla(SCI_GETRECTANGULARSELECTIONANCHORVIRTUALSPACE)};
    const long main = SendScintilla(SCI_GETMAINSELECTION);
    return {SendScintilla(SCI_GETSELECTIONNANCHOR, main), SendScintilla(SCI_GETSELECTIONNANCHORVIRTUALSPACE, main)};
}

SourceEditor::Place SourceEditor::caretPlace() const
{
    if (activeSelectionMode() == SelectionMode::Column)
        return {SendScintilla(SCI_GETRECTANGULARSELECTIONCARET), SendScintilla(SCI_GETRECTANGULARSELECTIONCARETVIRTUALSPACE)};
    const long main = SendScintilla(SCI_GETMAINSELECTION);
    return {SendScintilla(SCI_GETSELECTIONNCARET, main), SendScintilla(SCI_GETSELECTIONNCARETVIRTUALSPACE, main)};
}

long SourceEditor::columnOf(const Place& place) const
{
    return columnAt(place.position) + place.virtualSpace;
}

SourceEditor::Place SourceEditor::placeAtColumn(long line, long column) const
{
    const auto [position, reached] = positionAtColumn(line, column);
    // Only a line's end can have blanks after it. On a line of 4 letters, column 10 gives the end
    // position, reached 4 and virtual space 6. A column inside a tab stops before that column with
    // virtual space 0.
    const bool atLineEnd = position == SendScintilla(SCI_GETLINEENDPOSITION, line);
    return {position, atLineEnd && column > reached ? column - reached : 0};
}

bool SourceEditor::hasSelection() const
{
    const Place anchor = anchorPlace();
    const Place caret = caretPlace();
    // Two places past the end of the same line share a position and differ in virtual space alone.
    return anchor.position != caret.position || anchor.virtualSpace != caret.virtualSpace;
}

void SourceEditor::setStreamMode()
{
    // Setting a selection mode also makes later caret moves extend the selection; SCI_CANCEL stops
    // that and leaves the mode as set.
    if (SendScintilla(SCI_GETSELECTIONMODE) != SC_SEL_STREAM) {
        SendScintilla(SCI_SETSELECTIONMODE, SC_SEL_STREAM);
        SendScintilla(SCI_CANCEL);
    }
}

void SourceEditor::selectRange(SelectionMode mode, const Place& anchor, const Place& caret)
{
    if (mode == SelectionMode::Column) {
        // Setting a position resets its virtual space to 0, so each virtual space is sent after
        // its position. The same holds for SCI_SETSELECTION below.
        SendScintilla(SCI_SETRECTANGULARSELECTIONANCHOR, anchor.position);
        SendScintilla(SCI_SETRECTANGULARSELECTIONANCHORVIRTUALSPACE, anchor.virtualSpace);
        SendScintilla(SCI_SETRECTANGULARSELECTIONCARET, caret.position);
        SendScintilla(SCI_SETRECTANGULARSELECTIONCARETVIRTUALSPACE, caret.virtualSpace);
    } else {
        setStreamMode();
        // This message takes the caret first, then the anchor, and leaves one selection, which is
        // why the virtual spaces go to selection 0.
        SendScintilla(SCI_SETSELECTION, caret.position, anchor.position);
        SendScintilla(SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0, anchor.virtualSpace);
        SendScintilla(SCI_SETSELECTIONNCARETVIRTUALSPACE, 0, caret.virtualSpace);
        if (mode == SelectionMode::Lines) {
            // Set last, because setStreamMode above has put the mode back to stream. SCI_CANCEL
            // keeps the line mode but stops plain caret moves from extending it.
            SendScintilla(SCI_SETSELECTIONMODE, SC_SEL_LINES);
            SendScintilla(SCI_CANCEL);
        }
    }
    // A caret inside a folded block is unfolded first, so that scrolling has a visible line to go
    // to.
    revealCaretLine();
    SendScintilla(SCI_SCROLLCARET);
}

void SourceEditor::revealCaretLine()
{
    const long line = SendScintilla(SCI_LINEFROMPOSITION, caretPlace().position);
    if (!SendScintilla(SCI_GETLINEVISIBLE, line))
        folding_->reveal(line, line);
}

void SourceEditor::collapseToCaret()
{
    // Returning here keeps the horizontal position Scintilla remembers for moves up and down, so a
    // run of Up or Down across short lines returns to its column. Collapsing a selection sets that
    // position anew.
    if (activeSelectionMode() == SelectionMode::Normal && !hasSelection())
        return;
    const Place caret = caretPlace();
    selectRange(SelectionMode::Normal, caret, caret);
    SendScintilla(SCI_CHOOSECARETX);
}

void SourceEditor::clampVirtualSpace()
{
    const Place caret = caretPlace();
    if (caret.virtualSpace == 0)
        return;
    // From here on the column counts from 1, to compare with MaxLeftChar.
    const long column = columnOf(caret) + 1;
    if (column <= MaxLeftChar)
        return;
    // A negative cache means not measured yet. The walk over all lines happens only for a caret
    // beyond MaxLeftChar, so ordinary moves do not pay for it.
    if (longestLineCache_ < 0) {
        // Only lines of at least MaxLeftChar / TabWidth bytes can be that wide.
        longestLineCache_ = 0;
        const long lines = SendScintilla(SCI_GETLINECOUNT);
        for (long line = 0; line < lines; ++line) {
            // The length includes the line end: 127 bytes reach at most column 1016 and are
            // skipped, 128 bytes can reach 1024 and are measured.
            if (SendScintilla(SCI_LINELENGTH, line) * TabWidth < MaxLeftChar)
                continue;
            const long end = SendScintilla(SCI_GETCOLUMN, SendScintilla(SCI_GETLINEENDPOSITION, line));
            longestLineCache_ = std::max(longestLineCache_, end);
        }
    }
    const long limit = std::max(MaxLeftChar, longestLineCache_ + 1);
    if (column <= limit)
        return;
    Place clamped = caret;
    // Takes the excess off the blanks. With a line end at column 10 and 1020 blanks, the column is
    // 1031; at a limit of 1024 that is 7 too many, so 1013 blanks stay.
    clamped.virtualSpace = std::max(0L, caret.virtualSpace - (column - limit));
    const Place anchor = anchorPlace();
    const SelectionMode mode = activeSelectionMode();
    // Without a selection the anchor moves along with the caret; left behind, it would select the
    // columns just cut off.
    selectRange(mode, hasSelection() ? anchor : clamped, clamped);
}

// Moves without extending; runAction builds any selection afterwards from the anchor it saved.
void SourceEditor::moveCaret(EditorCommand command)
{
    switch (command) {
    case EditorCommand::Up: SendScintilla(SCI_LINEUP); break;
    case EditorCommand::Down: SendScintilla(SCI_LINEDOWN); break;
    case EditorCommand::Left: SendScintilla(SCI_CHARLEFT); break;
    case EditorCommand::Right: SendScintilla(SCI_CHARRIGHT); break;
    case EditorCommand::WordLeft: SendScintilla(SCI_WORDLEFT); break;
    case EditorCommand::WordRight: SendScintilla(SCI_WORDRIGHT); break;
    case EditorCommand::PageUp: SendScintilla(SCI_PAGEUP); break;
    case EditorCommand::PageDown: SendScintilla(SCI_PAGEDOWN); break;
    case EditorCommand::LineStart: SendScintilla(SCI_HOME); break;
    case EditorCommand::LineEnd: SendScintilla(SCI_LINEEND); break;
    case EditorCommand::EditorTop: SendScintilla(SCI_DOCUMENTSTART); break;
    case EditorCommand::EditorBottom: SendScintilla(SCI_DOCUMENTEND); break;
    case EditorCommand::PageTop:
    case EditorCommand::PageBottom: {
        const auto [first, last] = documentLinesOnScreen();
        // The caret keeps its column on the new line, standing in virtual space when that line is
        // shorter.
        const Place target = placeAtColumn(command == EditorCommand::PageTop ? first : last, columnOf(caretPlace()));
        selectRange(SelectionMode::Normal, target, target);
        break;
    }
    default: break;
    }
}

void SourceEditor::runAction(const EditorAction& action)
{
    using C = EditorCommand;
    switch (action.command) {
    case C::Up: case C::Down: case C::Left: case C::Right: case C::WordLeft: case C::WordRight:
    case C::PageUp: case C::PageDown: case C::PageTop: case C::PageBottom:
    case C::LineStart: case C::LineEnd: case C::EditorTop: case C::EditorBottom: {
        // The anchor is read before collapseToCaret discards it. The collapse is needed because
        // Scintilla's Left and Right on a selection go to its edge instead of moving one character
        // from the caret. As each extending move reads the anchor again, repeated presses grow the
        // selection from the same place.
        const Place anchor = anchorPlace();
        collapseToCaret();
        moveCaret(action.command);
        clampVirtualSpace();
        if (action.extend == Extend::Selection)
            selectRange(defaultMode_, anchor, caretPlace());
        else if (action.extend == Extend::Column)
            selectRange(SelectionMode::Column, anchor, caretPlace());
        break;
    }
    case C::ScrollUp: SendScintilla(SCI_LINESCROLLUP); break;
    case C::ScrollDown: SendScintilla(SCI_LINESCROLLDOWN); break;
    case C::ToggleMode:
        SendScintilla(SCI_EDITTOGGLEOVERTYPE);
        // The caret shape follows the state read back after the toggle: a block for overtyping, a
        // line for inserting.
        SendScintilla(SCI_SETCARETSTYLE, SendScintilla(SCI_GETOVERTYPE) ? CARETSTYLE_BLOCK : CARETSTYLE_LINE);
        break;
    case C::Copy: copyToClipboard(); break;
    case C::Cut: cutToClipboard(); break;
    case C::Paste: pasteFromClipboard(); break;
    case C::Undo: undoEdit(); break;
    case C::Redo: redoEdit(); break;
    case C::DeleteChar: SendScintilla(SCI_CLEAR); break;
    case C::DeleteLastChar: SendScintilla(SCI_DELETEBACK); break;
    case C::DeleteLastWord: SendScintilla(SCI_DELWORDLEFT); break;
    // Deletes up to the end of the word and leaves the blanks after it.
    case C::DeleteWord: SendScintilla(SCI_DELWORDRIGHTEND); break;
    case C::DeleteLine: SendScintilla(SCI_LINEDELETE); break;
    case C::DeleteEOL: SendScintilla(SCI_DELLINERIGHT); break;
    case C::LineBreak: lineBreak(); break;
    case C::InsertLine: insertLine(); break;
    case C::SelectAll:
        // Uses Normal mode whatever defaultMode_ is, and the caret ends at the end of the text,
        // which scrolls into view.
        selectRange(SelectionMode::Normal, {0, 0}, {SendScintilla(SCI_GETLENGTH), 0});
        break;
    case C::Tab: smartTab(); break;
    case C::ShiftTab: break;
    case C::BlockIndent: blockIndent(true); break;
    case C::BlockUnindent: blockIndent(false); break;
    case C::NormalSelect: setDefaultSelectionMode(SelectionMode::Normal); break;
    case C::ColumnSelect: setDefaultSelectionMode(SelectionMode::Column); break;
    case C::LineSelect: setDefaultSelectionMode(SelectionMode::Lines); break;
    case C::MatchBracket: matchBracket(); break;
    case C::GotoMarker: gotoBookmark(action.marker); break;
    case C::SetMarker: setBookmark(action.marker); break;
    case C::FoldToLevel: folding_->foldToLevel(action.marker); break;
    case C::FoldCurrent: folding_->foldAround(SendScintilla(SCI_LINEFROMPOSITION, caretPlace().position)); break;
    case C::UnfoldCurrent: folding_->unfoldAround(SendScintilla(SCI_LINEFROMPOSITION, caretPlace().position)); break;
    case C::Complete:
        // The editor may have no completion; the command then does nothing.
        if (completion_)
            completion_->complete();
        break;
    case C::Nothing: break;
    case C::ColumnModeSwitch: switchToColumnMode(); break;
    }
}

void SourceEditor::undoEdit()
{
    SendScintilla(SCI_UNDO);
    // Undoing a Replace All step only notes in manyEditsDue_ what is to be unmade, since Scintilla
    // takes no edits during an undo. The text changes here, so this comes before the caret's line
    // is read.
    makeDueManyEdits();
    // Undo restores the blanks of a trimmed line; the caret line the undo moved to is
    // not trimmed again behind it.
    lastCaretLine_ = SendScintilla(SCI_LINEFROMPOSITION, caretPlace().position);
}

void SourceEditor::redoEdit()
{
    SendScintilla(SCI_REDO);
    makeDueManyEdits();
    // As in undoEdit, the line the caret lands on counts as the last one, so the jump does not
    // trim the line it came from.
    lastCaretLine_ = SendScintilla(SCI_LINEFROMPOSITION, caretPlace().position);
}

void SourceEditor::clearColumnBlockForTyping()
{
    if (activeSelectionMode() != SelectionMode::Column)
        return;
    if (hasSelection())
        SendScintilla(SCI_CLEAR);
    // The block may still be in column mode after its text is gone, and caretPlace would then give
    // the block's corner. The main selection's own caret gives the row to type in, and the others
    // are dropped.
    const long main = SendScintilla(SCI_GETMAINSELECTION);
    const Place caret{SendScintilla(SCI_GETSELECTIONNCARET, main), SendScintilla(SCI_GETSELECTIONNCARETVIRTUALSPACE, main)};
    selectRange(SelectionMode::Normal, caret, caret);
}

void SourceEditor::lineBreak()
{
    UndoGroup group(this);
    clearColumnBlockForTyping();
    // The new line starts with the leading blanks of the line it breaks (those before
    // the caret).
    const long position = caretPlace().position;
    const long line = SendScintilla(SCI_LINEFROMPOSITION, position);
    const std::string_view bytes = lineBytes(line);
    const std::size_t offset = static_cast<std::size_t>(position - SendScintilla(SCI_POSITIONFROMLINE, line));
    std::size_t blanks = 0;
    // Stops at the caret, so that blanks after it are not doubled. With 4 leading blanks and the
    // caret after 2, the new line gets 2 and the 2 moved down with the text make 4 again.
    while (blanks < bytes.size() && blanks < offset && (bytes[blanks] == ' ' || bytes[blanks] == '\t'))
        ++blanks;
    // Copied, because the view points into text that the line break is about to change.
    const std::string indent(bytes.substr(0, blanks));
    SendScintilla(SCI_NEWLINE);
    if (!indent.empty())
        SendScintilla(SCI_REPLACESEL, indent.c_str());
    SendScintilla(SCI_CHOOSECARETX);
}

void SourceEditor::insertLine()
{
    UndoGroup group(this);
    clearColumnBlockForTyping();
    const Place caret = caretPlace();
    SendScintilla(SCI_NEWLINE);
    // Back to where the caret was before the break, virtual space included: the rest of the line
    // moves down and the caret stays. Unlike lineBreak, the new line gets no indent.
    selectRange(SelectionMode::Normal, caret, caret);
    SendScintilla(SCI_CHOOSECARETX);
}

void SourceEditor::smartTab()
{
    UndoGroup group(this);
    if (activeSelectionMode() == SelectionMode::Column)
        clearColumnBlockForTyping();
    else if (hasSelection())
        SendScintilla(SCI_CLEAR);

    const Place caret = caretPlace();
    const long column = columnOf(caret);
    const long line = SendScintilla(SCI_LINEFROMPOSITION, caret.position);
    // This tab stop is used when no line above offers a column. The search goes upwards, and the
    // nearest line with an answer wins.
    long target = nextTabStop(column, TabWidth);
    for (long above = line - 1; above >= 0; --above) {
        const long length = SendScintilla(SCI_LINELENGTH, above);
        // At column 40 a line of 5 bytes, line end included, reaches 40 at most and is passed over
        // without reading its text.
        if (length * TabWidth <= column)
            continue; // too short to reach beyond the caret column, whatever it holds
        if (const auto found = smartTabColumn(lineBytes(above), column, TabWidth)) {
            target = *found;
            break;
        }
    }
    // Leaves out virtual space, so the spaces also fill the gap behind the line. With the line
    // ending at column 4, the caret at 10 and the target 16, 12 spaces go in. The target must not
    // lie before this column, as the difference becomes an unsigned count.
    const long realColumn = columnAt(caret.position);
    const std::string spaces(static_cast<std::size_t>(target - realColumn), ' ');
    // An empty target makes this a plain insertion, also in overtype mode. It does not carry the
    // caret along, so the caret is placed after the spaces below.
    SendScintilla(SCI_SETTARGETRANGE, caret.position, caret.position);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(spaces.size()), spaces.c_str());
    const long end = caret.position + static_cast<long>(spaces.size());
    selectRange(SelectionMode::Normal, {end, 0}, {end, 0});
    SendScintilla(SCI_CHOOSECARETX);
}

void SourceEditor::blockIndent(bool indent)
{
    const Place anchor = anchorPlace();
    const Place caret = caretPlace();
    const long start = std::min(anchor.position, caret.position);
    const long end = std::max(anchor.position, caret.position);
    const long first = SendScintilla(SCI_LINEFROMPOSITION, start);
    long last = SendScintilla(SCI_LINEFROMPOSITION, end);
    // A selection that ends at the start of a line does not take that line along.
    if (last > first && end == SendScintilla(SCI_POSITIONFROMLINE, last) &&
        (end == anchor.position ? anchor.virtualSpace : caret.virtualSpace) == 0)
        --last;

    UndoGroup group(this);
    for (long line = first; line <= last; ++line) {
        // Asked for afresh on each line, since the edits to the lines before have shifted it.
        const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, line);
        const long indentEnd = SendScintilla(SCI_GETLINEINDENTPOSITION, line);
        if (indent) {
            // Scintilla leaves a caret or anchor standing exactly where text goes in
            // before it; here it moves on with the line's text.
            Place anchorNow = anchorPlace();
            Place caretNow = caretPlace();
            SendScintilla(SCI_SETTARGETRANGE, indentEnd, indentEnd);
            SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(BlockIndentWidth), "  ");
            const bool moveAnchor = anchorNow.position == indentEnd;
            const bool moveCaret = caretNow.position == indentEnd;
            if (moveAnchor || moveCaret) {
                // Read again after the insertion, because the place that was not at indentEnd may
                // have shifted. With the anchor at 20 and the caret at 50, inserting at 20 moves
                // the caret to 52, and the anchor is then set to 22.
                anchorNow = anchorPlace();
                caretNow = caretPlace();
                if (moveAnchor)
                    anchorNow.position = indentEnd + BlockIndentWidth;
                if (moveCaret)
                    caretNow.position = indentEnd + BlockIndentWidth;
                selectRange(activeSelectionMode(), anchorNow, caretNow);
            }
            continue;
        }
        const std::string_view leading = lineBytes(line).substr(0, static_cast<std::size_t>(indentEnd - lineStart));
        if (leading.empty())
            continue;
        if (leading.find('\t') == std::string_view::npos) {
            // A line with a single leading blank loses just that one.
            const long remove = std::min<long>(BlockIndentWidth, static_cast<long>(leading.size()));
            SendScintilla(SCI_SETTARGETRANGE, lineStart, lineStart + remove);
            SendScintilla(SCI_REPLACETARGET, 0UL, "");
        } else {
            // A tab is wider than the step: the leading blanks become spaces, 2 fewer.
            const long width = SendScintilla(SCI_GETCOLUMN, indentEnd);
            const std::string spaces(static_cast<std::size_t>(std::max(0L, width - BlockIndentWidth)), ' ');
            SendScintilla(SCI_SETTARGETRANGE, lineStart, indentEnd);
            SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(spaces.size()), spaces.c_str());
        }
    }
}

void SourceEditor::matchBracket()
{
    const long caret = caretPlace().position;
    // The character after the caret is tried first, then the one before it. When neither has a
    // partner, the caret and the remembered places stay as they are.
    for (long at : {caret, caret - 1}) {
        if (const auto partner = bracketPartner(at)) {
            // Called before the caret moves, so that going back returns to where the jump began.
            rememberPlace();
            selectRange(SelectionMode::Normal, {*partner, 0}, {*partner, 0});
            SendScintilla(SCI_CHOOSECARETX);
            return;
        }
    }
}

void SourceEditor::setBookmark(int bookmark)
{
    const Place caret = caretPlace();
    // Clearing the marker everywhere first keeps each bookmark on one line. The bookmark's number
    // serves as marker number and as index into bookmarkColumns_, so it must be 0 to 9.
    SendScintilla(SCI_MARKERDELETEALL, bookmark);
    SendScintilla(SCI_MARKERADD, SendScintilla(SCI_LINEFROMPOSITION, caret.position), bookmark);
    bookmarkColumns_[static_cast<std::size_t>(bookmark)] = columnOf(caret);
}

void SourceEditor::gotoBookmark(int bookmark)
{
    const long line = bookmarkLine(bookmark);
    if (line < 0)
        return;
    // The marker follows its line through edits, while the column stays as it was stored. If the
    // line is now shorter, the caret stands in virtual space at that column.
    const Place target = placeAtColumn(line, bookmarkColumns_[static_cast<std::size_t>(bookmark)]);
    rememberPlace();
    selectRange(SelectionMode::Normal, target, target);
    SendScintilla(SCI_CHOOSECARETX);
}

void SourceEditor::switchToColumnMode()
{
    // Both places are read before selectRange changes the mode, so the block spans the same two
    // corners as the selection did.
    selectRange(SelectionMode::Column, anchorPlace(), caretPlace());
}

void SourceEditor::setDefaultSelectionMode(SelectionMode mode)
{
    defaultMode_ = mode;
    // An existing selection takes the new mode at once; otherwise the mode shows when a later move
    // extends the selection.
    if (hasSelection())
        selectRange(mode, anchorPlace(), caretPlace());
    SendScintilla(SCI_CANCEL);
}

std::string_view SourceEditor::lineBytes(long line) const
{
    // Leaves out the line end characters. This is a view into the text, so a caller that edits
    // must first copy what it still needs.
    return rangeBytes(SendScintilla(SCI_POSITIONFROMLINE, line), SendScintilla(SCI_GETLINEENDPOSITION, line));
}
