// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool_runs/tool_runs.h"

#include "document/editor_buffer.h"
#include "editor/output_pane.h"
#include "editor/source_editor.h"
#include "tool_runs/console_panel.h"
#include "tool_runs/console_run.h"
#include "tool_runs/error_links.h"
#include "toolkit/file_bytes.h"
#include "toolkit/folders.h"
#include "toolkit/gui/command_guard.h"
#include "toolkit/gui/message_boxes.h"
#include "toolkit/gui/spoken_notice.h"
#include "toolkit/gui/stop_box.h"
#include "toolkit/native_string.h"
#include "toolkit/working_directory.h"
#include "tools/command_lines.h"
#include "tools/interpreters.h"
#include "tools/tool_output.h"
#include "tools/tool_process.h"

#include <QFileInfo>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <chrono>

namespace {

// How long a run may keep the window frozen before the Stop box appears.
constexpr std::chrono::milliseconds StopBoxDelay{500};

} // namespace

// An F5 or F7 run from its start until what it printed is in the output pane.
struct ToolRuns::ToolRun {
    std::unique_ptr<ToolProcess> process;
    QString toolName;
    std::string executable; // made by an interpreter that binds: made executable once made
    long outputStart = 0;  // where its output goes in the output pane
    QPointer<StopBox> box; // while the run takes longer than a moment
};

ToolRuns::ToolRuns(Parts parts, Tools tools, QObject* parent)
    : QObject(parent), parts_(std::move(parts)), tools_(tools)
{
    errorLinks_ = new ErrorLinks(parts_.pane, parts_.document, parts_.notice, this);
    connect(parts_.panel->stopButton(), &QPushButton::clicked, this, [this] { stopConsoleRun(); });
}

ToolRuns::~ToolRuns()
{
    consoleRun_.reset();
    toolRun_.reset(); // stops a tool that still runs
}

void ToolRuns::runScript()
{
    runScriptWith([this](const std::string& document) {
        const KnownInterpreter* known = recognisedInterpreter(tools_.interpreter);
        runTool(tools_.interpreter, scriptCommand(tools_.interpreter, document), document,
                known && known->lines == KnownInterpreter::Lines::Numbered);
    });
}

void ToolRuns::runScriptWith(std::function<void(const std::string& document)> run)
{
    if (!askToStopConsoleRun())
        return;
    // A modified document is saved first, and runs once it is: a failed write ends the
    // command there; so does keeping a file another program changed.
    const auto runSaved = [this, run] {
        const std::string& document = parts_.document->currentFile();
        if (!isExistingFile(document))
            return;
        if (tools_.interpreter.empty()) {
            showInformation(parts_.window, "No BASIC interpreter is chosen. Choose one in Options > TembraBASIC paths.");
            return;
        }
        run(document);
    };
    if (parts_.document->isModified() && !parts_.document->currentFile().empty()) {
        parts_.saveDocument([runSaved](bool saved) {
            if (saved)
                runSaved();
        });
        return;
    }
    runSaved();
}

void ToolRuns::makeExecutable()
{
    if (!askToStopConsoleRun())
        return;
    // The binder works on the file as last saved; nothing is saved here.
    const std::string& document = parts_.document->currentFile();
    if (!isExistingFile(document))
        return;
    if (tools_.binder.empty()) {
        // An interpreter that binds a script to itself makes the executable instead.
        if (const KnownInterpreter* known = recognisedInterpreter(tools_.interpreter); known && known->binds) {
            const std::string executable = executablePath(document);
            runTool(tools_.interpreter, bindCommand(tools_.interpreter, document, executable), document, false, executable);
            return;
        }
        showInformation(parts_.window, "No binder is chosen. Choose one in Options > TembraBASIC paths.");
        return;
    }
    runTool(tools_.binder, binderCommand(tools_.binder, tools_.vexaBinder, document, executablePath(document)), document);
}

bool ToolRuns::canMakeExecutable() const
{
    const KnownInterpreter* known = recognisedInterpreter(tools_.interpreter);
    return !tools_.binder.empty() || (known && known->binds);
}

void ToolRuns::runTool(const std::string& toolPath, const ToolCommand& command, const std::string& document,
                       bool numbered, const std::string& executable)
{
    if (toolRun_)
        return; // one run at a time; its Stop box keeps the window from asking for more
    enterToolDirectory(toolPath); // "Invalid filename" when it is gone; nothing started

    auto run = std::make_unique<ToolRun>();
    run->process = std::make_unique<ToolProcess>(command); // throws "Failed to execute ..." when it cannot start
    run->toolName = QFileInfo(pathToQt(toolPath)).fileName();
    run->executable = executable;
    // What was said of an earlier run is no longer true.
    parts_.notice->hide();
    errorLinks_->startRun(document, numbered);
    run->outputStart = parts_.pane->length();
    toolRun_ = std::move(run);
    if (toolRun_->process->waitForEnd(StopBoxDelay)) {
        finishToolRun();
        return;
    }
    // Longer than a moment: the modal box offers Stop, and the window keeps repainting
    // and takes no commands while it is up. The command goes on from the event loop
    // when the run ends; nothing waits here.
    ToolProcess* process = toolRun_->process.get();
    toolRun_->box = new StopBox(parts_.window, toolRun_->toolName, [process] { process->stop(); });
    toolRun_->box->show();
    // From the collecting thread, or at once when it has ended already.
    process->notifyOnEnd([this, run = toolRun_.get()] {
        QMetaObject::invokeMethod(
            this,
            [this, run] {
                if (toolRun_.get() == run)
                    runCommand(parts_.window, [this] { finishToolRun(); });
            },
            Qt::QueuedConnection);
    });
}

