// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

// The colour options window, where the user picks, previews, saves and loads colours.
class TForm4 : public QDialog {
    Q_OBJECT

public:
    explicit TForm4(QWidget* mainWindow);

protected:
    void resizeEvent(QResizeEvent* event) override;
};
