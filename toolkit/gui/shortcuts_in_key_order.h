// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// Keeps the keys of a shortcut in order with the keys around them while a screen reader
// listens. Qt's accessibility bridge holds every key press and release until the screen
// reader has heard it (and may have taken it), then hands it on; but the shortcuts,
// menu chords among them, are looked up before the bridge sees a key and act at once.
// An Alt+F typed after an Escape that is still held opens the File menu, and the Escape,
// handed on later, closes it again; the letters typed next go into the text. Here a key
// from the window system is never taken for a shortcut while the bridge is on: it goes
// through the bridge like any other key, and its shortcut is looked up when the key is
// handed on (Qt looks up the shortcuts of a key that the program posts). A key that the
// bridge lets through at once is handed on here the same way.
class ShortcutsInKeyOrder : public QObject {
    Q_OBJECT

public:
    explicit ShortcutsInKeyOrder(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int deferredKey_ = 0; // the key whose shortcut was put off, until its press comes
};
