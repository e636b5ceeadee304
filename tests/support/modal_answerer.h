// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>

class QFileDialog;
class QWidget;

// Types a file name (absolute, or relative to the dialog's directory) into a QFileDialog
// and accepts it, as a user would.
void acceptFileDialog(QFileDialog* dialog, const QString& name);

// Answers the modal dialogs that the code under test opens, in order: message boxes,
// file, input, colour and font dialogs, and our own windows. Each queued answer takes
// the next modal window that appears. A modal window that appears with nothing queued
// is recorded as unexpected and rejected, and so is one that an answer left open for
// ten seconds, so that a test fails instead of hanging.
class ModalAnswerer : public QObject {
    Q_OBJECT

public:
    struct Seen {
        QString className;
        QString objectName;
        QString title;
        QString text; // a message box's text
    };
    using Answer = std::function<void(QWidget*)>;

    ModalAnswerer();

    // Any answer: the function gets the modal window and must close it.
    void then(Answer answer);
    // A message box, answered by pressing one of its standard buttons.
    void pressButton(QMessageBox::StandardButton button);
    // A message box, answered by pressing the button with this caption.
    void pressButton(const QString& caption);
    // What a file dialog showed when it opened: its directory (with a trailing '/'),
    // its filters and the files selected in it.
    struct FileDialogView {
        QString directory;
        QStringList filters;
        QStringList selected;
    };
    // A QFileDialog, answered with a file name; an empty name cancels. What the dialog
    // showed is kept in `opened` when a pointer is given.
    void chooseFile(const QString& path, FileDialogView* opened = nullptr);
    // A QInputDialog, answered with OK and a text, or cancelled.
    void enterText(const QString& text);
    void cancelInput();
    // A QColorDialog or QFontDialog, answered with OK and a choice; the colour or font
    // the dialog opened with is kept in `opened` when a pointer is given.
    void chooseColour(const QColor& colour, QColor* opened = nullptr);
    void chooseFont(const QFont& font, QFont* opened = nullptr);

    // Every modal window answered so far, expected or not, in order of appearance.
    QList<Seen> seen;
    // The modal windows that appeared with nothing queued.
    QList<Seen> unexpected;

    int pending() const { return static_cast<int>(answers_.size()); }

    // Waits until every queued answer was given (or the timeout ran out).
    bool waitUntilAnswered(int timeoutMs = 5000);

    // The texts of the message boxes seen.
    QStringList messageTexts() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void poll();

    QTimer timer_;
    std::deque<Answer> answers_;
    QPointer<QWidget> handled_;
    QElapsedTimer handledFor_;
};
