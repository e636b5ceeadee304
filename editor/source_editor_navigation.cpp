// SPDX-License-Identifier: GPL-3.0-or-later
// The source editor: going to a line, and the way back and forth along jumps.
#include "editor/source_editor.h"

#include <algorithm>

namespace {

// Jumps remembered each way, at most.
constexpr std::size_t MostPlaces = 100;

} // namespace

// Line and column count from 1 here and from 0 below.
void SourceEditor::goToLine(long line, long column, bool remember)
{
    // Must come before the caret moves, as it is the caret's present place that is stored.
    if (remember)
        rememberPlace();
    // A line outside the text goes to the nearest one: in a text of 120 lines, 500 gives index 119
    // and 0 gives index 0.
    const long index = std::clamp(line - 1, 0L, SendScintilla(SCI_GETLINECOUNT) - 1);
    const Place place = placeAtColumn(index, std::max(0L, column - 1));
    selectRange(SelectionMode::Normal, place, place);
    // In the middle of the view.
    const long row = SendScintilla(SCI_VISIBLEFROMDOCLINE, index);
    // Counted in rows as shown, since folded lines take none: for row 200 with 40 rows on screen,
    // row 180 becomes the top one.
    SendScintilla(SCI_SETFIRSTVISIBLELINE, std::max(0L, row - SendScintilla(SCI_LINESONSCREEN) / 2));
    SendScintilla(SCI_CHOOSECARETX);
    afterInput();
}

long SourceEditor::lineStartPosition(long line) const
{
    return SendScintilla(SCI_POSITIONFROMLINE, line);
}

long SourceEditor::lineEndPosition(long line) const
{
    return SendScintilla(SCI_GETLINEENDPOSITION, line);
}

long SourceEditor::lineOfPosition(long position) const
{
    return SendScintilla(SCI_LINEFROMPOSITION, position);
}

void SourceEditor::rememberPlace()
{
    backPlaces_.push_back(caretPlace().position);
    if (backPlaces_.size() > MostPlaces)
        backPlaces_.erase(backPlaces_.begin());
    // A new jump ends the way forward, which led on from places gone back from.
    forwardPlaces_.clear();
}

void SourceEditor::showPlace(long position)
{
    selectRange(SelectionMode::Normal, {position, 0}, {position, 0});
    const auto [first, last] = documentLinesOnScreen();
    const long line = SendScintilla(SCI_LINEFROMPOSITION, position);
    // A place already on screen is shown without scrolling.
    if (line < first || line > last) {
        const long row = SendScintilla(SCI_VISIBLEFROMDOCLINE, line);
        SendScintilla(SCI_SETFIRSTVISIBLELINE, std::max(0L, row - SendScintilla(SCI_LINESONSCREEN) / 2));
    }
    SendScintilla(SCI_CHOOSECARETX);
    afterInput();
}

bool SourceEditor::goBack()
{
    return walkPlaces(backPlaces_, forwardPlaces_);
}

bool SourceEditor::goForward()
{
    return walkPlaces(forwardPlaces_, backPlaces_);
}

// The caret's place goes onto the other list before the move, so a step the other way returns to
// it. With nowhere to go, both lists stay as they are.
bool SourceEditor::walkPlaces(std::vector<long>& from, std::vector<long>& to)
{
    if (from.empty())
        return false;
    to.push_back(caretPlace().position);
    const long position = from.back();
    from.pop_back();
    showPlace(position);
    return true;
}

void SourceEditor::movePlaces(long position, long inserted, long removed)
{
    for (std::vector<long>* places : {&backPlaces_, &forwardPlaces_})
        for (long& place : *places) {
            // A place right at the change stays. One inside removed text falls to its start: with
            // 20 bytes removed at 40, place 50 becomes 40 and place 70 becomes 50.
            if (inserted > 0 && place > position)
                place += inserted;
            else if (removed > 0 && place > position)
                place = std::max(position, place - removed);
        }
}
