// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program and measures, on the X server, how long until its first top-level
// window is mapped and until the middle of that window holds drawn pixels; then ends the
// program and reports the processor time and the most memory it used. The server must
// run no window manager, so that top-level windows are the root's children.
//
// With --text, "drawn" is text: a band across the upper middle of the window (clear of
// a gutter at its left, tool bars at its top and a status line at its bottom) holds
// pixels of at least four colours, as glyphs drawn with antialiasing do, where an empty
// editor shows one or two (its background, a caret line).
//
// Usage: first_frame [--text] PROGRAM [ARGUMENTS...]
// Prints: mapped_ms=... drawn_ms=... cpu_ms=... max_rss_mib=...

#include "x_window.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv)
{
    int text = 0;
    if (argc > 1 && strcmp(argv[1], "--text") == 0) {
        text = 1;
        --argc;
        ++argv;
    }
    if (argc < 2) {
        fprintf(stderr, "usage: first_frame [--text] PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(connection)) {
        fprintf(stderr, "first_frame: no X server\n");
        return 2;
    }
    const double limit = text ? 120000 : 20000;
    const Started started = start_and_wait_for_window(connection, argv + 1, limit, "first_frame");
    const xcb_window_t window = started.window;
    const double start = started.start;
    double painted = -1;
    while (window != 0 && now_ms() - start < limit) {
        if (text ? text_drawn(connection, window) : drawn(connection, window)) {
            painted = now_ms() - start;
            break;
        }
        usleep(text ? 2000 : 500);
    }

    struct rusage usage;
    const double cpu = end_program(started.child, &usage);
    xcb_disconnect(connection);
    if (window == 0 || painted < 0) {
        fprintf(stderr, "first_frame: no window drawn within %.0f s\n", limit / 1000);
        return 1;
    }
    printf("mapped_ms=%.1f drawn_ms=%.1f cpu_ms=%.1f max_rss_mib=%.0f\n", started.mapped, painted, cpu, usage.ru_maxrss / 1024.0);
    return 0;
}
