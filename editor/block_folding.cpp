// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/block_folding.h"

#include "editor/scintilla_bytes.h"
#include "editor/source_editor.h"

#include <QElapsedTimer>
#include <QScrollBar>

#include <algorithm>

namespace {

using S = QsciScintillaBase;

// What one turn of the event loop reads: pieces of this many bytes, until this much
// time went (a key waits no longer than that for its turn).
constexpr long StepBytes = 32 << 10;
constexpr qint64 StepNanoseconds = 1'500'000;
// Lines longer than this are not read for blocks.
constexpr long LongestLineRead = 4 << 20;
// Reading waits while keys come: until this long after the last one.
constexpr qint64 QuietMilliseconds = 40;

// Scintilla asks for the view to be drawn again, and sets its scroll bars' range, at each
// fold level, folded line and hidden run it is told of; a scroll bar's every new range
// has its scroll area lay it out again later, once for each. While many are told, the
// view is drawn and laid out once after them.
class QuietView {
public:
    explicit QuietView(SourceEditor* editor)
        : editor_(editor), bars_{editor->verticalScrollBar(), editor->horizontalScrollBar()},
          was_(editor->updatesEnabled())
    {
        if (was_)
            editor_->setUpdatesEnabled(false);
        for (QScrollBar* bar : bars_)
            blocked_.push_back(bar->blockSignals(true));
    }
    ~QuietView()
    {
        for (std::size_t i = 0; i < bars_.size(); ++i) {
            bars_[i]->blockSignals(blocked_[i]);
            if (!blocked_[i])
                emit bars_[i]->rangeChanged(bars_[i]->minimum(), bars_[i]->maximum());
        }
        if (was_)
            editor_->setUpdatesEnabled(true);
    }
    QuietView(const QuietView&) = delete;
    QuietView& operator=(const QuietView&) = delete;

private:
    SourceEditor* editor_;
    std::vector<QScrollBar*> bars_;
    std::vector<bool> blocked_;
    bool was_;
};

} // namespace

BlockFolding::BlockFolding(SourceEditor* editor) : QObject(editor), editor_(editor), scanner_(noKeywords_)
{
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (lastInput_.isValid() && lastInput_.elapsed() < QuietMilliseconds) {
            timer_.start(static_cast<int>(QuietMilliseconds - lastInput_.elapsed()));
            return;
        }
        QElapsedTimer clock;
        clock.start();
        bool more = true;
        while (more && clock.nsecsElapsed() < StepNanoseconds)
            more = step(StepBytes);
        if (more)
            schedule();
    });
}

long BlockFolding::lineCount() const
{
    return editor_->SendScintilla(S::SCI_GETLINECOUNT);
}

int BlockFolding::levelOf(long line) const
{
    return static_cast<int>((editor_->SendScintilla(S::SCI_GETFOLDLEVEL, line) & S::SC_FOLDLEVELNUMBERMASK) -
                            S::SC_FOLDLEVELBASE);
}

bool BlockFolding::header(long line) const
{
    return editor_->SendScintilla(S::SCI_GETFOLDLEVEL, line) & S::SC_FOLDLEVELHEADERFLAG;
}

bool BlockFolding::beginsBlock(long line) const
{
    return line >= 0 && line < lineCount() && header(line) && lastOfBlock(line) > line;
}

bool BlockFolding::isFolded(long line) const
{
    return line >= 0 && line < lineCount() && header(line) && !editor_->SendScintilla(S::SCI_GETFOLDEXPANDED, line) &&
           blockLength(line) > 0;
}

long BlockFolding::blockLength(long line) const
{
    if (!header(line))
        return 0;
    // A folded block ends where the next line that shows begins.
    if (!editor_->SendScintilla(S::SCI_GETFOLDEXPANDED, line) && editor_->SendScintilla(S::SCI_GETLINEVISIBLE, line)) {
        const long row = editor_->SendScintilla(S::SCI_VISIBLEFROMDOCLINE, line);
        const long nextShown = editor_->SendScintilla(S::SCI_DOCLINEFROMVISIBLE, row + 1);
        if (nextShown > line + 1)
            return nextShown - line - 1;
        if (nextShown <= line && editor_->SendScintilla(S::SCI_GETLINEVISIBLE, lineCount() - 1) == 0)
            return lineCount() - 1 - line; // hidden up to the end
    }
    return lastOfBlock(line) - line;
}

long BlockFolding::lastOfBlock(long line) const
{
    if (!header(line))
        return line;
    const int level = levelOf(line);
    const long lines = lineCount();
    long last = line;
    while (last + 1 < lines && levelOf(last + 1) > level)
        ++last;
    return last;
}

