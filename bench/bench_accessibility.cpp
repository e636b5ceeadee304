// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology costs the editor, against the same work without it, in the
// same run (one measurement per process):
//   bench_accessibility type FILE on|off KEYS   keys typed at the end and in the middle;
//                                               with it on, a client reads the caret, the
//                                               caret's line and the character count after
//                                               every key, as a screen reader does
//   bench_accessibility index FILE              the memory of the character index
//   bench_accessibility delete FILE on|off      select all, delete, undo
//   bench_accessibility open FILE on|off        the file opened again, to the first screen
//                                               drawn; then, with it on, a client's first
//                                               question: the caret and its line
// It is turned on as Qt's activation observer would; the offscreen platform has no bridge,
// so what Qt would then send over D-Bus is not in the figures, only what the editor does.
#include "document/document.h"
#include "editor/accessible_views.h"
#include "editor/basic_highlighter.h"
#include "editor/source_editor.h"

#include "bench_support.h"
#include "toolkit/file_bytes.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

double residentMiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void settle(SourceEditor& editor)
{
    QApplication::processEvents();
    editor.viewport()->repaint();
}

KeyTimes typeAt(SourceEditor& editor, long position, int keys, bool reading)
{
    QAccessibleTextInterface* text = reading ? QAccessible::queryAccessibleInterface(&editor)->textInterface() : nullptr;
    editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, position);
    settle(editor);
    volatile int seen = 0;
    return keyTimes(typeLetters(&editor, keys, false, [&] {
        settle(editor);
        if (text) {
            int start = 0;
            int end = 0;
            const int caret = text->cursorPosition();
            seen = seen + caret + text->textAtOffset(caret, QAccessible::LineBoundary, &start, &end).size() +
                   text->characterCount();
        }
    }));
}

double timed(SourceEditor& editor, const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    settle(editor);
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s type FILE on|off KEYS | index FILE | delete FILE on|off | open FILE on|off\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::string mode = argv[1];
    const bool on = argc > 3 && std::string(argv[3]) == "on";
    const KeywordList keywords = KeywordList::fromFileBytes("PRINT\nIF\nTHEN\nFOR\nNEXT\n");
    SourceEditor editor;
    BasicHighlighter highlighter(&editor, keywords);
    editor.resize(809, 457);
    editor.show();
    Document document(&editor);
    openDocument(document, argv[2]);
    settle(editor);

    if (mode == "index") {
        const double before = residentMiB();
        QElapsedTimer timer;
        timer.start();
        assistiveTechnologyChanged(true);
        // Made when a client first asks.
        QAccessible::queryAccessibleInterface(&editor)->textInterface()->characterCount();
        const double seconds = timer.nsecsElapsed() / 1e9;
        const double after = residentMiB();
        const long lines = editor.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
        std::printf("lines=%ld index_MiB=%.1f bytes_per_line=%.1f made_in_s=%.3f\n", lines, after - before,
                    (after - before) * 1024 * 1024 / static_cast<double>(lines), seconds);
        return 0;
    }
    if (on) {
        // The bridge on, and a client that has asked.
        assistiveTechnologyChanged(true);
        QAccessible::queryAccessibleInterface(&editor)->textInterface()->characterCount();
    }
    if (mode == "type" && argc == 5) {
        const int keys = std::atoi(argv[4]);
        const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        const KeyTimes end = typeAt(editor, length, keys, on);
        const KeyTimes middle = typeAt(editor, length / 2, keys, on);
        std::printf("accessibility=%s key_ms_median end=%.3f middle=%.3f key_ms_worst end=%.2f middle=%.2f\n",
                    on ? "on" : "off", end.median, middle.median, end.worst, middle.worst);
        return 0;
    }
    if (mode == "open") {
        const double seconds = timed(editor, [&] { openDocument(document, argv[2]); });
        // The first question after it may wait for the character index to be made.
        const double first = timed(editor, [&] {
            if (on) {
                QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(&editor)->textInterface();
                int start = 0;
                int end = 0;
                volatile int seen = text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end).size();
                (void)seen;
            }
        });
        std::printf("accessibility=%s open_s=%.3f first_question_s=%.3f\n", on ? "on" : "off", seconds, first);
        return 0;
    }
    if (mode == "delete") {
        editor.setFocus();
        const double remove = timed(editor, [&] {
            editor.runAction({EditorCommand::SelectAll});
            editor.runAction({EditorCommand::DeleteChar});
            editor.reportEdits();
        });
        const double undo = timed(editor, [&] {
            editor.undoEdit();
            editor.reportEdits();
        });
        std::printf("accessibility=%s select_all_delete_s=%.3f undo_s=%.3f\n", on ? "on" : "off", remove, undo);
        return 0;
    }
    return 2;
}
