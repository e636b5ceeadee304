// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/editor_buffer.h"

#include "colouring/block_layout.h"
#include "colouring/keyword_list.h"
#include "colouring/line_numbers.h"
#include "colouring/procedures.h"
#include "document/document.h"
#include "editor/basic_highlighter.h"
#include "editor/block_folding.h"
#include "editor/source_editor.h"
#include "editor/text/text_search.h"
#include "editor/word_completion.h"

#include <algorithm>
#include <optional>
#include <utility>

// The order matters: the highlighter, the completion and the document are each built on `editor_`,
// so it has to exist first. `keywords` is kept as a reference, so the list must outlive the
// buffer.
EditorBuffer::EditorBuffer(QWidget* editorParent, const KeywordList& keywords, QObject* parent)
    : QObject(parent), keywords_(keywords)
{
    editor_ = new SourceEditor(editorParent);
    editor_->setObjectName(QStringLiteral("SynMemo1"));
    editor_->setAccessibleName(QStringLiteral("Source editor"));
    highlighter_ = new BasicHighlighter(editor_, keywords_);
    completion_ = new WordCompletion(editor_, keywords_);
    editor_->setWordCompletion(completion_);
    document_ = new Document(editor_, this);
    document_->setObjectName(QStringLiteral("document"));
}

// Left to the QObject base class, the document would go only after this destructor had run.
// Deleting a child takes it off its parent's list, so it is not deleted a second time.
EditorBuffer::~EditorBuffer()
{
    delete document_;
}

const std::string& EditorBuffer::currentFile() const
{
    return document_->currentFile();
}

bool EditorBuffer::isModified() const
{
    return document_->isModified();
}

bool EditorBuffer::isBusy() const
{
    return document_->isBusy();
}

long EditorBuffer::caretLine() const
{
    return editor_->caretLine();
}

long EditorBuffer::caretColumn() const
{
    return editor_->caretColumn();
}

long EditorBuffer::lines() const
{
    return editor_->lines();
}

void EditorBuffer::goToLine(long line, long column)
{
    editor_->goToLine(line, column);
}

QString EditorBuffer::placeOfLine(const QString& words, long line) const
{
    // The procedure the line is in, from the lines before it: a few thousand, a few
    // megabytes at most, so that it is said at once in any document.
    constexpr long LinesLookedAt = 5000;
    constexpr long BytesLookedAt = 4 << 20;
    // `line` counts from 1 and the editor's lines from 0, hence the `- 1`. The end of the line
    // itself is taken, so a line that opens a procedure is scanned along with those before it.
    const long end = editor_->lineEndPosition(line - 1);
    long first = std::max(0L, line - 1 - LinesLookedAt);
    // When those lines hold more than 4 MiB, the scan starts at the first whole line after the
    // point 4 MiB back. The cap at `line - 1` keeps the line itself in the scan even when it alone
    // is longer than that.
    if (end - editor_->lineStartPosition(first) > BytesLookedAt)
        first = std::min(line - 1, editor_->lineOfPosition(end - BytesLookedAt) + 1);
    ProcedureScan scan(keywords_);
    scan.feed(editor_->textRange(editor_->lineStartPosition(first), end));
    QString said = words + QStringLiteral(" %1").arg(line);
    // The scan knows nothing of what lies before its first line, so a procedure opened further
    // back is not named and only the words and the number are said.
    if (const std::optional<Procedure> procedure = scan.around())
        said += QStringLiteral(", ") + QString::fromStdString(procedure->title());
    return said;
}

std::string EditorBuffer::selectedTextForSearch() const
{
    return editor_->selectedTextForSearch();
}

// Searches from the caret, not from the start of the selection, so with the caret at the end of
// the last match a repeated search moves on to the next one. Without a match the caret and the
// selection stay as they were.
bool EditorBuffer::findForward(const std::string& text)
{
    const auto from = static_cast<std::size_t>(editor_->caretPosition());
    const auto match = findIgnoringCase(editor_->textView(), from, text);
    if (match)
        editor_->selectMatch(static_cast<long>(match->first), static_cast<long>(match->second));
    return match.has_value();
}

bool EditorBuffer::findBackward(const std::string& text)
{
    const std::optional<std::pair<long, long>> selected = editor_->selectedRange();
    // The selection's start is used because the caret stands at the end of a match just found:
    // searching back from there would find the same match again.
    const auto before = static_cast<std::size_t>(selected ? selected->first : editor_->caretPosition());
    const auto match = findIgnoringCaseBackwards(editor_->textView(), before, text);
    if (match)
        editor_->selectMatch(static_cast<long>(match->first), static_cast<long>(match->second));
    return match.has_value();
}

bool EditorBuffer::goBack()
{
    return editor_->goBack();
}

bool EditorBuffer::goForward()
{
    return editor_->goForward();
}

// The numbers are read from the whole text again at each call, so nothing has to be kept in step
// with edits.
std::optional<long> EditorBuffer::lineNumbered(long number) const
{
    return LineNumbers(editor_->textView()).lineOf(number);
}

