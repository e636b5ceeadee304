// SPDX-License-Identifier: GPL-3.0-or-later
// Offering back the work of editors that ended without saving it.
#include "document/recovered_work_offer.h"

#include "document/document.h"
#include "document/editor_buffer.h"
#include "document/journal/abandoned_journals.h"
#include "document/journal/journal_directory.h"
#include "toolkit/displayable_text.h"
#include "toolkit/failure.h"
#include "toolkit/gui/message_boxes.h"

#include <QDateTime>
#include <QWidget>

#include <memory>

namespace {

// Takes milliseconds since the Unix epoch and prints them in the user's local time zone: 0 reads
// "1970-01-01 00:00:00" where local time is UTC.
std::string timeText(std::int64_t milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

// An empty path marks a document that was never tied to a file; it gets a phrase without quotes,
// so that it still reads well inside a sentence.
std::string documentName(const std::string& path)
{
    return path.empty() ? std::string("an untitled document") : "\"" + displayableText(path) + "\"";
}

// Journals that could not be used, told in one message however many there are.
struct Unusable {
    std::vector<std::string> asideUnreadable; // where each was set aside
    std::vector<std::pair<std::string, std::string>> asideBaseLost; // document, where set aside
    std::vector<std::string> refused;         // why each was not read

    // Builds up to two independent parts, first the journals set aside and then those refused, and
    // returns an empty string when there were neither, which the caller takes as nothing to show.
    std::string message(const std::string& directory) const
    {
        // Both kinds are counted together, so a total of one means exactly one of the two lists
        // has an element and its front() can be read in the branches below.
        const std::size_t aside = asideUnreadable.size() + asideBaseLost.size();
        std::string text;
        if (aside == 1 && asideBaseLost.size() == 1) {
            text = "Unsaved changes to " + documentName(asideBaseLost.front().first) +
                   " cannot be recovered: the file was changed before they were kept. "
                   "The recovery file was set aside as " + displayableText(asideBaseLost.front().second) + ".";
        } else if (aside == 1) {
            text = "A recovery file cannot be read and was set aside as " + displayableText(asideUnreadable.front()) + ".";
        } else if (aside > 1) {
            text = std::to_string(aside) + " recovery files cannot be used and were set aside in " +
                   displayableText(directory) + " (their names now end in \".unreadable\").";
            // Only documents whose base was lost are named, since an unreadable journal is kept
            // without a document path. With seven of them and one unreadable, the count says 8,
            // five names follow and the text ends in "and 2 more".
            constexpr std::size_t Named = 5;
            for (std::size_t i = 0; i < asideBaseLost.size() && i < Named; ++i)
                text += (i == 0 ? "\r\nUnsaved changes that cannot be recovered, as the file was changed before they were kept: "
                                : ", ") + documentName(asideBaseLost[i].first);
            if (asideBaseLost.size() > Named)
                text += " and " + std::to_string(asideBaseLost.size() - Named) + " more";
        }
        if (!refused.empty()) {
            if (!text.empty())
                text += "\r\n";
            // A single refusal shows its own reason; several share one general sentence that
            // quotes the first.
            text += refused.size() == 1 ? "A recovery file was not read: " + displayableText(refused.front()) + "."
                                        : std::to_string(refused.size()) + " recovery files were not read: they are links, "
                                          "belong to another user or can be written by others (the first: " +
                                              displayableText(refused.front()) + ").";
        }
        return text;
    }
};

} // namespace

// Each journal is locked, read and then sorted by its outcome: removed, set aside, left in place
// or adopted. The loop goes on after a recovery, so later empty or unusable journals are still
// dealt with in the same run.
bool offerRecoveredWork(QWidget* window, EditorBuffer& buffer)
{
    const std::string directory = recoveryDirectory();
    const FoundJournals found = findJournals(directory);
    // Without a usable folder there is nothing to go through, so this ends before any journal is
    // touched.
    if (!found.refused.empty()) {
        showInformation(window, "Unsaved work of earlier runs was not looked for: the folder " + displayableText(found.refused) +
                                  ".");
        return false;
    }
    Unusable unusable;
    bool recovered = false;
    for (const std::string& path : found.paths) {
        LockedJournal locked = AbandonedJournal::lock(path);
        // The reason and the journal are tested separately: a journal that could not be locked and
        // carries no reason is passed over silently.
        if (!locked.refused.empty())
            unusable.refused.push_back(locked.refused);
        if (!locked.journal)
            continue;
        AbandonedJournal& journal = *locked.journal;
        const JournalRead read = journal.read();
        if (read.outcome == JournalOutcome::Empty) {
            journal.remove(); // nothing was kept in it
            continue;
        }
        if (read.outcome != JournalOutcome::Recovered) {
            // Kept aside under another name, so that it is told of once.
            const std::string aside = journal.setAside();
            if (read.outcome == JournalOutcome::BaseLost)
                unusable.asideBaseLost.emplace_back(read.work.base.documentPath, aside);
            else
                unusable.asideUnreadable.push_back(aside);
            continue;
        }
        // Checked only after the outcomes above. If the first journal is recovered, the second
        // unreadable and the third sound, the second is still set aside and reported while the
        // third stays untouched.
        if (recovered)
            continue; // one document at a time: offered again at the next start
        const RecoveredWork& work = read.work;
        std::string question = work.base.documentPath.empty()
                                   ? "An untitled document has unsaved work, last edited " + timeText(work.lastEdit) + "."
                                   : documentName(work.base.documentPath) + " has unsaved changes, last edited " +
                                         timeText(work.lastEdit) + ".";
        if (work.fileChanged)
            question += "\r\nThe file was changed or removed since; the recovered text is offered as it was, "
                        "not merged with the file.";
        question += "\r\n\r\nRecover the unsaved work?";
        if (!askToRecover(window, question)) {
            // Declining is final: the journal is deleted, so this work is not offered again.
            journal.remove();
            continue;
        }
        // Large work is taken in while the window shows how far it got.
        if (!window->isVisible() && Document::adoptsInBackground(work))
            window->show();
        // A failure is told; the journal stays where it is, for the next start. One at
        // once lets the next journal be offered.
        auto failedAtOnce = std::make_shared<bool>(false);
        // The journal is moved away here and must not be used afterwards in this pass. The
        // callback may run during the call or after this function has returned, so it holds the
        // flag through a shared pointer rather than a reference to a local.
        buffer.document()->adopt(std::move(journal), work, [window, failedAtOnce](const Document::Outcome& outcome) {
            if (outcome.kind != Document::Outcome::Kind::Failed)
                return;
            *failedAtOnce = true;
            showInformation(window, outcome.failure);
        });
        // Sees only a failure reported before adopt returned. A later one is still shown by the
        // callback, but by then the work counts as recovered and no other journal has been
        // offered.
        if (*failedAtOnce)
            continue;
        recovered = true;
    }
    const std::string message = unusable.message(directory);
    if (!message.empty())
        showInformation(window, message);
    return recovered;
}
