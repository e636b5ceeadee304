// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/unit1.h"

#include "document/document.h"
#include "editor/basic_highlighter.h"
#include "editor/console_input.h"
#include "editor/output_pane.h"
#include "editor/source_editor.h"
#include "main_window/console_run.h"
#include "main_window/error_links.h"
#include "main_window/menu_shortcuts.h"
#include "main_window/status_line.h"
#include "main_window/unit1_tool_runs.h"
#include "toolkit/gui/busy_input_guard.h"
#include "toolkit/gui/command_guard.h"
#include "toolkit/gui/file_dialogs.h"
#include "toolkit/gui/pictures.h"
#include "toolkit/gui/place_secondary_window.h"
#include "toolkit/gui/spoken_notice.h"
#include "toolkit/native_string.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>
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
    return action;
}

QMenu* addMenu(QMenuBar* bar, const char* objectName, const QString& caption)
{
    auto* menu = bar->addMenu(caption);
    menu->setObjectName(QLatin1String(objectName));
    menu->menuAction()->setObjectName(QLatin1String(objectName));
    // The menu's name for screen readers, heard as one goes from menu to menu.
    menu->setWindowTitle(QString(caption).remove(QLatin1Char('&')));
    return menu;
}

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

    SynMemo1 = new SourceEditor(client);
    SynMemo1->setObjectName(QStringLiteral("SynMemo1"));
    SynMemo1->setAccessibleName(QStringLiteral("Source editor"));
    new BasicHighlighter(SynMemo1, Keywords);
    column->addWidget(SynMemo1, 1);
    document_ = new Document(SynMemo1, this);
    document_->setObjectName(QStringLiteral("document"));

    Memo1 = new OutputPane(client);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("Output"));
    Memo1->setFixedHeight(90);
    Memo1->appendBytes("Memo1");
    column->addWidget(Memo1);

    // What the user types for a program running in the console.
    consoleRow_ = new QWidget(client);
    consoleRow_->setObjectName(QStringLiteral("consoleRow"));
    auto* row = new QHBoxLayout(consoleRow_);
    row->setContentsMargins(2, 2, 2, 2);
    auto* inputLabel = new QLabel(QStringLiteral("&Input:"), consoleRow_);
    consoleInput_ = new ConsoleInput(consoleRow_);
    consoleInput_->setObjectName(QStringLiteral("consoleInput"));
    consoleInput_->setAccessibleName(QStringLiteral("Program input"));
    consoleInput_->setAccessibleDescription(
        QStringLiteral("Enter sends the line, Up and Down bring back earlier lines, Ctrl+D ends the input, "
                       "Ctrl+C interrupts the program, Escape stops it"));
    inputLabel->setBuddy(consoleInput_);
    consoleStop_ = new QPushButton(QStringLiteral("Stop"), consoleRow_);
    consoleStop_->setObjectName(QStringLiteral("consoleStop"));
    consoleStop_->setAccessibleName(QStringLiteral("Stop the program"));
    row->addWidget(inputLabel);
    row->addWidget(consoleInput_, 1);
    row->addWidget(consoleStop_);
    consoleRow_->hide();
    column->addWidget(consoleRow_);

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
    // What they tell never widens the window: cut, it is whole in the tool tip and to
    // screen readers.
    for (QLabel* told : {static_cast<QLabel*>(notice_), static_cast<QLabel*>(runState_)})
        told->setMinimumWidth(told->fontMetrics().averageCharWidth() * 12);
    // How far long work on the document got (a large save).
    progressLabel_ = new QLabel(StatusBar1);
    progressLabel_->setObjectName(QStringLiteral("progressLabel"));
    progressBar_ = new QProgressBar(StatusBar1);
    progressBar_->setObjectName(QStringLiteral("progressBar"));
    progressBar_->setRange(0, 100);
    progressBar_->setMaximumWidth(160);
    progressBar_->setFocusPolicy(Qt::NoFocus);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), StatusBar1);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setFocusPolicy(Qt::NoFocus);
    StatusBar1->addPermanentWidget(progressLabel_);
    StatusBar1->addPermanentWidget(progressBar_);
    StatusBar1->addPermanentWidget(cancelButton_);
    progressLabel_->hide();
    progressBar_->hide();
    cancelButton_->hide();
    // Told there, once a run, when typed work cannot be kept for recovery.
    journalWarning_ = new QLabel(StatusBar1);
    journalWarning_->setObjectName(QStringLiteral("journalWarning"));
    journalWarning_->hide();
    StatusBar1->addPermanentWidget(journalWarning_);
    setStatusBar(StatusBar1);

    createMenus();
    createEditorPopupMenu();
    connectCommands();
    new MenuShortcutsUnderAnyLayout(this);

    // The design's place, unless the screen is too small for it.
    keepOnScreen(this);

    setTabOrder(SynMemo1, Memo1);
    connectKeyboardRoute();
    // Keys typed in a new window go into the document.
    SynMemo1->setFocus();

    runCommand(this, [this] { FormCreate(); });
}

