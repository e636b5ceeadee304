// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/gui/keyboard_layouts.h"

#include <QGuiApplication>
#include <QString>
#include <QtGui/qguiapplication_platform.h>

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cctype>

namespace {

// Finds the Latin key of a physical key through libxkbcommon. A keymap is compiled from layout
// names or read from the X11 keyboard, then handed with its context to an XkbLayouts, whose
// latinKey searches the layouts in order. The deleters here drop the library's references, so an
// early return releases whatever was made before it.
struct ContextFree {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapFree {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
using Context = std::unique_ptr<xkb_context, ContextFree>;
using Keymap = std::unique_ptr<xkb_keymap, KeymapFree>;

Context newContext()
{
    return Context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
}

Keymap keymapNamed(xkb_context* context, const char* layouts, const char* variants)
{
    // The evdev rules number keys as X11 key codes, which is what latinKey is given.
    const xkb_rule_names names{"evdev", "pc105", layouts, variants, nullptr};
    return Keymap(xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

// A printable ASCII character's key symbol is the character itself.
int qtKeyOfLatin(xkb_keysym_t symbol)
{
    // A Cyrillic letter, a function key and XKB_KEY_NoSymbol all fall outside this range and give
    // 0, which latinKey takes as "try the next layout".
    if (symbol < 0x20 || symbol > 0x7e)
        return 0;
    // Qt names letter keys by their capitals: 'a' (0x61) becomes 0x41, Qt::Key_A, while '[' stays
    // 0x5b.
    return std::toupper(static_cast<int>(symbol));
}

// The symbol the key gives in a layout without Shift or any other level key.
xkb_keysym_t baseSymbol(xkb_keymap* keymap, xkb_keycode_t keyCode, xkb_layout_index_t layout)
{
    const xkb_keysym_t* symbols = nullptr;
    // Level 0 is the unshifted one. The symbols belong to the keymap and must not be freed; of
    // several, only the first counts.
    if (xkb_keymap_key_get_syms_by_level(keymap, keyCode, layout, 0, &symbols) < 1)
        return XKB_KEY_NoSymbol;
    return symbols[0];
}

class XkbLayouts : public KeyboardLayouts {
public:
    XkbLayouts(Context context, Keymap keymap) : context_(std::move(context)), keymap_(std::move(keymap)) {}

    int latinKey(quint32 keyCode) const override
    {
        const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap_.get(), keyCode);
        // With "ru,us", the key that gives a Cyrillic letter in layout 0 and 'a' in layout 1
        // returns Qt::Key_A.
        for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
            if (const int key = qtKeyOfLatin(baseSymbol(keymap_.get(), keyCode, layout)))
                return key;
        }
        // No Latin layout loaded: the US one, made once and kept.
        static const Keymap us = [] {
            // This context may go when the lambda ends, as the keymap holds its own reference to
            // it.
            const Context context = newContext();
            return context ? keymapNamed(context.get(), "us", "") : Keymap();
        }();
        // A US keymap that could not be made stays null for the rest of the run, and such keys
        // give 0.
        return us ? qtKeyOfLatin(baseSymbol(us.get(), keyCode, 0)) : 0;
    }

private:
    Context context_;
    Keymap keymap_;
};

} // namespace

bool platformHasX11KeyCodes()
{
    // The first call fixes the answer, so it must come after the QGuiApplication is made; before
    // that the platform name is empty and false would stay.
    static const bool x11Codes = QGuiApplication::platformName() == QLatin1String("xcb") ||
                                 QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    return x11Codes;
}

std::unique_ptr<KeyboardLayouts> KeyboardLayouts::named(const std::string& layouts, const std::string& variants)
{
    Context context = newContext();
    if (!context)
        return nullptr;
    Keymap keymap = keymapNamed(context.get(), layouts.c_str(), variants.c_str());
    if (!keymap)
        return nullptr;
    return std::make_unique<XkbLayouts>(std::move(context), std::move(keymap));
}

std::unique_ptr<KeyboardLayouts> KeyboardLayouts::ofDisplay()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        // Wayland gives the same key codes, but no way to read its layouts from here;
        // without them the US layout still names the Latin keys.
        if (!platformHasX11KeyCodes())
            return nullptr;
        return named("us");
    }
#if QT_CONFIG(xcb)
    // The connection remains Qt's and is only borrowed here.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    Context context = newContext();
    // The extension must be set up on this connection before the device and its keymap can be
    // asked for.
    if (!context || !xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                                 XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return nullptr;
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0)
        return nullptr;
    Keymap keymap(xkb_x11_keymap_new_from_device(context.get(), connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return nullptr;
    // The keymap is a snapshot: after a change of layouts, ofDisplay must be called again.
    return std::make_unique<XkbLayouts>(std::move(context), std::move(keymap));
#else
    return named("us");
#endif
}