long BlockFolding::blockAround(long line) const
{
    const int level = levelOf(line);
    for (long above = line - 1; above >= 0; --above)
        if (header(above) && levelOf(above) < level)
            return above;
    return -1;
}

void BlockFolding::setExpanded(long line, bool expanded)
{
    if (static_cast<bool>(editor_->SendScintilla(S::SCI_GETFOLDEXPANDED, line)) != expanded)
        editor_->SendScintilla(S::SCI_SETFOLDEXPANDED, line, expanded ? 1L : 0L);
}

void BlockFolding::textReplaced()
{
    dirtyFrom_ = dirtyTo_ = -1;
    changedFrom_ = changedTo_ = -1;
    validTo_ = 0;
    waiting_.clear();
    editor_->SendScintilla(S::SCI_SHOWLINES, 0UL, std::max(0L, lineCount() - 1));
    schedule();
}

void BlockFolding::linesChanged(long line, long added)
{
    if (line >= validTo_) {
        schedule();
        return; // not read yet: it will be
    }
    const auto moved = [line, added](long at) { return at <= line ? at : std::max(line + 1, at + added); };
    validTo_ = moved(validTo_);
    const long touchedEnd = line + std::max(0L, added) + 1;
    if (dirtyFrom_ < 0) {
        dirtyFrom_ = line;
        dirtyTo_ = touchedEnd;
    } else {
        dirtyFrom_ = std::min(moved(dirtyFrom_), line);
        dirtyTo_ = std::max(moved(dirtyTo_), touchedEnd);
    }
    if (dirtyTo_ >= validTo_) {
        // It reaches lines not read yet: read on from its start.
        validTo_ = dirtyFrom_;
        dirtyFrom_ = dirtyTo_ = -1;
    }
    schedule();
}

void BlockFolding::schedule()
{
    if (!timer_.isActive())
        timer_.start(0);
}

void BlockFolding::inputSeen()
{
    lastInput_.start();
}

void BlockFolding::bringUpToDate()
{
    while (step(1L << 30)) {
    }
}

BlockState BlockFolding::stateAt(long line) const
{
    if (line <= 0 || line >= lineCount())
        return BlockState{};
    return BlockState::unpacked(static_cast<std::uint32_t>(editor_->SendScintilla(S::SCI_GETLINESTATE, line)));
}

bool BlockFolding::step(long budgetBytes)
{
    editor_->reportEdits();
    const long lines = lineCount();
    validTo_ = std::min(validTo_, lines);
    if (dirtyFrom_ >= lines)
        dirtyFrom_ = dirtyTo_ = -1;
    bool tail = dirtyFrom_ < 0;
    long line = tail ? validTo_ : dirtyFrom_;
    if (line >= lines) {
        settle();
        return false;
    }
    const long from = editor_->SendScintilla(S::SCI_POSITIONFROMLINE, line);
    const long length = editor_->SendScintilla(S::SCI_GETLENGTH);
    // Whole lines, about a step's worth (a longer line whole).
    const long lastLine = editor_->SendScintilla(S::SCI_LINEFROMPOSITION, std::min(length, from + budgetBytes));
    const long to = lastLine + 1 < lines ? editor_->SendScintilla(S::SCI_POSITIONFROMLINE, lastLine + 1) : length;
    BlockState state = line == 0 ? BlockState{}
                                 : BlockState::unpacked(static_cast<std::uint32_t>(editor_->SendScintilla(S::SCI_GETLINESTATE, line)));
    long next = line;
    bool converged = false;
    const auto take = [&](std::size_t index, std::size_t, const LineBlocks& blocks, const BlockState& after) {
        const long at = line + static_cast<long>(index);
        const FoldLine fold = foldLineOf(blocks);
        const long level = (S::SC_FOLDLEVELBASE + fold.level) | (fold.header ? S::SC_FOLDLEVELHEADERFLAG : 0);
        const long was = editor_->SendScintilla(S::SCI_GETFOLDLEVEL, at);
        if (was != level) {
            long through = at;
            // A folded block that no longer begins here would hide its lines for good:
            // they show again, up to the next line that shows now.
            if ((was & S::SC_FOLDLEVELHEADERFLAG) && !fold.header &&
                !editor_->SendScintilla(S::SCI_GETFOLDEXPANDED, at)) {
                setExpanded(at, true);
                const long row = editor_->SendScintilla(S::SCI_VISIBLEFROMDOCLINE, at);
                const long nextShown = editor_->SendScintilla(S::SCI_DOCLINEFROMVISIBLE, row + 1);
                through = nextShown > at ? nextShown - 1 : lines - 1;
            }
            editor_->SendScintilla(S::SCI_SETFOLDLEVEL, at, level);
            changedFrom_ = changedFrom_ < 0 ? at : std::min(changedFrom_, at);
            changedTo_ = std::max(changedTo_, through);
        }
        next = at + 1;
        if (next >= lines)
            return true;
        const auto packed = static_cast<long>(after.packed());
        if (!tail && next >= dirtyTo_) {
            if (next >= validTo_) {
                tail = true; // on into lines never read
            } else if (editor_->SendScintilla(S::SCI_GETLINESTATE, next) == packed) {
                converged = true; // the lines after read as before
                return false;
            }
        }
        editor_->SendScintilla(S::SCI_SETLINESTATE, next, packed);
        return true;
    };
    if (lastLine == line && to - from > LongestLineRead) {
        // A line of many megabytes is data, not blocks: read as neither beginning nor
        // ending one, so that an edit on it does not read it all again.
        LineBlocks blocks;
        blocks.start = blocks.lowest = blocks.end = blocks.indent = state.depth();
        state.setContinued(false, false);
        take(0, 0, blocks, state);
    } else {
        scanner_.lines(scintillaBytes(editor_, from, std::max(from, to)), state, take);
    }
    // A text that ends in a line end ends in an empty line of its own.
    if (!converged && next == lines - 1 && to >= length) {
        const long level = S::SC_FOLDLEVELBASE + state.depth();
        if (editor_->SendScintilla(S::SCI_GETFOLDLEVEL, next) != level)
            editor_->SendScintilla(S::SCI_SETFOLDLEVEL, next, level);
        ++next;
    }
    if (converged) {
        dirtyFrom_ = dirtyTo_ = -1;
    } else if (tail) {
        dirtyFrom_ = dirtyTo_ = -1;
        validTo_ = std::max(validTo_, next);
    } else {
        dirtyFrom_ = next;
    }
    if (dirtyFrom_ < 0 && (converged || validTo_ >= lines))
        settle();
    return !upToDate() || !waiting_.empty();
}