TForm1::~TForm1()
{
    consoleRun_.reset();
    toolRun_.reset(); // stops a tool that still runs
    // The document ends its work while the editor it reads from is still there.
    delete document_;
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

    struct Button {
        QToolButton** member;
        const char* name;
        const char* hint;
        const char* icon;
    };
    const Button buttons[] = {
        {&speedNew, "speedNew", "New File", "new"},
        {&speedOpen, "speedOpen", "Open File", "open"},
        {&speedSave, "speedSave", "Save File", "save"},
        {&speedCompile, "speedCompile", "Make Executable", "make"},
        {&speedRunApp, "speedRunApp", "Execute Script", "run"},
        {&speedRunConsole, "speedRunConsole", "Run in Console", "console"},
        {&speedOptions, "speedOptions", "Options", "options"},
        {&speedExit, "speedExit", "Quit", "quit"},
    };
    int left = 1;
    for (const Button& b : buttons) {
        auto* button = new QToolButton(Panel1);
        button->setObjectName(QLatin1String(b.name));
        button->setToolTip(QLatin1String(b.hint));
        button->setAccessibleName(QLatin1String(b.hint));
        button->setIcon(icon(b.icon));
        button->setIconSize(QSize(16, 16));
        button->setAutoRaise(true);
        // Reached from the keyboard (Ctrl+Tab, then the arrow keys), never by a click.
        button->setFocusPolicy(Qt::TabFocus);
        button->installEventFilter(this);
        button->setGeometry(left, 1, 30, 30);
        left += 30;
        *b.member = button;
    }
    speedCompile->setEnabled(false);
    speedRunApp->setEnabled(false);
    speedRunConsole->setEnabled(false);
}

void TForm1::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    menuFile = addMenu(bar, "menuFile", QStringLiteral("&File"));
    menuNew = addItem(menuFile, "menuNew", QStringLiteral("&New"), "new");
    menuLoad = addItem(menuFile, "menuLoad", QStringLiteral("&Open"), "open");
    menuFastSave = addItem(menuFile, "menuFastSave", QStringLiteral("&Save"), "save");
    menuSave = addItem(menuFile, "menuSave", QStringLiteral("Save &as ..."), "save_as");
    menuQuit = addItem(menuFile, "menuQuit", QStringLiteral("&Quit"), "quit");

    menuEdit = addMenu(bar, "menuEdit", QStringLiteral("&Edit"));
    menuCut = addItem(menuEdit, "menuCut", QStringLiteral("Cu&t"), "cut");
    menuCut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    menuCopy = addItem(menuEdit, "menuCopy", QStringLiteral("&Copy"), "copy");
    menuCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    menuPaste = addItem(menuEdit, "menuPaste", QStringLiteral("&Paste"), "paste");
    menuPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    menuUndo = addItem(menuEdit, "menuUndo", QStringLiteral("&Undo"), "undo");
    menuUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    menuSearch = addItem(menuEdit, "menuSearch", QStringLiteral("&Search"), "search");
    menuReplace = addItem(menuEdit, "menuReplace", QStringLiteral("&Replace..."), "replace");
    menuReplace->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    menuGoToLine = addItem(menuEdit, "menuGoToLine", QStringLiteral("&Go to Line..."), "goto");
    menuGoToLine->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    menuProcedures = addItem(menuEdit, "menuProcedures", QStringLiteral("Proce&dures..."), "procedures");
    menuProcedures->setShortcut(QKeySequence(Qt::Key_F2));

    MenuItem1 = addMenu(bar, "MenuItem1", QStringLiteral("&Project"));
    menuCompile = addItem(MenuItem1, "menuCompile", QStringLiteral("&Make Executable   F7"), "make");
    menuCompile->setEnabled(false);
    menuRunApp = addItem(MenuItem1, "menuRunApp", QStringLiteral("&Execute Script       F5"), "run");
    menuRunApp->setEnabled(false);
    menuRunConsole = addItem(MenuItem1, "menuRunConsole", QStringLiteral("Run in &Console      F9"), "console");
    menuRunConsole->setEnabled(false);

    Options = addMenu(bar, "Options", QStringLiteral("&Options"));
    menuOptions = addItem(Options, "menuOptions", QStringLiteral("TembraBASIC &paths"), "options");
    menuFont = addItem(Options, "menuFont", QStringLiteral("IDE &font"), "font");
    menuColor = addItem(Options, "menuColor", QStringLiteral("&Color options"), "colors");

    MenuItem3 = addMenu(bar, "MenuItem3", QStringLiteral("&Help"));
    menuAbout = addItem(MenuItem3, "menuAbout", QStringLiteral("&About"), "about");

    // Every item shows its picture, whatever the desktop's preference.
    for (QMenu* menu : {menuFile, menuEdit, MenuItem1, Options, MenuItem3})
        for (QAction* action : menu->actions())
            action->setIconVisibleInMenu(true);
}

