// SPDX-License-Identifier: GPL-3.0-or-later
// The key map under keyboard layouts: key events made as an X11 keyboard sends them
// under each layout (its key codes and key symbols), read by the editor.
#include "app/editor_windows.h"
#include "editor/key_events.h"
#include "editor/output_pane.h"
#include "editor/source_editor.h"
#include "main_window/unit1.h"
#include "main_window_ui.h"
#include "modal_answerer.h"
#include "sandbox.h"
#include "toolkit/file_bytes.h"
#include "toolkit/gui/keyboard_layouts.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>

#include <xkbcommon/xkbcommon.h>

#include <memory>

namespace {

// X11 key codes of the usual PC keyboard (evdev), by their place on a US keyboard.
enum KeyCode : quint32 {
    KeyOne = 10, KeyMinus = 20, KeyEqual = 21, KeyQ = 24, KeyW = 25, KeyY = 29, KeyO = 32, KeyA = 38, KeyS = 39, KeyG = 42,
    KeyH = 43, KeyZ = 52, KeyC = 54, KeyN = 57, KeySpace = 65,
};

// One keyboard: layouts by name, with the first of them active.
class Keyboard {
public:
    Keyboard(const char* layouts, const char* variants) : names_(layouts), variants_(variants)
    {
        context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        const xkb_rule_names names{"evdev", "pc105", layouts, variants, nullptr};
        keymap_ = xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        state_ = keymap_ ? xkb_state_new(keymap_) : nullptr;
    }
    ~Keyboard()
    {
        xkb_state_unref(state_);
        xkb_keymap_unref(keymap_);
        xkb_context_unref(context_);
    }
    bool valid() const { return state_ != nullptr; }
    std::unique_ptr<KeyboardLayouts> layouts() const { return KeyboardLayouts::named(names_, variants_); }

    // The key event the X11 platform makes of this key with these modifiers: the key
    // symbol of the active layout (Shift taken into account), its Qt key code (upper
    // case for letters), its text, and the key code as the native scan code.
    QKeyEvent event(QEvent::Type type, quint32 code, Qt::KeyboardModifiers modifiers) const
    {
        const xkb_mod_mask_t shift = 1u << xkb_keymap_mod_get_index(keymap_, XKB_MOD_NAME_SHIFT);
        xkb_state_update_mask(state_, (modifiers & Qt::ShiftModifier) ? shift : 0, 0, 0, 0, 0, 0);
        const xkb_keysym_t symbol = xkb_state_key_get_one_sym(state_, code);
        const char32_t character = xkb_keysym_to_utf32(symbol);
        int key = 0;
        if (character >= 0x20 && character <= 0x7e)
            key = QChar::toUpper(character);
        else if (character > 0x7e)
            key = static_cast<int>(QChar::toUpper(character));
        const QString text = character ? QString::fromUcs4(&character, 1) : QString();
        return QKeyEvent(type, key, modifiers, code, symbol, 0, modifiers & Qt::ControlModifier ? QString() : text);
    }

private:
    std::string names_;
    std::string variants_;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
};

struct Setup {
    const char* layouts;
    const char* variants;
    // Where the letters A, C, Z, N, Y are printed on this keyboard.
    quint32 a, c, z, n, y;
};

const Setup Setups[] = {
    {"us", "", KeyA, KeyC, KeyZ, KeyN, KeyY},
    {"ru", "", KeyA, KeyC, KeyZ, KeyN, KeyY},    // Cyrillic alone: read as US
    {"ru,us", ",", KeyA, KeyC, KeyZ, KeyN, KeyY}, // read in the US layout loaded beside
    {"gr", "", KeyA, KeyC, KeyZ, KeyN, KeyY},    // Greek alone
    {"de", "", KeyA, KeyC, KeyY, KeyN, KeyZ},    // QWERTZ: Z and Y swapped
    {"fr", "", KeyQ, KeyC, KeyW, KeyN, KeyY},    // AZERTY: A and Z where Q and W are
};

// The main window under Russian alone, shown, with an answerer for its boxes.
struct WindowUnderRussian {
    Keyboard russian{"ru", ""};
    Sandbox sandbox;
    ModalAnswerer answerer;
    std::unique_ptr<EditorWindows> windows;
    TForm1& form() { return *windows->form1; }
};

// With a document of these bytes open, when there are any.
std::unique_ptr<WindowUnderRussian> showWindowUnderRussian(const QByteArray& document = {})
{
    auto window = std::make_unique<WindowUnderRussian>();
    setKeyboardLayoutSource([keyboard = &window->russian] { return keyboard->layouts(); }, true);
    window->sandbox.installShippedKeywords();
    std::vector<std::string> arguments;
    if (!document.isEmpty())
        arguments.push_back(window->sandbox.writeFile("home/doc.bas", document));
    window->windows = std::make_unique<EditorWindows>(window->sandbox.environment(arguments));
    window->form().show();
    return window;
}

} // namespace

