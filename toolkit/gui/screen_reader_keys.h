// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <deque>
#include <memory>

class QEvent;
class QKeyEvent;

// Hands each key to the screen readers before the program sees it, and the program each
// key once they have had their say, in the order typed. The accessibility bridge of Qt 6
// does the same, but waits 100 ms for each answer and, when one is late (a busy machine,
// a screen reader still speaking), hands on every key still waiting and then takes the
// next answers for the wrong keys: a key a screen reader keeps for itself then eats
// another, and a key goes on before the screen reader has heard it (so that Orca reads
// Ctrl+Right as a step by one character). Here every key has its own question and its
// own answer, a late answer holds only its key (for up to a second) and the keys behind
// it, and a key the screen reader keeps never reaches the program.
//
// The application's notify hands every event to `take` first, before any event filter
// (the bridge's among them) sees it. While no screen reader can listen (the bridge has
// no accessibility bus), nothing is taken.
class ScreenReaderKeys : public QObject {
    Q_OBJECT

public:
    explicit ScreenReaderKeys(QObject* parent = nullptr);
    ~ScreenReaderKeys() override;

    // True when `event`, a key from the window system, is taken: to be posted to
    // `receiver` once the screen readers have answered, unless one keeps it. The
    // shortcut check that the window system's keys go through first is put off with it
    // (a posted key goes through it when it arrives).
    bool take(QObject* receiver, QEvent* event);

    // How long a screen reader may take to answer for one key.
    static constexpr int AnswerTimeout = 1000;

private:
    struct Key {
        QPointer<QObject> receiver;
        std::unique_ptr<QKeyEvent> event;
        bool answered = false;
        bool kept = false; // by a screen reader
    };
    void answer(std::uint64_t number, bool kept);
    void handOn();

    std::deque<Key> keys_;
    std::uint64_t firstNumber_ = 0; // of keys_.front()
};
