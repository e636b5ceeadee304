// SPDX-License-Identifier: GPL-3.0-or-later
#include "modal_answerer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTest>

namespace {

// The modal window as the dialog an answer expects; any other dialog is rejected, so
// that a wrong answer fails the test instead of leaving a window open.
template <typename Dialog>
Dialog* expected(QWidget* w)
{
    // Returns null for a wrong window, and the caller then does nothing more. A modal window that
    // is no QDialog stays open here until poll() closes it after ten seconds.
    auto* dialog = qobject_cast<Dialog*>(w);
    if (!dialog) {
        if (auto* other = qobject_cast<QDialog*>(w))
            other->reject();
    }
    return dialog;
}

} // namespace

void acceptFileDialog(QFileDialog* dialog, const QString& name)
{
    // selectFile() leaves the name field alone while it has the focus, so type into it;
    // a file still selected in the list would win over the typed name, as it does when
    // a user clicks one after typing.
    for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
        if (view->selectionModel())
            view->selectionModel()->clearSelection();
    // This is the object name of the field in Qt's own file dialog; where there is none,
    // selectFile() has to do.
    if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        field->setText(name);
    else
        dialog->selectFile(name);
    // QFileDialog's accept() is protected; as a slot it can still be invoked.
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
}

ModalAnswerer::ModalAnswerer()
{
    // A modal dialog's exec() runs its own event loop, in which this timer goes on firing. That is
    // how poll() gets to a dialog while the code that opened it is still blocked.
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::poll);
    timer_.start();
}

void ModalAnswerer::then(Answer answer)
{
    answers_.push_back(std::move(answer));
}

void ModalAnswerer::pressButton(QMessageBox::StandardButton button)
{
    then([button](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // A message box without this button, or any other dialog, is rejected, so the code under
        // test sees a cancel.
        if (box && box->button(button))
            box->button(button)->click();
        else if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
    });
}

void ModalAnswerer::pressButton(const QString& caption)
{
    then([caption](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box) {
            for (QAbstractButton* button : box->buttons()) {
                // The whole text must match, including any & that marks a shortcut: "Save" does
                // not match "&Save".
                if (button->text() == caption) {
                    button->click();
                    return;
                }
            }
        }
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
    });
}

void ModalAnswerer::chooseFile(const QString& path, FileDialogView* opened)
{
    // The answer runs later, from poll(), so whatever `opened` points to must live until then. The
    // path is copied.
    then([path, opened](QWidget* w) {
        auto* dialog = expected<QFileDialog>(w);
        if (!dialog)
            return;
        // Taken before the dialog is touched, so it shows the opening state, and is filled in even
        // when the answer is to cancel.
        if (opened)
            *opened = {dialog->directory().absolutePath() + '/', dialog->nameFilters(), dialog->selectedFiles()};
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        acceptFileDialog(dialog, path);
    });
}

void ModalAnswerer::enterText(const QString& text)
{
    then([text](QWidget* w) {
        auto* dialog = expected<QInputDialog>(w);
        if (!dialog)
            return;
        dialog->setTextValue(text);
        dialog->accept();
    });
}

void ModalAnswerer::cancelInput()
{
    // Rejects whatever dialog comes, not only a QInputDialog, so a different one is not noticed
    // here; it can be told from `seen`.
    then([](QWidget* w) {
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
    });
}

void ModalAnswerer::chooseColour(const QColor& colour, QColor* opened)
{
    then([colour, opened](QWidget* w) {
        auto* dialog = expected<QColorDialog>(w);
        if (!dialog)
            return;
        // Must be read before the new colour is set, or it would give back the test's own choice.
        if (opened)
            *opened = dialog->currentColor();
        dialog->setCurrentColor(colour);
        dialog->accept();
    });
}

void ModalAnswerer::chooseFont(const QFont& font, QFont* opened)
{
    then([font, opened](QWidget* w) {
        auto* dialog = expected<QFontDialog>(w);
        if (!dialog)
            return;
        if (opened)
            *opened = dialog->currentFont();
        dialog->setCurrentFont(font);
        dialog->accept();
    });
}

bool ModalAnswerer::waitUntilAnswered(int timeoutMs)
{
    // True at once when nothing is queued. The queue counts as empty when the last answer is taken
    // off it, whether or not that answer closed its window.
    return QTest::qWaitFor([this] { return answers_.empty(); }, timeoutMs);
}

QStringList ModalAnswerer::messageTexts() const
{
    QStringList texts;
    // The class name is compared exactly, so a subclass with its own meta-object is left out.
    // Boxes that came unexpectedly are included.
    for (const Seen& s : seen)
        if (s.className == QLatin1String("QMessageBox"))
            texts << s.text;
    return texts;
}

bool ModalAnswerer::eventFilter(QObject* watched, QEvent* event)
{
    // Once hidden, the window is forgotten, so the same object shown again counts as a new
    // appearance and takes the next answer.
    if (watched == handled_ && event->type() == QEvent::Hide) {
        watched->removeEventFilter(this);
        handled_ = nullptr;
    }
    return QObject::eventFilter(watched, event);
}

namespace {

void closeModal(QWidget* modal)
{
    auto* box = qobject_cast<QMessageBox*>(modal);
    // Clicking the escape button lets the caller see which button was pressed; a box without one
    // is rejected like other dialogs.
    if (box && box->escapeButton())
        box->escapeButton()->click();
    else if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

} // namespace

void ModalAnswerer::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    // The same window is still up from an earlier tick: it must not take a second answer, only be
    // timed.
    if (modal == handled_) {
        if (handledFor_.elapsed() > 10000) {
            unexpected << Seen{QStringLiteral("left open: ") + QString::fromLatin1(modal->metaObject()->className()),
                               modal->objectName(), modal->windowTitle(), {}};
            // Restarting the clock gives the window another ten seconds before the next try,
            // instead of a new record every 5 ms.
            handledFor_.restart();
            closeModal(modal);
        }
        return;
    }

    // Noted before any answer runs, since the answer may close or even delete the window.
    Seen seenNow{QString::fromLatin1(modal->metaObject()->className()), modal->objectName(), modal->windowTitle(), {}};
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        seenNow.text = box->text();
    seen << seenNow;

    // The window is marked and watched before it is answered. An answer can hide it at once, and a
    // filter installed afterwards would miss that Hide and leave handled_ set.
    handled_ = modal;
    handledFor_.start();
    modal->installEventFilter(this);
    if (answers_.empty()) {
        unexpected << seenNow;
        closeModal(modal);
        return;
    }
    // Moved out and taken off the queue first, so an answer may itself call then() and pending()
    // no longer counts it.
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    answer(modal);
}
