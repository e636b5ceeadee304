// SPDX-License-Identifier: GPL-3.0-or-later
// Recovery of typed work that was not saved: the journal format read back whole, cut
// and damaged; the real program killed while it holds unsaved work (on a virtual X
// server, typed into with xdotool), and the next start offering the work back.
#include "app/editor_windows.h"
#include "document/document.h"
#include "document/journal/journal_reader.h"
#include "document/journal/recovery_journal.h"
#include "editor/source_editor.h"
#include "main_window/unit1.h"
#include "main_window_ui.h"
#include "modal_answerer.h"
#include "sandbox.h"

#include "toolkit/crc32c.h"
#include "toolkit/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList journals(const Sandbox& sandbox)
{
    return QDir(QString::fromStdString(sandbox.recoveryDir())).entryList({QStringLiteral("*.journal")}, QDir::Files);
}

// The text a journal read from an open file gives back, or "<unreadable>".
QByteArray recoveredFrom(int fd)
{
    const JournalRead read = readJournal(fd);
    if (read.outcome != JournalOutcome::Recovered)
        return read.outcome == JournalOutcome::BaseLost ? "<base lost>" : "<unreadable>";
    QByteArray text;
    for (const std::string_view part : read.work.text)
        text += QByteArray(part.data(), static_cast<qsizetype>(part.size()));
    return text;
}

QByteArray recoveredFrom(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const QByteArray text = recoveredFrom(fd);
    ::close(fd);
    return text;
}

// A virtual X server of the test's own.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        // A display number of the test's own, away from those other tests' servers
        // take (xvfb-run from 99 up, -displayfd from 0 up); taken only once a client
        // gets through to it. The server must not reset itself when that client leaves:
        // while it does, it turns the next one away.
        for (int number = 400 + ::getpid() % 400; number < 1200 && name_.isEmpty(); number += 13) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            const QString display = QStringLiteral(":%1").arg(number);
            server_.setProcessChannelMode(QProcess::MergedChannels);
            server_.start(QStringLiteral("Xvfb"), {display, "-screen", "0", "1280x900x24", "-nolisten", "tcp", "-noreset"});
            if (!server_.waitForStarted())
                return;
            for (int wait = 0; wait < 50 && name_.isEmpty() && server_.state() == QProcess::Running; ++wait) {
                QProcess probe;
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                environment.insert(QStringLiteral("DISPLAY"), display);
                probe.setProcessEnvironment(environment);
                probe.start(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")});
                if (probe.waitForFinished(5000) && probe.exitCode() == 0)
                    name_ = display;
                else
                    QTest::qWait(100);
            }
            if (name_.isEmpty()) {
                server_.kill();
                server_.waitForFinished();
            }
        }
    }
    ~VirtualDisplay()
    {
        // Ended, not killed: the server removes its lock file and socket.
        server_.terminate();
        if (!server_.waitForFinished(3000)) {
            server_.kill();
            server_.waitForFinished();
        }
    }
    QString name() const { return name_; }
    // For a failure's message: whether the server still runs, and what it printed.
    QByteArray state()
    {
        return (server_.state() == QProcess::Running ? QByteArray("server running; ") : QByteArray("server gone; ")) +
               server_.readAll();
    }

private:
    QProcess server_;
    QString name_;
};

// The real program, on the virtual display, with the sandbox's home and directories.
class ChildEditor {
public:
    ChildEditor(const VirtualDisplay& display, const QStringList& arguments) : display_(display.name())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display_);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral(TEMBRA_EDITOR_BINARY), arguments);
        process_.waitForStarted();
        // Slow on a loaded machine: up to half a minute.
        for (int wait = 0; wait < 600 && window_.isEmpty() && process_.state() == QProcess::Running; ++wait) {
            window_ = xdotool({"search", "--name", "^VornicBASIC$"}).split('\n').value(0);
            if (window_.isEmpty())
                QTest::qWait(50);
        }
        QTest::qWait(300);
        // Into the editor, below the menu and the tool bar.
        xdotool({"mousemove", "--window", window_, "300", "200", "click", "1"});
        QTest::qWait(200);
    }
    ~ChildEditor()
    {
        process_.kill();
        process_.waitForFinished();
    }
    bool shown() const { return !window_.isEmpty(); }
    // What the program printed, for a failure's message.
    QByteArray output() { return process_.readAll(); }
    void keys(const QStringList& keys)
    {
        for (const QString& key : keys)
            xdotool({"key", "--window", window_, key});
    }
    void type(const QString& text) { xdotool({"type", "--window", window_, "--delay", "20", text}); }
    // Sends a signal; true when the program ended within the time.
    bool signal(int number, int waitMs = 5000)
    {
        ::kill(static_cast<pid_t>(process_.processId()), number);
        return process_.waitForFinished(waitMs);
    }

