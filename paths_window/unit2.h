// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/on_first_use.h"

#include <QDialog>
#include <QFileDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class TForm1;

// The paths window, where the user chooses the interpreter and the binders. A choice
// made with a "..." button takes effect at once; Done takes over typed paths only
// under the conditions of btnBackClick.
class TForm2 : public QDialog {
    Q_OBJECT

public:
    explicit TForm2(TForm1* mainWindow);

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* btnPath = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* btnMakeexe = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QPushButton* btnBinder = nullptr;
    QPushButton* btnBack = nullptr;

    // Open dialogs for one file that do not insist on an existing one; made on first use.
    OnFirstUse<QFileDialog> pathDialog{[this] { return makePathDialog(); }};
    OnFirstUse<QFileDialog> ExeDialog{[this] { return makeExeDialog(); }};

    // Handlers.
    void FormCreate();
    void FormResize();
    void btnPathClick();
    void btnMakeexeClick();
    void btnBinderClick();
    void btnBackClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    // A "..." button: the dialog's choice (if any) into the path, the path's
    // directory made current, the path into the field.
    QFileDialog* makePathDialog();
    QFileDialog* makeExeDialog();
    void choosePath(QFileDialog* dialog, std::string& path, QLineEdit* field);

    TForm1* main_;
};
