// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's side of unsaved work kept for recovery: offering back the work of
// editors that ended without saving it, and telling of a journal that cannot be kept.
#include "main_window/unit1.h"

#include "document/document.h"
#include "document/journal/abandoned_journals.h"
#include "document/journal/recovery_journal.h"
#include "toolkit/gui/message_boxes.h"

#include <QDateTime>

namespace {

std::string timeText(std::int64_t milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

} // namespace

void TForm1::reportJournalProblem(const std::string& reason)
{
    if (journalProblemShown_)
        return;
    journalProblemShown_ = true;
    showInformation(this, "Unsaved work cannot be kept for recovery after a crash.\r\n" + reason +
                              "\r\nEditing goes on; save your work often.");
}

bool TForm1::offerRecoveredWork()
{
    bool recovered = false;
    for (const std::string& path : findJournals(recoveryDirectory())) {
        std::optional<AbandonedJournal> journal = AbandonedJournal::lock(path);
        if (!journal)
            continue;
        const JournalRead read = journal->read();
        if (read.outcome != JournalOutcome::Recovered) {
            // Kept aside under another name, so that it is reported once.
            const std::string aside = journal->setAside();
            const std::string document =
                read.work.base.documentPath.empty() ? std::string("an untitled document") : "\"" + read.work.base.documentPath + "\"";
            showInformation(this, read.outcome == JournalOutcome::BaseLost
                                      ? "Unsaved changes to " + document +
                                            " cannot be recovered: the file was changed before they were kept. "
                                            "The recovery file was set aside as " + aside + "."
                                      : "A recovery file cannot be read and was set aside as " + aside + ".");
            continue;
        }
        if (recovered)
            continue; // one document at a time: offered again at the next start
        const RecoveredWork& work = read.work;
        std::string question = work.base.documentPath.empty()
                                   ? "An untitled document has unsaved work, last edited " + timeText(work.lastEdit) + "."
                                   : "\"" + work.base.documentPath + "\" has unsaved changes, last edited " +
                                         timeText(work.lastEdit) + ".";
        if (work.fileChanged)
            question += "\r\nThe file was changed or removed since; the recovered text is offered as it was, "
                        "not merged with the file.";
        question += "\r\n\r\nRecover the unsaved work?";
        if (!askToRecover(this, question)) {
            journal->remove();
            continue;
        }
        document_->adopt(std::move(*journal), work);
        recovered = true;
    }
    return recovered;
}
