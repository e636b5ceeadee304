// SPDX-License-Identifier: GPL-3.0-or-later
// Starts an editor on a document and measures, on the X server, how long the screen
// takes to answer keys: from a key sent through XTEST to the first drawing in the
// window that the DAMAGE extension reports. Once the window shows text and has drawn
// nothing for 300 ms (less than a caret blink), it sends Ctrl+End (timed the same way,
// then waiting until the window is still again), then types "x" KEYS times, one every
// INTERVAL milliseconds.
// A key restarts the caret's blinking, so with an interval under the blink period no
// blink is drawn between a key and its answer. The server must run no window manager.
//
// Usage: key_to_frame [--keys N] [--interval MS] PROGRAM [ARGUMENTS...]
// Prints: ctrl_end_ms=... keys_ms=K1,K2,... cpu_ms=...

#include "x_keys.h"
#include "x_window.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

xcb_connection_t* connection;
uint8_t damage_event;

// Waits for the next drawing in the window, until the deadline; its time, or -1.
double next_damage(double deadline)
{
    const int fd = xcb_get_file_descriptor(connection);
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool drawn = (event->response_type & 0x7F) == damage_event + XCB_DAMAGE_NOTIFY;
            free(event);
            if (drawn)
                return now_ms();
        }
        const double left = deadline - now_ms();
        if (left <= 0)
            return -1;
        struct pollfd wait = {fd, POLLIN, 0};
        poll(&wait, 1, left < 1 ? 1 : static_cast<int>(left));
    }
}

// Waits until the window has drawn nothing for QUIET milliseconds (or LIMIT have passed);
// the time of its last drawing, or -1 when it drew nothing.
double wait_still(double quiet, double limit)
{
    const double give_up = now_ms() + limit;
    double last = -1;
    for (;;) {
        const double at = next_damage(std::min(now_ms() + quiet, give_up));
        if (at < 0)
            return last;
        last = at;
    }
}

void drain()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
        free(event);
}

} // namespace

int main(int argc, char** argv)
{
    int keys = 20, interval = 250;
    while (argc > 2 && strncmp(argv[1], "--", 2) == 0) {
        if (strcmp(argv[1], "--keys") == 0)
            keys = atoi(argv[2]);
        else if (strcmp(argv[1], "--interval") == 0)
            interval = atoi(argv[2]);
        else
            break;
        argc -= 2;
        argv += 2;
    }
    if (argc < 2 || keys < 1 || interval < 1) {
        fprintf(stderr, "usage: key_to_frame [--keys N] [--interval MS] PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    connection = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(connection)) {
        fprintf(stderr, "key_to_frame: no X server\n");
        return 2;
    }
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection, &xcb_test_id);
    if (!damage || !damage->present || !xtest || !xtest->present) {
        fprintf(stderr, "key_to_frame: the X server lacks DAMAGE or XTEST\n");
        return 2;
    }
    damage_event = damage->first_event;
    free(xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), NULL));
    const xcb_keycode_t control = keycode_of(connection, 0xffe3), end = keycode_of(connection, 0xff57), letter = keycode_of(connection, 'x');
    if (!control || !end || !letter) {
        fprintf(stderr, "key_to_frame: the keyboard map lacks Control_L, End or x\n");
        return 2;
    }

    const Started started = start_and_wait_for_window(connection, argv + 1, 120000, "key_to_frame");
    const xcb_window_t window = started.window;
    const pid_t child = started.child;
    const double start = started.start;
    int failed = window == 0;
    while (!failed && !text_drawn(connection, window)) {
        if (now_ms() - start > 120000 || waitpid(child, NULL, WNOHANG) == child)
            failed = 1;
        usleep(2000);
    }
    double ctrl_end = -1;
    double* times = static_cast<double*>(calloc(keys, sizeof(double)));
    if (!failed) {
        // Keys go to the window, as a window manager would see to.
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        const xcb_damage_damage_t watch = xcb_generate_id(connection);
        xcb_damage_create(connection, watch, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        xcb_flush(connection);
        wait_still(300, 120000);

        press(connection, control, true);
        press(connection, end, true);
        press(connection, end, false);
        press(connection, control, false);
        drain();
        const double sent = now_ms();
        xcb_flush(connection);
        const double first = next_damage(sent + 120000);
        ctrl_end = first < 0 ? -1 : first - sent;
        wait_still(300, 120000);

        for (int k = 0; k < keys && !failed; ++k) {
            usleep(interval * 1000);
            drain();
            press(connection, letter, true);
            press(connection, letter, false);
            const double at = now_ms();
            xcb_flush(connection);
            const double answer = next_damage(at + 10000);
            if (answer < 0)
                failed = 1;
            times[k] = answer - at;
        }
    }

    struct rusage usage;
    const double cpu = end_program(child, &usage);
    xcb_disconnect(connection);
    if (failed || ctrl_end < 0) {
        fprintf(stderr, "key_to_frame: the window did not show text or did not answer a key\n");
        return 1;
    }
    printf("ctrl_end_ms=%.2f keys_ms=", ctrl_end);
    for (int k = 0; k < keys; ++k)
        printf(k ? ",%.2f" : "%.2f", times[k]);
    printf(" cpu_ms=%.1f\n", cpu);
    free(times);
    return 0;
}
