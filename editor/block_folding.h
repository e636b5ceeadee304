// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colouring/basic_blocks.h"
#include "colouring/keyword_list.h"

#include <QObject>
#include <QString>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <vector>

class SourceEditor;

// The folds of the editor's text, kept up with it: which lines begin a block (a marker
// in the gutter's fold part) and how deep each line is, in Scintilla's fold levels; the
// blocks open at each line's start beside it, in its line states, so that reading can
// begin again at any line. The lines are read a piece at a time while the event loop is
// otherwise idle, never more than a few milliseconds at once: from the top once the text
// came, and after an edit from its line on until the lines after it read as they did.
//
// A folded block hides its lines; what is hidden is worked out from the folded lines and
// the levels in this class alone (Scintilla's own fold commands would colour every line
// they pass). Commands that need every line's fold wait until it is known.
class BlockFolding : public QObject {
    Q_OBJECT

public:
    explicit BlockFolding(SourceEditor* editor);

    // The text came anew (loaded, cleared): nothing is folded, every line is read again.
    void textReplaced();
    // An edit in place: `line` (from 0) changed and `added` lines came after it, or went
    // after it when negative.
    void linesChanged(long line, long added);
    // A key or a click came: reading waits until they stop for a moment, so that what
    // the user does goes first.
    void inputSeen();
    // Whether every line's fold is known now.
    bool upToDate() const { return dirtyFrom_ < 0 && validTo_ >= lineCount(); }
    // Reads on to the end at once (a command that needs every line's blocks, the tests).
    void bringUpToDate();
    // The blocks open where a line starts, once every line is read.
    BlockState stateAt(long line) const;

    // Folds every block from this depth on (1: every outermost block), or unfolds all
    // for 0; each folded block that shows is counted.
    void foldToLevel(int level);
    // Folds the innermost block that begins on the line or holds it; unfolds the folded
    // block that begins on it. The caret goes to a line that shows.
    void foldAround(long line);
    void unfoldAround(long line);
    // The fold marker's click: folds or unfolds the block that begins on the line.
    void toggleAt(long line);
    // Shows the lines [first, last] and unfolds the blocks that hid them.
    void reveal(long first, long last);

    // Whether a block begins on the line, whether it is folded, and how many lines it
    // holds after its first.
    bool beginsBlock(long line) const;
    bool isFolded(long line) const;
    long blockLength(long line) const;

signals:
    // For the status line and screen readers: what a command did.
    void told(const QString& what);

private:
    long lineCount() const;
    int levelOf(long line) const; // the level number (the blocks around it)
    bool header(long line) const;
    // The last line of the block that begins on `line` (itself when none does).
    long lastOfBlock(long line) const;
    // The line that begins the innermost block holding `line`; -1 when none does.
    long blockAround(long line) const;
    void setExpanded(long line, bool expanded);
    // Shows what lies between the nearest lines before `from` and after `to` that no
    // block holds, but for what folded blocks there hide.
    void refreshVisibility(long from, long to);
    // The caret onto a line that shows.
    void keepCaretShown();
    // Reads lines for a few milliseconds; true when there is more to read.
    bool step(long budgetBytes);
    // The levels read so far are true: what shows follows them, and once every line is
    // read, the commands waiting run.
    void settle();
    void schedule();
    // Runs the command now when the folds are known, else once they are.
    void whenKnown(std::function<void()> command);

    SourceEditor* editor_;
    KeywordList noKeywords_; // the blocks need no keyword of the colouring
    BlockScanner scanner_;
    QTimer timer_;
    QElapsedTimer lastInput_;
    // Lines [dirtyFrom_, dirtyTo_) changed and are read again (dirtyFrom_ < 0: none);
    // lines from validTo_ on were never read since the text came.
    long dirtyFrom_ = -1;
    long dirtyTo_ = -1;
    long validTo_ = 0;
    // Levels changed where lines may be hidden: what shows is worked out again there.
    long changedFrom_ = -1;
    long changedTo_ = -1;
    std::vector<std::function<void()>> waiting_;
};