void BlockFolding::settle()
{
    // What shows follows the levels that changed (the edited lines' are true now), then
    // the commands that waited for every level run.
    if (changedFrom_ >= 0 && !editor_->SendScintilla(S::SCI_GETALLLINESVISIBLE)) {
        const long from = changedFrom_;
        const long to = changedTo_;
        changedFrom_ = changedTo_ = -1;
        refreshVisibility(from, to);
    }
    if (!upToDate())
        return;
    changedFrom_ = changedTo_ = -1;
    for (const std::function<void()>& command : std::exchange(waiting_, {}))
        command();
}

void BlockFolding::whenKnown(std::function<void()> command)
{
    // What is left to read after an edit is mostly little: read at once.
    if (!upToDate())
        step(StepBytes);
    if (upToDate() && waiting_.empty()) {
        command();
        return;
    }
    waiting_.push_back(std::move(command));
    schedule();
}

void BlockFolding::refreshVisibility(long from, long to)
{
    const QuietView quiet(editor_);
    const long lines = lineCount();
    // Between lines that no block holds: nothing outside hides anything inside.
    long start = std::clamp(from, 0L, lines - 1);
    while (start > 0 && levelOf(start) > 0)
        --start;
    long end = std::clamp(to, start, lines - 1);
    while (end + 1 < lines && levelOf(end + 1) > 0)
        ++end;
    // Each line is hidden when a folded block holds it; Scintilla is told of the runs of
    // lines that change, each run once (each message redoes the scroll bars).
    long hiddenUntil = -1;   // the last line the folded block being passed holds
    int hiddenLevel = 0;     // that block's level
    long runStart = -1;      // a run of lines to change, all to be `runHidden`
    bool runHidden = false;
    const auto flush = [&](long last) {
        if (runStart < 0)
            return;
        editor_->SendScintilla(runHidden ? S::SCI_HIDELINES : S::SCI_SHOWLINES, runStart, last);
        runStart = -1;
    };
    for (long line = start; line <= end; ++line) {
        const long level = editor_->SendScintilla(S::SCI_GETFOLDLEVEL, line);
        const int number = static_cast<int>((level & S::SC_FOLDLEVELNUMBERMASK) - S::SC_FOLDLEVELBASE);
        if (hiddenUntil >= 0 && number <= hiddenLevel)
            hiddenUntil = -1; // past the folded block
        const bool hide = hiddenUntil >= 0;
        if (!hide && (level & S::SC_FOLDLEVELHEADERFLAG) && !editor_->SendScintilla(S::SCI_GETFOLDEXPANDED, line)) {
            hiddenUntil = line;
            hiddenLevel = number;
        }
        const bool shown = editor_->SendScintilla(S::SCI_GETLINEVISIBLE, line);
        if (shown == !hide) {
            flush(line - 1);
            continue;
        }
        if (runStart >= 0 && runHidden != hide)
            flush(line - 1);
        if (runStart < 0) {
            runStart = line;
            runHidden = hide;
        }
    }
    flush(end);
}

