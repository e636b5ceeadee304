// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's document commands, the close query and the last-document file.
#include "main_window/unit1.h"

#include "document/document.h"
#include "editor/output_pane.h"
#include "main_window/last_document_file.h"
#include "main_window/resource_strings.h"
#include "toolkit/atomic_file.h"
#include "toolkit/failure.h"
#include "toolkit/file_bytes.h"
#include "toolkit/gui/command_guard.h"
#include "toolkit/gui/message_boxes.h"
#include "toolkit/native_string.h"
#include "toolkit/working_directory.h"

#include <QCloseEvent>
#include <QFileDialog>

#include <climits>

QuestionAnswer TForm1::askAboutChanges()
{
    return askQuestion(this, swarning, sdatamodified, skeep, sdiscard);
}

void TForm1::NewDocument()
{
    if (document_->isModified() && askAboutChanges() == QuestionAnswer::No)
        document_->markUnmodified();
    if (!document_->isModified()) {
        document_->clear();
        Memo1->clearText();
        setToolCommandEnabled(ToolCommandKind::Run, false);
        setToolCommandEnabled(ToolCommandKind::Make, false);
    }
    UpdateStatusLine();
}

void TForm1::OpenDocument()
{
    // Unsaved text is not thrown away without asking: only "Discard changes" goes on.
    if (document_->isModified() && askAboutChanges() != QuestionAnswer::No)
        return;
    OpenDialog1->setDirectory(pathToQt(State.HomeDir));
    if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty())
        return;
    openChosenFile(pathFromQt(OpenDialog1->selectedFiles().constFirst()));
}

void TForm1::openChosenFile(const std::string& path)
{
    // A failure ends the command here; so does a load given up.
    if (!document_->open(path))
        return;
    State.WorkingDir = enterDocumentDirectory(path);
    EnableToolCommands(); // nothing is disabled first, and the output pane is kept
}

bool TForm1::writeDocumentTo(const std::string& path)
{
    if (document_->save(path) == Document::SaveOutcome::Saved)
        return true;
    if (!askYesNo(this, "The file " + path + " was changed by another program since it was opened. Replace it?"))
        return false;
    document_->save(path, Document::OutsideChange::Overwrite);
    return true;
}

void TForm1::SaveDocument()
{
    saveUnderCurrentName();
}

bool TForm1::saveUnderCurrentName()
{
    if (document_->currentFile().empty())
        return chooseNameAndSave();
    return writeDocumentTo(document_->currentFile());
}

void TForm1::SaveDocumentAs()
{
    chooseNameAndSave();
}

bool TForm1::chooseNameAndSave()
{
    SaveDialog1->setDirectory(pathToQt(State.HomeDir));
    SaveDialog1->selectFile(pathToQt(document_->currentFile()));
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty())
        return false;
    const std::string chosen = pathFromQt(SaveDialog1->selectedFiles().constFirst());
    // Answering No keeps the file on disk and the document's name as they are.
    if (isExistingFile(chosen) && !askYesNo(this, sreplace))
        return false;
    if (!writeDocumentTo(chosen))
        return false;
    State.WorkingDir = enterDocumentDirectory(chosen);
    UpdateStatusLine();
    // Run is looked at again from scratch; Make only gains.
    setToolCommandEnabled(ToolCommandKind::Run, false);
    EnableToolCommands();
    return true;
}

void TForm1::FormCloseQuery(bool& canClose)
{
    canClose = !document_->isModified();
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
        document_->forgetUnsavedWork();
    if (!document_->currentFile().empty())
        WriteLastDocumentFile();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Not in the middle of a load or a save: a load is given up, a save finishes, and
    // then the close goes on.
    if (document_->isBusy()) {
        document_->cancelBusyWork();
        closeWhenIdle_ = true;
        event->ignore();
        return;
    }
    bool canClose = false;
    runCommand(this, [this, &canClose] { FormCloseQuery(canClose); });
    if (canClose)
        event->accept();
    else
        event->ignore();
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
                            lastDocumentFileBytes(document_->currentFile()));
    } catch (const Failure&) {
        showInformation(this, "Error saving config file");
    }
}
