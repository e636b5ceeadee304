// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/key_map.h"

#include <functional>
#include <memory>
#include <optional>

class KeyboardLayouts;
class QKeyEvent;

// A key event read against the editor's key map. The key as the layout gives it comes
// first; a Ctrl or Alt chord on a key that gives no Latin character (a Cyrillic or
// Greek letter, say) is then read as the Latin key the same physical key gives in the
// first Latin layout loaded, or in a US layout when none is, as the window's shortcuts
// read it. The top-row keys are their digits whatever they give (Shift+1 is !, and on
// AZERTY 1 is &), so the bookmark keys work on every layout.

// The keystroke as the map spells it, before any Latin reading.
KeyStroke keyStrokeOf(const QKeyEvent* event);

// The action the map binds to the key event, if any.
std::optional<EditorAction> lookUpKeyEvent(const QKeyEvent* event);

// The Latin key of a Ctrl or Alt chord on a key that gives no Latin character, read as
// above (a Qt key code); 0 for any other key event.
int latinKeyOfChord(const QKeyEvent* event);

// Ctrl or Alt alone (not together, which is AltGr on some systems), or Meta: a command
// rather than typing.
bool isCommandChord(Qt::KeyboardModifiers modifiers);

// Where the layouts come from: by default the display's keyboard, read when a chord
// needs them (so a layout switched meanwhile counts at once). Another source, with
// whether key events then carry X11 key codes, is for running without a display.
using KeyboardLayoutSource = std::function<std::unique_ptr<KeyboardLayouts>()>;
void setKeyboardLayoutSource(KeyboardLayoutSource source, bool x11KeyCodes);
