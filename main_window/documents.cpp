// SPDX-License-Identifier: GPL-3.0-or-later
// The document commands, the close query and the last-document file.
#include "main_window/unit1.h"

#include "editor/output_pane.h"
#include "editor/source_editor.h"
#include "main_window/last_document_file.h"
#include "main_window/recovery_journal.h"
#include "main_window/resource_strings.h"
#include "toolkit/atomic_file.h"
#include "toolkit/command_guard.h"
#include "toolkit/crc32c.h"
#include "toolkit/failure.h"
#include "toolkit/file_bytes.h"
#include "toolkit/folders.h"
#include "toolkit/message_boxes.h"
#include "toolkit/native_string.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QToolButton>

#include <climits>

QuestionAnswer TForm1::askAboutChanges()
{
    return askQuestion(this, swarning, sdatamodified, skeep, sdiscard);
}

void TForm1::NewDocument()
{
    if (SynMemo1->isModified() && askAboutChanges() == QuestionAnswer::No)
        SynMemo1->setModified(false);
    if (!SynMemo1->isModified()) {
        SynMemo1->clearText();
        Memo1->clearText();
        State.CurrentFile.clear();
        onDisk_.reset();
        endJournal();
        setToolCommandEnabled(ToolCommandKind::Run, false);
        setToolCommandEnabled(ToolCommandKind::Make, false);
    }
    UpdateStatusLine();
}

void TForm1::OpenDocument()
{
    // Unsaved text is not thrown away without asking: only "Discard changes" goes on.
    if (SynMemo1->isModified() && askAboutChanges() != QuestionAnswer::No)
        return;
    OpenDialog1->setDirectory(pathToQt(State.HomeDir));
    if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty())
        return;
    openChosenFile(pathFromQt(OpenDialog1->selectedFiles().constFirst()));
}

void TForm1::openChosenFile(const std::string& path)
{
    const SourceEditor::LoadedFile loaded = SynMemo1->loadFile(path); // a failure ends the command here, nothing changed
    endJournal();
    State.CurrentFile = path;
    onDisk_ = DiskState{path, loaded.identity, loaded.checksum};
    UpdateStatusLine();
    State.WorkingDir = directoryPart(State.CurrentFile);
    setCurrentDirectory(State.WorkingDir);
    EnableToolCommands();
}

bool TForm1::writeDocumentTo(const std::string& path)
{
    if (onDisk_ && onDisk_->path == path) {
        const std::optional<FileIdentity> now = fileIdentity(path);
        // A file removed meanwhile is simply written again.
        if (now && *now != onDisk_->identity &&
            !askYesNo(this, "The file " + path + " was changed by another program since it was opened. Replace it?"))
            return false;
    }
    const std::string_view bytes = SynMemo1->textForSaving();
    // A copy of the old file into the recovery journal still going on would only
    // compete with the save for the disk; it starts again if the save fails.
    if (journal_)
        journal_->pauseBaseCopy();
    FileIdentity written;
    try {
        written = writeFileAtomically(path, bytes);
    } catch (...) {
        if (journal_)
            journal_->resumeBaseCopy();
        throw;
    }
    const std::uint32_t checksum = crc32c(0, bytes);
    SynMemo1->markSaved();
    onDisk_ = DiskState{path, written, checksum};
    endJournal(); // the work is safe in the file
    return true;
}

void TForm1::SaveDocument()
{
    saveUnderCurrentName();
}

bool TForm1::saveUnderCurrentName()
{
    if (State.CurrentFile.empty())
        return chooseNameAndSave();
    return writeDocumentTo(State.CurrentFile);
}

void TForm1::SaveDocumentAs()
{
    chooseNameAndSave();
}

bool TForm1::chooseNameAndSave()
{
    SaveDialog1->setDirectory(pathToQt(State.HomeDir));
    SaveDialog1->selectFile(pathToQt(State.CurrentFile));
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty())
        return false;
    const std::string chosen = pathFromQt(SaveDialog1->selectedFiles().constFirst());
    // Answering No keeps the file on disk and the document's name as they are.
    if (isExistingFile(chosen) && !askYesNo(this, sreplace))
        return false;
    State.CurrentFile = chosen;
    if (!writeDocumentTo(State.CurrentFile))
        return false;
    State.WorkingDir = directoryPart(State.CurrentFile);
    setCurrentDirectory(State.WorkingDir);
    UpdateStatusLine();
    setToolCommandEnabled(ToolCommandKind::Run, false);
    EnableToolCommands();
    return true;
}

void TForm1::FormCloseQuery(bool& canClose)
{
    canClose = !SynMemo1->isModified();
    if (!canClose) {
        switch (askAboutChanges()) {
        case QuestionAnswer::Yes:
            // The window closes only once the changes are safely written.
            runCommand(this, [this, &canClose] { canClose = chooseNameAndSave(); });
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
        endJournal();
    if (!State.CurrentFile.empty())
        WriteLastDocumentFile();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    bool canClose = false;
    runCommand(this, [this, &canClose] { FormCloseQuery(canClose); });
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TForm1::ReadLastDocumentFile()
{
    const std::string file = State.ConfigDir + std::string(LastDocumentFileName);
    if (!isExistingFile(file))
        return;
    State.CurrentFile.clear();
    try {
        // No path is longer than PATH_MAX: the rest of a longer first line is never read.
        State.CurrentFile = firstLine(readFileStart(file, PATH_MAX));
    } catch (const Failure&) {
        showInformation(this, "Error reading config file");
    }
}

void TForm1::WriteLastDocumentFile()
{
    // A directory that cannot be made is a failure of its own (not caught here).
    if (!isExistingDirectory(State.ConfigDir))
        createDirectories(State.ConfigDir);
    try {
        writeFileAtomically(State.ConfigDir + std::string(LastDocumentFileName), lastDocumentFileBytes(State.CurrentFile));
    } catch (const Failure&) {
        showInformation(this, "Error saving config file");
    }
}