bool EditorBuffer::isNumberedProgram() const
{
    // The first lines tell: a numbered program numbers them all.
    const long lines = std::min<long>(editor_->lines(), 50);
    return LineNumbers(editor_->textRange(0, editor_->lineEndPosition(lines - 1))).numbersMost();
}

std::string EditorBuffer::wordAtCaret() const
{
    // Plain ASCII ranges, whatever the locale: a byte of a non-ASCII letter ends the word.
    const auto isWord = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    };
    const long line = editor_->caretLine() - 1;
    const long start = editor_->lineStartPosition(line);
    const std::string_view text = editor_->textRange(start, editor_->lineEndPosition(line));
    // The offset of the caret in its line, kept at or below the length of the line's text so that
    // the tests below stay in range.
    auto at = static_cast<std::size_t>(std::min<long>(editor_->caretPosition() - start, static_cast<long>(text.size())));
    // In the word, or just after it.
    if ((at == text.size() || !isWord(text[at])) && at > 0 && isWord(text[at - 1]))
        --at;
    // Nothing is returned when the caret touches no word, as between two blanks or on an empty
    // line. With "PRINT x" and the caret at offset 5, the step back gives 4, and the loops below
    // widen that to 0 up to 5: "PRINT".
    if (at >= text.size() || !isWord(text[at]))
        return {};
    std::size_t first = at;
    while (first > 0 && isWord(text[first - 1]))
        --first;
    std::size_t end = at;
    while (end < text.size() && isWord(text[end]))
        ++end;
    return std::string(text.substr(first, end - first));
}

void EditorBuffer::recolour()
{
    highlighter_->recolour();
}

std::size_t EditorBuffer::indentBlocks()
{
    // The block indent of the key map's Ctrl+Shift+I: one level.
    constexpr int BlockIndent = 2;
    if (editor_->isReadOnly() || editor_->isFrozen())
        return 0;
    // Without a selection the whole text is laid out; with one, each line it touches is taken
    // whole.
    long firstLine = 0;
    long lastLine = editor_->lines() - 1;
    if (const auto selected = editor_->selectedRange()) {
        firstLine = editor_->lineOfPosition(selected->first);
        lastLine = editor_->lineOfPosition(selected->second);
        // A selection that ends at a line's start does not take that line.
        if (lastLine > firstLine && editor_->lineStartPosition(lastLine) == selected->second)
            --lastLine;
    }
    // The blocks open where the lines begin: the folds' record of them, once it is whole.
    BlockState entering;
    // From the first line no block can be open, so the default state serves. Further down, the
    // folds must be brought up to date before `stateAt`, or the state could be that of the text
    // before recent edits.
    if (firstLine > 0) {
        editor_->folding()->bringUpToDate();
        entering = editor_->folding()->stateAt(firstLine);
    }
    const long start = editor_->lineStartPosition(firstLine);
    // The range takes in the line break of the last line, except at the end of the text, where
    // there is no next line to start from.
    const long end = lastLine + 1 < editor_->lines() ? editor_->lineStartPosition(lastLine + 1)
                                                     : static_cast<long>(editor_->textView().size());
    BlockLayout layout = layOutBlocks(editor_->textRange(start, end), entering, keywords_, BlockIndent);
    const std::size_t changed = layout.lines;
    // Returning here leaves the text, the caret and the selection untouched when the layout is
    // already right.
    if (changed == 0)
        return 0;
    // The caret keeps its place in its line's text past the leading blanks.
    const long caret = editor_->caretPosition();
    // All of this is measured before the edit, as the views and positions describe the text as it
    // is now.
    const long caretLine = editor_->lineOfPosition(caret);
    const long caretLineStart = editor_->lineStartPosition(caretLine);
    const std::string_view caretText = editor_->textRange(caretLineStart, caret);
    // When only blanks precede the caret, `find_first_not_of` gives `npos` and the minimum is the
    // length of the stretch, so `intoText` comes out as 0.
    const long caretBlanks = static_cast<long>(std::min(caretText.size(), caretText.find_first_not_of(" \t")));
    const long intoText = caret - caretLineStart - caretBlanks;
    editor_->applyReplaceAll(start, TextReplacer::All{changed, std::move(layout.edits)});
    // The line is found again by its index, which holds only while the layout neither adds nor
    // removes lines.
    const long lineStart = editor_->lineStartPosition(caretLine);
    const std::string_view line = editor_->textRange(lineStart, editor_->lineEndPosition(caretLine));
    const long blanks = static_cast<long>(std::min(line.size(), line.find_first_not_of(" \t")));
    // With 6 leading blanks and the caret at offset 9, `intoText` is 3; if the layout leaves 2
    // blanks, the caret goes to offset 5, before the same character. A caret that was within the
    // blanks goes to the first character after them.
    const long place = lineStart + std::min(static_cast<long>(line.size()), blanks + std::max(0L, intoText));
    editor_->selectMatch(place, place);
    return changed;
}
