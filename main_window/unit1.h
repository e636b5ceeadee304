// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colouring/keyword_list.h"
#include "main_window/editor_state.h"
#include "main_window/recent_files.h"
#include "toolkit/gui/message_boxes.h"
#include "toolkit/on_first_use.h"

#include <QFileDialog>
#include <QFont>
#include <QFontDialog>
#include <QMainWindow>

#include <functional>
#include <string>

class BusyWork;
class ConsolePanel;
class KeywordHelp;
class Navigation;
class EditorBuffer;
class OutputPane;
class QAction;
class QCloseEvent;
class QDialog;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QMouseEvent;
class QStatusBar;
class SpokenNotice;
class TextZoom;
class ToolRuns;
class WindowCommand;
class WritingHelp;

// The main window: tool bar, source editor, output pane and status line, with the
// menus and the pop-up menu that bind every command. It builds them and hands the work
// to the rooms that own it: the open document (EditorBuffer), the tool runs (ToolRuns),
// finding one's way (Navigation), writing with the editor's help (WritingHelp), the
// window while the document is busy (BusyWork) and
// the keyboard's route through it (KeyboardRoute). Its own parts are the start-up (with
// the offer of recovered work) and the document commands with the close query and the
// last-document file, each in a file named after it and its topic.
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
    bool toolRunning() const;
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
    void createStatusLine();
    void createMenus();
    void connectCommands();
    QFileDialog* makeDocumentOpenDialog();
    QFileDialog* makeDocumentSaveDialog();
    QFontDialog* makeFontDialog();
    // A command's handler, refused while the document is busy (Quit never is).
    std::function<void()> command(void (TForm1::*handler)(), bool refusedWhileBusy = true);
    // The run keys: F5 runs the script, F7 makes an executable, F9 runs it in the console.
    void runKey(int key);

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
    // Typed work cannot be kept for recovery: said once, beside the status line.
    void reportJournalProblem(const std::string& reason);
    // The interpreter chosen changed (or was found): its words are coloured besides
    // those of keywords.txt, and its manual explains them.
    void interpreterChanged();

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
    // Options > Zoom: the text of the editor and the output pane, for the session.
    void ZoomIn();
    void ZoomOut();
    void ResetZoom();
    // F1: the keyword under the caret explained.
    void ShowKeywordHelp();
    void FormCloseQuery(bool& canClose);

    // Document commands.
    void NewDocument();
    void OpenDocument();
    void SaveDocument();
    void SaveDocumentAs();
    // The document named in the last-document file; empty when there is none.
    std::string ReadLastDocumentFile();
    void WriteLastDocumentFile();
    // File > Recent Files: read at start from its file beside the last-document file;
    // a document opened or saved goes first (the file is read again first, so that
    // another editor's documents are kept too); one chosen that no longer exists is said
    // and taken off.
    void readRecentFiles();
    void rememberRecentFile(const std::string& path);
    void forgetRecentFile(const std::string& path);
    void writeRecentFiles();
    void fillRecentFilesMenu();
    // Opens a recent file as Open opens the file chosen in its dialog.
    void openRecentFile(const std::string& path);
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
    void RedoLastEdit();
    void SearchDocument();
    // F3 and Shift+F3.
    void FindNext();
    void FindPrevious();
    void ReplaceText();
    void GoToLine();
    void ShowProcedures();
    void IndentBlocks();
    void GoBack();
    void GoForward();

    // External tools.
    void RunScript();
    void MakeExecutable();
    void RunInConsole();
    // Enables or disables a tool command wherever it is offered.
    void setToolCommandEnabled(ToolCommandKind command, bool enabled);

    EditorState State;
    KeywordList Keywords;
    // What the editor colours as keywords: keywords.txt's, and the interpreter's words.
    KeywordList colouredWords_;
    StartupEnvironment environment_;
    std::string programDirectory_; // where keywords.txt, color.conf and the tools are

    // The rooms.
    EditorBuffer* open_ = nullptr;
    ToolRuns* toolRuns_ = nullptr;
    Navigation* navigation_ = nullptr;
    BusyWork* busyWork_ = nullptr;
    KeywordHelp* keywordHelp_ = nullptr;
    WritingHelp* writing_ = nullptr;

    // What the handlers reach.
    QFrame* Panel1 = nullptr; // the tool bar
    OutputPane* Memo1 = nullptr;
    ConsolePanel* consolePanel_ = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* statusText_ = nullptr;
    QLabel* journalWarning_ = nullptr;
    SpokenNotice* notice_ = nullptr;   // a run's end, a jump, input that waits or was refused
    SpokenNotice* runState_ = nullptr; // beside the status line: running, waiting for input
    SpokenNotice* menuName_ = nullptr; // the menu open, said as it opens
    TextZoom* zoom_ = nullptr;
    RecentFiles recentFiles_;
    QMenu* recentMenu_ = nullptr;
    bool recentFilesProblemShown_ = false; // said once a run
    QMenu* PopupMenu1 = nullptr;
    // The commands that are enabled and disabled: Run, Run in Console, Make.
    WindowCommand* runCommand_ = nullptr;
    WindowCommand* consoleCommand_ = nullptr;
    WindowCommand* makeCommand_ = nullptr;

    // The document and font dialogs, made on first use.
    OnFirstUse<QFileDialog> OpenDialog1{[this] { return makeDocumentOpenDialog(); }};
    OnFirstUse<QFileDialog> SaveDialog1{[this] { return makeDocumentSaveDialog(); }};
    OnFirstUse<QFontDialog> FontDialog1{[this] { return makeFontDialog(); }};

    bool journalProblemShown_ = false; // reported once a run
    std::string foundInterpreter_;     // found on the search path at start, said once
    QDialog* form2_ = nullptr;
    QDialog* form3_ = nullptr;
    QDialog* form4_ = nullptr;
    QFont lastChosenFont_; // the platform's default until a font is confirmed
};