void ToolRuns::finishToolRun()
{
    if (!toolRun_)
        return;
    const std::unique_ptr<ToolRun> run = std::move(toolRun_);
    if (StopBox* box = run->box) {
        box->finish();
        box->deleteLater();
    }
    ToolProcess& process = *run->process;
    OutputPane* pane = parts_.pane;

    // The collected blocks go back to the system while they are converted.
    tools_.lastOutput = toolOutputText(process.takeOutput());
    if (!tools_.lastOutput.empty())
        pane->appendBytes(tools_.lastOutput);
    // After the output: what the tool said on its standard error, and how it ended
    // when that was no success, told apart from the output.
    std::string diagnostic = toolOutputText(process.takeErrors());
    const std::size_t errorLines = static_cast<std::size_t>(std::count(diagnostic.begin(), diagnostic.end(), '\n'));
    const ToolProcess::Ending ended = process.ending();
    const std::string ending = ToolProcess::endingText(ended);
    const QString& toolName = run->toolName;
    // An interpreter that bound a script leaves a file that does not run yet.
    if (!run->executable.empty() && ended.exited && ended.code == 0 && !ended.stopped)
        makeRunnable(run->executable);
    if (!ending.empty())
        diagnostic += toolName.toStdString() + " " + ending + "\r\n";
    if (!diagnostic.empty())
        pane->appendDiagnostic(diagnostic);
    // Every line it printed ends with CR LF: the places it names lead to their lines.
    errorLinks_->scanLines(run->outputStart, pane->length());

    // Said beside the status line too, where a screen reader speaks it.
    const auto outputLines = std::count(tools_.lastOutput.begin(), tools_.lastOutput.end(), '\n');
    QString notice = toolName + QStringLiteral(" ") + (ending.empty() ? QStringLiteral("ended") : QString::fromStdString(ending)) +
                     QStringLiteral(": %1 %2 of output").arg(outputLines).arg(outputLines == 1 ? "line" : "lines");
    if (errorLines > 0)
        notice += QStringLiteral(", %1 %2 of errors").arg(errorLines).arg(errorLines == 1 ? "line" : "lines");
    // The first place it named, to be gone to with F4.
    if (const QString errors = errorLinks_->runSummary(); !errors.isEmpty())
        notice += QStringLiteral(". ") + errors;
    parts_.notice->say(notice);
}

void ToolRuns::runInConsole()
{
    // An untitled program is saved under a name first, and then runs.
    if (parts_.document->currentFile().empty()) {
        if (!askToStopConsoleRun())
            return;
        parts_.saveDocumentAs([this](bool saved) {
            if (saved && !parts_.document->currentFile().empty())
                runInConsole();
        });
        return;
    }
    runScriptWith([this](const std::string& document) {
        enterToolDirectory(tools_.interpreter);
        const QString name = QFileInfo(pathToQt(document)).fileName();
        const KnownInterpreter* known = recognisedInterpreter(tools_.interpreter);
        ConsoleRun::Interpreter interpreter;
        if (known)
            interpreter = {QString::fromUtf8(known->name.data(), static_cast<qsizetype>(known->name.size())),
                           std::string(known->ownPrompt), known->lines == KnownInterpreter::Lines::Numbered};
        consoleRun_ = std::make_unique<ConsoleRun>(scriptCommand(tools_.interpreter, document), name, document,
                                                   ConsoleRun::Parts{parts_.pane, parts_.panel, parts_.panel->input(),
                                                                     parts_.runState, parts_.notice, errorLinks_},
                                                   std::move(interpreter), this);
        connect(consoleRun_.get(), &ConsoleRun::finished, this,
                [this](bool inputHadFocus) { consoleRunFinished(inputHadFocus); });
    });
}

bool ToolRuns::askToStopConsoleRun()
{
    if (!consoleRunning())
        return true;
    if (!askYesNo(parts_.window, consoleRun_->name().toStdString() + " is still running. Stop it and start again?"))
        return false;
    // It may have ended by itself while the question was asked.
    stopConsoleRun();
    return true;
}

void ToolRuns::stopConsoleRun()
{
    if (consoleRun_)
        consoleRun_->stop();
}

void ToolRuns::stopRuns()
{
    stopConsoleRun();
    if (toolRun_)
        toolRun_->process->stop();
}

bool ToolRuns::toolRunning() const
{
    return toolRun_ != nullptr;
}

bool ToolRuns::consoleRunning() const
{
    return consoleRun_ && consoleRun_->isRunning();
}

void ToolRuns::consoleRunFinished(bool inputHadFocus)
{
    // Back to the editor from the input line, which went.
    if (inputHadFocus)
        parts_.document->editor()->setFocus(Qt::OtherFocusReason);
    // Not while it tells of its end.
    if (ConsoleRun* ended = consoleRun_.release())
        ended->deleteLater();
}
