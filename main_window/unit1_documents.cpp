// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's document commands, the close query, the last-document file and the
// recent files.
#include "main_window/unit1.h"

#include "document/document.h"
#include "document/editor_buffer.h"
#include "editor/output_pane.h"
#include "main_window/busy_work.h"
#include "main_window/last_document_file.h"
#include "main_window/resource_strings.h"
#include "tool_runs/tool_runs.h"
#include "toolkit/atomic_file.h"
#include "toolkit/failure.h"
#include "toolkit/file_bytes.h"
#include "toolkit/gui/command_guard.h"
#include "toolkit/gui/file_dialogs.h"
#include "toolkit/gui/message_boxes.h"
#include "toolkit/gui/spoken_notice.h"
#include "toolkit/native_string.h"
#include "toolkit/working_directory.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMenu>

#include <climits>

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

QuestionAnswer TForm1::askAboutChanges()
{
    return askQuestion(this, swarning, sdatamodified, skeep, sdiscard);
}

void TForm1::NewDocument()
{
    if (open_->document()->isModified() && askAboutChanges() == QuestionAnswer::No)
        open_->document()->markUnmodified();
    if (!open_->document()->isModified()) {
        open_->document()->clear();
        Memo1->clearText();
        setToolCommandEnabled(ToolCommandKind::Run, false);
        setToolCommandEnabled(ToolCommandKind::Make, false);
    }
    UpdateStatusLine();
}

void TForm1::OpenDocument()
{
    // Unsaved text is not thrown away without asking: only "Discard changes" goes on.
    if (open_->document()->isModified() && askAboutChanges() != QuestionAnswer::No)
        return;
    OpenDialog1->setDirectory(pathToQt(State.HomeDir));
    if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty())
        return;
    openChosenFile(pathFromQt(OpenDialog1->selectedFiles().constFirst()));
}

void TForm1::openRecentFile(const std::string& path)
{
    // One that went since is said, and taken off; nothing else changes.
    if (!isExistingFile(path)) {
        forgetRecentFile(path);
        notice_->say(QStringLiteral("%1 no longer exists: it is taken off the recent files.").arg(pathToQt(path)));
        return;
    }
    // As Open: unsaved text is not thrown away without asking.
    if (open_->document()->isModified() && askAboutChanges() != QuestionAnswer::No)
        return;
    openChosenFile(path);
}

void TForm1::openChosenFile(const std::string& path)
{
    // A failure ends the command there; so does a load given up.
    open_->document()->open(path, [this, path](const Document::Outcome& outcome) {
        runCommand(this, [&] {
            if (outcome.kind == Document::Outcome::Kind::Failed)
                throw Failure(outcome.failure);
            if (outcome.kind != Document::Outcome::Kind::Done)
                return;
            State.WorkingDir = enterDocumentDirectory(path);
            EnableToolCommands(); // nothing is disabled first, and the output pane is kept
            rememberRecentFile(path);
        });
    });
}

void TForm1::writeDocumentTo(const std::string& path, AfterSave then)
{
    using Kind = Document::Outcome::Kind;
    // A failure is shown, and the caller hears that nothing was saved.
    const auto finish = [this, path](const Document::Outcome& outcome, const AfterSave& then) {
        if (outcome.kind == Kind::Failed)
            reportUnhandledFailure(this, outcome.failure);
        if (outcome.kind == Kind::Done)
            rememberRecentFile(path);
        then(outcome.kind == Kind::Done);
    };
    open_->document()->save(path, Document::OutsideChange::Refuse, [this, path, then, finish](const Document::Outcome& outcome) {
        runCommand(this, [&] {
            if (outcome.kind != Kind::ChangedOnDisk) {
                finish(outcome, then);
                return;
            }
            if (!askYesNo(this, "The file " + path + " was changed by another program since it was opened. Replace it?")) {
                then(false);
                return;
            }
            open_->document()->save(path, Document::OutsideChange::Overwrite, [this, then, finish](const Document::Outcome& again) {
                runCommand(this, [&] { finish(again, then); });
            });
        });
    });
}

void TForm1::SaveDocument()
{
    saveUnderCurrentName([](bool) {});
}

void TForm1::saveUnderCurrentName(AfterSave then)
{
    if (open_->document()->currentFile().empty())
        chooseNameAndSave(std::move(then));
    else
        writeDocumentTo(open_->document()->currentFile(), std::move(then));
}

void TForm1::SaveDocumentAs()
{
    chooseNameAndSave([](bool) {});
}

void TForm1::chooseNameAndSave(AfterSave then)
{
    SaveDialog1->setDirectory(pathToQt(State.HomeDir));
    SaveDialog1->selectFile(pathToQt(open_->document()->currentFile()));
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty()) {
        then(false);
        return;
    }
    const std::string chosen = pathFromQt(SaveDialog1->selectedFiles().constFirst());
    // Answering No keeps the file on disk and the document's name as they are.
    if (isExistingFile(chosen) && !askYesNo(this, sreplace)) {
        then(false);
        return;
    }
    writeDocumentTo(chosen, [this, chosen, then](bool saved) {
        if (saved) {
            State.WorkingDir = enterDocumentDirectory(chosen);
            UpdateStatusLine();
            // Run is looked at again from scratch; Make only gains.
            setToolCommandEnabled(ToolCommandKind::Run, false);
            EnableToolCommands();
        }
        then(saved);
    });
}

