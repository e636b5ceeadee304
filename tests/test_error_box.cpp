// SPDX-License-Identifier: GPL-3.0-or-later
// Failures that a command does not handle: the error box, OK and Abort.
#include "modal_answerer.h"

#include "toolkit/failure.h"
#include "toolkit/gui/command_guard.h"
#include "toolkit/gui/message_boxes.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Checks what becomes of an exception that escapes a command run through runCommand or guarded:
// the box it raises, and what OK and Abort then do. The executable plays two parts. Normally main
// runs the test class, but with this variable set it runs abortChild instead, because Abort ends
// the whole process and would take the test run with it. The abort test starts the same executable
// again as that child and judges it by its standard output and exit code alone.
const char* const ChildVariable = "TEMBRA_ERROR_BOX_ABORT_CHILD";

// Run in a child process: a command fails, the user presses Abort.
int abortChild(int argc, char** argv)
{
    QApplication application(argc, argv);
    ModalAnswerer answerer;
    answerer.then([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        std::printf("box: %s\n", box ? qPrintable(box->windowTitle()) : "none");
        // Standard output is a pipe here and so is buffered; without this flush the line would be
        // lost when the click below ends the process without normal exit handling.
        std::fflush(stdout);
        if (box)
            box->button(QMessageBox::Abort)->click();
    });
    // A normal exit would run this handler and then flush the buffer, so its text reaches the
    // parent only if Abort failed to end the program at once.
    std::atexit([] { std::puts("exit handlers ran"); });
    std::puts("started");
    std::fflush(stdout);
    runCommand(nullptr, [] { throw Failure("Disk on fire"); });
    std::puts("returned");
    return 0;
}

} // namespace

class TestErrorBox : public QObject {
    Q_OBJECT

private slots:
    // OK returns to the caller with whatever the command had done before the failure.
    void okReturnsWithWorkDoneSoFar_data()
    {
        // Selects the throw in the switch below; message is the first line the box should show, so
        // "Invalid filename" thrown comes out as "Invalid filename." with a full stop.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("failure") << 0 << "Invalid filename.";
        QTest::newRow("standard exception") << 1 << "Unable to write \"x.bas\".";
        QTest::newRow("out of memory") << 2 << "Out of memory.";
        QTest::newRow("anything else") << 3 << "Unknown failure.";
    }
    void okReturnsWithWorkDoneSoFar()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        int steps = 0;
        runCommand(nullptr, [&] {
            ++steps;
            switch (kind) {
            case 0: throw Failure("Invalid filename");
            case 1: throw std::runtime_error("Unable to write \"x.bas\"");
            case 2: throw std::bad_alloc();
            // An int does not derive from std::exception, so only a catch-all can handle it.
            default: throw 42;
            }
            ++steps;
        });
        // The first increment stays and the one after the throw is never reached, hence 1 and not
        // 0 or 2.
        QCOMPARE(steps, 1);
        QCOMPARE(answerer.seen.size(), 1);
        const ModalAnswerer::Seen box = answerer.seen.front();
        QCOMPARE(box.objectName, QStringLiteral("errorBox"));
        QCOMPARE(box.title, QStringLiteral("TembraBASIC-Editor"));
        QCOMPARE(box.text, message + "\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.");
    }

    // A failure inside a handler that Qt called for a signal ends there; the event loop
    // goes on and later handlers run normally.
    void failureInsideSignalHandlerStaysThere()
    {
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        QWidget window;
        QAction action(&window);
        int runs = 0;
        QObject::connect(&action, &QAction::triggered, &window, guarded(&window, [&] {
            ++runs;
            if (runs == 1)
                throw Failure("first run fails");
        }));
        action.trigger();
        // The second trigger shows that the connection outlived the exception: two runs, but one
        // box.
        action.trigger();
        QCOMPARE(runs, 2);
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY(answerer.seen.front().text.startsWith(QStringLiteral("first run fails.")));
    }

    // Abort ends the program at once: nothing after the failure runs, not even the
    // handlers of a normal exit.
    void abortEndsTheProgramAtOnce()
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ChildVariable), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        // Death by a signal would count as CrashExit, so the child must end with an exit code of
        // its own.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), EXIT_FAILURE);
        QVERIFY2(output.contains(QStringLiteral("started\nbox: TembraBASIC-Editor\n")), qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("returned")), qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("exit handlers ran")), qPrintable(output));
    }
};

int main(int argc, char** argv)
{
    // Tested before anything else, since a child that ran the tests would start another child in
    // turn.
    if (qEnvironmentVariableIsSet(ChildVariable))
        return abortChild(argc, argv);
    QApplication application(argc, argv);
    TestErrorBox test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_error_box.moc"