Q_DECLARE_METATYPE(EditorCommand)

class TestKeyboardLayouts : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { setKeyboardLayoutSource([] { return KeyboardLayouts::named("us"); }, true); }

    void bindingsUnderEveryLayout_data()
    {
        QTest::addColumn<int>("setup");
        QTest::addColumn<quint32>("code");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<EditorCommand>("command");
        QTest::addColumn<int>("marker");
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        const Qt::KeyboardModifiers altShift = Qt::AltModifier | Qt::ShiftModifier;
        for (int i = 0; i < int(std::size(Setups)); ++i) {
            const Setup& s = Setups[i];
            const QByteArray name = QByteArray(s.layouts) + ": ";
            QTest::newRow(name + "Ctrl+A") << i << s.a << int(ctrl) << EditorCommand::SelectAll << 0;
            QTest::newRow(name + "Ctrl+C") << i << s.c << int(ctrl) << EditorCommand::Copy << 0;
            QTest::newRow(name + "Ctrl+Z") << i << s.z << int(ctrl) << EditorCommand::Undo << 0;
            QTest::newRow(name + "Ctrl+Shift+1") << i << quint32(KeyOne) << int(ctrlShift) << EditorCommand::SetMarker << 1;
            QTest::newRow(name + "Ctrl+N") << i << s.n << int(ctrl) << EditorCommand::InsertLine << 0;
            QTest::newRow(name + "Ctrl+Y") << i << s.y << int(ctrl) << EditorCommand::DeleteLine << 0;
            QTest::newRow(name + "Ctrl+1") << i << quint32(KeyOne) << int(ctrl) << EditorCommand::GotoMarker << 1;
            QTest::newRow(name + "Ctrl+Shift+Z") << i << s.z << int(ctrlShift) << EditorCommand::Redo << 0;
            QTest::newRow(name + "Ctrl+Space") << i << quint32(KeySpace) << int(ctrl) << EditorCommand::Complete << 0;
            QTest::newRow(name + "Alt+Shift+2") << i << quint32(KeyOne + 1) << int(altShift) << EditorCommand::FoldToLevel << 2;
        }
    }
    void bindingsUnderEveryLayout()
    {
        QFETCH(int, setup);
        QFETCH(quint32, code);
        QFETCH(int, modifiers);
        QFETCH(EditorCommand, command);
        QFETCH(int, marker);
        const Keyboard keyboard(Setups[setup].layouts, Setups[setup].variants);
        QVERIFY(keyboard.valid());
        setKeyboardLayoutSource([&keyboard] { return keyboard.layouts(); }, true);
        const QKeyEvent event = keyboard.event(QEvent::KeyPress, code, Qt::KeyboardModifiers(modifiers));
        const std::optional<EditorAction> action = lookUpKeyEvent(&event);
        QVERIFY2(action.has_value(), qPrintable(QStringLiteral("key %1").arg(event.key(), 0, 16)));
        QCOMPARE(action->command, command);
        QCOMPARE(action->marker, marker);
    }

    // What must not change: typing without Ctrl gives the layout's letters; a Latin
    // layout's keys keep their printed letters (AZERTY's Q key is not Ctrl+A); and AltGr
    // (Ctrl and Alt together) is no chord.
    void layoutsKeepTheirOwnKeys()
    {
        const Keyboard russian("ru", "");
        setKeyboardLayoutSource([&russian] { return russian.layouts(); }, true);
        const QKeyEvent plain = russian.event(QEvent::KeyPress, KeyA, Qt::NoModifier);
        QCOMPARE(plain.text(), QStringLiteral("\u0444")); // ф
        QVERIFY(!lookUpKeyEvent(&plain));
        const QKeyEvent altGr = russian.event(QEvent::KeyPress, KeyA, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!lookUpKeyEvent(&altGr));

        const Keyboard french("fr", "");
        setKeyboardLayoutSource([&french] { return french.layouts(); }, true);
        const QKeyEvent printedQ = french.event(QEvent::KeyPress, KeyA, Qt::ControlModifier);
        QCOMPARE(printedQ.key(), int(Qt::Key_Q));
        QVERIFY(!lookUpKeyEvent(&printedQ));

        // Greek beside German: the German layout loaded, not the US fallback, names the
        // key; Greek alone: the US layout does.
        const std::unique_ptr<KeyboardLayouts> greekGerman = KeyboardLayouts::named("gr,de");
        QVERIFY(greekGerman);
        QCOMPARE(greekGerman->latinKey(KeyY), int(Qt::Key_Z));
        QCOMPARE(KeyboardLayouts::named("gr")->latinKey(KeyY), int(Qt::Key_Y));
        QCOMPARE(KeyboardLayouts::named("ru")->latinKey(9), 0); // Escape gives no character
    }

    // The editor itself, under Russian alone: Ctrl on the keys printed A, C and Z
    // selects all, copies and undoes.
    void editorUnderRussian()
    {
        const Keyboard russian("ru", "");
        setKeyboardLayoutSource([&russian] { return russian.layouts(); }, true);
        SourceEditor editor;
        editor.resize(400, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.loadBytes("10 PRINT \"A\"\r\n20 END\r\n");
        editor.setFocus();
        const auto press = [&](quint32 code, Qt::KeyboardModifiers modifiers) {
            QKeyEvent override = russian.event(QEvent::ShortcutOverride, code, modifiers);
            QApplication::sendEvent(&editor, &override);
            QVERIFY(override.isAccepted()); // the editor's, before any window shortcut
            QKeyEvent down = russian.event(QEvent::KeyPress, code, modifiers);
            QApplication::sendEvent(&editor, &down);
            QKeyEvent up = russian.event(QEvent::KeyRelease, code, modifiers);
            QApplication::sendEvent(&editor, &up);
        };
        QTest::keyClicks(&editor, QStringLiteral("x"));
        const auto selection = [&editor] {
            return std::pair(editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART),
                             editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND));
        };
        QCOMPARE(selection(), std::pair(1L, 1L));
        press(KeyA, Qt::ControlModifier);
        QCOMPARE(selection(), std::pair(0L, 23L));
        press(KeyC, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("x10 PRINT \"A\"\r\n20 END\r\n"));
        press(KeyZ, Qt::ControlModifier);
        QCOMPARE(QString::fromStdString(editor.textBytes()), QStringLiteral("10 PRINT \"A\"\r\n20 END\r\n"));
    }

    // The Edit menu's shortcuts from another control than the editor, under Russian
    // alone: Ctrl on the key printed V in the output pane pastes into the editor, and
    // Ctrl on the key printed Z there undoes in it.
    void menuShortcutsFromOtherControls()
    {
        const auto window = showWindowUnderRussian();
        const Keyboard& russian = window->russian;
        TForm1& form = window->form();
        ModalAnswerer& answerer = window->answerer;
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        ui(form).SynMemo1->loadBytes("10 END\r\n");
        QApplication::clipboard()->setText(QStringLiteral("REM "));
        ui(form).Memo1->setFocus();
        const auto press = [&](quint32 code) {
            QKeyEvent down = russian.event(QEvent::KeyPress, code, Qt::ControlModifier);
            QApplication::sendEvent(ui(form).Memo1, &down);
        };
        press(55); // the key printed V: Cyrillic em
        QCOMPARE(QString::fromStdString(ui(form).SynMemo1->textBytes()), QStringLiteral("REM 10 END\r\n"));
        press(KeyZ);
        QCOMPARE(QString::fromStdString(ui(form).SynMemo1->textBytes()), QStringLiteral("10 END\r\n"));
        // A chord no menu item has (the key printed Q) does nothing.
        press(KeyQ);
        QCOMPARE(QString::fromStdString(ui(form).SynMemo1->textBytes()), QStringLiteral("10 END\r\n"));
        QVERIFY(answerer.unexpected.isEmpty());
    }

    // The window's own commands with the editor holding the keys, under Russian alone:
    // Ctrl on the keys printed G and H opens Go to Line and Replace, and the chord types
    // nothing.
    void windowCommandsFromTheEditor_data()
    {
        QTest::addColumn<quint32>("code");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("title");
        QTest::newRow("Ctrl+G") << quint32(KeyG) << int(Qt::ControlModifier) << QStringLiteral("Go to Line");
        QTest::newRow("Ctrl+H") << quint32(KeyH) << int(Qt::ControlModifier) << QStringLiteral("Replace");
        QTest::newRow("Ctrl+O") << quint32(KeyO) << int(Qt::ControlModifier) << QStringLiteral("Open file");
        QTest::newRow("Ctrl+S, untitled") << quint32(KeyS) << int(Qt::ControlModifier) << QStringLiteral("Save as ...");
        QTest::newRow("Ctrl+Shift+S") << quint32(KeyS) << int(Qt::ControlModifier | Qt::ShiftModifier) << QStringLiteral("Save as ...");
    }
    void windowCommandsFromTheEditor()
    {
        QFETCH(quint32, code);
        QFETCH(int, modifiers);
        QFETCH(QString, title);
        const auto window = showWindowUnderRussian();
        const Keyboard& russian = window->russian;
        TForm1& form = window->form();
        ModalAnswerer& answerer = window->answerer;
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        SourceEditor* editor = ui(form).SynMemo1;
        editor->loadBytes("10 GOSUB 30\r\n20 END\r\n30 RETURN\r\n");
        editor->setFocus();
        answerer.then([](QWidget* box) { static_cast<QDialog*>(box)->reject(); });
        // As the window system delivers it: the shortcut override first, then the press.
        QKeyEvent override = russian.event(QEvent::ShortcutOverride, code, Qt::KeyboardModifiers(modifiers));
        QApplication::sendEvent(editor, &override);
        if (!override.isAccepted()) {
            QKeyEvent down = russian.event(QEvent::KeyPress, code, Qt::KeyboardModifiers(modifiers));
            QApplication::sendEvent(editor, &down);
        }
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen.front().title, title);
        QCOMPARE(QString::fromStdString(editor->textBytes()), QStringLiteral("10 GOSUB 30\r\n20 END\r\n30 RETURN\r\n"));
        QVERIFY(answerer.unexpected.isEmpty());
    }

    // The File menu's keys and Redo from the output pane, under Russian alone: Ctrl on the
    // key printed S saves the document byte for byte, Ctrl+Shift on the key printed Z
    // redoes in the editor, Ctrl on the key printed Q quits.
    void fileKeysFromTheOutputPane()
    {
        const QByteArray program = "10 PRINT \"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\"\r\n20 END\r\n";
        const auto window = showWindowUnderRussian(program);
        const Keyboard& russian = window->russian;
        TForm1& form = window->form();
        QVERIFY(showWhenReady(form));
        SourceEditor* editor = ui(form).SynMemo1;
        const auto press = [&](quint32 code, Qt::KeyboardModifiers modifiers) {
            QKeyEvent down = russian.event(QEvent::KeyPress, code, modifiers);
            QApplication::sendEvent(ui(form).Memo1, &down);
        };
        QTest::keyClicks(editor, QStringLiteral("REM "));
        ui(form).menuUndo->trigger();
        QCOMPARE(QByteArray::fromStdString(editor->textBytes()), program);
        ui(form).Memo1->setFocus();
        press(KeyZ, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QByteArray::fromStdString(editor->textBytes()), "REM " + program);
        press(KeyS, Qt::ControlModifier);
        QVERIFY(!editor->isModified());
        QCOMPARE(QByteArray::fromStdString(readFileBytes(window->sandbox.homeDir() + "doc.bas")), "REM " + program);
        press(KeyQ, Qt::ControlModifier);
        QTRY_VERIFY(!form.isVisible());
        QVERIFY(window->answerer.unexpected.isEmpty());
    }

    // The zoom keys are the same keys under Russian: the keys of - and = give - and =
    // (and + with Shift), which the window's shortcuts read as they are, with no Latin
    // reading needed.
    void zoomKeysUnderRussian_data()
    {
        QTest::addColumn<quint32>("code");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::newRow("Ctrl+-") << quint32(KeyMinus) << int(Qt::ControlModifier) << int(Qt::Key_Minus);
        QTest::newRow("Ctrl+=") << quint32(KeyEqual) << int(Qt::ControlModifier) << int(Qt::Key_Equal);
        QTest::newRow("Ctrl++") << quint32(KeyEqual) << int(Qt::ControlModifier | Qt::ShiftModifier) << int(Qt::Key_Plus);
    }
    void zoomKeysUnderRussian()
    {
        QFETCH(quint32, code);
        QFETCH(int, modifiers);
        QFETCH(int, key);
        const Keyboard russian("ru", "");
        QVERIFY(russian.valid());
        setKeyboardLayoutSource([&russian] { return russian.layouts(); }, true);
        const QKeyEvent event = russian.event(QEvent::KeyPress, code, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(event.key(), key);
        QCOMPARE(latinKeyOfChord(&event), 0);
        QVERIFY(!lookUpKeyEvent(&event)); // the editor leaves it to the window
    }
};

QTEST_MAIN(TestKeyboardLayouts)
#include "test_keyboard_layouts.moc"