void TForm1::createEditorPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    popCut = addItem(PopupMenu1, "popCut", QStringLiteral("Cu&t"), "cut");
    popCopy = addItem(PopupMenu1, "popCopy", QStringLiteral("&Copy"), "copy");
    popPaste = addItem(PopupMenu1, "popPaste", QStringLiteral("&Paste"), "paste");
    popUndo = addItem(PopupMenu1, "popUndo", QStringLiteral("&Undo"), "undo");
    popSearch = addItem(PopupMenu1, "popSearch", QStringLiteral("&Search"), "search");
    popReplace = addItem(PopupMenu1, "popReplace", QStringLiteral("&Replace..."), "replace");
    for (QAction* action : PopupMenu1->actions())
        action->setIconVisibleInMenu(true);

    connect(SynMemo1, &SourceEditor::popupRequested, this, [this](const QPoint& at) { PopupMenu1->popup(at); });
}

QFileDialog* TForm1::makeDocumentOpenDialog()
{
    return makeOpenDialog(this, "OpenDialog1", QStringLiteral("Open file"),
                          {QStringLiteral("BASIC file (*.bas)"), QStringLiteral("any file (*)")}, QFileDialog::ExistingFile);
}

QFileDialog* TForm1::makeDocumentSaveDialog()
{
    QFileDialog* dialog = makeSaveDialog(this, "SaveDialog1", QStringLiteral("Save as ..."), {QStringLiteral("TembraBASIC (*.bas)")});
    dialog->setDefaultSuffix(QStringLiteral("bas"));
    return dialog;
}

QFontDialog* TForm1::makeFontDialog()
{
    auto* dialog = new QFontDialog(this);
    dialog->setObjectName(QStringLiteral("FontDialog1"));
    dialog->setOption(QFontDialog::DontUseNativeDialog);
    return dialog;
}

