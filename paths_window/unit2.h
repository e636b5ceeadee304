// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

// The paths window, where the user chooses the interpreter and the binders.
class TForm2 : public QDialog {
    Q_OBJECT

public:
    explicit TForm2(QWidget* mainWindow);

protected:
    void resizeEvent(QResizeEvent* event) override;
};
