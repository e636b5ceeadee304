// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool_runs/console_panel.h"

#include "tool_runs/console_input.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

// Builds the console's input row and hands its line and button out through accessors, connecting
// no signals itself.
ConsolePanel::ConsolePanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("consoleRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    auto* label = new QLabel(QStringLiteral("&Input:"), this);
    input_ = new ConsoleInput(this);
    input_->setObjectName(QStringLiteral("consoleInput"));
    input_->setAccessibleName(QStringLiteral("Program input"));
    input_->setAccessibleDescription(
        QStringLiteral("Enter sends the line, Up and Down bring back earlier lines, Ctrl+D ends the input, "
                       "Ctrl+C interrupts the program, Escape stops it"));
    // The buddy gives the label's "&I" mnemonic its target: it moves the focus to the input line.
    label->setBuddy(input_);
    stop_ = new QPushButton(QStringLiteral("Stop"), this);
    stop_->setObjectName(QStringLiteral("consoleStop"));
    stop_->setAccessibleName(QStringLiteral("Stop the program"));
    row->addWidget(label);
    // The stretch of 1 gives the line the spare width.
    row->addWidget(input_, 1);
    row->addWidget(stop_);
    // Hidden explicitly, the row stays hidden when its parent is shown, until shown itself.
    hide();
}
