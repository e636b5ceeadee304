// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/gui/busy_input_guard.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWidget>

namespace {

// A copy to post later. A key is made anew rather than cloned: a clone would pass for the
// window system's own, and Qt looks for the shortcuts of posted keys only when they are not.
std::unique_ptr<QEvent> copyToReplay(const QEvent* event)
{
    if (const auto* key = dynamic_cast<const QKeyEvent*>(event))
        return std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                                           key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                                           key->isAutoRepeat(), key->count(), key->device());
    return std::unique_ptr<QEvent>(event->clone());
}

} // namespace

BusyInputGuard::BusyInputGuard(QWidget* window, QWidget* allowed, std::function<void()> onEscape,
                               std::function<void(bool held)> onInput)
    : window_(window), allowed_(allowed), onEscape_(std::move(onEscape)), onInput_(std::move(onInput))
{
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

BusyInputGuard::~BusyInputGuard()
{
    QApplication::restoreOverrideCursor();
}

std::size_t BusyInputGuard::heldKeys() const
{
    return heldPresses_;
}

void BusyInputGuard::replayHeldInput()
{
    // Posted rather than sent: they arrive after whatever the end of the work does now,
    // and a key press that is not the window system's first goes through the shortcuts.
    qApp->removeEventFilter(this);
    for (auto& [receiver, event] : held_)
        if (receiver)
            QCoreApplication::postEvent(receiver, event.release());
    held_.clear();
    heldPresses_ = 0;
}

bool BusyInputGuard::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_)
        return false;
    const bool inScrollable = scrollable_ && (widget == scrollable_ || scrollable_->isAncestorOf(widget));
    const bool toAllowed = (allowed_ && (widget == allowed_ || allowed_->isAncestorOf(widget))) ||
                           (inScrollable && (event->type() == QEvent::Wheel || qobject_cast<QScrollBar*>(widget)));
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken here, so that no shortcut of the window acts now; the key itself is held.
        event->accept();
        return true;
    case QEvent::KeyPress:
        if (onEscape_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            onEscape_();
            return true;
        }
        [[fallthrough]];
    case QEvent::KeyRelease:
    case QEvent::InputMethod: {
        if (event->type() == QEvent::KeyPress && !refusingKeys_ && heldPresses_ >= MostHeld)
            refusingKeys_ = true;
        if (refusingKeys_) {
            if (event->type() == QEvent::KeyPress && onInput_)
                onInput_(false);
            return true;
        }
        // What a key release ends is held too, so that the controls see whole keys.
        held_.emplace_back(watched, copyToReplay(event));
        if (event->type() != QEvent::KeyRelease) {
            ++heldPresses_;
            if (onInput_)
                onInput_(true);
        }
        return true;
    }
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        if (toAllowed)
            return false;
        if (event->type() != QEvent::Shortcut && onInput_)
            onInput_(false);
        return true;
    case QEvent::MouseButtonRelease:
        return !toAllowed;
    default:
        return false;
    }
}