private:
    QString xdotool(const QStringList& arguments)
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display_);
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(10000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    QString display_;
    QProcess process_;
    QString window_;
};

bool canRunChildren()
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

} // namespace

class TestRecovery : public QObject {
    Q_OBJECT

    std::unique_ptr<Sandbox> sandbox_;
    std::unique_ptr<EditorWindows> windows_;
    TForm1& form() { return *windows_->form1; }

    void startInProcess(std::vector<std::string> arguments = {})
    {
        windows_ = std::make_unique<EditorWindows>(sandbox_->environment(std::move(arguments)));
    }

private slots:
    void init()
    {
        sandbox_ = std::make_unique<Sandbox>();
        sandbox_->installShippedKeywords();
    }
    void cleanup()
    {
        windows_.reset();
        sandbox_.reset();
    }

    void checksumIsCrc32c()
    {
        QCOMPARE(crc32c(0, "123456789"), 0xE3069283u);
        // In pieces, the same as whole, also across the eight-byte steps.
        const std::string text = "The quick brown fox jumps over the lazy dog, 0123456789 times";
        for (std::size_t cut = 0; cut <= text.size(); ++cut)
            QCOMPARE(crc32c(crc32c(0, std::string_view(text).substr(0, cut)), std::string_view(text).substr(cut)),
                     crc32c(0, text));
    }

    // A journal written through the class, read back; then cut at every byte and with
    // every bit flipped in turn: what comes back is the text after some whole prefix of
    // the edits, or nothing for a journal whose header is gone; never a crash.
    void journalsReadBackWholeCutAndDamaged()
    {
        const std::string base = std::string("10 PRINT \"x\"\r\n20 \xFF\xFE\0 end\n", 26);
        std::vector<std::string> states{base};
        std::string journalPath;
        {
            RecoveryJournal journal(sandbox_->recoveryDir(), JournalBase{}, base);
            journalPath = journal.path();
            // Every state an edit leaves is one a cut journal may give back.
            std::string text = base;
            const auto insert = [&](std::size_t at, const std::string& bytes) {
                journal.inserted(at, bytes);
                text.insert(at, bytes);
                states.push_back(text);
            };
            const auto remove = [&](std::size_t at, std::size_t length) {
                journal.removed(at, length);
                text.erase(at, length);
                states.push_back(text);
            };
            // Each group is written on its own, as one or more records.
            insert(0, "'top\r\n");
            insert(6, "x");
            insert(7, "y"); // typing on
            journal.flush();
            remove(7, 1);   // back over what was typed
            remove(1, 2);   // elsewhere
            remove(0, 1);   // Backspace on
            journal.flush();
            insert(text.size(), std::string("\0\xC3\xA9\r\n", 5));
            journal.flushAndWait();
        }
        const QByteArray whole = readAll(journalPath);
        QCOMPARE(recoveredFrom(journalPath), QByteArray::fromStdString(states.back()));

        const std::string copy = sandbox_->root() + "copy.journal";
        QSet<QByteArray> allowed{"<unreadable>"};
        for (const std::string& state : states)
            allowed.insert(QByteArray::fromStdString(state));
        for (qsizetype length = 0; length <= whole.size(); ++length) {
            sandbox_->writeFile("copy.journal", whole.left(length));
            const QByteArray got = recoveredFrom(copy);
            QVERIFY2(allowed.contains(got), qPrintable(QStringLiteral("cut at %1").arg(length)));
        }
        for (qsizetype at = 0; at < whole.size(); ++at) {
            for (int bit = 0; bit < 8; bit += 3) {
                QByteArray damaged = whole;
                damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
                sandbox_->writeFile("copy.journal", damaged);
                const QByteArray got = recoveredFrom(copy);
                QVERIFY2(allowed.contains(got), qPrintable(QStringLiteral("bit %1 of byte %2").arg(bit).arg(at)));
            }
        }
    }