void TForm1::FormCloseQuery(bool& canClose)
{
    canClose = !open_->document()->isModified();
    if (!canClose) {
        switch (askAboutChanges()) {
        case QuestionAnswer::Yes:
            // The window closes once the changes are safely written: the close is asked
            // for again then, and finds nothing to ask.
            chooseNameAndSave([this](bool saved) {
                if (saved)
                    QTimer::singleShot(0, this, [this] {
                        if (isVisible())
                            close();
                    });
            });
            break;
        case QuestionAnswer::No:
            canClose = true;
            break;
        case QuestionAnswer::Cancel:
            break;
        }
    }
    // Closing with the changes saved or given up: nothing is left to recover.
    if (canClose)
        open_->document()->forgetUnsavedWork();
    if (!open_->document()->currentFile().empty())
        WriteLastDocumentFile();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Not in the middle of a load or a save: a load is given up, a save finishes, and
    // then the close goes on.
    if (busyWork_->holdClose()) {
        event->ignore();
        return;
    }
    bool canClose = false;
    runCommand(this, [this, &canClose] { FormCloseQuery(canClose); });
    if (canClose) {
        // A program running in the console ends with the window.
        toolRuns_->stopConsoleRun();
        event->accept();
    } else {
        event->ignore();
    }
}

std::string TForm1::ReadLastDocumentFile()
{
    const std::string file = State.ConfigDir + std::string(LastDocumentFileName);
    if (!isExistingFile(file))
        return {};
    try {
        // No path is longer than PATH_MAX: the rest of a longer first line is never read.
        return firstLine(readFileStart(file, PATH_MAX));
    } catch (const Failure&) {
        showInformation(this, "Error reading config file");
        return {};
    }
}

void TForm1::WriteLastDocumentFile()
{
    // A directory that cannot be made is a failure of its own (not caught here).
    if (!isExistingDirectory(State.ConfigDir))
        createDirectories(State.ConfigDir);
    try {
        writeFileAtomically(State.ConfigDir + std::string(LastDocumentFileName),
                            lastDocumentFileBytes(open_->document()->currentFile()));
    } catch (const Failure&) {
        showInformation(this, "Error saving config file");
    }
}

void TForm1::readRecentFiles()
{
    const std::string file = State.ConfigDir + std::string(RecentFilesFileName);
    try {
        // Ten paths, each at most PATH_MAX long, and their line ends.
        recentFiles_ = isExistingFile(file) ? RecentFiles::fromFileBytes(readFileStart(file, RecentFiles::Kept * (PATH_MAX + 2)))
                                            : RecentFiles();
    } catch (const Failure&) {
        // An unreadable list is an empty one; it is written anew at the next change.
        recentFiles_ = RecentFiles();
    }
    fillRecentFilesMenu();
}

void TForm1::rememberRecentFile(const std::string& path)
{
    // What another editor put there meanwhile is kept.
    readRecentFiles();
    if (recentFiles_.add(path))
        writeRecentFiles();
}

void TForm1::forgetRecentFile(const std::string& path)
{
    readRecentFiles();
    if (recentFiles_.remove(path))
        writeRecentFiles();
}

void TForm1::writeRecentFiles()
{
    fillRecentFilesMenu();
    try {
        if (!isExistingDirectory(State.ConfigDir))
            createDirectories(State.ConfigDir);
        writeFileAtomically(State.ConfigDir + std::string(RecentFilesFileName), recentFiles_.fileBytes());
    } catch (const Failure& failure) {
        // Said once a run; the list goes on for this run.
        if (!recentFilesProblemShown_)
            notice_->say(QStringLiteral("The recent files cannot be kept: %1").arg(QString::fromStdString(failure.what())));
        recentFilesProblemShown_ = true;
    }
}

void TForm1::fillRecentFilesMenu()
{
    recentMenu_->clear();
    const std::vector<std::string>& paths = recentFiles_.paths();
    if (paths.empty()) {
        QAction* none = recentMenu_->addAction(QStringLiteral("No recent files"));
        none->setObjectName(QStringLiteral("recentNone"));
        none->setEnabled(false);
        return;
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // "&1 demo.bas in /home/ann/programs/": the name first, then its folder.
        const std::string& path = paths[i];
        const std::size_t slash = path.rfind('/');
        const QString name = pathToQt(path.substr(slash + 1)).replace(QLatin1Char('&'), QStringLiteral("&&"));
        const QString folder = pathToQt(path.substr(0, slash + 1)).replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = recentMenu_->addAction(QStringLiteral("&%1 %2 in %3").arg((i + 1) % 10).arg(name, folder));
        item->setObjectName(QStringLiteral("recentFile%1").arg(i + 1));
        connect(item, &QAction::triggered, this, [this, path] {
            runCommand(this, [&] {
                if (!busyWork_->refuseCommand())
                    openRecentFile(path);
            });
        });
    }
}

bool TForm1::documentNamed() const
{
    return !open_->document()->currentFile().empty();
}
