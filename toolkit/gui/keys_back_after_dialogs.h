// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// When a dialog that has the keys closes, the window it belongs to takes them back. A
// window manager does that for its windows; without one (a bare X server, some kiosks)
// the keys would go to no window of the program, whose shortcuts and menu chords then
// do nothing, and a screen reader hears nothing more.
class KeysBackAfterDialogs : public QObject {
    Q_OBJECT

public:
    explicit KeysBackAfterDialogs(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
