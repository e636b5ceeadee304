// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/gui/stop_box.h"

#include "toolkit/application_names.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Tells the user that a tool is running and turns the ways of dismissing the box into requests to
// stop the tool. They all arrive in reject(), which calls stop_ and leaves the box open; the end
// of the run arrives in finish(), which closes it.
StopBox::StopBox(QWidget* parent, const QString& toolName, std::function<void()> stop)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), stop_(std::move(stop))
{
    setObjectName(QStringLiteral("stopBox"));
    setWindowTitle(QString::fromLatin1(ApplicationTitle));
    setModal(true);

    message = new QLabel(QStringLiteral("Running %1 ...").arg(toolName), this);
    message->setTextFormat(Qt::PlainText);
    stopButton = new QPushButton(QStringLiteral("Stop"), this);
    stopButton->setObjectName(QStringLiteral("stopButton"));
    connect(stopButton, &QPushButton::clicked, this, [this] { reject(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(stopButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
}

void StopBox::finish()
{
    // Set before the visibility test, so that a box not yet shown still remembers the end and a
    // later reject() closes it.
    finished_ = true;
    if (isVisible())
        accept();
}

void StopBox::reject()
{
    // The box goes once the tool has ended; what it printed up to then is still shown.
    if (finished_) {
        QDialog::reject();
        return;
    }
    // Escape and the close box still lead here, so stop_ may be called more than once.
    stopButton->setEnabled(false);
    message->setText(QStringLiteral("Stopping ..."));
    stop_();
}
