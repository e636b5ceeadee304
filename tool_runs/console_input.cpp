// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool_runs/console_input.h"

#include <QKeyEvent>

#include <algorithm>

namespace {

// Turns key presses into signals for whoever runs the program. event() claims the console's keys,
// then keyPressEvent() acts on them. Enter and Ctrl+D first put the text to the line check, and a
// refusal leaves text and history untouched. recall() walks the sent lines.
constexpr int HistoryLength = 500;

bool isControl(const QKeyEvent* event, int key)
{
    // The keypad flag is masked out; an added Shift or Alt still makes the match fail.
    return event->key() == key && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

} // namespace

ConsoleInput::ConsoleInput(QWidget* parent) : QLineEdit(parent)
{
}

bool ConsoleInput::event(QEvent* event)
{
    // The console's keys come here before any shortcut of the window (Ctrl+C copies
    // elsewhere, Escape goes back to the editor).
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isControl(key, Qt::Key_C) || isControl(key, Qt::Key_D) || key->key() == Qt::Key_Escape ||
            key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            // Accepting the override makes Qt deliver the key as an ordinary press, so it reaches
            // keyPressEvent().
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void ConsoleInput::keyPressEvent(QKeyEvent* event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        const QString line = text();
        if (takes_ && !takes_(line)) {
            event->accept();
            return;
        }
        // Only a repeat of the newest line is skipped: a, a keeps one entry, a, b, a keeps three.
        if (!line.isEmpty() && (history_.isEmpty() || history_.last() != line))
            history_.append(line);
        while (history_.size() > HistoryLength)
            history_.removeFirst();
        // Set after the trimming, so the index means "the line being typed" for the final size.
        recalled_ = static_cast<int>(history_.size());
        unsent_.clear();
        clear();
        emit lineEntered(line);
    } else if (isControl(event, Qt::Key_D)) {
        const QString rest = text();
        if (!rest.isEmpty() && takes_ && !takes_(rest)) {
            event->accept();
            return;
        }
        clear();
        emit inputEnded(rest);
    } else if (isControl(event, Qt::Key_C)) {
        emit interruptRequested();
    } else if (plain && event->key() == Qt::Key_Escape) {
        emit stopRequested();
    } else if (event->key() == Qt::Key_F5 || event->key() == Qt::Key_F7) {
        emit runKeyPressed(event->key());
    } else if (plain && event->key() == Qt::Key_Up) {
        recall(-1);
    } else if (plain && event->key() == Qt::Key_Down) {
        recall(1);
    } else {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ConsoleInput::recall(int step)
{
    const int last = static_cast<int>(history_.size());
    // With 3 lines stored, Up goes from 3 to 2, and Down at 3 stays there.
    const int next = std::clamp(recalled_ + step, 0, last);
    if (next == recalled_)
        return;
    // The draft is saved only on leaving it; edits to a recalled line are lost on the next step.
    if (recalled_ == last)
        unsent_ = text();
    recalled_ = next;
    setText(recalled_ == last ? unsent_ : history_[recalled_]);
}
