// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/key_events.h"

#include "toolkit/gui/keyboard_layouts.h"

#include <QKeyEvent>

namespace {

// Reads a Qt key event as an editor action in two tries: first the key the layout reports, then,
// for a command chord on a non-Latin key, the Latin key at the same place. lookUpKeyEvent() joins
// the two, with latinKeyOfChord() supplying the second. Both depend on the one LayoutSource kept
// by layoutSource(), which setKeyboardLayoutSource() replaces as a whole.
struct LayoutSource {
    KeyboardLayoutSource source = [] { return KeyboardLayouts::ofDisplay(); };
    std::optional<bool> x11KeyCodes; // unset: as the platform says
};

LayoutSource& layoutSource()
{
    static LayoutSource source;
    return source;
}

quint32 x11KeyCode(const QKeyEvent* event)
{
    const LayoutSource& source = layoutSource();
    const bool codes = source.x11KeyCodes ? *source.x11KeyCodes : platformHasX11KeyCodes();
    // 0 means that no X11 code is known; it turns off both the digit correction in normaliseKey()
    // and the Latin reading.
    return codes ? event->nativeScanCode() : 0;
}

// A key that gives a character outside printable ASCII (Qt's key codes of characters
// are their upper-case code points; named keys lie far above).
bool givesNonLatinCharacter(int key)
{
    return key >= 0x80 && key < Qt::Key_Escape;
}

} // namespace

bool isCommandChord(Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    return ctrl != alt || (modifiers & Qt::MetaModifier);
}

KeyStroke keyStrokeOf(const QKeyEvent* event)
{
    return normaliseKey(event->key(), event->modifiers(), x11KeyCode(event));
}

int latinKeyOfChord(const QKeyEvent* event)
{
    const KeyStroke stroke = keyStrokeOf(event);
    const quint32 code = x11KeyCode(event);
    // These tests come first, so the layouts are fetched only for a chord that needs them.
    if (!isCommandChord(stroke.modifiers) || !givesNonLatinCharacter(stroke.key) || code == 0)
        return 0;
    const std::unique_ptr<KeyboardLayouts> layouts = layoutSource().source();
    return layouts ? layouts->latinKey(code) : 0;
}

std::optional<EditorAction> lookUpKeyEvent(const QKeyEvent* event)
{
    const KeyStroke stroke = keyStrokeOf(event);
    if (const auto action = lookUpKey(stroke))
        return action;
    const int latin = latinKeyOfChord(event);
    if (latin == 0)
        return std::nullopt;
    // The Latin key is normalised as well, because the map matches only its own spelling; Shift
    // and the other modifiers stay as pressed.
    return lookUpKey(normaliseKey(latin, stroke.modifiers, x11KeyCode(event)));
}

void setKeyboardLayoutSource(KeyboardLayoutSource source, bool x11KeyCodes)
{
    layoutSource() = LayoutSource{std::move(source), x11KeyCodes};
}
