// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: layout and names, the status line, secondary windows, Quit.
#include "about_window/unit3.h"
#include "app/editor_windows.h"
#include "editor/output_pane.h"
#include "main_window/unit1.h"
#include "main_window_ui.h"
#include "modal_answerer.h"
#include "sandbox.h"

#include "app/application.h"
#include "editor/source_editor.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QClipboard>
#include <QTest>
#include <QToolButton>

// Drives the real main window through Qt Test, checking its layout, menus, keyboard routes, status
// line, secondary windows and Quit. A test calls start() to build a sandbox and the editor's
// windows inside it, sends keys, clicks or action triggers, and compares what the widgets then
// show. Tests that open a modal box queue their answer in a ModalAnswerer before the trigger and
// wait for it afterwards. The two members are the state the tests share, and cleanup() drops them
// after each test function or data row, so no test sees the windows of another.
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<Sandbox> sandbox_;
    // Declared after sandbox_ because members are destroyed in reverse order: the windows go
    // before the sandbox whose environment they were built from.
    std::unique_ptr<EditorWindows> windows_;

    // Dereferences windows_, so it may be used only between start() and cleanup().
    TForm1& form() { return *windows_->form1; }

    // Takes the arguments the editor is started with; a file path among them is loaded at once, as
    // the status line test relies on. Call it once per test: a second call would replace the
    // sandbox while the earlier windows still exist.
    void start(std::vector<std::string> arguments = {})
    {
        sandbox_ = std::make_unique<Sandbox>();
        // The keywords must be in place before the windows are built on the next line.
        sandbox_->installShippedKeywords();
        windows_ = std::make_unique<EditorWindows>(sandbox_->environment(std::move(arguments)));
    }

