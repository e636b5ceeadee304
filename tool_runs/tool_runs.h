// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class ConsolePanel;
class ConsoleRun;
class ErrorLinks;
class EditorBuffer;
class OutputPane;
class QWidget;
class SpokenNotice;
struct ToolCommand;

// The window's side of running tools on the open document: F5 runs the script with the
// interpreter and F7 makes an executable with the binder, each until what the tool
// printed is in the output pane (a run longer than a moment shows the Stop box, and is
// finished from the event loop when it ends); F9 runs the script in the console, in
// conversation with the user through the console panel; the error places the runs name
// lead to their lines (ErrorLinks). One run at a time of each kind.
class ToolRuns : public QObject {
    Q_OBJECT

public:
    // The tools chosen, as the window keeps them, and where the last run's output goes.
    struct Tools {
        const std::string& interpreter;
        const std::string& binder;
        const std::string& vexaBinder;
        std::string& lastOutput; // the standard output of the last F5 or F7 run
    };
    // What runs use of the window. `saveDocument` saves the open document under its name
    // (asking what the window asks), then says whether it was saved.
    struct Parts {
        QWidget* window;
        EditorBuffer* document;
        OutputPane* pane;
        ConsolePanel* panel;
        SpokenNotice* notice;   // a run's end, beside the status line
        SpokenNotice* runState; // running, or waiting for input
        std::function<void(std::function<void(bool saved)>)> saveDocument;
        // The same, asking for a name first (Save as).
        std::function<void(std::function<void(bool saved)>)> saveDocumentAs;
    };
    ToolRuns(Parts parts, Tools tools, QObject* parent = nullptr);
    // Runs still going are stopped.
    ~ToolRuns() override;

    // F5: the script run with the interpreter, its output into the pane. A program
    // running in the console stops first (when the user agrees); a modified document is
    // saved first; nothing runs while the document's file does not exist, and without
    // an interpreter it is said where to choose one.
    void runScript();
    // F7: the binder makes an executable of the file as last saved; without a binder,
    // an interpreter that binds scripts itself (yabasic) makes it.
    void makeExecutable();
    // Whether Make has what it needs besides the document: a binder, or an interpreter
    // that binds.
    bool canMakeExecutable() const;
    // F9: the script run in the console, saved first as for runScript; an untitled
    // document is saved under a name the user chooses first.
    void runInConsole();

    // Nothing runs in the console, or the user agreed to stop what runs: true.
    bool askToStopConsoleRun();
    // Ends the program running in the console, if one does (the window closes).
    void stopConsoleRun();
    // Ends everything that runs as Stop does (the program is about to end).
    void stopRuns();
    // An F5 or F7 run has started and not been finished yet (its Stop box is up).
    bool toolRunning() const;
    // A program runs in the console (its panel is up).
    bool consoleRunning() const;

    ErrorLinks* errorLinks() const { return errorLinks_; }

private:
    struct ToolRun;
    void runScriptWith(std::function<void(const std::string& document)> run);
    // Makes the tool's directory current and starts the command; a run that ends within
    // a moment is finished at once.
    void runTool(const std::string& toolPath, const ToolCommand& command, const std::string& document,
                 bool numbered = false, const std::string& executable = {});
    void finishToolRun();
    void consoleRunFinished(bool inputHadFocus);

    Parts parts_;
    Tools tools_;
    ErrorLinks* errorLinks_;
    std::unique_ptr<ToolRun> toolRun_;
    std::unique_ptr<ConsoleRun> consoleRun_;
};
