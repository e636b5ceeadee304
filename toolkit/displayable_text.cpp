// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/displayable_text.h"

#include <cstdio>

namespace {

// The length of the UTF-8 sequence at `at` and its code point; 0 when it is not one.
std::size_t decode(std::string_view text, std::size_t at, char32_t& point)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    // C0 and C1 could only start overlong forms of ASCII, and F5 upwards would pass 0x10FFFF, so
    // neither range is accepted as a lead byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC.
        point = (point << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong means a longer form than the value needs: E0 80 AF would decode to 0x2F, a plain
    // slash. Surrogates are not characters in UTF-8 either.
    const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
    if (overlong || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return 0;
    return length;
}

bool reordersOrControls(char32_t point)
{
    return point < 0x20 || (point >= 0x7F && point <= 0x9F) || point == 0x061C || point == 0x200E || point == 0x200F ||
           (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

} // namespace

std::string displayableText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    char escape[16];
    for (std::size_t at = 0; at < text.size();) {
        char32_t point = 0;
        const std::size_t length = decode(text, at, point);
        if (length == 0) {
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(text[at])));
            shown += escape;
            // Only the one bad byte is consumed, so decoding picks up again at the next: E2
            // followed by "A" gives "\xE2A", with the letter kept.
            ++at;
            continue;
        }
        if (reordersOrControls(point)) {
            if (point < 0x80)
                std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(point));
            else
                std::snprintf(escape, sizeof escape, "\\u{%04X}", static_cast<unsigned>(point));
            shown += escape;
        } else {
            shown.append(text.substr(at, length));
        }
        at += length;
    }
    return shown;
}
