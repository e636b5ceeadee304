// SPDX-License-Identifier: GPL-3.0-or-later
// Running a script with the interpreter and making an executable with the binder.
#include "main_window/unit1_tool_runs.h"

#include "document/document.h"
#include "editor/console_input.h"
#include "editor/output_pane.h"
#include "editor/source_editor.h"
#include "main_window/console_run.h"
#include "main_window/error_links.h"
#include "toolkit/gui/spoken_notice.h"
#include "toolkit/file_bytes.h"
#include "toolkit/gui/command_guard.h"
#include "toolkit/gui/message_boxes.h"
#include "toolkit/native_string.h"
#include "toolkit/working_directory.h"
#include "tools/tool_output.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>

namespace {

// How long a run may keep the window frozen before the Stop box appears.
constexpr std::chrono::milliseconds StopBoxDelay{500};

} // namespace

void TForm1::RunScript()
{
    runScriptWith([this](const std::string& document) {
        RunTool(State.InterpreterPath, scriptCommand(State.InterpreterPath, document), document);
    });
}

void TForm1::runScriptWith(std::function<void(const std::string& document)> run)
{
    if (!askToStopConsoleRun())
        return;
    // A modified document is saved first, and runs once it is: a failed write ends the
    // command there; so does keeping a file another program changed.
    const auto runSaved = [this, run] {
        const std::string& document = document_->currentFile();
        if (!isExistingFile(document))
            return;
        if (State.InterpreterPath.empty()) {
            showInformation(this, "No BASIC interpreter is chosen. Choose one in Options > TembraBASIC paths.");
            return;
        }
        run(document);
    };
    if (document_->isModified() && !document_->currentFile().empty()) {
        saveUnderCurrentName([runSaved](bool saved) {
            if (saved)
                runSaved();
        });
        return;
    }
    runSaved();
}

void TForm1::MakeExecutable()
{
    if (!askToStopConsoleRun())
        return;
    // The binder works on the file as last saved; nothing is saved here.
    const std::string& document = document_->currentFile();
    if (!isExistingFile(document))
        return;
    if (State.BinderPath.empty()) {
        showInformation(this, "No binder is chosen. Choose one in Options > TembraBASIC paths.");
        return;
    }
    RunTool(State.BinderPath, binderCommand(State.BinderPath, State.VexaBinderPath, document, executablePath(document)),
            document);
}

void TForm1::RunTool(const std::string& toolPath, const ToolCommand& command, const std::string& document)
{
    if (toolRun_)
        return; // one run at a time; its Stop box keeps the window from asking for more
    enterToolDirectory(toolPath); // "Invalid filename" when it is gone; nothing started

    auto run = std::make_unique<ToolRun>();
    run->process = std::make_unique<ToolProcess>(command); // throws "Failed to execute ..." when it cannot start
    run->toolName = QFileInfo(pathToQt(toolPath)).fileName();
    errorLinks_->startRun(document);
    run->outputStart = Memo1->length();
    toolRun_ = std::move(run);
    if (toolRun_->process->waitForEnd(StopBoxDelay)) {
        finishToolRun();
        return;
    }
    // Longer than a moment: the modal box offers Stop, and the window keeps repainting
    // and takes no commands while it is up. The command goes on from the event loop
    // when the run ends; nothing waits here.
    ToolProcess* process = toolRun_->process.get();
    toolRun_->box = new StopBox(this, toolRun_->toolName, [process] { process->stop(); });
    toolRun_->box->show();
    // From the collecting thread, or at once when it has ended already.
    process->notifyOnEnd([this, run = toolRun_.get()] {
        QMetaObject::invokeMethod(
            this,
            [this, run] {
                if (toolRun_.get() == run)
                    runCommand(this, [this] { finishToolRun(); });
            },
            Qt::QueuedConnection);
    });
}

void TForm1::finishToolRun()
{
    if (!toolRun_)
        return;
    const std::unique_ptr<ToolRun> run = std::move(toolRun_);
    if (StopBox* box = run->box) {
        box->finish();
        box->deleteLater();
    }
    ToolProcess& process = *run->process;

    // The collected blocks go back to the system while they are converted.
    State.LastToolOutput = toolOutputText(process.takeOutput());
    if (!State.LastToolOutput.empty())
        Memo1->appendBytes(State.LastToolOutput);
    // After the output: what the tool said on its standard error, and how it ended
    // when that was no success, told apart from the output.
    std::string diagnostic = toolOutputText(process.takeErrors());
    const std::size_t errorLines = static_cast<std::size_t>(std::count(diagnostic.begin(), diagnostic.end(), '\n'));
    const std::string ending = ToolProcess::endingText(process.ending());
    const QString& toolName = run->toolName;
    if (!ending.empty())
        diagnostic += toolName.toStdString() + " " + ending + "\r\n";
    if (!diagnostic.empty())
        Memo1->appendDiagnostic(diagnostic);
    // Every line it printed ends with CR LF: the places it names lead to their lines.
    errorLinks_->scanLines(run->outputStart, Memo1->length());

    // Said beside the status line too, where a screen reader speaks it.
    const auto outputLines = std::count(State.LastToolOutput.begin(), State.LastToolOutput.end(), '\n');
    QString notice = toolName + QStringLiteral(" ") + (ending.empty() ? QStringLiteral("ended") : QString::fromStdString(ending)) +
                     QStringLiteral(": %1 %2 of output").arg(outputLines).arg(outputLines == 1 ? "line" : "lines");
    if (errorLines > 0)
        notice += QStringLiteral(", %1 %2 of errors").arg(errorLines).arg(errorLines == 1 ? "line" : "lines");
    // The first place it named, to be gone to with F4.
    if (const QString errors = errorLinks_->runSummary(); !errors.isEmpty())
        notice += QStringLiteral(". ") + errors;
    notice_->say(notice);
}

void TForm1::RunInConsole()
{
    runScriptWith([this](const std::string& document) {
        enterToolDirectory(State.InterpreterPath);
        const QString name = QFileInfo(pathToQt(document)).fileName();
        consoleRun_ = std::make_unique<ConsoleRun>(scriptCommand(State.InterpreterPath, document), name, document,
                                                   ConsoleRun::Parts{Memo1, consoleRow_, consoleInput_, runState_,
                                                                     notice_, errorLinks_},
                                                   this);
        connect(consoleRun_.get(), &ConsoleRun::finished, this,
                [this](bool inputHadFocus) { consoleRunFinished(inputHadFocus); });
    });
}

bool TForm1::askToStopConsoleRun()
{
    if (!consoleRun_ || !consoleRun_->isRunning())
        return true;
    if (!askYesNo(this, consoleRun_->name().toStdString() + " is still running. Stop it and start again?"))
        return false;
    // It may have ended by itself while the question was asked.
    if (consoleRun_ && consoleRun_->isRunning())
        consoleRun_->stop();
    return true;
}

void TForm1::consoleRunFinished(bool inputHadFocus)
{
    // Back to the editor from the input line, which went.
    if (inputHadFocus)
        SynMemo1->setFocus(Qt::OtherFocusReason);
    // Not while it tells of its end.
    if (ConsoleRun* ended = consoleRun_.release())
        ended->deleteLater();
}
