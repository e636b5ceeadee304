// SPDX-License-Identifier: GPL-3.0-or-later
// New, Open, Save, Save as, the close query and the last-document file, through the
// real menus and dialogs.
#include "app/editor_windows.h"
#include "document/document.h"
#include "editor/output_pane.h"
#include "main_window/unit1.h"
#include "main_window_ui.h"
#include "modal_answerer.h"
#include "sandbox.h"

#include "editor/source_editor.h"
#include "toolkit/available_memory.h"
#include "toolkit/folders.h"
#include "toolkit/gui/message_boxes.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QPushButton>
#include <QRegularExpression>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QScrollBar>
#include <QWheelEvent>

#include <atomic>
#include <csignal>
#include <cstring>
#include <set>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Gives "<missing>" for a file that cannot be opened, so a missing file and an empty one compare
// differently: a test that expects QByteArray() also proves that the file exists.
QByteArray readAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Decodes the editor's bytes as UTF-8, where invalid sequences turn into replacement characters.
// Tests about exact bytes therefore compare textBytes() itself and use this one for plain text.
QString text(const SourceEditor* editor)
{
    return QString::fromStdString(editor->textBytes());
}

// A program of numbered lines with a letter beyond ASCII and CR LF ends, of at least
// `size` bytes.
QByteArray largeProgram(int size)
{
    // Whole lines are added until the size is reached, so the result may exceed `size` by less
    // than one line. For size 100 the first lines have 27 bytes (one digit, two bytes for the
    // accented letter, CR LF): after 27, 54 and 81 bytes a fourth line is added and the program
    // has 108. The line number at the front stays 10; the counter inside the string makes the
    // lines differ.
    QByteArray program;
    program.reserve(size);
    for (int i = 0; program.size() < size; ++i)
        program += "10 PRINT \"line " + QByteArray::number(i) + "\" ' caf\xC3\xA9\r\n";
    return program;
}

// The answers of the question about unsaved changes are given by button label, not by a
// QMessageBox standard button. The same strings fill the data tables and are compared again in
// closeQuery(), so a label changed in the dialog has to change here alone.
const QString Keep = QStringLiteral("Keep changes");
const QString Discard = QStringLiteral("Discard changes");
const QString Cancel = QStringLiteral("Cancel");

} // namespace

// read() as the program sees it here: the system's, unless a test names a file (by its
// inode) that is read at most 64 KiB a call (as from a network file system) and whose
// reads fail with an I/O error, as a failing disk's do, once `allowed` bytes were read.
namespace reading {
// Zero means that no file fails and read() passes straight through. Both variables are atomic
// because a large file is read in the background, while the test sets them on its own thread.
std::atomic<ino_t> failing{0};
// Goes down by the number of bytes a call asks for, not by what it delivers, and ends below zero
// once a read has failed. readErrorsHalfWayChangeNothing() uses that sign as proof that the
// failure took place.
std::atomic<std::int64_t> allowed{0};
} // namespace reading

// Being defined in the program itself, this function is found before the C library's read(), so
// calls the toolkit makes through that name land here too. It must reach the kernel through
// syscall(), since calling read() would call itself; syscall() reports errors the same way, with
// -1 and errno.
extern "C" ssize_t read(int fd, void* buffer, size_t count)
{
    if (const ino_t inode = reading::failing.load()) {
        // The descriptor says nothing about the file's name, so the file is recognised by the
        // inode number that the test took with stat().
        struct stat status {};
        if (::fstat(fd, &status) == 0 && status.st_ino == inode) {
            // Capped before the budget is charged, so that one big request cannot use up the whole
            // budget and fail at the very start of the file.
            count = std::min<size_t>(count, 64 << 10);
            // fetch_sub() returns the value before the subtraction. With 524288 bytes allowed and
            // 65536 asked for per call, the eighth call finds 65536 and passes, the ninth finds 0
            // and fails, leaving -65536.
            if (reading::allowed.fetch_sub(static_cast<std::int64_t>(count)) < static_cast<std::int64_t>(count)) {
                errno = EIO;
                return -1;
            }
        }
    }
    return static_cast<ssize_t>(::syscall(SYS_read, fd, buffer, count));
}

// Each test calls start(), queues answers in a ModalAnswerer, triggers a menu entry, button or
// key, and then looks at the editor, the form and the files on disk. The answers are queued before
// the action, in the order in which the dialogs will come. A test that needs a file at start-up
// calls start() twice: the first call makes the sandbox to write into, the second opens the
// windows again over the same sandbox.
class TestDocuments : public QObject {
    Q_OBJECT

    std::unique_ptr<Sandbox> sandbox_;
    // Declared after sandbox_ so that it is destroyed before it, as cleanup() also does by hand:
    // the windows work on files that lie in the sandbox.
    std::unique_ptr<EditorWindows> windows_;
    // Looked up anew at each call, because start() replaces the windows. A reference or pointer
    // taken from here or from editor() must not be kept across a second start().
    TForm1& form() { return *windows_->form1; }
    SourceEditor* editor() { return ui(form()).SynMemo1; }

    // Starts the editor with an interpreter and a binder beside it, so that Run and Make
    // follow their rule.
    void start(std::vector<std::string> arguments = {}, bool keepSandbox = false)
    {
        // With keepSandbox the home, the configuration and the tools of the previous start stay,
        // which makes the call a restart of the editor by the same user.
        if (!keepSandbox) {
            sandbox_ = std::make_unique<Sandbox>();
            sandbox_->installShippedKeywords();
            // Empty files do for the tests that look at whether Run and Make are enabled. A test
            // that really runs something sets a script of its own with setToolPath().
            sandbox_->writeFile("program/vornicbasic.exe", "");
            sandbox_->writeFile("program/binder.exe", "");
        }
        // The new windows are built before the assignment deletes the old ones, so on a restart
        // both sets exist for a moment.
        windows_ = std::make_unique<EditorWindows>(sandbox_->environment(std::move(arguments)));
        form().show();
        // A QVERIFY that fails here leaves start() and not the test that called it; the test is
        // marked as failed but goes on with its next line.
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        QVERIFY(waitUntilIdle(form())); // a large document loads in the background
    }

    // The keys go in at the caret, which is at the start of a document just opened: "x" typed into
    // "one\n" gives "xone\n". The expected texts below depend on this.
    void typeInEditor(const QString& keys)
    {
        editor()->setFocus();
        QTest::keyClicks(editor(), keys);
    }

    // The same file that some tests write by its sandbox path,
    // config/TembraBASIC-Editor/vexa.conf. The plain concatenation needs configHome() to end with
    // a slash, as homeDir() and root() must for the paths built from them.
    std::string lastDocumentFile() const { return sandbox_->configHome() + "TembraBASIC-Editor/vexa.conf"; }

private slots:
    // Qt Test calls this after each test function and each data row, failed ones too, so nothing
    // carries over from one row to the next. The windows go first, while their files are still
    // there.
    void cleanup()
    {
        windows_.reset();
        sandbox_.reset();
    }

    void newOnUnmodifiedDocumentAsksNothing()
    {
        start();
        // The sandbox exists only after the first start(), so the document is written now and
        // opened by a second start in the same sandbox.
        const std::string path = sandbox_->writeFile("home/a.bas", "10 PRINT 1\n");
        start({path}, true);
        ui(form()).Memo1->clearText();
        ui(form()).Memo1->appendBytes("old output");
        // Makes sure Run was enabled before New; otherwise the checks below, that it is disabled,
        // would prove nothing.
        QCOMPARE(ui(form()).speedRunApp->isEnabled(), true);
        ModalAnswerer answerer;
        ui(form()).menuNew->trigger();
        // The answerer records the dialogs it meets even with no answer queued, so an empty list
        // means that no question came up.
        QVERIFY(answerer.seen.isEmpty());
        QCOMPARE(text(editor()), QString());
        QCOMPARE(ui(form()).Memo1->plainText(), QString());
        QCOMPARE(ui(form()).currentFile(), std::string());
        QVERIFY(!ui(form()).speedRunApp->isEnabled() && !ui(form()).menuRunApp->isEnabled());
        QVERIFY(!ui(form()).speedCompile->isEnabled() && !ui(form()).menuCompile->isEnabled());
        // An untitled document has an empty name, which leaves the status line ending in "File: "
        // with its trailing space.
        QCOMPARE(ui(form()).statusLine(), QStringLiteral("Line: 1 Column: 1 File: "));
    }