private slots:
    // Qt Test runs this slot after each test function and each data row, also when a check has
    // failed. Resetting an empty pointer does nothing, so tests that never call start() are fine
    // too.
    void cleanup()
    {
        windows_.reset();
        sandbox_.reset();
    }

    void applicationTitle()
    {
        // No windows are needed here: the name and the icon belong to the application object that
        // QTEST_MAIN creates.
        configureApplication(*qApp);
        QCOMPARE(QApplication::applicationName(), QStringLiteral("TembraBASIC-Editor"));
        QVERIFY(!QApplication::windowIcon().isNull());
    }

    void designLayout()
    {
        start();
        QCOMPARE(form().windowTitle(), QStringLiteral("VornicBASIC"));
        // The position is read before the window is ever shown, so no window system has had a
        // chance to move it.
        QCOMPARE(form().pos(), QPoint(370, 194));
        QCOMPARE(form().size(), QSize(809, 622));
        QCOMPARE(ui(form()).Panel1->height(), 32);
        QCOMPARE(ui(form()).Memo1->height(), 90);
        QVERIFY(ui(form()).Memo1->isReadOnly());
        QCOMPARE(ui(form()).StatusBar1->height(), 23);
        // Keys typed in a new window go into the document.
        QCOMPARE(form().focusWidget(), ui(form()).SynMemo1);

        const struct {
            QToolButton* button;
            const char* name;
            const char* hint;
            bool enabled;
        } buttons[] = {
            {ui(form()).speedNew, "speedNew", "New File", true},
            {ui(form()).speedOpen, "speedOpen", "Open File", true},
            {ui(form()).speedSave, "speedSave", "Save File", true},
            {ui(form()).speedCompile, "speedCompile", "Make Executable", false},
            {ui(form()).speedRunApp, "speedRunApp", "Execute Script", false},
            {form().findChild<QToolButton*>(QStringLiteral("speedRunConsole")), "speedRunConsole", "Run in Console", false},
            {ui(form()).speedOptions, "speedOptions", "Options", true},
            {ui(form()).speedExit, "speedExit", "Quit", true},
        };
        // The buttons stand edge to edge, 30 pixels wide from x = 1: the first at 1, the second at
        // 31, the eighth at 1 + 7 * 30 = 211. The table must therefore keep the order of the tool
        // bar.
        int left = 1;
        for (const auto& b : buttons) {
            QCOMPARE(b.button->objectName(), QLatin1String(b.name));
            QCOMPARE(b.button->geometry(), QRect(left, 1, 30, 30));
            QCOMPARE(b.button->toolTip(), QLatin1String(b.hint));
            QCOMPARE(b.button->accessibleName(), QLatin1String(b.hint));
            // The button shows an icon without text, which is why the accessible name checked
            // above has to carry the hint.
            QCOMPARE(b.button->text(), QString());
            QVERIFY(!b.button->icon().pixmap(16, 16).isNull());
            QCOMPARE(b.button->isEnabled(), b.enabled);
            left += 30;
        }

        for (QWidget* control : {static_cast<QWidget*>(ui(form()).SynMemo1), static_cast<QWidget*>(ui(form()).Memo1),
                                 static_cast<QWidget*>(ui(form()).StatusBar1), static_cast<QWidget*>(ui(form()).Panel1)}) {
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
            // Finding the control again by its object name proves that the name is set and that no
            // other child widget is found first under it.
            QCOMPARE(form().findChild<QWidget*>(control->objectName()), control);
        }
    }

    void menus()
    {
        start();
        // The order of menus and items is part of the expectation. The Project items carry F7, F5
        // and F9 inside their caption, padded with spaces, and their shortcut field stays empty.
        const struct {
            const char* menu;
            const char* menuCaption;
            QStringList items; // objectName|caption|shortcut|enabled
        } expected[] = {
            // The captions, with the letter of each mnemonic marked by '&'.
            {"menuFile", "&File", {"menuNew|&New||1", "menuLoad|&Open|Ctrl+O|1", "menuFastSave|&Save|Ctrl+S|1", "menuSave|Save &as ...|Ctrl+Shift+S|1",
                                   "menuRecent|&Recent Files||1", "menuQuit|&Quit|Ctrl+Q|1"}},
            {"menuEdit", "&Edit", {"menuCut|Cu&t|Ctrl+X|1", "menuCopy|&Copy|Ctrl+C|1", "menuPaste|&Paste|Ctrl+V|1", "menuUndo|&Undo|Ctrl+Z|1",
                                   "menuRedo|R&edo|Ctrl+Shift+Z|1", "menuSearch|&Search||1", "menuFindNext|Find &Next|F3|1",
                                   "menuFindPrevious|Find Pre&vious|Shift+F3|1",
                                   "menuReplace|&Replace...|Ctrl+H|1", "menuGoToLine|&Go to Line...|Ctrl+G|1", "menuProcedures|Proce&dures...|F2|1",
                                   "menuIndentBlocks|&Indent Blocks|Ctrl+Shift+F|1"}},
            {"MenuItem1", "&Project", {"menuCompile|&Make Executable   F7||0", "menuRunApp|&Execute Script       F5||0",
                                        "menuRunConsole|Run in &Console      F9||0"}},
            {"Options", "&Options", {"menuOptions|TembraBASIC &paths||1", "menuFont|IDE &font||1", "menuColor|&Color options||1", "menuZoom|&Zoom||1",
                                     "menuCompleteAsYouType|Complete &Words as You Type||1"}},
            {"MenuItem3", "&Help", {"menuKeywords|&BASIC keywords|F1|1", "menuAbout|&About||1"}},
        };
        const QList<QAction*> bar = form().menuBar()->actions();
        // QCOMPARE leaves the test function when it fails, so the loop below cannot index past the
        // end of a shorter bar.
        QCOMPARE(bar.size(), 5);
        for (int m = 0; m < 5; ++m) {
            QMenu* menu = bar[m]->menu();
            QCOMPARE(menu->objectName(), QLatin1String(expected[m].menu));
            QCOMPARE(menu->title(), QLatin1String(expected[m].menuCaption));
            QVERIFY(menu->icon().isNull());
            QStringList items;
            for (QAction* action : menu->actions()) {
                // Builds the same form as the table: Open gives "menuLoad|&Open|Ctrl+O|1", while
                // New, having no shortcut, gives "menuNew|&New||1" with two bars together.
                items << QStringList{action->objectName(), action->text(), action->shortcut().toString(),
                                     QString::number(action->isEnabled())}
                             .join('|');
                QVERIFY2(!action->icon().pixmap(16, 16).isNull(), qPrintable(action->objectName()));
                QVERIFY(action->isIconVisibleInMenu());
            }
            // Comparing whole lists makes a missing, added or moved item fail, not just a changed
            // one.
            QCOMPARE(items, expected[m].items);
        }
        QVERIFY(ui(form()).menuColor->icon().availableSizes().contains(QSize(24, 24)));
        QVERIFY(ui(form()).menuAbout->icon().availableSizes().contains(QSize(16, 16)));

        QStringList popup;
        for (QAction* action : ui(form()).PopupMenu1->actions()) {
            popup << action->objectName() + '|' + action->text();
            // The same commands have their keys in the main menus. In Qt, a key sequence held by
            // two active actions is ambiguous and triggers neither.
            QVERIFY(action->shortcut().isEmpty());
            QVERIFY(!action->icon().isNull());
        }
        QCOMPARE(popup, (QStringList{"popCut|Cu&t", "popCopy|&Copy", "popPaste|&Paste", "popUndo|&Undo", "popSearch|&Search",
                                     "popReplace|&Replace...", "popIndentBlocks|&Indent Blocks"}));
    }

    // Every command is reached from the keyboard: F10 and the menus' mnemonics open the
    // menus, whose items read without the mark; Ctrl+Tab and F6 go round the editor, the
    // output pane and the tool bar (with Shift, backwards); Escape goes back to the
    // editor; the arrows go along the tool bar's enabled buttons, Enter presses one.
    void keyboardRoute()
    {
        start();
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // window is activated before focus is checked.
        QApplication::setActiveWindow(&form());
        SourceEditor* editor = ui(form()).SynMemo1;
        QCOMPARE(QApplication::focusWidget(), editor);

        // F10: the File menu, its first item highlighted; Right goes to the next menu
        // with the keys kept on the bar.
        QTest::keyClick(editor, Qt::Key_F10);
        // The QTRY macros keep processing events until the condition holds or a timeout passes,
        // which gives the menu time to open.
        QTRY_VERIFY(ui(form()).menuFile->isVisible());
        QCOMPARE(ui(form()).menuFile->activeAction(), ui(form()).menuNew);
        QTest::keyClick(ui(form()).menuFile, Qt::Key_Right);
        QTRY_VERIFY(ui(form()).menuEdit->isVisible());
        QCOMPARE(ui(form()).menuEdit->activeAction(), ui(form()).menuCut);
        // This asks the window for its own focus child. The application's focus widget is a
        // different question while a popup is open.
        QCOMPARE(form().focusWidget(), form().menuBar());
        QTest::keyClick(ui(form()).menuEdit, Qt::Key_Escape);
        QTRY_VERIFY(!ui(form()).menuEdit->isVisible());
        QTRY_COMPARE(form().menuBar()->activeAction(), nullptr);
        QCOMPARE(form().focusWidget(), editor);
        for (auto [letter, menu] : {std::pair{Qt::Key_F, ui(form()).menuFile}, std::pair{Qt::Key_E, ui(form()).menuEdit},
                                    std::pair{Qt::Key_P, ui(form()).MenuItem1}, std::pair{Qt::Key_O, ui(form()).Options},
                                    std::pair{Qt::Key_H, ui(form()).MenuItem3}}) {
            QApplication::setActiveWindow(&form()); // the offscreen screen leaves the closed menu active
            editor->setFocus();
            QTest::keyClick(editor, letter, Qt::AltModifier);
            QTRY_VERIFY2(menu->isVisible(), qPrintable(menu->objectName()));
            // One Escape goes back to the editor, not to the menu bar.
            QTest::keyClick(menu, Qt::Key_Escape);
            QTRY_VERIFY(!menu->isVisible());
            QTRY_COMPARE(form().menuBar()->activeAction(), nullptr);
            QCOMPARE(form().focusWidget(), editor);
        }
        QCOMPARE(editor->textBytes(), std::string()); // nothing typed
        // Disabled items are reached, and read as unavailable: the Project menu of an
        // untitled document.
        QApplication::setActiveWindow(&form());
        QTest::keyClick(editor, Qt::Key_P, Qt::AltModifier);
        QTRY_VERIFY(ui(form()).MenuItem1->isVisible());
        // The highlight starts on menuCompile although it is disabled, and Down then reaches the
        // equally disabled menuRunApp.
        QCOMPARE(ui(form()).MenuItem1->activeAction(), ui(form()).menuCompile);
        QTest::keyClick(ui(form()).MenuItem1, Qt::Key_Down);
        QCOMPARE(ui(form()).MenuItem1->activeAction(), ui(form()).menuRunApp);
        QAccessibleInterface* projectMenu = QAccessible::queryAccessibleInterface(ui(form()).MenuItem1);
        // Accessible children count from 0, so child 1 is the second item, menuRunApp.
        QVERIFY(projectMenu->child(1)->state().disabled);
        QTest::keyClick(ui(form()).MenuItem1, Qt::Key_Return); // nothing happens
        QTest::keyClick(ui(form()).MenuItem1, Qt::Key_Escape);
        QTRY_COMPARE(form().menuBar()->activeAction(), nullptr);
        QCOMPARE(form().focusWidget(), editor);
        QApplication::setActiveWindow(&form());
        QAccessibleInterface* fileMenu = QAccessible::queryAccessibleInterface(ui(form()).menuFile);
        // Child 3 is the fourth item, menuSave: its caption "Save &as ..." has to be read out
        // without the '&'.
        QCOMPARE(fileMenu->child(3)->text(QAccessible::Name), QStringLiteral("Save as ..."));

        editor->setFocus();
        // Looks the focus up anew at each call, so every key below goes to the widget that the
        // previous key led to.
        const auto focus = [] { return QApplication::focusWidget(); };
        QTest::keyClick(focus(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(focus(), ui(form()).Memo1);
        QTest::keyClick(focus(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(focus(), ui(form()).speedNew);
        QTest::keyClick(focus(), Qt::Key_Right); // Make and Run are off: passed over
        QCOMPARE(focus(), ui(form()).speedOpen);
        // Two steps: from Open to Save, then from Save to Options, over the three disabled buttons
        // between them. Left must jump the same gap back to Save.
        QTest::keyClick(focus(), Qt::Key_Right);
        QTest::keyClick(focus(), Qt::Key_Right);
        QCOMPARE(focus(), ui(form()).speedOptions);
        QTest::keyClick(focus(), Qt::Key_Left);
        QCOMPARE(focus(), ui(form()).speedSave);
        QTest::keyClick(focus(), Qt::Key_F6);
        QCOMPARE(focus(), editor);
        QTest::keyClick(focus(), Qt::Key_F6, Qt::ShiftModifier);
        // Going backwards may enter the tool bar at any of its buttons, so the test asks only that
        // the focus is somewhere inside the panel.
        QVERIFY(ui(form()).Panel1->isAncestorOf(focus()));
        // Qt reports Tab with Shift as Key_Backtab, so that is the key to send for Ctrl+Shift+Tab.
        QTest::keyClick(focus(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(focus(), ui(form()).Memo1);
        QTest::keyClick(focus(), Qt::Key_Escape);
        QCOMPARE(focus(), editor);

        // Enter on a tool bar button presses it: New clears the document.
        QTest::keyClicks(editor, "typed");
        QTest::keyClick(focus(), Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClick(focus(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(focus(), ui(form()).speedNew);
        ModalAnswerer answerer;
        // The typed text makes New ask before it clears the document; the answer has to be queued
        // before the key that opens the box.
        answerer.pressButton(QStringLiteral("Discard changes"));
        QTest::keyClick(focus(), Qt::Key_Return);
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(editor->textBytes(), std::string());
    }

    // The status line shows the caret as it is after each key, click and command, and
    // the document as it is after each load.
    void statusLineTellsTheTruth()
    {
        // A second sandbox, because start() makes its own and the file must already exist when its
        // path is passed in.
        Sandbox documents;
        const std::string path = documents.writeFile("demo.bas", "abc\n\txyz\nabc again\n");
        start({path});
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        SourceEditor* editor = ui(form()).SynMemo1;
        editor->setFocus();
        const QString file = QString::fromStdString(path);
        const auto status = [&] { return ui(form()).statusLine(); };
        QCOMPARE(status(), "Line: 1 Column: 1 File: " + file); // loaded at start

        QTest::keyClick(editor, Qt::Key_Right);
        QCOMPARE(status(), "Line: 1 Column: 2 File: " + file);
        QTest::keyClick(editor, Qt::Key_Down);
        QCOMPARE(status(), "Line: 2 Column: 1 File: " + file); // not inside the tab
        QTest::keyClick(editor, Qt::Key_End);
        // End puts the caret behind the z: 8 columns for the tab and 3 letters, so the next column
        // is 12.
        QCOMPARE(status(), "Line: 2 Column: 12 File: " + file); // the tab counts 8 columns
        QTest::keyClicks(editor, "!");
        QCOMPARE(status(), "Line: 2 Column: 13 File: " + file);

        // Click on the 'z' of line 2: tab expanded to 8 columns, so column 11.
        const long position = editor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, 1) + 3;
        // The position is three bytes into the line, after the tab, x and y. One pixel to the
        // right of its edge lands on the left part of the z, so the caret goes before the letter
        // and not behind it.
        const int x = static_cast<int>(editor->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0, position)) + 1;
        const int y = static_cast<int>(editor->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0, position)) + 3;
        // The editor is a scroll area, whose mouse events arrive at its viewport, so the click is
        // sent there with viewport coordinates.
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(x, y));
        QCOMPARE(status(), "Line: 2 Column: 11 File: " + file);

        // Commands: Undo, Search, Paste.
        ui(form()).menuUndo->trigger();
        // Undo removes the "!" and takes the caret to where it stood, behind the z at column 12,
        // not to the clicked column 11.
        QCOMPARE(status(), "Line: 2 Column: 12 File: " + file);
        ModalAnswerer answerer;
        answerer.enterText(QStringLiteral("again"));
        ui(form()).menuSearch->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        // In "abc again" the match covers columns 5 to 9, and the caret ends behind it at 10.
        QCOMPARE(status(), "Line: 3 Column: 10 File: " + file);
        QApplication::clipboard()->setText(QStringLiteral("12\n345"));
        ui(form()).menuPaste->trigger();
        QCOMPARE(status(), "Line: 4 Column: 4 File: " + file);

        // New, then Save as.
        answerer.pressButton(QStringLiteral("Discard changes"));
        ui(form()).menuNew->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        // An untitled document leaves the file part empty, but the label and its trailing space
        // stay.
        QCOMPARE(status(), QStringLiteral("Line: 1 Column: 1 File: "));
        QTest::keyClicks(editor, "10 END");
        const std::string saved = documents.root() + "saved.bas";
        answerer.chooseFile(QString::fromStdString(saved));
        ui(form()).menuSave->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        // Six characters were typed, so the caret is at column 7; saving changes the file name and
        // leaves the caret alone.
        QCOMPARE(status(), QString::fromStdString("Line: 1 Column: 7 File: " + saved));
    }

    // Each secondary window takes its size and puts its top-left corner on the centre
    // of the main window when it is shown (774, 505 for the design geometry).
    void secondaryWindowsPlaceThemselves_data()
    {
        // The column names and types here must match the QFETCH lines of the test, which look them
        // up by name.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::newRow("paths") << "menuOptions" << "Options" << QSize(371, 305);
        QTest::newRow("colours") << "menuColor" << "Color options" << QSize(660, 327);
        QTest::newRow("about") << "menuAbout" << "About" << QSize(263, 210);
    }
    void secondaryWindowsPlaceThemselves()
    {
        QFETCH(QString, item);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        start();
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        // Set again after showing, since a window system may place or size a window its own way
        // and the expected centre depends on both.
        form().move(370, 194);
        form().resize(809, 622);

        ModalAnswerer answerer;
        QPoint where;
        QSize shown;
        // Position and size are read while the window is open, before it is closed. The callback
        // writes to locals by reference, so the test must wait for the answer before it reads
        // them.
        answerer.then([&](QWidget* w) {
            where = w->pos();
            shown = w->size();
            w->close();
        });
        form().findChild<QAction*>(item)->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen.front().title, title);
        QCOMPARE(shown, size);
        // Half sizes are cut to whole pixels: 370 + 809 / 2 = 370 + 404 = 774, and 194 + 622 / 2 =
        // 194 + 311 = 505.
        QCOMPARE(where, QPoint(774, 505));
    }

    void aboutWindow()
    {
        start();
        form().show();
        // The window exists as soon as start() returns, so its layout can be checked before it is
        // opened.
        TForm3& about = *windows_->form3;
        QCOMPARE(about.Image1->geometry(), QRect(0, 0, 264, 48));
        QCOMPARE(about.Label1->geometry(), QRect(35, 63, 190, 68));
        // Three line ends make four lines of text.
        QCOMPARE(about.Label1->text().count('\n'), 3);
        QVERIFY(about.Label1->text().contains(QStringLiteral("GPL")));
        QCOMPARE(about.Button1->text(), QStringLiteral("Done"));
        QCOMPARE(about.Button1->geometry(), QRect(73, 152, 120, 25));

        ModalAnswerer answerer;
        bool focusedDone = false;
        QSize banner;
        answerer.then([&](QWidget*) {
            // Recorded inside the callback, while the window is open, and checked after it has
            // closed.
            focusedDone = about.focusWidget() == about.Button1;
            // The size in device-independent pixels divides out the pixmap's pixel ratio, so the
            // check also holds for an image with more pixels on a dense screen.
            banner = about.Image1->pixmap().deviceIndependentSize().toSize();
            about.Button1->click();
        });
        ui(form()).menuAbout->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(focusedDone);
        QCOMPARE(banner, QSize(264, 48));
        QVERIFY(!about.isVisible());
        // Closing the secondary window must not take the main window with it.
        QVERIFY(form().isVisible());
    }

    void quitClosesTheMainWindow_data()
    {
        QTest::addColumn<bool>("fromToolBar");
        QTest::newRow("menu") << false;
        QTest::newRow("tool bar") << true;
    }
    void quitClosesTheMainWindow()
    {
        QFETCH(bool, fromToolBar);
        start();
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        // Both routes end in the same check, so the menu item and the button are held to one
        // behaviour.
        if (fromToolBar)
            ui(form()).speedExit->click();
        else
            ui(form()).menuQuit->trigger();
        // Nothing was typed, so no answer to a question about unsaved changes is queued, and the
        // window must be gone as soon as the command returns.
        QVERIFY(!form().isVisible());
    }
};

// Supplies main(), which creates the QApplication and runs the private slots. The moc output is
// included after it because a Q_OBJECT class defined in a .cpp file needs its generated code in
// the same translation unit.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
