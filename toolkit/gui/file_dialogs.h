// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileDialog>
#include <QStringList>

// The program's file dialogs are Qt's own: the same on every desktop, and they leave
// the replace question to the program. An open dialog takes one file (an existing one
// only when asked); a save dialog asks no overwrite question.
QFileDialog* makeOpenDialog(QWidget* parent, const char* objectName, const QString& title, const QStringList& filters,
                            QFileDialog::FileMode mode = QFileDialog::AnyFile);
QFileDialog* makeSaveDialog(QWidget* parent, const char* objectName, const QString& title, const QStringList& filters);
