// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colouring/keyword_list.h"
#include "main_window/editor_state.h"
#include "toolkit/gui/message_boxes.h"
#include "toolkit/on_first_use.h"
#include "tools/command_lines.h"

#include <QFileDialog>
#include <QFont>
#include <QFontDialog>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class BusyInputGuard;
class ConsoleInput;
class ConsoleRun;
class Document;
class ErrorLinks;
class QAction;
class QCloseEvent;
class QDialog;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QMouseEvent;
class QProgressBar;
class QPushButton;
class OutputPane;
class QStatusBar;
class QToolButton;
class SourceEditor;
class SpokenNotice;

// The main window: tool bar, source editor, output pane and status line, with the
// menus and the pop-up menu that bind every command. Its parts are split over files
// named after it and their topic: start-up, documents, recovery, edit commands, tool
// runs.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(StartupEnvironment environment, QWidget* parent = nullptr);
    ~TForm1() override;

    // What the application asks of it.
    // The paths, about and colour options windows, created after this one; the menu
    // and the tool bar show them modally.
    void setSecondaryWindows(QDialog* paths, QDialog* about, QDialog* colours);
    // Writes typed work that is not saved to its recovery journal and waits until it is
    // on disk: the program is about to end without asking.
    void keepUnsavedWork();
    // Ends what runs (a program in the console, an F5 or F7 run) as Stop does: the program
    // is about to end.
    void stopRuns();

    // What the secondary windows ask of it.
    const EditorState& state() const { return State; }
    // Whether the document has a file name (it is not untitled).
    bool documentNamed() const;
    enum class Tool { Interpreter, Binder, VexaBinder };
    void setToolPath(Tool tool, const std::string& path);
    // An F5 or F7 run has started and not been finished yet (its Stop box is up).
    bool toolRunning() const { return toolRun_ != nullptr; }
    enum class ToolCommandKind { Run, Make };
    // The enabling rule for one tool command: when the paths it needs are known, its
    // menu item and tool bar button are enabled and true comes back. It never disables.
    bool enableToolCommandByRule(ToolCommandKind command);
    // The colour scheme; the editor shows it once it is applied.
    void setColorScheme(const ColorScheme& scheme);
    // Pushes the colour scheme into the editor and its colouring.
    void ApplyColorScheme();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Set-up.
    void createToolBar();
    void createMenus();
    void createEditorPopupMenu();
    void connectCommands();
    QFileDialog* makeDocumentOpenDialog();
    QFileDialog* makeDocumentSaveDialog();
    QFontDialog* makeFontDialog();

    // The keyboard route to every command: F10 opens the menu bar; Ctrl+Tab and F6 (with
    // Shift: backwards) go round the editor, the output pane and the tool bar; Escape
    // goes back to the editor; the arrow keys go along the tool bar.
    void connectKeyboardRoute();
    void moveFocusArea(bool forward);
    void focusToolBar(QToolButton* from, int step);
    // Escape in a menu of the bar: the menu closes and the keys go back to where they were.
    void leaveMenuBar();

    // Start-up.
    void FormCreate();
    void DiscoverTools();
    void EnableToolCommands();
    // Loads a document named at start-up; a file that cannot be read is reported and
    // leaves an empty untitled document.
    void loadStartupDocument(const std::string& path);
    // Tells, as loading it would, when a document named at start cannot be read.
    void checkStartupDocument(const std::string& path);
    // Reads color.conf from the program's directory, when there is one.
    void loadStartupColours();
    // Offers back the work of editors that ended without saving it; true when a
    // document was recovered.
    bool offerRecoveredWork();
    void reportJournalProblem(const std::string& reason);

    // The status line.
    void UpdateStatusLine();
    // The document became another file (or untitled).
    void currentFileChanged();

    // Handlers.
    void SynMemo1KeyDown(QKeyEvent* event);
    void SynMemo1MouseDown(QMouseEvent* event);
    void menuEditClick();
    void menuQuitClick();
    void menuOptionsClick();
    void menuColorClick();
    void menuFontClick();
    void menuAboutClick();
    void FormCloseQuery(bool& canClose);

    // Document commands.
    void NewDocument();
    void OpenDocument();
    void SaveDocument();
    void SaveDocumentAs();
    // The document named in the last-document file; empty when there is none.
    std::string ReadLastDocumentFile();
    void WriteLastDocumentFile();
    // The unsaved-changes question.
    QuestionAnswer askAboutChanges();
    // Open's steps after the dialog: load the file, take its directory.
    void openChosenFile(const std::string& path);
    // What a save's caller does once it is over: `saved` when the text was written.
    using AfterSave = std::function<void(bool saved)>;
    // Asks for a name and writes the document under it.
    void chooseNameAndSave(AfterSave then);
    // Writes the document under its name (an untitled one asks for a name first).
    void saveUnderCurrentName(AfterSave then);
    // Writes the document to a file. A file that another program changed since it was
    // loaded or saved here is replaced only when the user agrees; a failure is shown in
    // the error box.
    void writeDocumentTo(const std::string& path, AfterSave then);

    // Edit commands.
    void CutSelection();
    void CopySelection();
    void PasteClipboard();
    void UndoLastEdit();
    void SearchDocument();
    // Finding one's way: Replace, Go to Line, the procedure list, back and forth along
    // the jumps.
    void ReplaceText();
    void GoToLine();
    void ShowProcedures();
    void GoBack();
    void GoForward();

    // External tools.
    void RunScript();
    // A run of the script: a program running in the console stops first (when the user
    // agrees), a modified document is saved, and then, when its file exists and an
    // interpreter is chosen, `run` starts.
    void runScriptWith(std::function<void(const std::string& document)> run);
    void MakeExecutable();
    // Makes the tool's directory current and starts the command. A run that ends within
    // a moment is finished at once; a longer one shows the modal Stop box and is
    // finished from the event loop when it ends (finishToolRun). Finishing appends what
    // the tool printed to the output pane; its places in `document` lead there.
    void RunTool(const std::string& toolPath, const ToolCommand& command, const std::string& document);
    void finishToolRun();
    // Runs the script in the console: saved first as for RunScript, then the interpreter
    // in conversation with the user (ConsoleRun).
    void RunInConsole();
    // Nothing runs in the console, or the user agreed to stop what runs: true.
    bool askToStopConsoleRun();
    void consoleRunFinished(bool inputHadFocus);

    // Enables or disables a tool command's menu item and tool bar button together.
    void setToolCommandEnabled(ToolCommandKind command, bool enabled);

    // While the document is loading or saving: keys wait, clicks and commands are
    // refused with a word why, and a close waits for the end.
    void documentWorkStarted(bool cancellable);
    void documentWorkEnded(bool loadWentThrough);
    void goOnAfterWork();
    // A line as said after a jump to it, with the procedure it is in: "Line 1250, SUB Draw".
    QString placeOfLine(const QString& words, long line) const;
    // True, with the notice said, when the document is busy: the command is refused.
    bool refuseWhileBusy();
    // A command's handler, refused while the document is busy.
    std::function<void()> command(std::function<void()> handler);

    EditorState State;
    KeywordList Keywords;
    Document* document_ = nullptr;
    // The control of this window that had the keys last (never the menu bar).
    QPointer<QWidget> lastControl_;

    // Tool bar.
    QFrame* Panel1 = nullptr;
    QToolButton* speedNew = nullptr;
    QToolButton* speedOpen = nullptr;
    QToolButton* speedSave = nullptr;
    QToolButton* speedCompile = nullptr;
    QToolButton* speedRunApp = nullptr;
    QToolButton* speedRunConsole = nullptr;
    QToolButton* speedOptions = nullptr;
    QToolButton* speedExit = nullptr;

    SourceEditor* SynMemo1 = nullptr;
    OutputPane* Memo1 = nullptr;
    // Under the output pane while a program runs in the console: its input line.
    QWidget* consoleRow_ = nullptr;
    ConsoleInput* consoleInput_ = nullptr;
    QPushButton* consoleStop_ = nullptr;
    SpokenNotice* runState_ = nullptr; // beside the status line: running, waiting for input
    ErrorLinks* errorLinks_ = nullptr;
    std::unique_ptr<ConsoleRun> consoleRun_;
    struct ToolRun;
    std::unique_ptr<ToolRun> toolRun_; // an F5 or F7 run, until it is finished
    QStatusBar* StatusBar1 = nullptr;
    QLabel* statusText_ = nullptr;
    QLabel* journalWarning_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    std::unique_ptr<BusyInputGuard> busyGuard_; // while the document is loading or saving
    // Of work that ended, holding what was typed until the work's continuation is over.
    std::vector<std::unique_ptr<BusyInputGuard>> endedGuards_;
    std::string lastReplaceFind_; // what Replace looked for last
    bool closeWhenIdle_ = false;                 // a close was asked for during a load or save
    bool toldHeld_ = false;                      // what waits during the work was said
    bool toldRefused_ = false;
    SpokenNotice* notice_ = nullptr;            // a run's end, input that waits or was refused

    // Main menu.
    QMenu* menuFile = nullptr;
    QAction* menuNew = nullptr;
    QAction* menuLoad = nullptr;
    QAction* menuFastSave = nullptr;
    QAction* menuSave = nullptr;
    QAction* menuQuit = nullptr;
    QMenu* menuEdit = nullptr;
    QAction* menuCut = nullptr;
    QAction* menuCopy = nullptr;
    QAction* menuPaste = nullptr;
    QAction* menuUndo = nullptr;
    QAction* menuSearch = nullptr;
    QAction* menuReplace = nullptr;
    QAction* menuGoToLine = nullptr;
    QAction* menuProcedures = nullptr;
    QMenu* MenuItem1 = nullptr;
    QAction* menuCompile = nullptr;
    QAction* menuRunApp = nullptr;
    QAction* menuRunConsole = nullptr;
    QMenu* Options = nullptr;
    QAction* menuOptions = nullptr;
    QAction* menuFont = nullptr;
    QAction* menuColor = nullptr;
    QMenu* MenuItem3 = nullptr;
    QAction* menuAbout = nullptr;

    // The editor's pop-up menu.
    QMenu* PopupMenu1 = nullptr;
    QAction* popCut = nullptr;
    QAction* popCopy = nullptr;
    QAction* popPaste = nullptr;
    QAction* popUndo = nullptr;
    QAction* popSearch = nullptr;
    QAction* popReplace = nullptr;

    // The document and font dialogs, made on first use.
    OnFirstUse<QFileDialog> OpenDialog1{[this] { return makeDocumentOpenDialog(); }};
    OnFirstUse<QFileDialog> SaveDialog1{[this] { return makeDocumentSaveDialog(); }};
    OnFirstUse<QFontDialog> FontDialog1{[this] { return makeFontDialog(); }};

    StartupEnvironment environment_;
    std::string programDirectory_; // where keywords.txt, color.conf and the tools are
    bool journalProblemShown_ = false; // reported once a run
    QDialog* form2_ = nullptr;
    QDialog* form3_ = nullptr;
    QDialog* form4_ = nullptr;
    QFont lastChosenFont_; // the platform's default until a font is confirmed
};
