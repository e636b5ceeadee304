// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its controls, its commands and the rooms they hand the work to.
#include "main_window/unit1.h"

#include "document/document.h"
#include "document/editor_buffer.h"
#include "editor/output_pane.h"
#include "editor/source_editor.h"
#include "editor/text_zoom.h"
#include "help/keyword_help.h"
#include "main_window/busy_work.h"
#include "main_window/keyboard_route.h"
#include "main_window/menu_shortcuts.h"
#include "main_window/window_command.h"
#include "navigation/navigation.h"
#include "tool_runs/console_input.h"
#include "tool_runs/console_panel.h"
#include "tool_runs/error_links.h"
#include "tool_runs/run_keys.h"
#include "tool_runs/tool_runs.h"
#include "toolkit/gui/command_guard.h"
#include "toolkit/gui/menu_names_spoken.h"
#include "toolkit/gui/pictures.h"
#include "toolkit/gui/place_secondary_window.h"
#include "toolkit/gui/spoken_notice.h"
#include "writing/writing_help.h"

#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

QIcon icon(const char* name)
{
    return pictureAtBothScales(QStringLiteral(":/icons/%1.png").arg(QLatin1String(name)));
}

QAction* addItem(QMenu* menu, const char* objectName, const QString& caption, const char* iconName)
{
    auto* action = menu->addAction(icon(iconName), caption);
    action->setObjectName(QLatin1String(objectName));
    action->setIconVisibleInMenu(true); // whatever the desktop's preference
    return action;
}

QMenu* named(QMenu* menu, const char* objectName, const QString& caption)
{
    menu->setObjectName(QLatin1String(objectName));
    menu->menuAction()->setObjectName(QLatin1String(objectName));
    // The menu's name for screen readers, heard as one goes from menu to menu.
    menu->setWindowTitle(QString(caption).remove(QLatin1Char('&')));
    return menu;
}

QMenu* addMenu(QMenuBar* bar, const char* objectName, const QString& caption)
{
    return named(bar->addMenu(caption), objectName, caption);
}

// A menu to go inside `menu` (placed there with insertMenu).
QMenu* makeSubmenu(QMenu* menu, const char* objectName, const QString& caption, const char* iconName)
{
    auto* submenu = new QMenu(caption, menu);
    submenu->setIcon(icon(iconName));
    submenu->menuAction()->setIconVisibleInMenu(true);
    return named(submenu, objectName, caption);
}

// The tool bar's buttons, in their order: object name, hint and picture.
struct Button {
    const char* name;
    const char* hint;
    const char* icon;
};
constexpr Button ToolBarButtons[] = {
    {"speedNew", "New File", "new"},
    {"speedOpen", "Open File", "open"},
    {"speedSave", "Save File", "save"},
    {"speedCompile", "Make Executable", "make"},
    {"speedRunApp", "Execute Script", "run"},
    {"speedRunConsole", "Run in Console", "console"},
    {"speedOptions", "Options", "options"},
    {"speedExit", "Quit", "quit"},
};

} // namespace

