// SPDX-License-Identifier: GPL-3.0-or-later
// The source editor: the selection as a range, and replacing a range or every match at
// once, as one edit with its change bars.
#include "editor/source_editor.h"

#include "editor/text/text_replace.h"

#include <algorithm>

std::optional<std::pair<long, long>> SourceEditor::selectedRange() const
{
    if (activeSelectionMode() == SelectionMode::Column || !hasSelection())
        return std::nullopt;
    const long anchor = SendScintilla(SCI_GETANCHOR);
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    return std::pair{std::min(anchor, caret), std::max(anchor, caret)};
}

void SourceEditor::replaceRange(long start, long end, std::string_view bytes)
{
    SendScintilla(SCI_SETTARGETRANGE, start, end);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.data());
    const long after = start + static_cast<long>(bytes.size());
    selectRange(SelectionMode::Normal, {after, 0}, {after, 0});
    afterInput();
}

std::size_t SourceEditor::replaceAll(long start, long end, const TextReplacer& replacer)
{
    if (SendScintilla(SCI_GETREADONLY))
        return 0;
    return applyReplaceAll(start, replacer.replaceAll(rangeBytes(start, end)));
}

std::size_t SourceEditor::applyReplaceAll(long start, TextReplacer::All all)
{
    if (all.count == 0 || all.edits.empty() || SendScintilla(SCI_GETREADONLY))
        return 0;
    reportEdits();
    // What was undone can no longer be redone, as for any edit.
    forgetUndoneManyEdits();
    const long token = nextManyEditsToken_++;
    const ManyEdits& many = manyEdits_.emplace(token, ManyEdits{start, std::move(all.edits)}).first->second;
    makeManyEdits(start, many.edits, false);
    // A step of the undo history of its own, which holds the number alone. Scintilla
    // tells of leaving the saved state only for edits it keeps; this one is told here.
    const bool wasModified = SendScintilla(SCI_GETMODIFY);
    SendScintilla(SCI_ADDUNDOACTION, token, 0L);
    if (!wasModified && SendScintilla(SCI_GETMODIFY))
        emit SCN_SAVEPOINTLEFT();
    return all.count;
}

void SourceEditor::forgetUndoneManyEdits()
{
    for (auto each = manyEdits_.begin(); each != manyEdits_.end();)
        each = each->second.undone ? manyEdits_.erase(each) : std::next(each);
}

void SourceEditor::makeDueManyEdits()
{
    if (!manyEditsDue_)
        return;
    const ManyEditsDue due = *manyEditsDue_;
    manyEditsDue_.reset();
    const auto found = manyEdits_.find(due.token);
    if (found == manyEdits_.end() || found->second.undone != !due.undo)
        return;
    ManyEdits& many = found->second;
    if (due.undo)
        makeManyEdits(many.offset, many.edits.reversed(), true);
    else
        makeManyEdits(many.offset, many.edits, true);
    many.undone = due.undo;
}

void SourceEditor::makeManyEdits(long offset, const TextEdits& edits, bool byUndo)
{
    // Each stretch replaced at once is about this long, so that what it takes beside the
    // text stays small whatever the text's size.
    constexpr std::uint64_t StretchBytes = 1 << 20;
    const long from = offset + static_cast<long>(edits.start());
    const long to = offset + static_cast<long>(edits.end());
    const long firstLine = SendScintilla(SCI_LINEFROMPOSITION, from);
    const long lastLine = SendScintilla(SCI_LINEFROMPOSITION, to);
    // The lines the edits are on, in order, each once (the text is still as before them).
    std::vector<long> editLines;
    {
        TextEdits::Reader reader = edits.reader();
        for (TextEdits::Edit edit; reader.next(edit);) {
            const long line = SendScintilla(SCI_LINEFROMPOSITION, offset + static_cast<long>(edit.position));
            if (editLines.empty() || editLines.back() != line)
                editLines.push_back(line);
        }
    }
    const std::vector<std::pair<long, std::uint8_t>> before = lineMarks_.range(firstLine, lastLine);

    reportEdits();
    // Whoever keeps the edits (the journal) is told of them whole first.
    emit aboutToChange();
    emit editsMade(offset, edits);
    ++makingManyEdits_;
    manyEditsByUndo_ = byUndo;
    SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
    std::string stretch;
    long growth = 0;            // how much longer the text is after the stretches made
    std::uint64_t stretchStart = 0; // in the text before the edits
    std::uint64_t stretchEnd = 0;
    bool open = false;
    const auto replaceStretch = [&] {
        const long at = offset + static_cast<long>(stretchStart) + growth;
        SendScintilla(SCI_SETTARGETRANGE, at, at + static_cast<long>(stretchEnd - stretchStart));
        SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(stretch.size()), stretch.data());
        growth += static_cast<long>(stretch.size()) - static_cast<long>(stretchEnd - stretchStart);
        stretch.clear();
        open = false;
    };
    TextEdits::Reader reader = edits.reader();
    for (TextEdits::Edit edit; reader.next(edit);) {
        if (open && edit.position - stretchStart > StretchBytes)
            replaceStretch();
        if (!open) {
            stretchStart = edit.position;
            stretchEnd = edit.position;
            open = true;
        }
        // The text between the edit before and this one, as it still is.
        const long at = offset + static_cast<long>(stretchEnd) + growth;
        stretch.append(rangeBytes(at, at + static_cast<long>(edit.position - stretchEnd)));
        stretch.append(edit.inserted);
        stretchEnd = edit.position + edit.removed.size();
    }
    if (open)
        replaceStretch();
    SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
    reportEdits();
    --makingManyEdits_;

    const long newLastLine = SendScintilla(SCI_LINEFROMPOSITION, to + growth);
    // The marks of the lines after the edits move by the lines they added or took, once
    // (those of the lines they reach are made anew below).
    if (newLastLine > lastLine)
        lineMarks_.linesInserted(lastLine, newLastLine - lastLine);
    else if (newLastLine < lastLine)
        lineMarks_.linesJoined(firstLine, lastLine - newLastLine);
    if (newLastLine - firstLine == lastLine - firstLine) {
        // The same lines: each keeps its flags, and those with an edit are modified.
        std::vector<std::pair<long, std::uint8_t>> marks;
        auto kept = before.begin();
        auto edited = editLines.begin();
        for (long l = firstLine; l <= lastLine; ++l) {
            std::uint8_t flags = 0;
            while (kept != before.end() && kept->first < l)
                ++kept;
            if (kept != before.end() && kept->first == l)
                flags = kept->second;
            while (edited != editLines.end() && *edited < l)
                ++edited;
            if (edited != editLines.end() && *edited == l)
                flags = static_cast<std::uint8_t>((flags | LineMarks::Modified) & ~LineMarks::Saved);
            if (flags)
                marks.emplace_back(l, flags);
        }
        lineMarks_.replaceRange(firstLine, lastLine, marks);
    } else {
        // Lines came or went: every line of the stretch is modified, and none is due for
        // trimming (nothing was typed there).
        lineMarks_.replaceRange(firstLine, newLastLine, {});
        lineMarks_.set(firstLine, newLastLine, LineMarks::Modified);
    }
    viewport()->update();
    const long after = to + growth;
    selectRange(SelectionMode::Normal, {after, 0}, {after, 0});
    afterInput();
}
