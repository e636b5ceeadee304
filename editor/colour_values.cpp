// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/colour_values.h"

namespace {

// Maps the low byte of a system colour value to a role of the given palette, so the result follows
// the theme of whoever passes that palette in. An index without a case of its own gets the Window
// colour, so no index fails.
QColor systemColour(int index, const QPalette& palette)
{
    switch (index) {
    case 5: return palette.color(QPalette::Active, QPalette::Base);              // window
    case 8: return palette.color(QPalette::Active, QPalette::Text);              // window text
    case 13: return palette.color(QPalette::Active, QPalette::Highlight);         // highlight
    case 14: return palette.color(QPalette::Active, QPalette::HighlightedText);   // highlight text
    case 15: return palette.color(QPalette::Active, QPalette::Button);            // button face
    case 16: return palette.color(QPalette::Active, QPalette::Dark);              // button shadow
    case 17: return palette.color(QPalette::Disabled, QPalette::Text);           // grey text
    case 18: return palette.color(QPalette::Active, QPalette::ButtonText);        // button text
    case 20: return palette.color(QPalette::Active, QPalette::Light);             // button highlight
    case 21: return palette.color(QPalette::Active, QPalette::Shadow);            // dark shadow
    case 22: return palette.color(QPalette::Active, QPalette::Midlight);          // 3D light
    case 23: return palette.color(QPalette::Active, QPalette::ToolTipText);       // info text
    case 24: return palette.color(QPalette::Active, QPalette::ToolTipBase);       // info background
    case 26: return palette.color(QPalette::Active, QPalette::Link);              // hot light
    case 7: return palette.color(QPalette::Active, QPalette::WindowText);         // menu text
    case 2: case 9: case 19:                                                      // caption, inactive caption text
        return palette.color(QPalette::Active, QPalette::WindowText);
    default: return palette.color(QPalette::Active, QPalette::Window);            // desktop, menus, borders, ...
    }
}

} // namespace

// The two special values are tested first, then the top byte decides: 0x80 marks a system colour,
// 0 an explicit one. `fallback` comes back only for clNone.
QColor toQColor(ColourValue value, ColourUse use, const QPalette& palette, const QColor& fallback)
{
    if (value == clNone)
        return fallback;
    if (value == clDefault)
        return use == ColourUse::Foreground ? palette.color(QPalette::Active, QPalette::Text)
                                            : palette.color(QPalette::Active, QPalette::Base);
    const auto bits = static_cast<std::uint32_t>(value);
    // 0x8000000F, for example, gives index 15, the button face; the two middle bytes are ignored.
    if ((bits & 0xFF000000u) == 0x80000000u)
        return systemColour(static_cast<int>(bits & 0xFFu), palette);
    if ((bits & 0xFF000000u) != 0) // some other platform value: treat like the default
        return toQColor(clDefault, use, palette, fallback);
    // Red is in the lowest byte: 0x000000FF is pure red, 0x00FF0000 pure blue.
    return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF), static_cast<int>((bits >> 16) & 0xFF));
}

// Packs the channels in the order toQColor unpacks them. Alpha is dropped.
long toScintillaColour(const QColor& colour)
{
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

ColourValue colourValueOf(const QColor& colour)
{
    // The top byte is left 0, the form toQColor reads as an explicit colour.
    return static_cast<ColourValue>(toScintillaColour(colour.toRgb()));
}

// Default text on an explicit background becomes black or white by contrast, since the palette's
// text colour is chosen for the palette's own base and could vanish there. Other combinations
// resolve through toQColor.
QColor textColourOn(ColourValue text, ColourValue background, const QPalette& palette, const QColor& fallback)
{
    const bool explicitBackground = (static_cast<std::uint32_t>(background) & 0xFF000000u) == 0;
    if (text != clDefault || !explicitBackground)
        return toQColor(text, ColourUse::Foreground, palette, fallback);
    // Relative luminance (sRGB weights, without the gamma curve: enough to tell light
    // from dark).
    const QColor back = toQColor(background, ColourUse::Background, palette);
    const double luminance = 0.2126 * back.redF() + 0.7152 * back.greenF() + 0.0722 * back.blueF();
    // Yellow (0x0000FFFF) gives 0.2126 + 0.7152 = 0.9278, so black text; pure blue gives 0.0722,
    // so white.
    return luminance >= 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}
