// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "main_window/unit1.h"
#include "toolkit/gui/stop_box.h"
#include "tools/tool_process.h"

#include <QPointer>
#include <QString>

#include <memory>

// An F5 or F7 run from its start until what it printed is in the output pane.
struct TForm1::ToolRun {
    std::unique_ptr<ToolProcess> process;
    QString toolName;
    long outputStart = 0;  // where its output goes in the output pane
    QPointer<StopBox> box; // while the run takes longer than a moment
};
