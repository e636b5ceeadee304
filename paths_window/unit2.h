// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "main_window/unit1.h"
#include "toolkit/on_first_use.h"

#include <QDialog>
#include <QFileDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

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
    QFileDialog* makePathDialog();
    QFileDialog* makeExeDialog();
    // A "..." button: the dialog's choice (if any) becomes the tool's path, the path's
    // directory is made current, and the path goes into the field.
    // What Done says of paths typed into the fields that it did not take; empty if none.
    std::string untakenPathsNotice() const;
    void choosePath(QFileDialog* dialog, TForm1::Tool tool, const std::string& known, QLineEdit* field);

    TForm1* main_;
};
