// SPDX-License-Identifier: GPL-3.0-or-later
#include "writing/writing_help.h"

#include "document/editor_buffer.h"
#include "editor/source_editor.h"
#include "editor/word_completion.h"
#include "toolkit/atomic_file.h"
#include "toolkit/failure.h"
#include "toolkit/file_bytes.h"
#include "toolkit/gui/spoken_notice.h"

#include <QAction>

namespace {

// The "=" belongs to the key, so whatever follows the prefix on a line is the value itself.
// Reading and writing share this constant and so agree on the format.
constexpr std::string_view CompleteKey = "complete-as-you-type=";

} // namespace

// The first line that says exactly "yes" or "no" decides. A value such as "no " with a trailing
// blank matches neither, and the search goes on to the next line.
bool completeAsYouTypeIn(const std::string& fileBytes)
{
    std::size_t at = 0;
    while (at < fileBytes.size()) {
        // Either character ends a line, so CR LF yields an extra empty line between the two, which
        // cannot match the key.
        std::size_t end = fileBytes.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = fileBytes.size();
        const std::string_view line(fileBytes.data() + at, end - at);
        if (line.substr(0, CompleteKey.size()) == CompleteKey) {
            const std::string_view value = line.substr(CompleteKey.size());
            if (value == "no")
                return false;
            if (value == "yes")
                return true;
        }
        // For a last line without a line end this is one past the size, which ends the loop too.
        at = end + 1;
    }
    return true;
}

std::string writingOptionsBytes(bool completeAsYouType)
{
    return std::string(CompleteKey) + (completeAsYouType ? "yes" : "no") + "\n";
}

WritingHelp::WritingHelp(QWidget* window, EditorBuffer* document, SpokenNotice* notice, QObject* parent)
    : QObject(parent), window_(window), document_(document), notice_(notice)
{
    connect(document_->editor(), &SourceEditor::said, notice_, &SpokenNotice::say);
}

void WritingHelp::indentBlocks()
{
    const std::size_t changed = document_->indentBlocks();
    notice_->say(changed == 0 ? QStringLiteral("Every line stands by its blocks already.")
                              : QStringLiteral("Indent Blocks changed %1 %2.")
                                    .arg(changed)
                                    .arg(changed == 1 ? QStringLiteral("line") : QStringLiteral("lines")));
}

void WritingHelp::setCompleteAsYouTypeAction(QAction* action)
{
    completeAsYouType_ = action;
    action->setCheckable(true);
    // Set before the connection below, so that showing the current state does not count as a
    // choice and write the file.
    action->setChecked(document_->editor()->wordCompletion()->automatic());
    connect(action, &QAction::toggled, this, [this](bool on) { setCompleteAsYouType(on); });
}

// Works before or after the menu item is set: without one only the editor is switched, and the
// item later takes its state from there. The directory is kept for saving later changes.
void WritingHelp::readOptions(const std::string& configDirectory)
{
    configDirectory_ = configDirectory;
    bool on = true;
    const std::string file = configDirectory_ + WritingOptionsFileName;
    try {
        if (isExistingFile(file))
            on = completeAsYouTypeIn(readFileBytes(file));
    } catch (const Failure&) {
        // Unreadable: the default holds.
    }
    document_->editor()->wordCompletion()->setAutomatic(on);
    if (completeAsYouType_) {
        // Otherwise a changed check mark would emit toggled and run setCompleteAsYouType, which
        // saves and announces a choice the user did not just make.
        const QSignalBlocker quiet(completeAsYouType_);
        completeAsYouType_->setChecked(on);
    }
}

void WritingHelp::setCompleteAsYouType(bool on)
{
    // Applied before saving, so the choice holds for this session even when the write below
    // throws.
    document_->editor()->wordCompletion()->setAutomatic(on);
    if (!on)
        document_->editor()->wordCompletion()->close();
    try {
        if (!isExistingDirectory(configDirectory_))
            createDirectories(configDirectory_);
        writeFileAtomically(configDirectory_ + WritingOptionsFileName, writingOptionsBytes(on));
        notice_->say(on ? QStringLiteral("Words are offered for completion as you type.")
                        : QStringLiteral("Words are completed only when you press Ctrl+Space."));
    } catch (const Failure& failure) {
        notice_->say(QStringLiteral("The choice holds until the editor ends; it could not be kept: %1")
                         .arg(QString::fromStdString(failure.what())));
    }
}
