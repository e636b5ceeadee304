// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/qglobal.h>

#include <memory>
#include <string>

// The keyboard's layouts, as the X keyboard extension describes them: which character
// each physical key (its X11 key code) gives in each layout loaded.
class KeyboardLayouts {
public:
    virtual ~KeyboardLayouts() = default;

    // The Latin key that the physical key gives: in the first layout loaded where it
    // gives a printable ASCII character, or, when none of them does, in a US layout. As a
    // Qt key code (Qt::Key_A for a and A, Qt::Key_BracketLeft for [); 0 for a key that
    // gives none (a function key, or a code no layout knows).
    virtual int latinKey(quint32 keyCode) const = 0;

    // The layouts of the display's keyboard as they are now; nothing where the platform
    // reports no X11 key codes.
    static std::unique_ptr<KeyboardLayouts> ofDisplay();
    // Layouts by name, as setxkbmap takes them ("ru,us", variants "," or "azerty"), on
    // the usual PC keyboard. Nothing when the names are unknown.
    static std::unique_ptr<KeyboardLayouts> named(const std::string& layouts, const std::string& variants = {});
};

// Whether key events on this platform carry X11 key codes (X11, and Wayland, whose key
// codes are the same).
bool platformHasX11KeyCodes();
