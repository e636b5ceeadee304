// SPDX-License-Identifier: GPL-3.0-or-later
// Keys for the X stopwatches that type: a key symbol's key code, and a key pressed or
// released through XTEST.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <stdint.h>
#include <stdlib.h>

// The first key code that gives the key symbol with no modifier (0: none).
static inline xcb_keycode_t keycode_of(xcb_connection_t* connection, uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), NULL);
    if (!map)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    xcb_keycode_t found = 0;
    for (int i = 0; i < count && !found; ++i)
        if (syms[i * map->keysyms_per_keycode] == keysym)
            found = static_cast<xcb_keycode_t>(setup->min_keycode + i);
    free(map);
    return found;
}

static inline void press(xcb_connection_t* connection, xcb_keycode_t code, bool down)
{
    xcb_test_fake_input(connection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}
