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

std::size_t SourceEditor::applyReplaceAll(long start, const TextReplacer::All& all)
{
    if (all.count == 0 || SendScintilla(SCI_GETREADONLY))
        return 0;
    const std::string_view text = rangeBytes(start, start + static_cast<long>(all.end));
    const long from = start + static_cast<long>(all.start);
    const long to = start + static_cast<long>(all.end);
    const long firstLine = SendScintilla(SCI_LINEFROMPOSITION, from);
    const long lastLine = SendScintilla(SCI_LINEFROMPOSITION, to);
    // The lines the matches are on, counted from the first.
    std::vector<long> matchLines;
    matchLines.reserve(all.matchStarts.size());
    long line = firstLine;
    std::size_t counted = all.start;
    // Line feeds are counted fast; a text with carriage returns of its own is walked.
    const bool feedsOnly = text.find('\r', all.start) == std::string_view::npos;
    for (const std::size_t matchStart : all.matchStarts) {
        if (feedsOnly) {
            line += std::count(text.begin() + static_cast<std::ptrdiff_t>(counted),
                               text.begin() + static_cast<std::ptrdiff_t>(matchStart), '\n');
            counted = matchStart;
        }
        for (; counted < matchStart; ++counted)
            if (text[counted] == '\n' || (text[counted] == '\r' && (counted + 1 >= text.size() || text[counted + 1] != '\n')))
                ++line;
        if (matchLines.empty() || matchLines.back() != line)
            matchLines.push_back(line);
    }
    reportEdits();
    const std::vector<std::pair<long, std::uint8_t>> before = lineMarks_.range(firstLine, lastLine);
    // One edit: from the first match to the last, as replaced.
    SendScintilla(SCI_SETTARGETRANGE, from, to);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(all.replaced.size()), all.replaced.data());
    reportEdits();
    const long newLastLine = SendScintilla(SCI_LINEFROMPOSITION, from + static_cast<long>(all.replaced.size()));
    if (newLastLine - firstLine == lastLine - firstLine) {
        // The same lines: each keeps its flags, and those with a match are modified.
        std::vector<std::pair<long, std::uint8_t>> marks;
        auto kept = before.begin();
        auto matched = matchLines.begin();
        for (long l = firstLine; l <= lastLine; ++l) {
            std::uint8_t flags = 0;
            while (kept != before.end() && kept->first < l)
                ++kept;
            if (kept != before.end() && kept->first == l)
                flags = kept->second;
            while (matched != matchLines.end() && *matched < l)
                ++matched;
            if (matched != matchLines.end() && *matched == l)
                flags = static_cast<std::uint8_t>((flags | LineMarks::Modified) & ~LineMarks::Saved);
            if (flags)
                marks.emplace_back(l, flags);
        }
        lineMarks_.replaceRange(firstLine, lastLine, marks);
    } else {
        // Lines came or went: every line of the stretch is modified, and none is due for
        // trimming (nothing was typed there).
        std::vector<std::pair<long, std::uint8_t>> marks = lineMarks_.range(firstLine, newLastLine);
        for (auto& mark : marks)
            mark.second &= static_cast<std::uint8_t>(~LineMarks::Edited);
        lineMarks_.replaceRange(firstLine, newLastLine, marks);
    }
    viewport()->update();
    const long after = from + static_cast<long>(all.replaced.size());
    selectRange(SelectionMode::Normal, {after, 0}, {after, 0});
    afterInput();
    return all.count;
}
