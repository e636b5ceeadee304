// SPDX-License-Identifier: GPL-3.0-or-later
// A document through the main window: open it, type at the start and at the end of
// its first line, and save it, with the same safe save done plainly beside it. Run on a
// document of one long line and on the same text wrapped at 80 columns.
//   bench_long_lines FILE KEYWORDS KEYS
// Runs in a temporary program directory and home of its own.
#include "app/editor_windows.h"
#include "editor/source_editor.h"
#include "main_window/unit1.h"
#include "toolkit/file_bytes.h"

#include "bench_support.h"
#include "bench_world.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

double seconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e9;
}

// Everything a key or a command left to do, then the view drawn.
void settle(TForm1& form)
{
    QApplication::processEvents();
    ui(form).SynMemo1->viewport()->repaint();
}

void pressKey(TForm1& form, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(ui(form).SynMemo1, &press);
    settle(form);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE KEYWORDS KEYS\n", argv[0]);
        return 2;
    }
    const BenchWorld world(argv[2]);
    const std::string& root = world.root();
    const std::string document = root + "document.bas";
    std::ofstream(document, std::ios::binary) << readFileBytes(argv[1]);
    const int keys = std::atoi(argv[3]);

    QApplication application(argc, argv);
    EditorWindows windows(StartupEnvironment{root + "tembrabasic-editor", {}});
    TForm1& form = *windows.form1;
    form.show();
    QApplication::processEvents();

    // Open through the command, the file dialog answered at once; to the first screen.
    QElapsedTimer timer;
    timer.start();
    openThroughDialog(form, document);
    settle(form);
    const double open = seconds(timer);

    pressKey(form, Qt::Key_Home, Qt::ControlModifier);
    const std::vector<double> atStart = typeLetters(ui(form).SynMemo1, keys, true, [&form] { settle(form); });
    pressKey(form, Qt::Key_End, Qt::NoModifier);
    const std::vector<double> atEnd = typeLetters(ui(form).SynMemo1, keys, true, [&form] { settle(form); });

    // The save, until the file is on disk; then what the window redraws after it (the
    // change bars turn green), apart.
    timer.start();
    save(form);
    const double save = seconds(timer);
    timer.start();
    QApplication::processEvents();
    const double redraw = seconds(timer);
    const std::string saved = readFileBytes(document);
    timer.start();
    plainSafeSave(root + "plain.bas", saved);
    const double plain = seconds(timer);

    std::printf("open_s=%.3f key_ms_median start=%.1f end=%.1f key_ms_worst start=%.1f end=%.1f save_s=%.3f "
                "redraw_after_save_s=%.3f plain_safe_save_s=%.3f\n",
                open, atStart[atStart.size() / 2], atEnd[atEnd.size() / 2], atStart.back(), atEnd.back(), save, redraw, plain);
    return 0;
}
