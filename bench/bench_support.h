// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the benchmarks of the windows share: keys typed and timed, the plain file writes
// our saves are measured against, and Open answered at once.

#include "document/document.h"
#include "main_window/unit1.h"
#include "main_window_ui.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

struct KeyTimes {
    double median = 0;
    double worst = 0;
};

// Types `keys` letters into `target` as the window system sends them (with their
// releases when asked); `afterEach` (drawing, a reader, ...) runs inside each key's
// time. The times in milliseconds, sorted.
inline std::vector<double> typeLetters(QWidget* target, int keys, bool withRelease, const std::function<void()>& afterEach)
{
    std::vector<double> times;
    for (int i = 0; i < keys; ++i) {
        const QString text(QChar(u'a' + i % 26));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + i % 26, Qt::NoModifier, text);
        QElapsedTimer timer;
        timer.start();
        QApplication::sendEvent(target, &press);
        if (withRelease)
            QApplication::sendEvent(target, &release);
        afterEach();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times;
}

inline KeyTimes keyTimes(const std::vector<double>& sorted)
{
    return sorted.empty() ? KeyTimes{} : KeyTimes{sorted[sorted.size() / 2], sorted.back()};
}

inline void writeAllOrAbort(int fd, std::string_view bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0)
            std::abort();
        done += static_cast<std::size_t>(wrote);
    }
}

// The safe save done plainly: a new file beside the old one, written, flushed, renamed
// over it, and the folder flushed; the old file stays whole until the new one is on disk.
inline void plainSafeSave(const std::string& path, std::string_view bytes)
{
    const std::string temporary = path + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    writeAllOrAbort(fd, bytes);
    ::fsync(fd);
    ::close(fd);
    ::rename(temporary.c_str(), path.c_str());
    const int folder = ::open(path.substr(0, path.rfind('/') + 1).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(folder);
    ::close(folder);
}

// Overwritten in place: quick, and a crash midway leaves half a file.
inline void plainWriteInPlace(const std::string& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    writeAllOrAbort(fd, bytes);
    ::fsync(fd);
    ::close(fd);
}

// Waits until the window's document has no load or save under way.
inline void waitForDocument(TForm1& form)
{
    while (ui(form).document->isBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A file dialog that the next command shows, answered with the path as soon as it
// shows, as a user would type it.
inline void answerNextFileDialog(const std::string& path)
{
    QTimer::singleShot(0, [path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            std::abort();
        // A file still selected in the list (Save as selects the document's) would win
        // over the typed name.
        for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
            if (view->selectionModel())
                view->selectionModel()->clearSelection();
        if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            field->setText(QString::fromStdString(path));
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
}

// Open through the command, its file dialog answered at once, to the end of the load.
inline void openThroughDialog(TForm1& form, const std::string& path)
{
    answerNextFileDialog(path);
    ui(form).menuLoad->trigger();
    waitForDocument(form);
}

// Save as through the command, its file dialog answered at once (with a new file), to
// the end of the save.
inline void saveAsThroughDialog(TForm1& form, const std::string& path)
{
    answerNextFileDialog(path);
    ui(form).menuSave->trigger();
    waitForDocument(form);
}

// Save through the command, to its end.
inline void save(TForm1& form)
{
    ui(form).menuFastSave->trigger();
    waitForDocument(form);
}

// Opens a file through a document of its own, to the end of the load.
inline void openDocument(Document& document, const std::string& path)
{
    bool over = false;
    document.open(path, [&over](const Document::Outcome& outcome) {
        if (outcome.kind != Document::Outcome::Kind::Done)
            std::abort();
        over = true;
    });
    while (!over)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
