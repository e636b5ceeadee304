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

#include "bench_world.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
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
    form.SynMemo1->viewport()->repaint();
}

// Keys typed at the caret; the time of each is from the key to the view drawn.
std::vector<double> typeKeys(TForm1& form, int keys)
{
    std::vector<double> times;
    for (int i = 0; i < keys; ++i) {
        const QString text(QChar(u'a' + i % 26));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + i % 26, Qt::NoModifier, text);
        QElapsedTimer timer;
        timer.start();
        QApplication::sendEvent(form.SynMemo1, &press);
        QApplication::sendEvent(form.SynMemo1, &release);
        settle(form);
        times.push_back(seconds(timer) * 1000);
    }
    std::sort(times.begin(), times.end());
    return times;
}

void pressKey(TForm1& form, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(form.SynMemo1, &press);
    settle(form);
}

// The same safe save done plainly: a new file beside the old one, written, flushed,
// renamed over it, and the directory flushed.
void plainSafeSave(const std::string& path, std::string_view bytes)
{
    const std::string temporary = path + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0)
            std::abort();
        done += static_cast<std::size_t>(wrote);
    }
    ::fsync(fd);
    ::close(fd);
    ::rename(temporary.c_str(), path.c_str());
    const int directory = ::open(path.substr(0, path.rfind('/') + 1).c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(directory);
    ::close(directory);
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
    QTimer::singleShot(0, form.OpenDialog1.get(), [&form, &document] {
        form.OpenDialog1->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(document));
        QMetaObject::invokeMethod(form.OpenDialog1.get(), "accept", Qt::DirectConnection);
    });
    form.OpenDocument();
    settle(form);
    const double open = seconds(timer);

    pressKey(form, Qt::Key_Home, Qt::ControlModifier);
    const std::vector<double> atStart = typeKeys(form, keys);
    pressKey(form, Qt::Key_End, Qt::NoModifier);
    const std::vector<double> atEnd = typeKeys(form, keys);

    // The save and what it redraws itself (the change bars turn green).
    timer.start();
    form.SaveDocument();
    QApplication::processEvents();
    const double save = seconds(timer);
    const std::string saved = readFileBytes(document);
    timer.start();
    plainSafeSave(root + "plain.bas", saved);
    const double plain = seconds(timer);

    std::printf("open_s=%.3f key_ms_median start=%.1f end=%.1f key_ms_worst start=%.1f end=%.1f save_s=%.3f "
                "plain_safe_save_s=%.3f\n",
                open, atStart[atStart.size() / 2], atEnd[atEnd.size() / 2], atStart.back(), atEnd.back(), save, plain);
    return 0;
}