    // Many edits anywhere in a text of many blocks, long removals across blocks and long
    // insertions among them, replayed from the journal: the same text as made directly.
    void journalReplaysManyEditsExactly()
    {
        std::mt19937 random(9);
        std::string text;
        while (text.size() < 100000)
            text += static_cast<char>('a' + random() % 26);
        std::string journalPath;
        {
            RecoveryJournal journal(sandbox_->recoveryDir(), JournalBase{}, text);
            journalPath = journal.path();
            for (int i = 0; i < 3000; ++i) {
                const std::size_t at = random() % (text.size() + 1);
                const int kind = static_cast<int>(random() % 10);
                if (kind < 5) {
                    const std::string bytes(1 + random() % (kind == 0 ? 70000 : 8), static_cast<char>('A' + i % 26));
                    journal.inserted(at, bytes);
                    text.insert(at, bytes);
                } else {
                    const std::size_t length = std::min<std::size_t>(text.size() - at, 1 + random() % (kind == 9 ? 20000 : 5));
                    journal.removed(at, length);
                    text.erase(at, length);
                }
                if (i % 7 == 0)
                    journal.flush();
            }
            journal.flushAndWait();
        }
        QCOMPARE(recoveredFrom(journalPath), QByteArray::fromStdString(text));
    }

    // While typing goes on, what was typed more than a second ago is already on disk.
    void typingIsWrittenAtLeastEverySecond()
    {
        const std::string path = sandbox_->writeFile("home/d.bas", "d\n");
        startInProcess({path});
        form().show();
        ui(form()).SynMemo1->setFocus();
        for (int i = 0; i < 16; ++i) {
            QTest::keyClick(ui(form()).SynMemo1, Qt::Key_A);
            QTest::qWait(100);
        }
        const QStringList names = journals(*sandbox_);
        QCOMPARE(names.size(), 1);
        const QByteArray kept = recoveredFrom(sandbox_->recoveryDir() + names.front().toStdString());
        QVERIFY2(kept.count('a') >= 6, kept.constData());
    }

    // A large document's file is copied into its journal by the journal's thread; from
    // then on the work comes back even when the file changes. A journal whose file
    // changed before it could be copied cannot give the work back, and says so.
    void largeFilesAreCopiedInByTheJournal()
    {
        std::string bytes;
        while (bytes.size() < RecoveryJournal::SnapshotLimit + 12345)
            bytes += "10 PRINT \"caf\xC3\xA9\"\r\n";
        const std::string document = sandbox_->writeFile("home/large.bas", QByteArray::fromStdString(bytes));
        const JournalBase base{document, fileIdentity(document), crc32c(0, bytes)};
        std::string journalPath;
        {
            RecoveryJournal journal(sandbox_->recoveryDir(), base, std::nullopt);
            journalPath = journal.path();
            journal.inserted(bytes.size(), "' end");
            journal.flushAndWait();
        }
        sandbox_->writeFile("home/large.bas", "changed by another program");
        QCOMPARE(recoveredFrom(journalPath), QByteArray::fromStdString(bytes + "' end"));

        JournalBase stale = base;
        stale.fileIdentity->size += 1; // not the file on disk: nothing is copied
        std::string stalePath;
        {
            RecoveryJournal journal(sandbox_->recoveryDir(), stale, std::nullopt);
            stalePath = journal.path();
            journal.inserted(0, "x");
            journal.flushAndWait();
        }
        QCOMPARE(recoveredFrom(stalePath), QByteArray("<base lost>"));
    }

    // A save pauses the copy of a large file into the journal. A failed save resumes it,
    // and the journal then holds the file and its edits; edits written while the copy is
    // paused apply to the file itself, and waiting for the journal never hangs on a
    // paused copy. Whenever the pause comes (before, during or after the copy), the work
    // comes back while the file is unchanged.
    void savesPauseTheCopyOfLargeFiles()
    {
        std::string bytes;
        while (bytes.size() < 24 * RecoveryJournal::SnapshotLimit)
            bytes += "10 PRINT \"paused\"\r\n";
        const std::string document = sandbox_->writeFile("home/large.bas", QByteArray::fromStdString(bytes));
        const JournalBase base{document, fileIdentity(document), crc32c(0, bytes)};

        std::string resumedPath;
        {
            RecoveryJournal journal(sandbox_->recoveryDir(), base, std::nullopt);
            resumedPath = journal.path();
            journal.pauseBaseCopy();
            journal.resumeBaseCopy(); // the save failed
            journal.inserted(0, "' top\r\n");
            journal.flushAndWait();
        }
        sandbox_->writeFile("home/large.bas", "changed by another program");
        QCOMPARE(recoveredFrom(resumedPath), QByteArray::fromStdString("' top\r\n" + bytes));

        sandbox_->writeFile("home/large.bas", QByteArray::fromStdString(bytes));
        const JournalBase again{document, fileIdentity(document), crc32c(0, bytes)};
        std::string pausedPath;
        {
            RecoveryJournal journal(sandbox_->recoveryDir(), again, std::nullopt);
            pausedPath = journal.path();
            journal.pauseBaseCopy();
            journal.inserted(bytes.size(), "' end");
            journal.flushAndWait(); // written while paused
            journal.resumeBaseCopy();
            journal.inserted(0, "x");
            journal.flushAndWait();
        }
        QCOMPARE(recoveredFrom(pausedPath), QByteArray::fromStdString("x" + bytes + "' end"));
    }