void TForm1::connectCommands()
{
    const auto connectBoth = [this](QAction* item, QToolButton* button, void (TForm1::*operation)()) {
        const std::function<void()> handler = command([this, operation] { (this->*operation)(); });
        connect(item, &QAction::triggered, this, handler);
        if (button)
            connect(button, &QToolButton::clicked, this, handler);
    };
    connectBoth(menuNew, speedNew, &TForm1::NewDocument);
    connectBoth(menuLoad, speedOpen, &TForm1::OpenDocument);
    connectBoth(menuFastSave, speedSave, &TForm1::SaveDocument);
    connectBoth(menuSave, nullptr, &TForm1::SaveDocumentAs);
    connect(menuEdit, &QMenu::aboutToShow, this, guarded(this, [this] { menuEditClick(); }));
    for (auto [item, popItem, operation] : {std::tuple{menuCut, popCut, &TForm1::CutSelection},
                                            std::tuple{menuCopy, popCopy, &TForm1::CopySelection},
                                            std::tuple{menuPaste, popPaste, &TForm1::PasteClipboard},
                                            std::tuple{menuUndo, popUndo, &TForm1::UndoLastEdit},
                                            std::tuple{menuSearch, popSearch, &TForm1::SearchDocument}}) {
        connectBoth(item, nullptr, operation);
        connectBoth(popItem, nullptr, operation);
    }
    connectBoth(menuReplace, nullptr, &TForm1::ReplaceText);
    connectBoth(popReplace, nullptr, &TForm1::ReplaceText);
    connectBoth(menuGoToLine, nullptr, &TForm1::GoToLine);
    connectBoth(menuProcedures, nullptr, &TForm1::ShowProcedures);
    connectBoth(menuRunApp, speedRunApp, &TForm1::RunScript);
    connectBoth(menuRunConsole, speedRunConsole, &TForm1::RunInConsole);
    connectBoth(menuCompile, speedCompile, &TForm1::MakeExecutable);
    // Quit is never refused: a close during work waits for it.
    connect(menuQuit, &QAction::triggered, this, guarded(this, [this] { menuQuitClick(); }));
    connect(speedExit, &QToolButton::clicked, this, guarded(this, [this] { menuQuitClick(); }));
    connectBoth(menuOptions, speedOptions, &TForm1::menuOptionsClick);
    connectBoth(menuColor, nullptr, &TForm1::menuColorClick);
    connectBoth(menuFont, nullptr, &TForm1::menuFontClick);
    connectBoth(menuAbout, nullptr, &TForm1::menuAboutClick);

    connect(SynMemo1, &SourceEditor::keyDown, this,
            [this](QKeyEvent* event) { runCommand(this, [this, event] { SynMemo1KeyDown(event); }); });
    connect(SynMemo1, &SourceEditor::mouseDown, this,
            [this](QMouseEvent* event) { runCommand(this, [this, event] { SynMemo1MouseDown(event); }); });

    // The status line follows the caret wherever it goes.
    connect(SynMemo1, &SourceEditor::caretMoved, this, [this] { UpdateStatusLine(); });
    connect(document_, &Document::currentFileChanged, this, [this] { currentFileChanged(); });
    connect(document_, &Document::journalProblem, this, [this](const std::string& reason) { reportJournalProblem(reason); });
    connect(document_, &Document::workStarted, this, [this](Document::Activity, bool cancellable) {
        documentWorkStarted(cancellable);
    });
    connect(document_, &Document::workEnded, this, [this](Document::Activity activity, Document::Outcome::Kind kind) {
        documentWorkEnded(activity != Document::Activity::Loading || kind == Document::Outcome::Kind::Done);
    });
    connect(document_, &Document::busy, this, [this](const QString& label, bool cancellable) {
        progressLabel_->setText(label);
        progressBar_->setAccessibleName(label);
        progressBar_->setValue(0);
        progressLabel_->show();
        progressBar_->show();
        cancelButton_->setVisible(cancellable);
    });
    connect(document_, &Document::progress, progressBar_, &QProgressBar::setValue);
    connect(cancelButton_, &QPushButton::clicked, document_, &Document::cancelBusyWork);

    errorLinks_ = new ErrorLinks(Memo1, SynMemo1, notice_, this);
    errorLinks_->currentFileChanged(document_->currentFile());
    connect(consoleStop_, &QPushButton::clicked, this, [this] {
        if (consoleRun_)
            consoleRun_->stop();
    });
    connect(consoleInput_, &ConsoleInput::runKeyPressed, this, [this](int key) {
        runCommand(this, [this, key] {
            if (refuseWhileBusy())
                return;
            if (key == Qt::Key_F5)
                RunScript();
            else
                MakeExecutable();
        });
    });
}

std::function<void()> TForm1::command(std::function<void()> handler)
{
    return [this, handler = std::move(handler)] {
        runCommand(this, [&] {
            if (!refuseWhileBusy())
                handler();
        });
    };
}

bool TForm1::refuseWhileBusy()
{
    if (!document_->isBusy())
        return false;
    document_->showBusyNow();
    notice_->say(document_->busyLabel() + QStringLiteral(": wait until it is done."));
    return true;
}

