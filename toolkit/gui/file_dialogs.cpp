// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/gui/file_dialogs.h"

namespace {

QFileDialog* makeDialog(QWidget* parent, const char* objectName, const QString& title, const QStringList& filters)
{
    auto* dialog = new QFileDialog(parent, title);
    dialog->setObjectName(QString::fromLatin1(objectName));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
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
