// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/gui/file_dialogs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>

namespace {

// The completion list of a file dialog's name field lives and dies with the dialog. Qt
// shows the list again once the folder of a typed path has been read, in the background,
// even when the dialog was confirmed meanwhile: the list then stands alone on the screen
// and takes every key and the next click. Here it is closed with the dialog and never
// shown while the dialog is not. (The window under the dialog takes the keys back as
// after any dialog: keys_back_after_dialogs.h.)
class CompletionWithItsDialog : public QObject {
public:
    explicit CompletionWithItsDialog(QFileDialog* dialog) : QObject(dialog), dialog_(dialog)
    {
        for (QCompleter* completer : dialog->findChildren<QCompleter*>())
            completer->popup()->installEventFilter(this);
        connect(dialog, &QDialog::finished, this, [this] {
            for (QCompleter* completer : dialog_->findChildren<QCompleter*>())
                completer->popup()->hide();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !dialog_->isVisible())
            QMetaObject::invokeMethod(static_cast<QWidget*>(watched), &QWidget::hide, Qt::QueuedConnection);
        return false;
    }

private:
    QFileDialog* dialog_;
};

QFileDialog* makeDialog(QWidget* parent, const char* objectName, const QString& title, const QStringList& filters)
{
    auto* dialog = new QFileDialog(parent, title);
    dialog->setObjectName(QString::fromLatin1(objectName));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    new CompletionWithItsDialog(dialog);
    return dialog;
}

} // namespace

QFileDialog* makeOpenDialog(QWidget* parent, const char* objectName, const QString& title, const QStringList& filters,
                            QFileDialog::FileMode mode)
{
    QFileDialog* dialog = makeDialog(parent, objectName, title, filters);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(mode);
    return dialog;
}

QFileDialog* makeSaveDialog(QWidget* parent, const char* objectName, const QString& title, const QStringList& filters)
{
    QFileDialog* dialog = makeDialog(parent, objectName, title, filters);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    return dialog;
}
