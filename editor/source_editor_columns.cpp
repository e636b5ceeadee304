// SPDX-License-Identifier: GPL-3.0-or-later
// Columns on long lines. Scintilla counts a column by walking its line from the start,
// which on a line of many megabytes takes longer than a frame. Along the last long line
// asked about, the columns of points a fixed stretch apart are kept, so that any column
// is found by walking from the nearest point before it.
#include "editor/source_editor.h"

#include "editor/scintilla_bytes.h"
#include "editor/text/text_rules.h"

#include <algorithm>

namespace {

// Lines shorter than this are walked by Scintilla itself.
constexpr long ShortLine = 16 << 10;
// How far apart the kept points are.
constexpr long PointStep = 64 << 10;
// A character is at most four bytes: a stretch read this much further never ends
// inside one that starts within it.
constexpr long CharacterSlack = 3;

} // namespace

std::string_view SourceEditor::rangeBytes(long start, long end) const
{
    return scintillaBytes(this, start, end);
}

void SourceEditor::startColumnPoints(long line) const
{
    if (columnPoints_.line == line)
        return;
    columnPoints_.line = line;
    columnPoints_.points.assign(1, {SendScintilla(SCI_POSITIONFROMLINE, line), 0});
}

long SourceEditor::columnAt(long position) const
{
    const long line = SendScintilla(SCI_LINEFROMPOSITION, position);
    const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, line);
    if (position - lineStart < ShortLine)
        return SendScintilla(SCI_GETCOLUMN, position);
    startColumnPoints(line);
    auto& points = columnPoints_.points;
    const long lineEnd = SendScintilla(SCI_GETLINEENDPOSITION, line);
    auto point = std::upper_bound(points.begin(), points.end(), position,
                                  [](long p, const ColumnPoint& c) { return p < c.position; }) - 1;
    long at = point->position;
    long column = point->column;
    const bool extending = point + 1 == points.end();
    while (at < position) {
        const long until = std::min(position, at + PointStep);
        const ColumnStop stop = walkColumns(rangeBytes(at, std::min(lineEnd, until + CharacterSlack)), column,
                                            static_cast<std::size_t>(until - at), TabWidth);
        if (stop.offset == 0)
            break; // a line end
        at += static_cast<long>(stop.offset);
        column = stop.column;
        if (extending && at < position && at - points.back().position >= PointStep)
            points.push_back({at, column});
    }
    return column;
}

std::pair<long, long> SourceEditor::positionAtColumn(long line, long column) const
{
    const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, line);
    const long lineEnd = SendScintilla(SCI_GETLINEENDPOSITION, line);
    if (lineEnd - lineStart < ShortLine) {
        const long position = SendScintilla(SCI_FINDCOLUMN, line, column);
        return {position, SendScintilla(SCI_GETCOLUMN, position)};
    }
    startColumnPoints(line);
    // The points up to the line's end, so that the last one before the column is known.
    columnAt(lineEnd);
    const auto& points = columnPoints_.points;
    const auto point = std::upper_bound(points.begin(), points.end(), column,
                                        [](long c, const ColumnPoint& p) { return c < p.column; }) - 1;
    long at = point->position;
    long reached = point->column;
    while (reached < column && at < lineEnd) {
        const long until = std::min(lineEnd, at + PointStep);
        const ColumnStop stop = findColumn(rangeBytes(at, std::min(lineEnd, until + CharacterSlack)), reached, column,
                                           static_cast<std::size_t>(until - at), TabWidth);
        at += static_cast<long>(stop.offset);
        reached = stop.column;
        if (stop.offset == 0)
            break; // a tab that would go past the column
    }
    return {at, reached};
}

void SourceEditor::forgetColumnsFrom(long position) const
{
    if (columnPoints_.line < 0)
        return;
    const long line = SendScintilla(SCI_LINEFROMPOSITION, position);
    if (line < columnPoints_.line) {
        columnPoints_.line = -1; // the line moved
        return;
    }
    if (line > columnPoints_.line)
        return;
    // What stands before the change keeps its columns.
    auto& points = columnPoints_.points;
    points.erase(std::upper_bound(points.begin(), points.end(), position,
                                  [](long p, const ColumnPoint& c) { return p < c.position; }),
                 points.end());
    if (points.empty())
        columnPoints_.line = -1;
}
