// SPDX-License-Identifier: GPL-3.0-or-later
// What the X stopwatches share: a monotonic clock, starting a program and waiting for
// its window, whether a window shows drawn pixels or drawn text, and ending the program
// with the processor time it used.
#pragma once

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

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

// A program started, and its first top-level window (0: none).
struct Started {
    pid_t child;
    xcb_window_t window;
    double start;  // when it was started
    double mapped; // when its window was mapped, from the start
};

// Starts the program argv[0] with the arguments after it, and waits for its first
// top-level window to be mapped, until `limit` milliseconds after the start or until the
// program ends (told on standard error, after `who`).
static inline Started start_and_wait_for_window(xcb_connection_t* connection, char** argv, double limit, const char* who)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_request_check(connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask));
    Started started = {0, 0, now_ms(), -1};
    started.child = fork();
    if (started.child == 0) {
        execvp(argv[0], argv);
        _exit(127);
    }
    const int fd = xcb_get_file_descriptor(connection);
    while (started.window == 0 && now_ms() - started.start < limit) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (!event) {
            if (waitpid(started.child, NULL, WNOHANG) == started.child) {
                fprintf(stderr, "%s: the program ended before it showed a window\n", who);
                break;
            }
            struct pollfd wait = {fd, POLLIN, 0};
            poll(&wait, 1, 10);
            continue;
        }
        if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
            const xcb_map_notify_event_t* map = (const xcb_map_notify_event_t*)event;
            if (map->event == root && !map->override_redirect) {
                started.mapped = now_ms() - started.start;
                started.window = map->window;
            }
        }
        free(event);
    }
    return started;
}

// Ends the program; the processor time it used, in milliseconds, and its usage.
static inline double end_program(pid_t child, struct rusage* usage)
{
    kill(child, SIGKILL);
    int status = 0;
    wait4(child, &status, 0, usage);
    return usage->ru_utime.tv_sec * 1e3 + usage->ru_utime.tv_usec / 1e3 + usage->ru_stime.tv_sec * 1e3 +
           usage->ru_stime.tv_usec / 1e3;
}
