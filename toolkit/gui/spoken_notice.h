// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A short notice that shows for those who look and that a screen reader speaks as it
// shows (it is a notification to assistive technology), without taking the focus:
// say() hides it, puts the text in and shows it again.
class SpokenNotice : public QLabel {
    Q_OBJECT

public:
    explicit SpokenNotice(QWidget* parent = nullptr);

    void say(const QString& text);
};