TForm1::TForm1(StartupEnvironment environment, QWidget* parent)
    : QMainWindow(parent), environment_(std::move(environment))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("VornicBASIC"));
    move(370, 194);
    resize(809, 622);

    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(client);

    createToolBar();
    column->addWidget(Panel1);
    open_ = new EditorBuffer(client, colouredWords_, this);
    open_->document()->setProgressDelay(environment_.progressDelayMs);
    column->addWidget(open_->editor(), 1);
    Memo1 = new OutputPane(client);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("Output"));
    Memo1->setFixedHeight(90);
    Memo1->appendBytes("Memo1");
    column->addWidget(Memo1);
    // What the user types for a program running in the console.
    consolePanel_ = new ConsolePanel(client);
    column->addWidget(consolePanel_);
    createStatusLine();

    toolRuns_ = new ToolRuns(ToolRuns::Parts{this, open_, Memo1, consolePanel_, notice_, runState_,
                                             [this](std::function<void(bool)> then) { saveUnderCurrentName(std::move(then)); },
                                             [this](std::function<void(bool)> then) { chooseNameAndSave(std::move(then)); }},
                             ToolRuns::Tools{State.InterpreterPath, State.BinderPath, State.VexaBinderPath, State.LastToolOutput},
                             this);
    navigation_ = new Navigation(this, open_, notice_, State.LastSearchText, Keywords, this);
    keywordHelp_ = new KeywordHelp(this);
    writing_ = new WritingHelp(this, open_, notice_, this);

    // The text's size, the same in the editor and the output pane.
    zoom_ = new TextZoom({open_->editor(), Memo1}, this);

    createMenus();
    connectCommands();
    new MenuShortcutsUnderAnyLayout(this);
    sayMenuNames(menuBar(), menuName_);

    // The design's place, unless the screen is too small for it.
    keepOnScreen(this);

    setTabOrder(open_->editor(), Memo1);
    QList<QToolButton*> buttons;
    for (const Button& button : ToolBarButtons)
        buttons.append(Panel1->findChild<QToolButton*>(QLatin1String(button.name)));
    new KeyboardRoute(this, {open_->editor(), Memo1, consolePanel_->input(), Panel1, buttons});
    // F5 and F7 wherever the keys are; the editor and the console's input line pass them
    // on themselves.
    QList<QWidget*> controls{Memo1, consolePanel_->stopButton()};
    for (QToolButton* button : buttons)
        controls.append(button);
    new RunKeysAnywhere(controls, [this](int key) {
        runCommand(this, [this, key] {
            if (!busyWork_->refuseCommand())
                runKey(key);
        });
    }, this);
    // Keys typed in a new window go into the document.
    open_->editor()->setFocus();

    runCommand(this, [this] { FormCreate(); });
}

TForm1::~TForm1()
{
    // Runs end, then the document's work, while the editor it reads from is still there.
    delete toolRuns_;
    delete navigation_;
    delete busyWork_;
    delete open_;
}

void TForm1::setSecondaryWindows(QDialog* paths, QDialog* about, QDialog* colours)
{
    form2_ = paths;
    form3_ = about;
    form4_ = colours;
}