    // The real program, killed or ended with work not saved, and the next start.
    void killedEditorsGiveTheirWorkBack_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("named");
        QTest::addColumn<int>("size"); // of the document's file
        QTest::newRow("SIGKILL, named, odd bytes") << int(SIGKILL) << true << 0;
        QTest::newRow("SIGTERM, named, odd bytes") << int(SIGTERM) << true << 0;
        QTest::newRow("SIGKILL, untitled") << int(SIGKILL) << false << 0;
        QTest::newRow("SIGTERM, untitled") << int(SIGTERM) << false << 0;
        QTest::newRow("SIGKILL, 10 MiB edited at both ends") << int(SIGKILL) << true << (10 << 20);
    }
    void killedEditorsGiveTheirWorkBack()
    {
        QFETCH(int, signalNumber);
        QFETCH(bool, named);
        QFETCH(int, size);
        if (!canRunChildren())
            QSKIP("Xvfb and xdotool are needed (scripts/install-dependencies.sh installs them)");
        QByteArray original("10 PRINT \"caf\xC3\xA9 \xFF\xFE\"\r\n20 x\0y\r\n30 ' end\r\n", 38);
        while (original.size() < size)
            original += "40 PRINT \"more text to make the file large\" ' note\r\n";
        const std::string path = sandbox_->writeFile("home/work.bas", original);
        {
            VirtualDisplay display;
            QVERIFY(!display.name().isEmpty());
            ChildEditor child(display, named ? QStringList{QString::fromStdString(path)} : QStringList{});
            QVERIFY2(child.shown(), (child.output() + display.state()).constData());
            child.keys({"ctrl+Home"});
            child.type(QStringLiteral("REM top "));
            child.keys({"ctrl+End"});
            child.type(QStringLiteral("99 END"));
            // Written within a second of the last key; SIGTERM writes it at once.
            QTest::qWait(signalNumber == SIGKILL ? 1800 : 300);
            QVERIFY(child.signal(signalNumber));
        }
        QCOMPARE(journals(*sandbox_).size(), 1);
        const QByteArray expected = named ? "REM top " + original + "99 END" : QByteArray("REM top 99 END");

        {
            ModalAnswerer answerer;
            answerer.pressButton(QMessageBox::Yes);
            startInProcess();
            QVERIFY(answerer.waitUntilAnswered());
            QVERIFY(answerer.unexpected.isEmpty());
            const QString question = answerer.seen.front().text;
            QVERIFY2(named ? question.contains(QString::fromStdString(path)) : question.startsWith("An untitled document"),
                     qPrintable(question));
        }
        QCOMPARE(QByteArray::fromStdString(ui(form()).SynMemo1->textBytes()), expected);
        QVERIFY(ui(form()).document->isModified());
        QVERIFY(!ui(form()).SynMemo1->SendScintilla(QsciScintillaBase::SCI_CANUNDO));
        QCOMPARE(ui(form()).currentFile(), named ? path : std::string());
        QCOMPARE(readAll(path), original); // nothing written to the file

        // The journal goes on: what is typed now comes back too, until a save.
        ui(form()).SynMemo1->setFocus();
        QTest::keyClicks(ui(form()).SynMemo1, "!");
        form().keepUnsavedWork();
        windows_.reset();
        QCOMPARE(journals(*sandbox_).size(), 1);
        ModalAnswerer again;
        again.pressButton(QMessageBox::Yes);
        startInProcess();
        QVERIFY(again.waitUntilAnswered());
        QCOMPARE(QByteArray::fromStdString(ui(form()).SynMemo1->textBytes()).count('!'), 1);
        if (named) {
            ui(form()).menuFastSave->trigger();
            QCOMPARE(journals(*sandbox_).size(), 0);
        }
    }

    // Declining removes the journal, and the start goes on as it would have.
    void declinedWorkIsRemoved()
    {
        const std::string path = sandbox_->writeFile("home/a.bas", "a\n");
        {
            RecoveryJournal journal(sandbox_->recoveryDir(), JournalBase{}, "");
            journal.inserted(0, "lost");
            journal.flushAndWait();
        }
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::No);
        startInProcess({path});
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(journals(*sandbox_).size(), 0);
        QCOMPARE(ui(form()).SynMemo1->textBytes(), std::string("a\n"));
        windows_.reset();
        ModalAnswerer none;
        startInProcess();
        QVERIFY(none.seen.isEmpty());
    }

    // A journal that cannot be read is reported once and set aside; one whose file
    // changed says so, and the text still comes back as it was.
    void unreadableAndChangedJournals()
    {
        // Journals are looked at in the order of their names: this one comes last.
        sandbox_->writeFile("state/TembraBASIC-Editor/recovery/zz-garbage.journal", "not a journal at all");
        const std::string path = sandbox_->writeFile("home/b.bas", "base\n");
        {
            RecoveryJournal journal(sandbox_->recoveryDir(), JournalBase{path, fileIdentity(path), crc32c(0, "base\n")},
                                    std::string_view("base\n"));
            journal.inserted(5, "more\n");
            journal.flushAndWait();
        }
        QTest::qWait(20);
        sandbox_->writeFile("home/b.bas", "changed by another program\n");
        {
            ModalAnswerer answerer;
            answerer.pressButton(QMessageBox::Yes);
            answerer.pressButton(QMessageBox::Ok);
            startInProcess();
            QVERIFY(answerer.waitUntilAnswered());
            QCOMPARE(answerer.seen.size(), 2);
            const QStringList texts = answerer.messageTexts();
            QCOMPARE(texts.filter(QStringLiteral("A recovery file cannot be read")).size(), 1);
            QCOMPARE(texts.filter(QStringLiteral("changed or removed since")).size(), 1);
        }
        QCOMPARE(ui(form()).SynMemo1->textBytes(), std::string("base\nmore\n"));
        QVERIFY(QFile::exists(QString::fromStdString(sandbox_->recoveryDir() + "zz-garbage.journal.unreadable")));
        windows_.reset();
        // Set aside, it is not reported again.
        ModalAnswerer later;
        later.pressButton(QMessageBox::Yes);
        startInProcess();
        QVERIFY(later.waitUntilAnswered());
        QCOMPARE(later.seen.size(), 1);
    }

    // A journal held by an editor still running is not offered to a second one.
    void twoEditorsNeverTakeEachOthersJournal()
    {
        if (!canRunChildren())
            QSKIP("Xvfb and xdotool are needed (scripts/install-dependencies.sh installs them)");
        VirtualDisplay display;
        QVERIFY(!display.name().isEmpty());
        ChildEditor child(display, {});
        QVERIFY2(child.shown(), child.output().constData());
        child.type(QStringLiteral("first editor"));
        QTest::qWait(1500);
        QCOMPARE(journals(*sandbox_).size(), 1);
        {
            ModalAnswerer answerer;
            startInProcess();
            QTest::qWait(200);
            QVERIFY(answerer.seen.isEmpty());
            windows_.reset();
        }
        QVERIFY(child.signal(SIGKILL));
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Yes);
        startInProcess();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(ui(form()).SynMemo1->textBytes(), std::string("first editor"));
    }

    // A state directory that cannot be made: said once, and editing and saving go on.
    void unusableStateDirectory()
    {
        sandbox_->writeFile("not a directory", "");
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString(sandbox_->root() + "not a directory/state"));
        const std::string path = sandbox_->writeFile("home/c.bas", "c\n");
        startInProcess({path});
        form().show();
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        ui(form()).SynMemo1->setFocus();
        QTest::keyClicks(ui(form()).SynMemo1, "typed");
        QVERIFY(answerer.waitUntilAnswered());
        QTest::keyClicks(ui(form()).SynMemo1, " more");
        QTest::qWait(1300);
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY(answerer.seen.front().text.startsWith(QStringLiteral("Unsaved work cannot be kept for recovery")));
        ui(form()).menuFastSave->trigger();
        QCOMPARE(readAll(path), QByteArray("typed morec\n"));
    }
};

QTEST_MAIN(TestRecovery)
#include "test_recovery.moc"
