// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

// The small modal box shown while an external tool runs longer than a moment: it
// names the tool and offers Stop. It closes itself when the run ends (finish()); Stop,
// Escape and the close box ask the run to stop, and the box stays until it has.
class StopBox : public QDialog {
    Q_OBJECT

public:
    StopBox(QWidget* parent, const QString& toolName, std::function<void()> stop);

    // Ends the box's modal showing; safe to call before it is shown.
    void finish();

    QLabel* message = nullptr;
    QPushButton* stopButton = nullptr;

protected:
    void reject() override;

private:
    std::function<void()> stop_;
    bool finished_ = false;
};