void TForm1::createToolBar()
{
    Panel1 = new QFrame(centralWidget());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAccessibleName(QStringLiteral("Tool bar"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setFixedHeight(32);
    int left = 1;
    for (const Button& b : ToolBarButtons) {
        auto* button = new QToolButton(Panel1);
        button->setObjectName(QLatin1String(b.name));
        button->setToolTip(QLatin1String(b.hint));
        button->setAccessibleName(QLatin1String(b.hint));
        button->setIcon(icon(b.icon));
        button->setIconSize(QSize(16, 16));
        button->setAutoRaise(true);
        // Reached from the keyboard (Ctrl+Tab, then the arrow keys), never by a click.
        button->setFocusPolicy(Qt::TabFocus);
        button->setGeometry(left, 1, 30, 30);
        left += 30;
    }
}

void TForm1::createStatusLine()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setAccessibleName(QStringLiteral("Status line"));
    StatusBar1->setFixedHeight(23);
    statusText_ = new QLabel(StatusBar1);
    statusText_->setObjectName(QStringLiteral("StatusBar1Text"));
    // Its accessible name is the text it shows ("Line: 3 Column: 7 File: ..."); the
    // status bar around it is the "Status line".
    statusText_->setAccessibleDescription(QStringLiteral("Status line"));
    // A double click on it goes to a line.
    statusText_->installEventFilter(this);
    StatusBar1->addWidget(statusText_, 1);
    // Told there when a run ends, for those who do not look at the output pane, and when
    // what the user does has to wait for work on the document: a screen reader speaks it
    // as it shows.
    notice_ = new SpokenNotice(StatusBar1);
    notice_->setObjectName(QStringLiteral("notice"));
    StatusBar1->addPermanentWidget(notice_);
    // Whether a program runs in the console, or waits for input (said as it changes).
    runState_ = new SpokenNotice(StatusBar1);
    runState_->setObjectName(QStringLiteral("runState"));
    StatusBar1->addPermanentWidget(runState_);
    // The name of the menu open ("Edit menu"), said as it opens, before its first item.
    menuName_ = new SpokenNotice(StatusBar1);
    menuName_->setObjectName(QStringLiteral("menuName"));
    StatusBar1->addPermanentWidget(menuName_);
    // What they tell never widens the window: cut, it is whole in the tool tip and to
    // screen readers.
    for (QLabel* told : {static_cast<QLabel*>(notice_), static_cast<QLabel*>(runState_)})
        told->setMinimumWidth(told->fontMetrics().averageCharWidth() * 12);
    // How far long work on the document got, while keys wait and commands are refused.
    busyWork_ = new BusyWork(this, open_, StatusBar1, notice_);
    // Told there, once a run, when typed work cannot be kept for recovery.
    journalWarning_ = new QLabel(StatusBar1);
    journalWarning_->setObjectName(QStringLiteral("journalWarning"));
    journalWarning_->hide();
    StatusBar1->addPermanentWidget(journalWarning_);
    setStatusBar(StatusBar1);
}

void TForm1::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* menuFile = addMenu(bar, "menuFile", QStringLiteral("&File"));
    QMenu* menuEdit = addMenu(bar, "menuEdit", QStringLiteral("&Edit"));
    QMenu* MenuItem1 = addMenu(bar, "MenuItem1", QStringLiteral("&Project"));
    QMenu* Options = addMenu(bar, "Options", QStringLiteral("&Options"));
    QMenu* MenuItem3 = addMenu(bar, "MenuItem3", QStringLiteral("&Help"));
    QMenu* menuZoom = makeSubmenu(Options, "menuZoom", QStringLiteral("&Zoom"), "zoom_in");
    recentMenu_ = makeSubmenu(menuFile, "menuRecent", QStringLiteral("&Recent Files"), "recent");
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));

    // Every command: its menu item (the one action, with its shortcut), the tool bar
    // button and the pop-up item that stand for it, and its handler.
    struct Command {
        QMenu* menu;
        const char* name;
        QString caption;
        const char* icon;
        QKeySequence keys;
        void (TForm1::*handler)();
        const char* button = nullptr;
        const char* popupItem = nullptr;
        WindowCommand** kept = nullptr;
        bool refusedWhileBusy = true;
    };
    const Command commands[] = {
        {menuFile, "menuNew", QStringLiteral("&New"), "new", {}, &TForm1::NewDocument, "speedNew"},
        {menuFile, "menuLoad", QStringLiteral("&Open"), "open", QKeySequence(Qt::CTRL | Qt::Key_O), &TForm1::OpenDocument, "speedOpen"},
        {menuFile, "menuFastSave", QStringLiteral("&Save"), "save", QKeySequence(Qt::CTRL | Qt::Key_S), &TForm1::SaveDocument, "speedSave"},
        {menuFile, "menuSave", QStringLiteral("Save &as ..."), "save_as", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TForm1::SaveDocumentAs},
        // Quit is never refused: a close during work waits for it.
        {menuFile, "menuQuit", QStringLiteral("&Quit"), "quit", QKeySequence(Qt::CTRL | Qt::Key_Q), &TForm1::menuQuitClick, "speedExit", nullptr, nullptr, false},
        {menuEdit, "menuCut", QStringLiteral("Cu&t"), "cut", QKeySequence(Qt::CTRL | Qt::Key_X), &TForm1::CutSelection, nullptr, "popCut"},
        {menuEdit, "menuCopy", QStringLiteral("&Copy"), "copy", QKeySequence(Qt::CTRL | Qt::Key_C), &TForm1::CopySelection, nullptr, "popCopy"},
        {menuEdit, "menuPaste", QStringLiteral("&Paste"), "paste", QKeySequence(Qt::CTRL | Qt::Key_V), &TForm1::PasteClipboard, nullptr, "popPaste"},
        {menuEdit, "menuUndo", QStringLiteral("&Undo"), "undo", QKeySequence(Qt::CTRL | Qt::Key_Z), &TForm1::UndoLastEdit, nullptr, "popUndo"},
        // The editor's own redo key, shown here.
        {menuEdit, "menuRedo", QStringLiteral("R&edo"), "redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TForm1::RedoLastEdit},
        {menuEdit, "menuSearch", QStringLiteral("&Search"), "search", {}, &TForm1::SearchDocument, nullptr, "popSearch"},
        {menuEdit, "menuFindNext", QStringLiteral("Find &Next"), "find_next", QKeySequence(Qt::Key_F3), &TForm1::FindNext},
        {menuEdit, "menuFindPrevious", QStringLiteral("Find Pre&vious"), "find_previous", QKeySequence(Qt::SHIFT | Qt::Key_F3), &TForm1::FindPrevious},
        {menuEdit, "menuReplace", QStringLiteral("&Replace..."), "replace", QKeySequence(Qt::CTRL | Qt::Key_H), &TForm1::ReplaceText, nullptr, "popReplace"},
        {menuEdit, "menuGoToLine", QStringLiteral("&Go to Line..."), "goto", QKeySequence(Qt::CTRL | Qt::Key_G), &TForm1::GoToLine},
        {menuEdit, "menuProcedures", QStringLiteral("Proce&dures..."), "procedures", QKeySequence(Qt::Key_F2), &TForm1::ShowProcedures},
        {menuEdit, "menuIndentBlocks", QStringLiteral("&Indent Blocks"), "indent", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
         &TForm1::IndentBlocks, nullptr, "popIndentBlocks"},
        // "F7", "F5" and "F9" are only text: the run keys are the window's (runKey).
        {MenuItem1, "menuCompile", QStringLiteral("&Make Executable   F7"), "make", {}, &TForm1::MakeExecutable, "speedCompile", nullptr, &makeCommand_},
        {MenuItem1, "menuRunApp", QStringLiteral("&Execute Script       F5"), "run", {}, &TForm1::RunScript, "speedRunApp", nullptr, &runCommand_},
        {MenuItem1, "menuRunConsole", QStringLiteral("Run in &Console      F9"), "console", {}, &TForm1::RunInConsole, "speedRunConsole", nullptr, &consoleCommand_},
        {Options, "menuOptions", QStringLiteral("TembraBASIC &paths"), "options", {}, &TForm1::menuOptionsClick, "speedOptions"},
        {Options, "menuFont", QStringLiteral("IDE &font"), "font", {}, &TForm1::menuFontClick},
        {Options, "menuColor", QStringLiteral("&Color options"), "colors", {}, &TForm1::menuColorClick},
        // Ctrl+= zooms in too (a window key below); the reset has no key: Ctrl+0 goes to
        // bookmark 0 in the editor.
        {menuZoom, "menuZoomIn", QStringLiteral("Zoom &In"), "zoom_in", QKeySequence(Qt::CTRL | Qt::Key_Plus), &TForm1::ZoomIn},
        {menuZoom, "menuZoomOut", QStringLiteral("Zoom &Out"), "zoom_out", QKeySequence(Qt::CTRL | Qt::Key_Minus), &TForm1::ZoomOut},
        {menuZoom, "menuZoomReset", QStringLiteral("&Normal Size"), "zoom_reset", {}, &TForm1::ResetZoom},
        {MenuItem3, "menuKeywords", QStringLiteral("&BASIC keywords"), "search", QKeySequence(Qt::Key_F1), &TForm1::ShowKeywordHelp},
        {MenuItem3, "menuAbout", QStringLiteral("&About"), "about", {}, &TForm1::menuAboutClick},
    };
    for (const Command& each : commands) {
        QAction* action = addItem(each.menu, each.name, each.caption, each.icon);
        if (!each.keys.isEmpty())
            action->setShortcut(each.keys);
        auto* made = new WindowCommand(action, command(each.handler, each.refusedWhileBusy), this);
        if (each.button)
            made->addButton(Panel1->findChild<QToolButton*>(QLatin1String(each.button)));
        if (each.popupItem)
            made->addItem(addItem(PopupMenu1, each.popupItem, each.caption, each.icon));
        if (each.kept)
            *each.kept = made;
    }
    // File > Recent Files before Quit; Options > Zoom after the other options, then the
    // switch of completion as one types (remembered between starts).
    menuFile->insertMenu(findChild<QAction*>(QStringLiteral("menuQuit")), recentMenu_);
    Options->addMenu(menuZoom);
    QAction* completeAsYouType = addItem(Options, "menuCompleteAsYouType", QStringLiteral("Complete &Words as You Type"), "complete");
    writing_->setCompleteAsYouTypeAction(completeAsYouType);
    fillRecentFilesMenu();
    // The run commands start disabled (the start-up rule enables them).
    for (WindowCommand* run : {makeCommand_, runCommand_, consoleCommand_})
        run->setEnabled(false);
    connect(menuEdit, &QMenu::aboutToShow, this, guarded(this, [this] { menuEditClick(); }));
    connect(open_->editor(), &SourceEditor::popupRequested, this, [this](const QPoint& at) { PopupMenu1->popup(at); });
}

