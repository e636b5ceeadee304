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

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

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
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_request_check(connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask));

    const double start = now_ms();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }

    xcb_window_t window = 0;
    double mapped = -1, painted = -1;
    const int fd = xcb_get_file_descriptor(connection);
    const double limit = text ? 120000 : 20000;
    while (window == 0 && now_ms() - start < limit) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (!event) {
            if (waitpid(child, NULL, WNOHANG) == child) {
                fprintf(stderr, "first_frame: the program ended before it showed a window\n");
                return 1;
            }
            struct pollfd wait = {fd, POLLIN, 0};
            poll(&wait, 1, 10);
            continue;
        }
        if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (map->event == root && !map->override_redirect) {
                mapped = now_ms() - start;
                window = map->window;
            }
        }
        free(event);
    }
    while (window != 0 && now_ms() - start < limit) {
        if (text ? text_drawn(connection, window) : drawn(connection, window)) {
            painted = now_ms() - start;
            break;
        }
        usleep(text ? 2000 : 500);
    }

    kill(child, SIGKILL);
    int status = 0;
    struct rusage usage;
    wait4(child, &status, 0, &usage);
    const double cpu = usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3 +
                       usage.ru_stime.tv_usec / 1e3;
    xcb_disconnect(connection);
    if (window == 0 || painted < 0) {
        fprintf(stderr, "first_frame: no window drawn within %.0f s\n", limit / 1000);
        return 1;
    }
    printf("mapped_ms=%.1f drawn_ms=%.1f cpu_ms=%.1f max_rss_mib=%.0f\n", mapped, painted, cpu, usage.ru_maxrss / 1024.0);
    return 0;
}