void BlockFolding::keepCaretShown()
{
    const long caretLine = editor_->lineOfPosition(editor_->caretPosition());
    if (editor_->SendScintilla(S::SCI_GETLINEVISIBLE, caretLine))
        return;
    long line = caretLine;
    while (line > 0 && !editor_->SendScintilla(S::SCI_GETLINEVISIBLE, line))
        line = std::max(0L, blockAround(line));
    editor_->goToLine(line + 1, 1, false);
}

void BlockFolding::foldToLevel(int level)
{
    whenKnown([this, level] {
        const QuietView quiet(editor_);
        const long lines = lineCount();
        for (long line = 0; line < lines; ++line)
            if (header(line))
                setExpanded(line, level == 0 || levelOf(line) < level - 1);
        if (level == 0) {
            editor_->SendScintilla(S::SCI_SHOWLINES, 0UL, std::max(0L, lines - 1));
            emit told(QStringLiteral("Every block unfolded."));
            return;
        }
        refreshVisibility(0, lines - 1);
        keepCaretShown();
        // The folded blocks that show, each with the lines it hides.
        long shown = 0;
        for (long line = editor_->SendScintilla(S::SCI_CONTRACTEDFOLDNEXT, 0L); line >= 0;
             line = editor_->SendScintilla(S::SCI_CONTRACTEDFOLDNEXT, line + 1)) {
            if (!editor_->SendScintilla(S::SCI_GETLINEVISIBLE, line))
                continue;
            const long length = blockLength(line);
            if (length > 0)
                ++shown;
            line += length;
        }
        emit told(shown == 0 ? QStringLiteral("No block to fold.")
                             : QStringLiteral("Folded to level %1: %2 %3.")
                                   .arg(level)
                                   .arg(shown)
                                   .arg(shown == 1 ? QStringLiteral("block folded") : QStringLiteral("blocks folded")));
    });
}

void BlockFolding::foldAround(long line)
{
    whenKnown([this, line] {
        long block = beginsBlock(line) && !isFolded(line) ? line : blockAround(line);
        while (block >= 0 && isFolded(block))
            block = blockAround(block);
        if (block < 0) {
            emit told(QStringLiteral("No block here to fold."));
            return;
        }
        setExpanded(block, false);
        refreshVisibility(block, block);
        keepCaretShown();
        emit told(QStringLiteral("Folded line %1: %2 lines hidden.").arg(block + 1).arg(blockLength(block)));
    });
}

void BlockFolding::unfoldAround(long line)
{
    whenKnown([this, line] {
        if (!isFolded(line)) {
            emit told(QStringLiteral("No folded block begins here."));
            return;
        }
        setExpanded(line, true);
        refreshVisibility(line, line);
        emit told(QStringLiteral("Unfolded line %1: %2 lines shown.").arg(line + 1).arg(blockLength(line)));
    });
}

void BlockFolding::toggleAt(long line)
{
    whenKnown([this, line] {
        if (!beginsBlock(line))
            return;
        if (isFolded(line))
            unfoldAround(line);
        else
            foldAround(line);
    });
}

void BlockFolding::reveal(long first, long last)
{
    if (editor_->SendScintilla(S::SCI_GETALLLINESVISIBLE))
        return;
    const long lines = lineCount();
    first = std::clamp(first, 0L, lines - 1);
    last = std::clamp(last, first, lines - 1);
    bool hidden = false;
    for (long line = first; line <= last && !hidden; ++line)
        hidden = !editor_->SendScintilla(S::SCI_GETLINEVISIBLE, line);
    if (!hidden)
        return;
    // The folded blocks that hold a line of the range, and those that begin in it.
    for (long around = blockAround(first); around >= 0; around = blockAround(around))
        setExpanded(around, true);
    for (long line = editor_->SendScintilla(S::SCI_CONTRACTEDFOLDNEXT, first); line >= 0 && line <= last;
         line = editor_->SendScintilla(S::SCI_CONTRACTEDFOLDNEXT, line + 1))
        setExpanded(line, true);
    refreshVisibility(first, last);
}