std::function<void()> TForm1::command(void (TForm1::*handler)(), bool refusedWhileBusy)
{
    return [this, handler, refusedWhileBusy] {
        runCommand(this, [&] {
            if (!refusedWhileBusy || !busyWork_->refuseCommand())
                (this->*handler)();
        });
    };
}

void TForm1::connectCommands()
{
    SourceEditor* editor = open_->editor();
    connect(editor, &SourceEditor::keyDown, this,
            [this](QKeyEvent* event) { runCommand(this, [this, event] { SynMemo1KeyDown(event); }); });
    connect(editor, &SourceEditor::mouseDown, this,
            [this](QMouseEvent* event) { runCommand(this, [this, event] { SynMemo1MouseDown(event); }); });
    // The status line follows the caret wherever it goes.
    connect(editor, &SourceEditor::caretMoved, this, [this] { UpdateStatusLine(); });
    Document* document = open_->document();
    connect(document, &Document::currentFileChanged, this, [this] { currentFileChanged(); });
    connect(document, &Document::journalProblem, this, [this](const std::string& reason) { reportJournalProblem(reason); });

    // Keys of commands that have no menu item, anywhere in the window (none of them is in
    // the editor's key map): F9 runs in the console (also while its menu item is
    // disabled: the command looks for itself); Ctrl+= zooms in as Ctrl++ does; Alt+Left
    // and Alt+Right go back and forth along the jumps; F4 and Shift+F4 go along the
    // marked errors.
    const auto key = [this](const QKeySequence& keys, std::function<void()> handler) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        addAction(action);
        connect(action, &QAction::triggered, this, std::move(handler));
    };
    key(QKeySequence(Qt::Key_F9), command(&TForm1::RunInConsole));
    key(QKeySequence(Qt::CTRL | Qt::Key_Equal), command(&TForm1::ZoomIn));
    key(QKeySequence(Qt::ALT | Qt::Key_Left), command(&TForm1::GoBack));
    key(QKeySequence(Qt::ALT | Qt::Key_Right), command(&TForm1::GoForward));
    key(QKeySequence(Qt::Key_F4), [this] { toolRuns_->errorLinks()->goToNext(true); });
    key(QKeySequence(Qt::SHIFT | Qt::Key_F4), [this] { toolRuns_->errorLinks()->goToNext(false); });
    // F5 and F7 from the console's input line, as from the editor.
    connect(consolePanel_->input(), &ConsoleInput::runKeyPressed, this, [this](int key) {
        runCommand(this, [this, key] {
            if (!busyWork_->refuseCommand())
                runKey(key);
        });
    });
}
