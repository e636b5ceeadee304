// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colouring/keyword_list.h"
#include "main_window/editor_state.h"
#include "toolkit/file_identity.h"
#include "toolkit/message_boxes.h"
#include "toolkit/on_first_use.h"
#include "tools/command_lines.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QFont>
#include <QFontDialog>
#include <QMainWindow>

#include <memory>

class QAction;
class QCloseEvent;
class QDialog;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QMouseEvent;
class OutputPane;
class QTimer;
class RecoveryJournal;
class QStatusBar;
class QToolButton;
class SourceEditor;

// The main window: tool bar, source editor, output pane and status line, with the
// menus and the pop-up menu that bind every command.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(StartupEnvironment environment, QWidget* parent = nullptr);
    ~TForm1() override;

    // The paths, about and colour options windows, created after this one; the menu
    // and the tool bar show them modally.
    void setSecondaryWindows(QDialog* paths, QDialog* about, QDialog* colours);

    EditorState State;
    KeywordList Keywords;

    // Tool bar.
    QFrame* Panel1 = nullptr;
    QToolButton* speedNew = nullptr;
    QToolButton* speedOpen = nullptr;
    QToolButton* speedSave = nullptr;
    QToolButton* speedCompile = nullptr;
    QToolButton* speedRunApp = nullptr;
    QToolButton* speedOptions = nullptr;
    QToolButton* speedExit = nullptr;

    SourceEditor* SynMemo1 = nullptr;
    OutputPane* Memo1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;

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
    QMenu* MenuItem1 = nullptr;
    QAction* menuCompile = nullptr;
    QAction* menuRunApp = nullptr;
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

    // The document and font dialogs, made on first use.
    OnFirstUse<QFileDialog> OpenDialog1{[this] { return makeDocumentOpenDialog(); }};
    OnFirstUse<QFileDialog> SaveDialog1{[this] { return makeDocumentSaveDialog(); }};
    OnFirstUse<QFontDialog> FontDialog1{[this] { return makeFontDialog(); }};

    // The status line's text.
    QString statusLine() const;

    void UpdateStatusLine();
    void DiscoverTools();
    void EnableToolCommands();

    // Edit commands.
    void CutSelection();
    void CopySelection();
    void PasteClipboard();
    void UndoLastEdit();
    void SearchDocument();

    // External tools.
    void RunScript();
    void MakeExecutable();

    // Pushes State.ColorScheme into the editor and its colouring.
    void ApplyColorScheme();

    // Document commands.
    void NewDocument();
    void OpenDocument();
    void SaveDocument();
    void SaveDocumentAs();
    void FormCloseQuery(bool& canClose);
    void ReadLastDocumentFile();
    void WriteLastDocumentFile();

    // Writes typed work that is not saved to its recovery journal and waits until it is
    // on disk: the program is about to end without asking.
    void keepUnsavedWork();

    // Handlers.
    void FormCreate();
    void SynMemo1KeyDown(QKeyEvent* event);
    void SynMemo1MouseDown(QMouseEvent* event);
    void menuEditClick();
    void menuQuitClick();
    void menuOptionsClick();
    void menuColorClick();
    void menuFontClick();
    void menuAboutClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class ToolCommandKind { Run, Make };

    void createToolBar();
    QFileDialog* makeDocumentOpenDialog();
    QFileDialog* makeDocumentSaveDialog();
    QFontDialog* makeFontDialog();
    void createMenus();
    void createEditorPopupMenu();
    void connectCommands();
    // Loads a document named at start-up; a file that cannot be read is reported
    // and leaves the document untitled.
    void loadStartupDocument();
    // Reads color.conf from the program's directory, when there is one.
    void loadStartupColours();
    // The recovery journal: begun before the first edit of a document, fed every edit,
    // written soon after typing stops and at least every second, and removed once the
    // work is safe (saved, or given up by New, Open, a close or a declined recovery).
    void connectJournal();
    void startJournal();
    void journalEdited();
    void flushJournal();
    void endJournal();
    void reportJournalProblem(const std::string& reason);
    // At start: offers back the work of editors that ended without saving it; true when
    // a document was recovered.
    bool offerRecoveredWork();

    // Enables or disables a tool command's menu item and tool bar button together.
    void setToolCommandEnabled(ToolCommandKind command, bool enabled);

    // The unsaved-changes question.
    QuestionAnswer askAboutChanges();
    // Open's steps after the dialog: load the file, take its name and directory.
    void openChosenFile(const std::string& path);
    // Asks for a name and writes the document under it; true when it was written.
    bool chooseNameAndSave();
    // Writes the document under its name; false when the user kept the file on disk.
    bool saveUnderCurrentName();
    // Writes the document to a file, replacing it atomically, and marks it saved. A
    // file that another program changed since it was loaded or saved here is replaced
    // only when the user agrees; false when not.
    bool writeDocumentTo(const std::string& path);
    // Makes the tool's directory current, runs the command to its end and appends
    // what it printed to the output pane.
    void RunTool(const std::string& toolPath, const ToolCommand& command);

    // The document's file as it was when loaded or last saved here.
    struct DiskState {
        std::string path;
        FileIdentity identity;
        std::uint32_t checksum; // CRC-32C of its bytes
    };
    std::optional<DiskState> onDisk_;

    // Typed work not saved yet, kept in a journal for recovery after a crash.
    std::unique_ptr<RecoveryJournal> journal_;
    bool journalFailed_ = false;      // no journal until the next document
    bool journalProblemShown_ = false; // the problem is reported once a run
    QTimer* journalTimer_ = nullptr;
    QElapsedTimer sinceJournalFlush_;

    StartupEnvironment environment_;
    QLabel* statusText_ = nullptr;
    QDialog* form2_ = nullptr;
    QDialog* form3_ = nullptr;
    QDialog* form4_ = nullptr;
    QFont lastChosenFont_; // the platform's default until a font is confirmed
};