void TForm1::documentWorkStarted(bool cancellable)
{
    toldHeld_ = false;
    toldRefused_ = false;
    // Escape gives up work that may be given up; for other work it is a key like any.
    std::function<void()> onEscape;
    if (cancellable)
        onEscape = [this] { document_->cancelBusyWork(); };
    busyGuard_ = std::make_unique<BusyInputGuard>(this, cancelButton_, std::move(onEscape), [this](bool held) {
        // Said once a work: the work shows at once, and why nothing happens yet.
        bool& told = held ? toldHeld_ : toldRefused_;
        if (std::exchange(told, true))
            return;
        document_->showBusyNow();
        notice_->say(document_->busyLabel() +
                     (held ? QStringLiteral(": what is typed now goes in once it is done.")
                           : QStringLiteral(": wait until it is done.")));
    });
}

void TForm1::documentWorkEnded(bool loadWentThrough)
{
    progressLabel_->hide();
    progressBar_->hide();
    cancelButton_->hide();
    // What was typed meanwhile goes where it was typed; into a document that did not
    // come, it goes nowhere, and that is said.
    std::unique_ptr<BusyInputGuard> guard = std::move(busyGuard_);
    if (guard && !loadWentThrough) {
        if (guard->heldKeys() > 0)
            notice_->say(QStringLiteral("The document was not opened: %1 %2 typed meanwhile went nowhere.")
                             .arg(guard->heldKeys())
                             .arg(guard->heldKeys() == 1 ? QStringLiteral("key") : QStringLiteral("keys")));
        guard.reset();
    }
    if (guard)
        endedGuards_.push_back(std::move(guard));
    // The work's continuation runs once this returns, and may ask a question (a save that
    // failed says so) or begin other work (Open after saving): what was typed, and a
    // close asked for meanwhile, go on only once it is over.
    QTimer::singleShot(0, this, [this] { goOnAfterWork(); });
}

void TForm1::goOnAfterWork()
{
    if (document_->isBusy())
        return; // the end of the work under way goes on from there
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(50, this, [this] { goOnAfterWork(); });
        return;
    }
    for (const std::unique_ptr<BusyInputGuard>& guard : std::exchange(endedGuards_, {}))
        guard->replayHeldInput();
    // A close asked for meanwhile goes on.
    if (std::exchange(closeWhenIdle_, false) && isVisible())
        close();
}

void TForm1::UpdateStatusLine()
{
    statusText_->setText(textToQt(statusLineText(SynMemo1->caretLine(), SynMemo1->caretColumn(), document_->currentFile())));
}

void TForm1::currentFileChanged()
{
    if (errorLinks_)
        errorLinks_->currentFileChanged(document_->currentFile());
    UpdateStatusLine();
    EnableToolCommands();
}

void TForm1::keepUnsavedWork()
{
    document_->keepUnsavedWork();
}

void TForm1::stopRuns()
{
    if (consoleRun_)
        consoleRun_->stop();
    if (toolRun_)
        toolRun_->process->stop();
}

void TForm1::SynMemo1KeyDown(QKeyEvent* event)
{
    // Before the key; the editor's caretMoved brings the status line up to date after it.
    UpdateStatusLine();
    notice_->hide(); // the last notice was for then
    // With any modifier; the editor still sees the key afterwards.
    if (event->key() == Qt::Key_F5)
        RunScript();
    if (event->key() == Qt::Key_F7)
        MakeExecutable();
}

void TForm1::SynMemo1MouseDown(QMouseEvent*)
{
    UpdateStatusLine();
}

void TForm1::menuEditClick()
{
}

void TForm1::menuQuitClick()
{
    close();
}

void TForm1::menuOptionsClick()
{
    if (form2_)
        form2_->exec();
}

void TForm1::menuColorClick()
{
    if (form4_)
        form4_->exec();
}

void TForm1::menuFontClick()
{
    // The dialog opens on the font last confirmed in it, not on the editor's font.
    FontDialog1->setCurrentFont(lastChosenFont_);
    if (FontDialog1->exec() != QDialog::Accepted)
        return;
    lastChosenFont_ = FontDialog1->selectedFont();
    SynMemo1->setEditorFont(lastChosenFont_);
    // The editor's text keeps the scheme's colour, whatever the dialog offered.
    SynMemo1->setTextColourValue(State.ColorScheme.TextColor);
}

void TForm1::menuAboutClick()
{
    if (form3_)
        form3_->exec();
}
