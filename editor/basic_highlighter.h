// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colouring/basic_scanner.h"

#include <QObject>

#include <vector>

class SourceEditor;

// Colours the source editor by the BASIC rules: when Scintilla asks for styles, the
// lines it needs are scanned and their styles handed over in one piece.
//
// The rules are line-local, so a jump far into an unstyled document (Ctrl+End after
// opening 100 MiB) styles only the lines on screen: the stretch before them is kept as
// pending and styled when it is next drawn, as are lines that folded blocks hide. Pending
// stretches move with edits.
class BasicHighlighter : public QObject {
    Q_OBJECT

public:
    // The keyword list is read at every scan, so it may be filled after this is made.
    BasicHighlighter(SourceEditor* editor, const KeywordList& keywords);

    // Styles whole lines from the one holding `start` to the one holding `end`.
    void styleLines(long start, long end);
    // The same for the lines that show: those a folded block hides stay pending (a
    // folded program shows lines from all over its text).
    void styleShownLines(long start, long end);
    // Colours the whole text again (the keyword list changed): the lines on screen now,
    // the others as they are shown.
    void recolour();

    // Byte ranges not styled yet although Scintilla counts them as styled.
    const std::vector<std::pair<long, long>>& pending() const { return pending_; }

private:
    void styleNeeded(long position);
    void beforePaint();
    void onModified(long position, int type, long length);
    void addPending(long start, long end);
    // Colours text typed at [start, end) before the line is laid out (see the editor).
    void styleTyped(long start, long end);

    SourceEditor* editor_;
    std::vector<std::pair<long, long>> pending_; // ordered, disjoint [start, end)
    BasicScanner scanner_;
    std::vector<char> styles_;
    long styledBeforeInsert_ = 0; // Scintilla's styled-up-to mark before the last insertion
};
