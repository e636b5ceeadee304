// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program and measures, on the X server, how long until its first top-level
// window is mapped and until the middle of that window holds drawn pixels; then ends the
// program and reports the processor time it used. The server must run no window
// manager, so that top-level windows are the root's children.
//
// Usage: first_frame PROGRAM [ARGUMENTS...]
// Prints: mapped_ms=... drawn_ms=... cpu_ms=...

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Whether a patch of 8x8 pixels at the window's centre holds anything but black, the
// colour of a window nothing has drawn in yet on a server without a window manager.
static int drawn(xcb_connection_t* connection, xcb_window_t window)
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

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: first_frame PROGRAM [ARGUMENTS...]\n");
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
    while (window == 0 && now_ms() - start < 20000) {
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
    while (window != 0 && now_ms() - start < 20000) {
        if (drawn(connection, window)) {
            painted = now_ms() - start;
            break;
        }
        usleep(500);
    }

    kill(child, SIGKILL);
    int status = 0;
    struct rusage usage;
    wait4(child, &status, 0, &usage);
    const double cpu = usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3 +
                       usage.ru_stime.tv_usec / 1e3;
    xcb_disconnect(connection);
    if (window == 0 || painted < 0) {
        fprintf(stderr, "first_frame: no window drawn within 20 s\n");
        return 1;
    }
    printf("mapped_ms=%.1f drawn_ms=%.1f cpu_ms=%.1f\n", mapped, painted, cpu);
    return 0;
}
