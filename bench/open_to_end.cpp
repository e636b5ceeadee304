// SPDX-License-Identifier: GPL-3.0-or-later
// Starts an editor on a document and measures, on the X server, how long until its
// first top-level window is mapped, until that window shows text (the first screen), and,
// with --page, until it shows the next page: Page Down (End with --line-end, for a
// document of one line) is sent through XTEST as soon as the first screen shows, and
// the next page (the line's end) counts as shown once the band that
// text_drawn looks at holds other text than the first screen did. An editor that is
// still loading holds the key until the text is whole, so the time is that of the whole
// load, seen as a user sees it. (Page Down costs an editor little, wherever it is;
// Ctrl+End would add what going to the end costs, which may be seconds.) Then it ends
// the program and reports the processor time and the most memory it used. The server must run no
// window manager.
//
// Usage: open_to_end [--page | --line-end] PROGRAM [ARGUMENTS...]
// Prints: mapped_ms=... first_ms=... [page_ms=...] cpu_ms=... max_rss_mib=...

#include "x_keys.h"
#include "x_window.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

xcb_connection_t* connection;

// The pixels of the band text_drawn looks at.
std::vector<uint32_t> band(xcb_window_t window)
{
    std::vector<uint32_t> pixels;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), NULL);
    if (!geometry)
        return pixels;
    const int x = geometry->width / 4, width = geometry->width / 2;
    const int y = geometry->height / 5, height = geometry->height / 4;
    free(geometry);
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, width, height, ~0u), NULL);
    if (!image)
        return pixels;
    const uint32_t* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
    pixels.assign(data, data + xcb_get_image_data_length(image) / 4);
    for (uint32_t& pixel : pixels)
        pixel &= 0xFFFFFFu;
    free(image);
    return pixels;
}

} // namespace

int main(int argc, char** argv)
{
    bool page = false;
    uint32_t key = 0xff56; // Page Down
    if (argc > 1 && (strcmp(argv[1], "--page") == 0 || strcmp(argv[1], "--line-end") == 0)) {
        page = true;
        if (strcmp(argv[1], "--line-end") == 0)
            key = 0xff57; // End
        --argc;
        ++argv;
    }
    if (argc < 2) {
        fprintf(stderr, "usage: open_to_end [--page | --line-end] PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    connection = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(connection)) {
        fprintf(stderr, "open_to_end: no X server\n");
        return 2;
    }
    const xcb_keycode_t pageDown = keycode_of(connection, key);
    if (page && !pageDown) {
        fprintf(stderr, "open_to_end: the keyboard map lacks Page Down or End\n");
        return 2;
    }
    const double limit = 180000;
    const Started started = start_and_wait_for_window(connection, argv + 1, limit, "open_to_end");
    const xcb_window_t window = started.window;
    double first = -1, nextPage = -1;
    while (window != 0 && now_ms() - started.start < limit) {
        if (text_drawn(connection, window)) {
            first = now_ms() - started.start;
            break;
        }
        usleep(2000);
    }
    if (page && first >= 0) {
        const std::vector<uint32_t> firstScreen = band(window);
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        press(connection, pageDown, true);
        press(connection, pageDown, false);
        xcb_flush(connection);
        while (now_ms() - started.start < limit) {
            const std::vector<uint32_t> now = band(window);
            std::size_t differing = 0;
            for (std::size_t i = 0; i < now.size() && i < firstScreen.size(); ++i)
                differing += now[i] != firstScreen[i];
            // Other lines: a good part of the band changed, and it shows text.
            if (now.size() == firstScreen.size() && differing > now.size() / 50 && text_drawn(connection, window)) {
                nextPage = now_ms() - started.start;
                break;
            }
            usleep(2000);
        }
    }
    struct rusage usage;
    const double cpu = end_program(started.child, &usage);
    xcb_disconnect(connection);
    if (window == 0 || first < 0 || (page && nextPage < 0)) {
        fprintf(stderr, "open_to_end: no text (or no next page) shown within %.0f s\n", limit / 1000);
        return 1;
    }
    printf("mapped_ms=%.1f first_ms=%.1f", started.mapped, first);
    if (page)
        printf(" page_ms=%.1f", nextPage);
    printf(" cpu_ms=%.1f max_rss_mib=%.0f\n", cpu, usage.ru_maxrss / 1024.0);
    return 0;
}
