// SPDX-License-Identifier: GPL-3.0-or-later
// What the X stopwatches share: a monotonic clock, and whether a window shows drawn
// pixels or drawn text.
#pragma once

#include <xcb/xcb.h>

#include <stdint.h>
#include <stdlib.h>
#include <time.h>

static inline double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Whether a patch of 8x8 pixels at the window's centre holds anything but black, the
// colour of a window nothing has drawn in yet on a server without a window manager.
static inline int drawn(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), NULL);
    if (!geometry)
        return 0;
    const int x = geometry->width / 2 - 4, y = geometry->height / 2 - 4;
    free(geometry);
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x < 0 ? 0 : x, y < 0 ? 0 : y, 8, 8, ~0u), NULL);
    if (!image)
        return 0;
    const uint8_t* data = xcb_get_image_data(image);
    const int length = xcb_get_image_data_length(image);
    int any = 0;
    for (int i = 0; i < length && !any; ++i)
        any = data[i] != 0;
    free(image);
    return any;
}

// Whether the band from a quarter to three quarters of the window's width, and from 20%
// to 45% of its height, holds pixels of at least four colours.
static inline int text_drawn(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), NULL);
    if (!geometry)
        return 0;
    const int x = geometry->width / 4, width = geometry->width / 2;
    const int y = geometry->height / 5, height = geometry->height / 4;
    free(geometry);
    if (width <= 0 || height <= 0)
        return 0;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, width, height, ~0u), NULL);
    if (!image)
        return 0;
    const uint32_t* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
    const int count = xcb_get_image_data_length(image) / 4;
    uint32_t seen[4];
    int colours = 0;
    for (int i = 0; i < count && colours < 4; ++i) {
        const uint32_t pixel = pixels[i] & 0xFFFFFFu;
        int known = 0;
        for (int k = 0; k < colours && !known; ++k)
            known = seen[k] == pixel;
        if (!known)
            seen[colours++] = pixel;
    }
    free(image);
    return colours >= 4;
}
