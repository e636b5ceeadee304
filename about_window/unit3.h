// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QIcon>

class QLabel;
class QPushButton;

// The about window: banner, licence notice and Done.
class TForm3 : public QDialog {
    Q_OBJECT

public:
    explicit TForm3(QWidget* mainWindow);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;

    void Button1Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QIcon banner_;
};