    void newOnModifiedDocument_data()
    {
        // For New, "Keep changes" does the same as Cancel: the text stays and nothing is saved. On
        // closing the window the same button leads to a save, see closeQuery().
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("keep changes: nothing happens") << Keep << false;
        QTest::newRow("cancel: nothing happens") << Cancel << false;
        QTest::newRow("discard changes") << Discard << true;
    }
    void newOnModifiedDocument()
    {
        QFETCH(QString, answer);
        QFETCH(bool, cleared);
        start();
        typeInEditor(QStringLiteral("unsaved"));
        ModalAnswerer answerer;
        answerer.pressButton(answer);
        ui(form()).speedNew->click();
        // Exactly one dialog: "Keep changes" must not be followed by a save dialog here.
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen.front().title, QStringLiteral("Warning!"));
        QCOMPARE(answerer.seen.front().text, QStringLiteral("The file has been changed.\nWhat do you want to do?"));
        QCOMPARE(text(editor()), cleared ? QString() : QStringLiteral("unsaved"));
        QCOMPARE(editor()->isModified(), !cleared);
        // The document has no name yet, so a save slipped in by New would most likely show as a
        // new file in the home directory, which must still hold none.
        QVERIFY(QDir(QString::fromStdString(sandbox_->homeDir())).entryList(QDir::Files).isEmpty()); // nothing saved
    }

    void openLoadsTheChosenFile()
    {
        start();
        // The name has a blank in its directory and letters beyond ASCII, so a step that splits
        // the path or converts it with the wrong encoding would fail to find the file or show
        // another name.
        const std::string path = sandbox_->writeFile("home/sub dir/\xC3\xA9t\xC3\xA9.bas", "10 PRINT \"x\"\r\n");
        ui(form()).Memo1->clearText();
        ui(form()).Memo1->appendBytes("kept output");
        ModalAnswerer answerer;
        ModalAnswerer::FileDialogView opened;
        // The second argument is filled with what the dialog showed when it was answered. The
        // dialog is gone by the time the checks run, so its directory and filters have to be
        // copied out this way.
        answerer.chooseFile(QString::fromStdString(path), &opened);
        ui(form()).speedOpen->click();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(opened.directory, QString::fromStdString(sandbox_->homeDir()));
        QCOMPARE(answerer.seen.front().title, QStringLiteral("Open file"));
        QCOMPARE(opened.filters, (QStringList{"BASIC file (*.bas)", "any file (*)"}));
        // Compared as bytes, so that CR LF turned into a single line feed would be noticed.
        QCOMPARE(editor()->textBytes(), std::string("10 PRINT \"x\"\r\n"));
        QCOMPARE(ui(form()).currentFile(), path);
        // The directory of the opened file becomes the working directory, written with a trailing
        // slash, both in the form's state and as the current directory checked next.
        QCOMPARE(form().state().WorkingDir, sandbox_->homeDir() + "sub dir/");
        QCOMPARE(currentDirectory(), sandbox_->homeDir() + "sub dir/");
        QCOMPARE(ui(form()).statusLine(), QString::fromUtf8("Line: 1 Column: 1 File: " + path));
        QVERIFY(ui(form()).speedRunApp->isEnabled() && ui(form()).menuCompile->isEnabled());
        // Open leaves the output pane as it is, while New empties it.
        QCOMPARE(ui(form()).Memo1->plainText(), QStringLiteral("kept output"));
        QVERIFY(!editor()->isModified());
    }

    void openCancelledChangesNothing()
    {
        start();
        typeInEditor(QStringLiteral("text"));
        ModalAnswerer answerer;
        // The question is answered with "Discard changes" before the file dialog is cancelled. The
        // text must still be there: agreeing to discard has no effect until another file is really
        // loaded.
        answerer.pressButton(Discard);
        // An empty name stands for cancelling the file dialog.
        answerer.chooseFile(QString());
        ui(form()).menuLoad->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(text(editor()), QStringLiteral("text"));
        QCOMPARE(ui(form()).currentFile(), std::string());
    }

    // Open on a modified document asks first; only "Discard changes" opens the file.
    void openOnModifiedDocumentAsks_data()
    {
        // The rows differ in how many dialogs come: one when the question stops the open, two when
        // the file dialog follows it.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("opened");
        QTest::newRow("keep changes") << Keep << false;
        QTest::newRow("cancel") << Cancel << false;
        QTest::newRow("discard changes") << Discard << true;
    }
    void openOnModifiedDocumentAsks()
    {
        QFETCH(QString, answer);
        QFETCH(bool, opened);
        start();
        const std::string path = sandbox_->writeFile("home/other.bas", "other\n");
        typeInEditor(QStringLiteral("precious"));
        ModalAnswerer answerer;
        answerer.pressButton(answer);
        // Queued only for the row in which the file dialog comes; with the other answers the open
        // ends at the question.
        if (opened)
            answerer.chooseFile(QString::fromStdString(path));
        ui(form()).menuLoad->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen.size(), opened ? 2 : 1);
        QCOMPARE(text(editor()), opened ? QStringLiteral("other\n") : QStringLiteral("precious"));
    }

    // A file that cannot be loaded ends Open with the error box; nothing changes.
    void openFailureChangesNothing()
    {
        start();
        const std::string first = sandbox_->writeFile("home/first.bas", "first");
        start({first}, true);
        // A named pipe exists and can be picked in the dialog, but opening one for reading
        // normally blocks until something opens it for writing. The open has to refuse it with a
        // message instead of hanging.
        const std::string pipe = sandbox_->homeDir() + "pipe.bas";
        QCOMPARE(::mkfifo(pipe.c_str(), 0600), 0);
        ModalAnswerer answerer;
        answerer.chooseFile(QString::fromStdString(pipe));
        answerer.pressButton(QMessageBox::Ok);
        ui(form()).menuLoad->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen.back().objectName, QStringLiteral("errorBox"));
        // Only the beginning is compared, since a reason may follow the first sentence.
        QVERIFY(answerer.seen.back().text.startsWith(QString::fromStdString("Unable to open file \"" + pipe + "\".")));
        QCOMPARE(text(editor()), QStringLiteral("first"));
        QCOMPARE(ui(form()).currentFile(), first);
        // Still the program's directory: neither the document given on the command line nor the
        // open that failed has moved it, in contrast to a successful open through the dialog.
        QCOMPARE(currentDirectory(), sandbox_->programDir());
    }

    void saveOnUntitledAsksForAName()
    {
        start();
        typeInEditor(QStringLiteral("10 END"));
        ModalAnswerer answerer;
        QString title;
        // A function takes the place of a plain chooseFile() here, so that the test can read the
        // dialog's title and enter a bare name; ".bas" has to be added by the editor.
        answerer.then([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            title = dialog->windowTitle();
            acceptFileDialog(dialog, QStringLiteral("fresh")); // no extension typed
        });
        ui(form()).speedSave->click();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(title, QStringLiteral("Save as ..."));
        const std::string expected = sandbox_->homeDir() + "fresh.bas";
        QCOMPARE(readAll(expected), QByteArray("10 END"));
        QCOMPARE(ui(form()).currentFile(), expected);
        QCOMPARE(currentDirectory(), sandbox_->homeDir());
        QVERIFY(!editor()->isModified());
        QVERIFY(ui(form()).speedRunApp->isEnabled() && ui(form()).speedCompile->isEnabled());
        // "10 END" has six characters, so the caret behind it is in column 7.
        QCOMPARE(ui(form()).statusLine(), QString::fromStdString("Line: 1 Column: 7 File: " + expected));
        // The line was typed and then written, so its change mark must show it as saved and not as
        // still changed.
        QCOMPARE(editor()->lineChange(0), SourceEditor::LineChange::Saved);

        // Save again writes to the same file without asking.
        typeInEditor(QStringLiteral("!"));
        ui(form()).menuFastSave->trigger();
        // The answerer still lives and counts on, so one dialog in all means that the second save
        // asked nothing.
        QVERIFY(answerer.seen.size() == 1);
        QCOMPARE(readAll(expected), QByteArray("10 END!"));
        QVERIFY(!editor()->isModified());
    }

    void saveAsOverAnExistingFile_data()
    {
        // Both rows go through the same dialogs and differ in the last answer alone.
        QTest::addColumn<bool>("replace");
        QTest::newRow("no: nothing written, window stays") << false;
        QTest::newRow("yes: replaced") << true;
    }
    void saveAsOverAnExistingFile()
    {
        QFETCH(bool, replace);
        start();
        const std::string existing = sandbox_->writeFile("home/existing.bas", "old bytes");
        typeInEditor(QStringLiteral("new bytes"));
        ModalAnswerer answerer;
        answerer.chooseFile(QString::fromStdString(existing));
        // Answers the question that comes after a name is chosen that already exists.
        answerer.pressButton(replace ? QMessageBox::Yes : QMessageBox::No);
        ui(form()).menuSave->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen.back().text, QStringLiteral("File already exists.\nDo you want to replace?"));
        QCOMPARE(readAll(existing), replace ? QByteArray("new bytes") : QByteArray("old bytes"));
        // With No the document remains untitled and modified: the chosen name is taken over only
        // together with a successful write.
        QCOMPARE(ui(form()).currentFile(), replace ? existing : std::string());
        QCOMPARE(editor()->isModified(), !replace);
        QVERIFY(form().isVisible());
    }

    void saveAsKeepsMakeButRechecksRun()
    {
        start();
        ModalAnswerer answerer;
        answerer.chooseFile(QString::fromStdString(sandbox_->homeDir() + "one.bas"));
        ui(form()).menuSave->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        // Saving the empty untitled document under a name is enough to enable both, as the
        // interpreter and the binder lie beside the program.
        QVERIFY(ui(form()).menuRunApp->isEnabled() && ui(form()).menuCompile->isEnabled());
        // Without an interpreter the rule enables nothing; Save as turns Run off, not Make.
        form().setToolPath(TForm1::Tool::Interpreter, {});
        // A name not used before, so that no question about replacing a file comes in between.
        answerer.chooseFile(QString::fromStdString(sandbox_->homeDir() + "two.bas"));
        ui(form()).menuSave->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(ui(form()).currentFile(), sandbox_->homeDir() + "two.bas");
        QVERIFY(!ui(form()).menuRunApp->isEnabled() && !ui(form()).speedRunApp->isEnabled());
        QVERIFY(ui(form()).menuCompile->isEnabled());
    }

    // A save that cannot be completed leaves the old file as it was, the document
    // modified, and says why.
    void failingSavesLoseNothing_data()
    {
        // The text picks the branch in the test that breaks the save. In three rows the document
        // is saved under its own name, in the device row under a new one.
        QTest::addColumn<QString>("how");
        QTest::newRow("read-only file") << "read-only file";
        QTest::newRow("file size limit (like a full disk)") << "size limit";
        QTest::newRow("read-only directory") << "read-only directory";
        QTest::newRow("a device") << "device";
    }
    void failingSavesLoseNothing()
    {
        QFETCH(QString, how);
        start();
        std::string path = sandbox_->writeFile("home/dir/doc.bas", "old content\n");
        start({path}, true);
        // More than the size limit below lets through.
        const std::string big(200000, 'x');
        editor()->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(big.size()), big.c_str());
        QVERIFY(editor()->isModified());
        // The recovery journal on disk before the limits below, which it would meet too.
        form().keepUnsavedWork();
        const std::string directory = sandbox_->homeDir() + "dir";
        rlimit oldLimit{};
        // Kept in order to put the limit back after the save. It applies to the whole process and
        // would otherwise make later tests fail.
        getrlimit(RLIMIT_FSIZE, &oldLimit);
        if (how == "read-only file") {
            // The directory stays writable, so a rename over the file would still succeed. The
            // save has to respect the permission of the file itself for the old content to
            // survive.
            QCOMPARE(::chmod(path.c_str(), 0444), 0);
        } else if (how == "size limit") {
            // Writing beyond the limit raises SIGXFSZ, which ends the process by default. With the
            // signal ignored the write fails with an error that the editor can report.
            std::signal(SIGXFSZ, SIG_IGN);
            // Only the soft limit is lowered. The hard limit stays, so the old value can be set
            // again without special rights.
            rlimit small{65536, oldLimit.rlim_max};
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        } else if (how == "read-only directory") {
            // Directory permissions do not stop root, so the save would succeed and the row would
            // prove nothing.
            if (::geteuid() == 0)
                QSKIP("root writes into read-only directories");
            // The file itself may still be written, but no new file can be made beside it. The old
            // content must not be touched in that case either.
            QCOMPARE(::chmod(directory.c_str(), 0555), 0);
        }
        ModalAnswerer answerer;
        // The document's own name, kept because `path` is pointed at the device in the branch
        // below, while the form must go on showing this one.
        const std::string document = path;
        if (how == "device") {
            // Saved as a name that leads to a device: the replace question, then the failure.
            path = sandbox_->homeDir() + "device.bas";
            // Every write to /dev/full fails with "no space left on device". The link gives the
            // device an ordinary name in the home directory.
            QCOMPARE(::symlink("/dev/full", path.c_str()), 0);
            answerer.chooseFile(QString::fromStdString(path));
            answerer.pressButton(QMessageBox::Yes);
            answerer.pressButton(QMessageBox::Ok);
            ui(form()).menuSave->trigger();
        } else {
            answerer.pressButton(QMessageBox::Ok);
            ui(form()).menuFastSave->trigger();
        }
        // Limit and permissions are put back before the first check that could leave the function
        // early. Without write permission the directory could not be emptied when the sandbox
        // goes.
        setrlimit(RLIMIT_FSIZE, &oldLimit);
        ::chmod(directory.c_str(), 0755);
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected.isEmpty());
        QCOMPARE(answerer.seen.back().objectName, QStringLiteral("errorBox"));
        // The message names the file that was to be written, which in the device row is the newly
        // chosen name and not the document's.
        QVERIFY2(answerer.seen.back().text.startsWith(QString::fromStdString("Unable to write file \"" + path + "\"")),
                 qPrintable(answerer.seen.back().text));
        QVERIFY(editor()->isModified());
        // A save that failed gives the document no other name.
        QCOMPARE(ui(form()).currentFile(), document);
        // In the device row `path` is the device, which has no old content to compare.
        if (how != "device") {
            QCOMPARE(readAll(path), QByteArray("old content\n"));
            // Hidden files are listed as well, so a temporary file left behind by the failed save
            // would be found under any name.
            QCOMPARE(QDir(QString::fromStdString(directory)).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.bas"});
        }
    }

    void saveThroughALinkKeepsTheLinkAndThePermissions()
    {
        start();
        const std::string target = sandbox_->writeFile("home/real.bas", "old");
        // Group may read, others may not: a file made anew with common default permissions would
        // have another mode, so the check at the end can tell whether the mode was carried over.
        QCOMPARE(::chmod(target.c_str(), 0640), 0);
        const std::string link = sandbox_->homeDir() + "link.bas";
        // The link's target is relative, so it must be resolved from the directory of the link and
        // not from the current directory.
        QCOMPARE(::symlink("real.bas", link.c_str()), 0);
        start({link}, true);
        typeInEditor(QStringLiteral("new "));
        ui(form()).menuFastSave->trigger();
        QCOMPARE(readAll(target), QByteArray("new old"));
        struct stat info {};
        // lstat() looks at the link itself, where stat() further down follows it to the target. A
        // save that renamed a new file over the name of the link would leave a regular file here.
        QCOMPARE(::lstat(link.c_str(), &info), 0);
        QVERIFY(S_ISLNK(info.st_mode));
        QCOMPARE(::stat(target.c_str(), &info), 0);
        // The mask removes the file type and keeps the permission bits, including set-user-ID,
        // set-group-ID and sticky.
        QCOMPARE(info.st_mode & 07777, mode_t(0640));
    }

    void documentsRoundTripByteForByte()
    {
        start();
        // Mixes what a conversion would change: a valid two-byte letter, two bytes that are not
        // UTF-8, a zero byte, a lone carriage return, CR LF, a line feed and an empty line at the
        // end.
        const char raw[] = "10 PRINT \"\xC3\xA9\"\r\n20 \xFF\xFE\0x\r30 END\n\n";
        // The length comes from the array, less the terminating zero. Built from the pointer
        // alone, the text would end at the zero byte in its middle.
        const QByteArray bytes(raw, sizeof raw - 1);
        const std::string path = sandbox_->writeFile("home/raw.bas", bytes);
        start({path}, true);
        ui(form()).menuFastSave->trigger();
        QCOMPARE(readAll(path), bytes);
    }

    // The close query: Cancel keeps the window; Discard closes; Keep saves first and
    // closes only when the save went through.
    void closeQuery_data()
    {
        // "Keep changes" can end both ways: its result depends on whether the save dialog that
        // follows is completed.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("saveAs"); // "" cancels the dialog
        QTest::addColumn<bool>("closes");
        QTest::newRow("cancel") << Cancel << "" << false;
        QTest::newRow("discard changes") << Discard << "" << true;
        QTest::newRow("keep changes, save cancelled: stays open") << Keep << "" << false;
        QTest::newRow("keep changes, saved") << Keep << "kept.bas" << true;
    }
    void closeQuery()
    {
        QFETCH(QString, answer);
        QFETCH(QString, saveAs);
        QFETCH(bool, closes);
        start();
        typeInEditor(QStringLiteral("work"));
        ModalAnswerer answerer;
        answerer.pressButton(answer);
        // The save dialog follows only on "Keep changes", because the document has no name. An
        // empty saveAs column becomes an empty QString, which cancels it.
        if (answer == Keep)
            answerer.chooseFile(saveAs.isEmpty() ? QString() : QString::fromStdString(sandbox_->homeDir()) + saveAs);
        ui(form()).menuQuit->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        // A save goes first; the window closes once it went through.
        if (closes)
            QTRY_VERIFY(!form().isVisible());
        else
            QVERIFY(form().isVisible());
        if (!saveAs.isEmpty())
            QCOMPARE(readAll(sandbox_->homeDir() + saveAs.toStdString()), QByteArray("work"));
        QVERIFY(answerer.unexpected.isEmpty());
    }

    // Another program changes the file between loading and saving: every way a save
    // starts asks before writing over it; No writes nothing and stops what was asked.
    void outsideChangesAreNeverOverwrittenSilently_data()
    {
        // Not all combinations are listed: the kinds of change are tried with a plain save, and
        // the other ways of saving with a rewritten file. For the rows without a question,
        // `replace` says that the file is written.
        QTest::addColumn<QString>("way");    // save, save as, run, close
        QTest::addColumn<QString>("change"); // rewrite, same size, replace, remove
        QTest::addColumn<bool>("replace");   // the answer to the question
        QTest::newRow("save, rewritten, no") << "save" << "rewrite" << false;
        QTest::newRow("save, rewritten, yes") << "save" << "rewrite" << true;
        QTest::newRow("save, same size, no") << "save" << "same size" << false;
        QTest::newRow("save, same size and time put back, no") << "save" << "time put back" << false;
        QTest::newRow("save, only touched: written without a question") << "save" << "touch" << true;
        QTest::newRow("save, replaced by a rename, no") << "save" << "replace" << false;
        QTest::newRow("save, removed: written without a question") << "save" << "remove" << true;
        QTest::newRow("save as the same file, no") << "save as" << "rewrite" << false;
        QTest::newRow("save as the same file, yes") << "save as" << "rewrite" << true;
        QTest::newRow("run, no: nothing runs") << "run" << "rewrite" << false;
        QTest::newRow("run, yes") << "run" << "rewrite" << true;
        QTest::newRow("close question, no: stays open") << "close" << "rewrite" << false;
        QTest::newRow("close question, yes") << "close" << "rewrite" << true;
    }
    void outsideChangesAreNeverOverwrittenSilently()
    {
        QFETCH(QString, way);
        QFETCH(QString, change);
        QFETCH(bool, replace);
        start();
        const std::string path = sandbox_->writeFile("home/shared.bas", "one\n");
        // The tool does nothing but create this file, so its presence shows whether the run got as
        // far as starting the interpreter.
        const std::string ran = sandbox_->root() + "ran";
        const std::string tool = sandbox_->writeFile("program/tool.sh", QByteArray::fromStdString("#!/bin/sh\ntouch " + ran + "\n"));
        ::chmod(tool.c_str(), 0755);
        {
            // In a block of its own, so that this answerer is gone before the next one is made for
            // the dialogs under test.
            ModalAnswerer opening;
            opening.chooseFile(QString::fromStdString(path));
            ui(form()).menuLoad->trigger();
            QVERIFY(opening.waitUntilAnswered());
        }
        form().setToolPath(TForm1::Tool::Interpreter, tool);
        // Makes the document differ from the file; a later save is expected to write "xone\n".
        typeInEditor(QStringLiteral("x"));

        // Another process, a moment later (file times tick in steps of a few ms).
        QTest::qWait(30);
        // The shell gets the path as $0, so it needs no quoting inside the script text. "two\n" is
        // as long as "one\n", so the size does not give the change away; "time put back" also
        // restores the modification time from a helper file. "replace" puts a different file under
        // the name, and "touch" changes the time but not one byte.
        const QMap<QString, QString> scripts{{"rewrite", "printf 'other bytes\\n' > \"$0\""},
                                             {"same size", "printf 'two\\n' > \"$0\""},
                                             {"replace", "printf 'new file\\n' > \"$0.new\" && mv \"$0.new\" \"$0\""},
                                             {"remove", "rm \"$0\""},
                                             {"time put back", "touch -r \"$0\" \"$0.time\" && printf 'two\\n' > \"$0\" && "
                                                               "touch -r \"$0.time\" \"$0\""},
                                             {"touch", "touch -d '+1 hour' \"$0\""}};
        // execute() waits for the shell and returns its exit code, so the change is complete
        // before the save begins.
        QCOMPARE(QProcess::execute(QStringLiteral("/bin/sh"), {"-c", scripts[change], QString::fromStdString(path)}), 0);
        // What must still be on disk if the user says No. After "remove" this is "<missing>",
        // which is not used, since that row expects a write.
        const QByteArray outside = readAll(path);

        const QString question = QString::fromStdString("The file " + path +
                                                        " was changed by another program since it was opened. Replace it?");
        // A removed file leaves nothing that could be lost, and a touched one still holds the
        // bytes that were loaded. In both cases the save goes ahead without asking.
        const bool asks = change != "remove" && change != "touch";
        ModalAnswerer answerer;
        // "Keep changes" at closing goes through the save dialog even though the document has a
        // name. The full order is: the close question, the file dialog, the question about the
        // existing file and last the one about the outside change.
        if (way == "close") {
            answerer.pressButton(Keep);
            answerer.chooseFile(QString::fromStdString(path));
        }
        if (way == "save as")
            answerer.chooseFile(QString::fromStdString(path));
        if (way == "save as" || way == "close")
            answerer.pressButton(QMessageBox::Yes); // the file exists: replace it
        if (asks)
            answerer.pressButton(replace ? QMessageBox::Yes : QMessageBox::No);

        if (way == "save")
            ui(form()).menuFastSave->trigger();
        else if (way == "save as")
            ui(form()).menuSave->trigger();
        else if (way == "run")
            QTest::keyClick(editor(), Qt::Key_F5);
        else
            ui(form()).menuQuit->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected.isEmpty());
        // The question about the outside change is the last of the dialogs on every path that has
        // it; in the two rows without it no dialog comes at all.
        QCOMPARE(answerer.seen.isEmpty() ? QString() : answerer.seen.back().text, asks ? question : QString());

        // Either the editor's text or exactly the other program's bytes, never a mixture of both.
        QCOMPARE(readAll(path), replace ? QByteArray("xone\n") : outside);
        QCOMPARE(editor()->isModified(), !replace);
        // No to the question must also stop the run, which would otherwise execute a file that is
        // not the text in the editor.
        if (way == "run")
            QCOMPARE(QFile::exists(QString::fromStdString(ran)), replace);
        if (way == "close")
            QTRY_COMPARE(form().isVisible(), !replace);

        // What the editor wrote itself is no outside change.
        if (replace && way != "close") {
            ModalAnswerer again;
            typeInEditor(QStringLiteral("y"));
            ui(form()).menuFastSave->trigger();
            QVERIFY(again.seen.isEmpty());
            // The caret stayed behind the first letter, so "y" lands between "x" and "one". The
            // save in between must have renewed what the editor knows of the file, or it would ask
            // again.
            QCOMPARE(readAll(path), QByteArray("xyone\n"));
        }
    }

    // Another program changes the file while a save writes the new one, after the save
    // looked at it: the file is replaced only when the user agrees. No leaves the other
    // program's bytes, the text modified and its journal; a small save and a large one
    // (written in the background) alike.
    void outsideChangesDuringASaveAreNeverOverwritten_data()
    {
        // 100 bytes are saved at once, 8 MiB in the background. The change happens inside the save
        // in both cases, later than the check that the previous test exercises.
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("replace");
        QTest::newRow("small, replaced by a rename, no") << 100 << "replace" << false;
        QTest::newRow("small, appended to, no") << 100 << "append" << false;
        QTest::newRow("small, appended to, yes") << 100 << "append" << true;
        QTest::newRow("small, removed and made again, no") << 100 << "remake" << false;
        QTest::newRow("large, replaced by a rename, no") << (8 << 20) << "replace" << false;
        QTest::newRow("large, appended to, no") << (8 << 20) << "append" << false;
        QTest::newRow("large, replaced by a rename, yes") << (8 << 20) << "replace" << true;
    }
    void outsideChangesDuringASaveAreNeverOverwritten()
    {
        QFETCH(int, size);
        QFETCH(QString, change);
        QFETCH(bool, replace);
        start();
        const QByteArray original = largeProgram(size);
        const std::string path = sandbox_->writeFile("home/shared.bas", original);
        start({path}, true);
        typeInEditor(QStringLiteral("x"));
        // Taken before the save: the bytes that must be on disk after Yes and still in the editor
        // after No.
        const QByteArray typed = QByteArray::fromStdString(editor()->textBytes());
        const QDir journals(QString::fromStdString(sandbox_->recoveryDir()));
        // The journal is written some time after the typing, so the test waits for it. Without
        // this wait the check for an empty directory at the end could pass without a journal ever
        // having existed.
        QTRY_VERIFY(!journals.entryList(QDir::Files).isEmpty());

        // The other program acts once, as the first save is about to replace the file
        // (on the save's own thread for a large one).
        std::atomic<int> changes{0};
        ui(form()).document->setBeforeReplace([&] {
            // The hook is called again when the save is repeated after Yes. A second change at
            // that point would bring up the question again, and the test expects it once.
            if (changes++ != 0)
                return;
            // Opens by name at each call and creates the file if needed; the flag decides whether
            // old content is cut off or added to.
            const auto write = [](const std::string& file, const char* bytes, int flags) {
                const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | flags, 0644);
                QVERIFY(fd >= 0 && ::write(fd, bytes, std::strlen(bytes)) == static_cast<ssize_t>(std::strlen(bytes)));
                ::close(fd);
            };
            if (change == "replace") {
                write(path + ".new", "new file\n", O_TRUNC);
                // The name now leads to another file, while the one the save had looked at is
                // unchanged but no longer reachable by this name.
                QCOMPARE(::rename((path + ".new").c_str(), path.c_str()), 0);
            } else if (change == "append") {
                write(path, "20 PRINT \"other\"\n", O_APPEND);
            } else {
                // Unlike the rename, this leaves a moment without any file, and a file system may
                // give the new file the inode number of the old one.
                QCOMPARE(::unlink(path.c_str()), 0);
                write(path, "made again\n", O_TRUNC);
            }
        });
        const QString question = QString::fromStdString("The file " + path +
                                                        " was changed by another program since it was opened. Replace it?");
        ModalAnswerer answerer;
        answerer.pressButton(replace ? QMessageBox::Yes : QMessageBox::No);
        ui(form()).menuFastSave->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        // A large save goes on in the background after its question has been answered, so the
        // results may be looked at only once the form is idle.
        QVERIFY(waitUntilIdle(form()));
        QVERIFY(answerer.unexpected.isEmpty());
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen.back().text, question);
        // The hook refers to local variables of this function and must not outlive them.
        ui(form()).document->setBeforeReplace({});

        const QByteArray onDisk = readAll(path);
        if (replace) {
            QVERIFY(onDisk == typed);
            QVERIFY(!editor()->isModified());
            // The journal goes once the text is on disk, possibly a little later than the save,
            // hence the waiting form of the check.
            QTRY_VERIFY(journals.entryList(QDir::Files).isEmpty());
        } else {
            QVERIFY2(onDisk != typed, "the other program's change was overwritten");
            // The added line must follow the complete original; a file that merely ended in that
            // line could have lost its beginning.
            if (change == "append")
                QVERIFY(onDisk.startsWith(original) && onDisk.endsWith("20 PRINT \"other\"\n"));
            else
                QCOMPARE(onDisk, change == "replace" ? QByteArray("new file\n") : QByteArray("made again\n"));
            QVERIFY(editor()->isModified());
            QCOMPARE(QByteArray::fromStdString(editor()->textBytes()), typed);
            // The text exists nowhere else on disk after No, so its journal has to stay.
            QVERIFY(!journals.entryList(QDir::Files).isEmpty());
        }
        // Nothing of the save is left beside the file.
        QCOMPARE(QDir(QString::fromStdString(sandbox_->root() + "home")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"shared.bas"});
    }

    // A file too large for the memory left is refused with the error box before the
    // memory runs out: its text at once, a line too long to lay out as soon as it is
    // read; the document open stays. (A computer with 200 MB left is played.)
    void filesTooLargeForTheMemoryAreRefused_data()
    {
        // The size alone does not decide: 20 MiB open when divided into lines and are refused as
        // one line. 60 MiB of lines are refused too, though that is below the 200 MB allowed,
        // because the memory needed is reckoned as more than the bytes of the file.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("opens");
        QTest::newRow("20 MiB of lines") << largeProgram(20 << 20) << true;
        QTest::newRow("20 MiB in one line") << QByteArray(20 << 20, 'x') << false;
        // Only the first byte becomes a carriage return. The file then has a line end, but the
        // line behind it is still nearly 20 MiB long, so finding some line end must not be enough
        // to accept it.
        QTest::newRow("20 MiB in one line, carriage returns") << QByteArray(20 << 20, 'x').replace(0, 1, "\r") << false;
        // Every CR LF becomes a lone CR. These must count as line ends, or the whole file would be
        // taken for one long line and refused.
        QTest::newRow("20 MiB, lines ended by carriage returns") << largeProgram(20 << 20).replace("\r\n", "\r") << true;
        QTest::newRow("60 MiB of lines") << largeProgram(60 << 20) << false;
    }
    void filesTooLargeForTheMemoryAreRefused()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, opens);
        start();
        const std::string first = sandbox_->writeFile("home/first.bas", "first");
        start({first}, true);
        const std::string path = sandbox_->writeFile("home/large.bas", file);
        file.clear();
        // Takes the place of the memory really left, so the result does not depend on the computer
        // that runs the test.
        ui(form()).document->setMemoryLimit(200'000'000);
        ModalAnswerer answerer;
        answerer.chooseFile(QString::fromStdString(path));
        if (!opens)
            answerer.pressButton(QMessageBox::Ok);
        ui(form()).menuLoad->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(waitUntilIdle(form()));
        QVERIFY(answerer.unexpected.isEmpty());
        // A refusal leaves the name of the first document in place, and the last check of the test
        // its text.
        QCOMPARE(ui(form()).currentFile(), opens ? path : first);
        if (opens)
            return;
        QCOMPARE(answerer.seen.back().objectName, QStringLiteral("errorBox"));
        const QString message = answerer.seen.back().text;
        // The path is escaped because its dots would match any character. The estimate may be any
        // number, while the limit of 200'000'000 bytes has to appear as 200 MB, counted in
        // millions.
        QVERIFY2(QRegularExpression(QStringLiteral("^Unable to open file \"%1\": it is too large for the memory this computer "
                                                   "has left \\(it would take about \\d+ MB, and about 200 MB is available\\)")
                                        .arg(QRegularExpression::escape(QString::fromStdString(path))))
                     .match(message)
                     .hasMatch(),
                 qPrintable(message));
        QCOMPARE(text(editor()), QStringLiteral("first"));
    }

    // A file larger than the memory this computer has left, held sparse on disk, is
    // refused before anything of it is read.
    void aFileLargerThanTheComputersMemoryIsRefused()
    {
        start();
        // Asked at run time, as the size of the file has to follow from the computer at hand.
        const std::optional<std::uint64_t> room = availableMemory();
        if (!room)
            QSKIP("the memory left cannot be told here");
        const std::string path = sandbox_->homeDir() + "huge.bas";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        // Sets the length without writing data, so the file takes hardly any room on disk. Half of
        // the memory left is enough for a refusal, since a loaded text needs more than the size of
        // its file: with 8 GB left, a file of 4 GB is made.
        const bool sized = ::ftruncate(fd, static_cast<off_t>(*room / 2)) == 0;
        ::close(fd);
        // The length may exceed what the file system allows for one file, which says nothing about
        // the editor.
        if (!sized)
            QSKIP("the file system holds no file that large");
        ModalAnswerer answerer;
        answerer.chooseFile(QString::fromStdString(path));
        answerer.pressButton(QMessageBox::Ok);
        ui(form()).menuLoad->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(waitUntilIdle(form()));
        QVERIFY2(answerer.seen.back().text.contains(QStringLiteral("it is too large for the memory this computer has left")),
                 qPrintable(answerer.seen.back().text));
        QVERIFY(ui(form()).currentFile().empty());
    }

    // A large file is read in the background: the window goes on painting and shows how
    // far the load got; keys typed meanwhile wait and go into the new document, clicks
    // reach nothing; the end state is the file's exact bytes under its name. Cancel (or
    // Escape) gives the load up and leaves the document that was open as it was, and
    // says that the keys typed meanwhile went nowhere.
    void largeFilesOpenInTheBackground()
    {
        start();
        QByteArray large = largeProgram(96 << 20);
        const std::string path = sandbox_->writeFile("home/large.bas", large);
        const std::string first = sandbox_->writeFile("home/first.bas", "first\n");
        start({first}, true);
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        // Lets the bar appear without a delay, so that the watchers below can see it before the
        // load is over.
        ui(form()).document->setProgressDelay(0);
        auto* bar = form().findChild<QProgressBar*>(QStringLiteral("progressBar"));
        auto* cancel = form().findChild<QPushButton*>(QStringLiteral("cancelButton"));
        // Checked before the timer functions use the pointers.
        QVERIFY(bar && cancel);

        for (const QString& giveUp : {QStringLiteral("Cancel"), QStringLiteral("Escape")}) {
            bool seen = false;
            QTimer watcher;
            // The timer can fire only while the event loop runs, so having seen the bar and the
            // button also shows that the load does not block the window.
            connect(&watcher, &QTimer::timeout, [&] {
                if (!seen && bar->isVisible() && cancel->isVisible()) {
                    // Set first, so that the keys and the giving up happen once, even if the click
                    // or the key lets further events through.
                    seen = true;
                    QTest::keyClicks(editor(), "typed meanwhile");
                    if (giveUp == QLatin1String("Cancel"))
                        cancel->click();
                    else
                        QTest::keyClick(editor(), Qt::Key_Escape);
                }
            });
            watcher.start(1);
            ModalAnswerer answerer;
            answerer.chooseFile(QString::fromStdString(path));
            ui(form()).menuLoad->trigger();
            QVERIFY(waitUntilIdle(form()));
            watcher.stop();
            QVERIFY2(seen, qPrintable(giveUp));
            QVERIFY(answerer.unexpected.isEmpty());
            QVERIFY(!bar->isVisible() && !cancel->isVisible());
            QCOMPARE(editor()->textBytes(), std::string("first\n"));
            QCOMPARE(ui(form()).currentFile(), first);
            QVERIFY(!editor()->isModified());
            // "typed meanwhile" has 15 characters, the blank included. The Escape that gives the
            // load up is not counted among them.
            QCOMPARE(form().findChild<QLabel*>(QStringLiteral("notice"))->text(),
                     QStringLiteral("The document was not opened: 15 keys typed meanwhile went nowhere."));
        }

        // Let run to its end.
        int shown = 0;
        QTimer watcher;
        bool clicked = false;
        connect(&watcher, &QTimer::timeout, [&] {
            // At most three letters, typed at separate ticks. How many really get in depends on
            // how long the load lasts, so the expectations below use `shown` and not a fixed
            // number.
            if (bar->isVisible() && shown < 3) {
                ++shown;
                QTest::keyClicks(editor(), "x"); // waits, and goes into the new document
            }
            if (bar->isVisible() && !clicked) {
                clicked = true;
                // Would move the caret away from the start if it were let through; the column
                // checked below would then be wrong.
                QTest::mouseClick(editor()->viewport(), Qt::LeftButton, {}, QPoint(40, 40)); // refused
            }
        });
        watcher.start(1);
        ModalAnswerer answerer;
        answerer.chooseFile(QString::fromStdString(path));
        ui(form()).menuLoad->trigger();
        QVERIFY(waitUntilIdle(form()));
        watcher.stop();
        QVERIFY(shown > 0 && clicked);
        QCOMPARE(ui(form()).currentFile(), path);
        // The waiting keys are put in front of the file's text, where the caret of a new document
        // is. With three ticks the text begins with "xxx" and the caret is in column 4.
        QCOMPARE(QByteArray::fromStdString(editor()->textBytes()), QByteArray(shown, 'x') + large);
        QCOMPARE(ui(form()).statusLine(), QString::fromStdString("Line: 1 Column: " + std::to_string(shown + 1) + " File: " + path));
        // The loaded text itself is unmodified; the keys that waited make it modified, and they
        // can be undone like other typing.
        QVERIFY(editor()->isModified());
        QVERIFY(editor()->SendScintilla(QsciScintillaBase::SCI_CANUNDO));
        // A document like any other: typed into, coloured, saved.
        QTest::keyClicks(editor(), "REM ");
        editor()->viewport()->repaint();
        // Some of the text has been styled, so the highlighting works on a document that was
        // loaded in the background.
        QVERIFY(editor()->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED) > 0);
        ui(form()).menuFastSave->trigger();
        QVERIFY(waitUntilIdle(form()));
        // "REM " went in behind the letters that had waited, so it stands between them and the
        // original first line.
        large = QByteArray(shown, 'x') + "REM " + large;
        QCOMPARE(readAll(path), large);
        QVERIFY(!editor()->isModified());

        // A close asked for during a load gives it up, and goes on.
        bool closeAsked = false;
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&] {
            if (!closeAsked && ui(form()).document->isBusy()) {
                closeAsked = true;
                // close() returns false, as the window cannot go at once. The load is given up
                // first, and the closing then continues by itself with its own question.
                QVERIFY(!form().close());
            }
        });
        closer.start(1);
        // Modifies the document, so that both the open and the later close have something to ask
        // about.
        QTest::keyClicks(editor(), "X");
        answerer.pressButton(Discard); // the open's question
        answerer.chooseFile(QString::fromStdString(path));
        answerer.pressButton(Discard); // the close's question
        ui(form()).menuLoad->trigger();
        QTRY_VERIFY(!form().isVisible());
        QVERIFY(closeAsked);
        closer.stop();
        QVERIFY(answerer.unexpected.isEmpty());
        // All three answers were used up, so the question of the close really came after that of
        // the open.
        QCOMPARE(answerer.pending(), 0);
        // The old document is still in the editor with the "X" typed into it. The caret was behind
        // the waiting letters and the four characters of "REM ", hence the offset `shown + 4`.
        QCOMPARE(QByteArray::fromStdString(editor()->textBytes()), large.left(shown + 4) + "X" + large.mid(shown + 4));
    }

    // A file of 300 MB shows its first screens at once, coloured, read-only, with how far
    // the load got, read by screen readers, and may be scrolled while the rest loads (more
    // of it shows as it arrives, far past the first screens); what is typed meanwhile
    // (a key that takes one back too) goes into the loaded text in the order it came. A
    // load given up then brings back the text that was open, edited, with its caret.
    void largeFilesShowTheirStartWhileTheyLoad()
    {
        start();
        const QByteArray large = largeProgram(300 << 20);
        const std::string path = sandbox_->writeFile("home/large.bas", large);
        const std::string first = sandbox_->writeFile("home/first.bas", "first\nsecond\n");
        start({first}, true);
        typeInEditor(QStringLiteral("edited "));
        editor()->goToLine(2, 3);
        ui(form()).document->setProgressDelay(100000); // shown at once all the same
        auto* bar = form().findChild<QProgressBar*>(QStringLiteral("progressBar"));
        QVERIFY(bar);

        // Collected over all ticks of one load. The flags that begin as true are joined with
        // "and", so one bad tick spoils them for good; those that begin as false need one good
        // tick.
        struct Seen {
            int ticks = 0;
            bool startShown = true; // a part of the file's start, read-only, not yet its document
            bool barShown = true;
            bool coloured = false;
            bool scrolled = false;
            bool readable = false; // screen readers read what shows
            std::size_t mostShown = 0;
            bool scrolledFar = false; // to a line past the first megabyte
            std::set<int> numberWidths; // in digits: the text does not move sideways as more shows
            int bursts = 0;
        };
        // The number of lines in the first MiB of the file, used as the mark that a scroll has to
        // pass.
        const long firstMegabyteLines = large.left(1 << 20).count('\n');
        // Three groups of keys for three different moments: "ab", then "cd" with a Backspace that
        // takes back the "d", then "e". In the right order they leave "abce".
        const QList<QList<QPair<int, QString>>> bursts = {
            {{0, QStringLiteral("ab")}}, {{0, QStringLiteral("cd")}, {Qt::Key_Backspace, QString()}}, {{0, QStringLiteral("e")}}};
        // The load that is given up comes first, because it must bring back the edited text, which
        // the second and completed load then replaces.
        for (const bool giveUp : {true, false}) {
            Seen seen;
            QTimer watcher;
            connect(&watcher, &QTimer::timeout, [&] {
                // Ticks before the load begins and after its end say nothing about what shows
                // meanwhile and are not counted.
                if (!ui(form()).document->isBusy())
                    return;
                ++seen.ticks;
                const std::string shown = editor()->textBytes();
                // What shows must be a beginning of the file, byte for byte, while the form still
                // names the old document: the name changes when the load is complete.
                seen.startShown = seen.startShown && !shown.empty() && large.startsWith(QByteArray::fromStdString(shown)) &&
                                  editor()->isReadOnly() && ui(form()).currentFile() == first;
                seen.barShown = seen.barShown && bar->isVisible();
                seen.mostShown = std::max(seen.mostShown, shown.size());
                if (editor()->isReadOnly())
                    seen.numberWidths.insert(editor()->lineNumberDigits());
                // Tried once more than 2 MiB are there. Scintilla scrolls no further than the text
                // it has, so reading the line back proves that the later part really is in the
                // editor.
                if (editor()->isReadOnly() && shown.size() > (2 << 20) && !seen.scrolledFar) {
                    editor()->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, firstMegabyteLines + 100);
                    seen.scrolledFar = editor()->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE) > firstMegabyteLines;
                }
                editor()->viewport()->repaint();
                // Keywords and strings coloured: styles other than the plain one.
                for (long at = 0; at < 200 && !seen.coloured; ++at)
                    seen.coloured = editor()->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, at) != 0;
                // Once, early in the load: a real wheel event to go through the event handling,
                // then a fixed line, so that later ticks can tell whether the position lasts.
                if (seen.ticks == 2) {
                    QWheelEvent wheel(QPointF(100, 100), editor()->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(),
                                      QPoint(0, -120 * 5), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                    QApplication::sendEvent(editor()->viewport(), &wheel);
                    editor()->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 30);
                }
                if (!seen.readable) {
                    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(editor());
                    QAccessibleTextInterface* text = accessible ? accessible->textInterface() : nullptr;
                    const QString start = QString::fromUtf8(large.left(large.indexOf('\r')));
                    // The first line up to its carriage return, read through the accessibility
                    // interface as a screen reader would do it.
                    seen.readable = text && text->characterCount() > start.size() && text->text(0, start.size()) == start;
                }
                // Looked at from the third tick on, after the scrolling at the second. A view that
                // jumped back to the top with each new part of the text would stay at 0 here.
                if (seen.ticks > 2 && editor()->isReadOnly())
                    seen.scrolled = seen.scrolled || editor()->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE) > 0;
                // True at ticks 1, 4 and 7, which spreads the three groups over the load with time
                // for text to arrive between them.
                if (seen.ticks % 3 == 1 && seen.bursts < bursts.size()) {
                    for (const auto& [key, text] : bursts[seen.bursts])
                        key ? QTest::keyClick(editor(), Qt::Key(key)) : QTest::keyClicks(editor(), text);
                    ++seen.bursts;
                }
                // Sent after the last group has been typed, so that the load is given up with all
                // the keys still waiting.
                if (giveUp && seen.bursts == bursts.size())
                    QTest::keyClick(editor(), Qt::Key_Escape);
            });
            watcher.start(1);
            ModalAnswerer answerer;
            // The text from the first round comes back modified, so the second open has to ask as
            // well.
            if (ui(form()).document->isModified())
                answerer.pressButton(Discard);
            answerer.chooseFile(QString::fromStdString(path));
            ui(form()).menuLoad->trigger();
            QVERIFY(waitUntilIdle(form()));
            watcher.stop();
            QVERIFY(answerer.unexpected.isEmpty());
            // If the load ended too soon, the groups not yet typed would be missing and the checks
            // below would be about something else.
            QVERIFY2(seen.bursts == bursts.size(), "the keys were typed while the file loaded");
            QVERIFY(seen.startShown);
            QVERIFY(seen.barShown);
            QVERIFY(seen.coloured);
            QVERIFY(seen.scrolled);
            QVERIFY(seen.readable);
            QVERIFY(!editor()->isReadOnly());
            QVERIFY(!bar->isVisible());
            if (giveUp) {
                QCOMPARE(text(editor()), QStringLiteral("edited first\nsecond\n"));
                QCOMPARE(editor()->caretLine(), 2);
                QCOMPARE(editor()->caretColumn(), 3);
                QCOMPARE(ui(form()).currentFile(), first);
                QCOMPARE(ui(form()).statusLine(), QString::fromStdString("Line: 2 Column: 3 File: " + first));
                continue;
            }
            QCOMPARE(ui(form()).currentFile(), path);
            QVERIFY2(seen.mostShown > (3 << 20), std::to_string(seen.mostShown).c_str());
            QVERIFY(seen.scrolledFar);
            // The margin for the line numbers had one width throughout. It has to be fixed from
            // the start for all lines to come, or the text would shift as their number grows.
            QCOMPARE(seen.numberWidths.size(), std::size_t(1));
            const QByteArray loaded = QByteArray::fromStdString(editor()->textBytes());
            // Four more bytes than the file: "abce". The size is compared first, which gives a
            // short message when it is wrong.
            QCOMPARE(loaded.size(), large.size() + 4);
            QVERIFY(loaded == "abce" + large);
            QCOMPARE(ui(form()).statusLine(), QString::fromStdString("Line: 1 Column: 5 File: " + path));
            // Undone key by key, back to the file's bytes, not modified.
            for (int k = 0; k < 6 && editor()->SendScintilla(QsciScintillaBase::SCI_CANUNDO); ++k)
                editor()->undoEdit();
            QVERIFY(QByteArray::fromStdString(editor()->textBytes()) == large);
            // Undoing the waiting keys leads back to the state that counts as saved, as the load
            // itself is no change to the document.
            QVERIFY(!editor()->isModified());
        }
    }

    // A file whose reads fail half-way (a failing disk) is told of and changes nothing:
    // the document before it stays, small or large.
    void readErrorsHalfWayChangeNothing_data()
    {
        // The smaller file is read in one go, the larger one in the background; they fail on
        // different paths in the editor and must end alike.
        QTest::addColumn<int>("size");
        QTest::newRow("read at once") << (1 << 20);
        QTest::newRow("read in the background") << (24 << 20);
    }
    void readErrorsHalfWayChangeNothing()
    {
        QFETCH(int, size);
        start();
        const std::string first = sandbox_->writeFile("home/first.bas", "first\n");
        const std::string path = sandbox_->writeFile("home/failing.bas", QByteArray(size, 'x'));
        start({first}, true);
        QTest::keyClicks(editor(), "edited ");
        ui(form()).document->setProgressDelay(0);
        struct stat status {};
        QCOMPARE(::stat(path.c_str(), &status), 0);
        // The budget is set before the inode, because the inode switches the failing on. For the
        // file of 1 MiB it allows 524288 bytes, which is eight reads of 64 KiB.
        reading::allowed = size / 2;
        reading::failing = status.st_ino;
        ModalAnswerer answerer;
        answerer.pressButton(Discard);
        answerer.chooseFile(QString::fromStdString(path));
        answerer.pressButton(QMessageBox::Ok);
        ui(form()).menuLoad->trigger();
        QVERIFY(waitUntilIdle(form()));
        // Switched off at once, so that later reads of the file are served normally again.
        reading::failing = 0;
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(reading::allowed < 0); // the reads did fail, past the first half
        // Three dialogs were answered, but the file dialog is not among the message texts.
        QCOMPARE(answerer.messageTexts().size(), 2); // the question about the changes, then the failure
        QVERIFY2(answerer.messageTexts().last().startsWith(QString::fromStdString("Unable to read file \"" + path + "\".\n")),
                 qPrintable(answerer.messageTexts().last()));
        QCOMPARE(text(editor()), QStringLiteral("edited first\n"));
        // "Discard changes" was pressed, yet the changes are still there, since the file meant to
        // replace them could not be read.
        QVERIFY(editor()->isModified());
        QCOMPARE(ui(form()).currentFile(), first);
        // "edited " has seven characters, which puts the caret in column 8, where the typing had
        // left it.
        QCOMPARE(ui(form()).statusLine(), QString::fromStdString("Line: 1 Column: 8 File: " + first));
        QVERIFY(!form().findChild<QProgressBar*>(QStringLiteral("progressBar"))->isVisible());
    }

    // A large save is written while the window goes on painting, the text read-only
    // meanwhile; the file holds exactly the text, in whichever order Scintilla holds it.
    void largeSavesKeepTheWindowAlive()
    {
        start();
        const QByteArray large = largeProgram(64 << 20);
        const std::string path = sandbox_->writeFile("home/large.bas", large);
        start({path}, true);
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        // Edits at both ends and in the middle: Scintilla's gap somewhere inside.
        editor()->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "' top\r\n");
        // Scintilla is told the length for an append: 7 bytes, the five visible characters with
        // their blank plus CR LF.
        editor()->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, 7UL, "' end\r\n");
        const long middle = editor()->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 700000);
        editor()->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(middle), "' middle\r\n");
        // Taken before the save starts, as the reference for the file afterwards.
        const QByteArray expected = QByteArray::fromStdString(editor()->textBytes());

        int ticks = 0;
        bool readOnlyMeanwhile = true;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            // At each tick the document must be either idle or read-only. An edit during the
            // writing could change the text between two parts of the file.
            readOnlyMeanwhile = readOnlyMeanwhile && (!ui(form()).document->isBusy() || editor()->isReadOnly());
        });
        timer.start(1);
        ui(form()).menuFastSave->trigger();
        QVERIFY(waitUntilIdle(form()));
        timer.stop();
        // Without this check the flag above would stay true simply because no tick ever came.
        QVERIFY2(ticks > 0, "the event loop did not run during the save");
        QVERIFY(readOnlyMeanwhile);
        QVERIFY(!editor()->isReadOnly());
        QVERIFY(!editor()->isModified());
        QCOMPARE(readAll(path), expected);
        // The text is whole and editable afterwards.
        QTest::keyClicks(editor(), "x");
        QVERIFY(editor()->isModified());

        // A close asked for during a save waits for it, then goes on.
        bool closeAsked = false;
        connect(&timer, &QTimer::timeout, [&] {
            // The editor becomes read-only once the save is under way, which is the moment to ask
            // for the close.
            if (!closeAsked && editor()->isReadOnly()) {
                closeAsked = true;
                // Refused for now; the window closes by itself when the save is through, without a
                // question, since nothing is unsaved by then.
                QVERIFY(!form().close());
            }
        });
        timer.start(1);
        ui(form()).menuFastSave->trigger();
        QTRY_VERIFY(!form().isVisible());
        QVERIFY(closeAsked);
        timer.stop();
        // The insertions through Scintilla left the caret at the start, so the typed "x" is the
        // first byte. The file being complete shows that the close did not cut the save short.
        QCOMPARE(readAll(path), "x" + expected);
    }

    // A document of one long line, typed on at both ends and saved: the file holds
    // exactly the old bytes with the new ones at both ends.
    void longLineEditedAtBothEndsSavesByteExact()
    {
        start();
        QByteArray line;
        // At least 300 KiB without a line end, with letters of one, two and three bytes, so that
        // positions in bytes and in characters drift apart along the line.
        for (int i = 0; line.size() < (300 << 10); ++i)
            line += "10 PRINT \"caf\xC3\xA9 \xE6\xBC\xA2\" : x" + QByteArray::number(i) + " = $v(" + QByteArray::number(i % 7) + ") : ";
        line += "' end";
        const QByteArray original = line + "\r\nsecond\r\n";
        const std::string path = sandbox_->writeFile("home/long.bas", original);
        ModalAnswerer answerer;
        answerer.chooseFile(QString::fromStdString(path));
        ui(form()).menuLoad->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        editor()->setFocus();
        QTest::keyClick(editor(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(editor(), "AB");
        // Goes to the end of the first line, before its CR LF, so " CD" must appear between "'
        // end" and the line end.
        QTest::keyClick(editor(), Qt::Key_End);
        QTest::keyClicks(editor(), " CD");
        // Lets painting and other events that the typing has queued take place before the save.
        QApplication::processEvents();
        ui(form()).menuFastSave->trigger();
        QCOMPARE(readAll(path), "AB" + line + " CD\r\nsecond\r\n");
        QVERIFY(!editor()->isModified());
        QVERIFY(answerer.unexpected.isEmpty());
    }

    void unmodifiedDocumentClosesWithoutAsking()
    {
        start();
        ModalAnswerer answerer;
        ui(form()).speedExit->click();
        QVERIFY(!form().isVisible());
        QVERIFY(answerer.seen.isEmpty());
        // Reads as a file that was never created, not as an empty one: closing an untitled
        // document must not touch the record at all.
        QVERIFY(!QFile::exists(QString::fromStdString(lastDocumentFile()))); // untitled: nothing written
    }

    // The document open at closing comes back at the next start.
    void lastDocumentReopens()
    {
        start();
        const std::string path = sandbox_->writeFile("home/my dir/\xC3\xBC\xC3\xA9 doc.bas", "10 PRINT 1\n");
        ModalAnswerer answerer;
        answerer.chooseFile(QString::fromStdString(path));
        ui(form()).menuLoad->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        form().close();
        // The path is stored as its raw UTF-8 bytes, unquoted in spite of the blank, and ended by
        // one line feed.
        QCOMPARE(readAll(lastDocumentFile()), QByteArray::fromStdString(path + "\n"));

        // No arguments and the same sandbox, so the name can come only from the file written at
        // closing.
        start({}, true);
        QCOMPARE(ui(form()).currentFile(), path);
        QCOMPARE(editor()->textBytes(), std::string("10 PRINT 1\n"));
        QVERIFY(ui(form()).speedRunApp->isEnabled());
        QCOMPARE(ui(form()).statusLine(), QString::fromStdString("Line: 1 Column: 1 File: " + path));

        // New, then close: the file still names the document.
        ui(form()).menuNew->trigger();
        form().close();
        // Closing an untitled document leaves the earlier entry alone instead of clearing it.
        QCOMPARE(readAll(lastDocumentFile()), QByteArray::fromStdString(path + "\n"));

        // A command-line document replaces the reopened one.
        const std::string other = sandbox_->writeFile("home/other.bas", "other");
        start({other}, true);
        QCOMPARE(ui(form()).currentFile(), other);
    }

    void lastDocumentIsWrittenEvenWhenTheCloseIsCancelled()
    {
        start();
        const std::string path = sandbox_->writeFile("home/a.bas", "a");
        start({path}, true);
        typeInEditor(QStringLiteral("changed "));
        ModalAnswerer answerer;
        answerer.pressButton(Cancel);
        form().close();
        QVERIFY(form().isVisible());
        // The record is written before the question is answered, so it is there although the
        // window stays open.
        QCOMPARE(readAll(lastDocumentFile()), QByteArray::fromStdString(path + "\n"));
    }

    // A path with a line end in it cannot be the file's first line: it is not
    // remembered, and the next start opens no other file in its place.
    void pathsWithLineEndsAreNotRemembered()
    {
        start();
        // This is the file that the path below would name if it were cut at its line end. Without
        // it a wrong reopening would just fail with a message; with it the wrong text would show
        // up.
        sandbox_->writeFile("home/a", "another file");
        const std::string path = sandbox_->writeFile("home/a\nb.bas", "10 PRINT 1\n");
        start({path}, true);
        QCOMPARE(ui(form()).currentFile(), path);
        form().close();
        // The file exists and is empty, as readAll() would give "<missing>" otherwise.
        QCOMPARE(readAll(lastDocumentFile()), QByteArray());
        start({}, true);
        QCOMPARE(ui(form()).currentFile(), std::string());
        QCOMPARE(editor()->textBytes(), std::string());
    }

    void lastDocumentFileEdgeCases_data()
    {
        // "@doc" stands for the path of the real document, which is not known until the sandbox
        // exists.
        QTest::addColumn<QByteArray>("content"); // "<fifo>": cannot be read
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("reopened");
        QTest::newRow("empty file") << QByteArray() << "" << false;
        // The line ends in CR LF here, so the carriage return must not become part of the name.
        QTest::newRow("only the first line counts") << QByteArray("@doc\r\nignored\n") << "" << true;
        QTest::newRow("document gone") << QByteArray("/nowhere/x.bas\n") << "Error reading file: /nowhere/x.bas" << false;
        QTest::newRow("unreadable") << QByteArray("<fifo>") << "Error reading config file" << false;
    }
    void lastDocumentFileEdgeCases()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QFETCH(bool, reopened);
        // The sandbox is made by hand and not by start(), because the record has to be in place
        // before the very first start.
        sandbox_ = std::make_unique<Sandbox>();
        sandbox_->installShippedKeywords();
        const std::string document = sandbox_->writeFile("home/doc.bas", "doc");
        sandbox_->makeDirectory("config/TembraBASIC-Editor");
        // A pipe without a writer: reading it the ordinary way would make the start hang, so it
        // has to be recognised and reported.
        if (content == "<fifo>")
            QCOMPARE(::mkfifo(lastDocumentFile().c_str(), 0600), 0);
        else
            sandbox_->writeFile("config/TembraBASIC-Editor/vexa.conf", QByteArray(content).replace("@doc", document.c_str()));
        ModalAnswerer answerer;
        // Queued before start(), as the message appears while the windows are being opened and
        // start() waits until they are idle.
        if (!message.isEmpty())
            answerer.pressButton(QMessageBox::Ok);
        start({}, true);
        QCOMPARE(answerer.messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(ui(form()).currentFile(), reopened ? document : std::string());
    }

    // A last-document file whose first line is 64 MiB long: only what a path can hold
    // is read, and the message names it shortened in the middle to fit the screen.
    void oversizedLastDocumentFile()
    {
        sandbox_ = std::make_unique<Sandbox>();
        sandbox_->installShippedKeywords();
        sandbox_->makeDirectory("config/TembraBASIC-Editor");
        // The "z" at the very end serves as a marker: it would appear in the message if the whole
        // line had been read.
        sandbox_->writeFile("config/TembraBASIC-Editor/vexa.conf", "/" + QByteArray(64 << 20, 'a') + "z\n");
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        start({}, true);
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen.size(), 1);
        const QString message = answerer.seen.front().text;
        QVERIFY2(message.startsWith(QStringLiteral("Error reading file: /aaa")), qPrintable(message.left(80)));
        // The character U+2026, an ellipsis, marks the place where the middle of the name was left
        // out.
        QVERIFY(message.contains(QChar(0x2026)));
        QVERIFY(message.endsWith(QStringLiteral("aaa"))); // the end of what a path can hold
        QVERIFY(message.size() < 400);
        QCOMPARE(ui(form()).currentFile(), std::string());
    }

    void unwritableLastDocumentFileIsReported()
    {
        start();
        const std::string path = sandbox_->writeFile("home/a.bas", "a");
        // A directory of that name cannot be opened as a file to write, whatever its permissions,
        // so this fails for root as well.
        sandbox_->makeDirectory("config/TembraBASIC-Editor/vexa.conf"); // a directory in the way
        start({path}, true);
        // Made after the start, so that the dialogs it records belong to the closing alone.
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        form().close();
        QCOMPARE(answerer.messageTexts(), QStringList{QStringLiteral("Error saving config file")});
        QVERIFY(!form().isVisible()); // the close goes on
    }

    void missingConfigDirectoryIsCreated()
    {
        start();
        const std::string path = sandbox_->writeFile("home/a.bas", "a");
        // Neither "fresh" nor the directory below it exists, so the whole chain has to be created.
        // The variable is set after the first start and before the second, whose windows do the
        // closing.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(sandbox_->root() + "fresh/config"));
        start({path}, true);
        form().close();
        QCOMPARE(readAll(sandbox_->root() + "fresh/config/TembraBASIC-Editor/vexa.conf"), QByteArray::fromStdString(path + "\n"));
    }
};

// Makes a main() with a QApplication that runs the private slots as tests, pairing each function
// with the one that has "_data" added to its name. The class is declared in a source file, so its
// generated meta-object code has to be included below.
QTEST_MAIN(TestDocuments)
#include "test_documents.moc"
