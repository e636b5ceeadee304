// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QEvent;
class QWidget;

// While it lives, a window is busy: long work goes on while the window paints, and no
// input reaches what the work is busy with. Keys typed into the window (and the text of
// input methods) are held, in order, to be handed back to the controls they were meant
// for once the work is done (replayHeldInput), when their shortcuts act too; clicks,
// the wheel and the pop-up menu are refused. One control (a Cancel button) stays usable,
// and Escape, when `onEscape` is given, calls it instead of being held. `onInput` hears
// of each key held (true) or click refused (false), so that the window can say why.
class BusyInputGuard : public QObject {
    Q_OBJECT

public:
    // Keys beyond this many are refused rather than held.
    static constexpr std::size_t MostHeld = 10000;

    BusyInputGuard(QWidget* window, QWidget* allowed, std::function<void()> onEscape,
                   std::function<void(bool held)> onInput);
    ~BusyInputGuard() override;

    // The wheel and the scroll bars of `view` work meanwhile (what it shows may be read).
    void allowScrolling(QWidget* view) { scrollable_ = view; }

    // Posts the held input to the controls it was meant for, in the order it came.
    void replayHeldInput();
    // How many key presses are held.
    std::size_t heldKeys() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QWidget* allowed_;
    QPointer<QWidget> scrollable_;
    std::function<void()> onEscape_;
    std::function<void(bool)> onInput_;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
    std::size_t heldPresses_ = 0;
    bool refusingKeys_ = false; // too many held: the rest of the keys go nowhere
};
