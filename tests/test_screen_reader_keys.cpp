// SPDX-License-Identifier: GPL-3.0-or-later
// Keys go to the screen readers before the program sees them, each with its own answer:
// a late answer holds its key and the keys behind it and no other, a key a screen reader
// keeps never arrives, and the keys arrive in the order typed, their shortcuts acting
// then. Against a registry of the test's own on a bus of its own, as the desktop's
// accessibility bus has one, and keys as the window system sends them.
#include "app/editor_application.h"
#include "toolkit/gui/screen_reader_keys.h"

#include <QAction>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <map>

namespace {

// The device event controller of AT-SPI's registry: answers for each key pressed after
// a delay, keeping it or not, as a screen reader tells the registry.
class Registry : public QDBusVirtualObject {
public:
    struct Answer {
        int delay;
        bool kept;
    };
    std::map<QString, Answer> answers; // by the key's name; others at once, not kept
    QStringList asked;                 // the keys pressed, in the order asked about

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("NotifyListenersSync") || message.arguments().size() != 1)
            return false;
        const QDBusArgument argument = message.arguments().at(0).value<QDBusArgument>();
        quint32 type = 0;
        qint32 id = 0, hardwareCode = 0, modifiers = 0, timestamp = 0;
        QString name;
        bool isText = false;
        argument.beginStructure();
        argument >> type >> id >> hardwareCode >> modifiers >> timestamp >> name >> isText;
        argument.endStructure();
        Answer answer{0, false};
        if (type == 0) {
            asked << name;
            if (const auto found = answers.find(name); found != answers.end())
                answer = found->second;
        }
        message.setDelayedReply(true);
        QTimer::singleShot(answer.delay, [message, answer, connection]() mutable {
            connection.send(message.createReply(answer.kept));
        });
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

} // namespace

class TestScreenReaderKeys : public QObject {
    Q_OBJECT

    QProcess bus_;
    Registry registry_;

private slots:
    void initTestCase()
    {
        bus_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        if (!bus_.waitForStarted(5000))
            QSKIP("dbus-daemon is needed (scripts/install-dependencies.sh installs it)");
        QVERIFY(bus_.waitForReadyRead(5000));
        const QString address = QString::fromUtf8(bus_.readLine()).trimmed();
        // The registry's side, and the program's: its accessibility bus, under the name
        // Qt's bridge gives it.
        QDBusConnection registry = QDBusConnection::connectToBus(address, QStringLiteral("registry"));
        QVERIFY(registry.isConnected());
        QVERIFY(registry.registerService(QStringLiteral("org.a11y.atspi.Registry")));
        QVERIFY(registry.registerVirtualObject(QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller"), &registry_));
        QVERIFY(QDBusConnection::connectToBus(address, QStringLiteral("a11y")).isConnected());
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("a11y"));
        QDBusConnection::disconnectFromBus(QStringLiteral("registry"));
        bus_.kill();
        bus_.waitForFinished();
    }

    void eachKeyWithItsOwnAnswer()
    {
        QWidget window;
        auto* field = new QLineEdit(&window);
        int shortcuts = 0;
        auto* action = new QAction(&window);
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
        connect(action, &QAction::triggered, this, [&] {
            ++shortcuts;
            field->insert(QStringLiteral("!")); // where the shortcut came in the keys
        });
        window.addAction(action);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        field->setFocus();
        QWindow* handle = window.windowHandle();

        // "a" is answered late (Qt's bridge gave up on it after 100 ms and handed on every
        // key, "b" before its answer), "c" is kept by the screen reader, Ctrl+G acts in
        // its place among the keys.
        registry_.answers = {{QStringLiteral("a"), {400, false}}, {QStringLiteral("c"), {0, true}}};
        QElapsedTimer clock;
        clock.start();
        for (const char key : {'a', 'b', 'c', 'd'}) {
            QTest::keyClick(handle, static_cast<Qt::Key>(Qt::Key_A + (key - 'a')), {}, -1);
            if (key == 'b')
                QTest::keyClick(handle, Qt::Key_G, Qt::ControlModifier, -1);
        }
        QCOMPARE(field->text(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(field->text().size() == 4, 3000);
        QVERIFY(clock.elapsed() >= 400);
        QCOMPARE(field->text(), QStringLiteral("ab!d"));
        QCOMPARE(shortcuts, 1);
        QCOMPARE(registry_.asked, (QStringList{"a", "b", "Control_L", "g", "c", "d"}));
    }

    // No answer in time: the key goes on, the program is not held longer.
    void aScreenReaderThatDoesNotAnswer()
    {
        QLineEdit field;
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        registry_.answers = {{QStringLiteral("x"), {ScreenReaderKeys::AnswerTimeout + 2000, true}}};
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(field.windowHandle(), Qt::Key_X, {}, -1);
        QTest::keyClick(field.windowHandle(), Qt::Key_Y, {}, -1);
        QTRY_COMPARE_WITH_TIMEOUT(field.text(), QStringLiteral("xy"), 3 * ScreenReaderKeys::AnswerTimeout);
        QVERIFY(clock.elapsed() >= ScreenReaderKeys::AnswerTimeout - 100);
    }
};

int main(int argc, char** argv)
{
    EditorApplication application(argc, argv);
    TestScreenReaderKeys test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_screen_reader_keys.moc"
