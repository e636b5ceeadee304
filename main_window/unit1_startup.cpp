// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's start-up handler and the rules it shares with the commands.
#include "main_window/unit1.h"


#include "colouring/colour_file.h"
#include "colouring/keyword_reference.h"
#include "document/document.h"
#include "document/editor_buffer.h"
#include "document/recovered_work_offer.h"
#include "editor/output_pane.h"
#include "editor/source_editor.h"
#include "help/keyword_help.h"
#include "main_window/resource_strings.h"
#include "toolkit/application_names.h"
#include "toolkit/displayable_text.h"
#include "toolkit/failure.h"
#include "toolkit/file_bytes.h"
#include "toolkit/folders.h"
#include "toolkit/gui/command_guard.h"
#include "toolkit/gui/message_boxes.h"
#include "toolkit/working_directory.h"
#include "tool_runs/tool_runs.h"
#include "toolkit/gui/spoken_notice.h"
#include "tools/interpreters.h"
#include "tools/tool_files.h"
#include "writing/writing_help.h"

#include <QLabel>

#include <cstdlib>

void TForm1::FormCreate()
{
    // The design colours, before any colour file can replace them.
    State.ColorScheme.BackgroundColor = open_->editor()->backgroundColourValue();
    State.ColorScheme.KeywordColor = open_->editor()->tokenColourValue(TokenKind::Keyword);
    State.ColorScheme.CommentColor = open_->editor()->tokenColourValue(TokenKind::Comment);
    State.ColorScheme.NumberColor = open_->editor()->tokenColourValue(TokenKind::Number);
    State.ColorScheme.StringColor = open_->editor()->tokenColourValue(TokenKind::String);
    State.ColorScheme.TextColor = open_->editor()->textColourValue();

    State.VexaBinderFound = false;
    State.InterpreterFound = false;
    State.BinderPath.clear();
    State.InterpreterPath.clear();

    UpdateStatusLine();

    // The files beside the program are read from its directory by name, whatever
    // directory is current.
    programDirectory_ = directoryPart(environment_.programPath);
    State.HomeDir = homeDirectory();
    State.WorkingDir = enterProgramDirectory(environment_.programPath);

    Memo1->clearText();

    // A keyword file that exists but cannot be read throws here and ends start-up.
    const std::string keywords = programDirectory_ + "keywords.txt";
    if (isExistingFile(keywords))
        Keywords = KeywordList::fromFileBytes(readFileBytes(keywords));
    else
        showInformation(this, "Keywords.txt not found!");

    DiscoverTools();
    // The editor's own short reference of the keywords, for F1.
    if (const std::string reference = programDirectory_ + "keyword_reference.txt"; isExistingFile(reference)) {
        try {
            keywordHelp_->setReference(KeywordReference::fromFileBytes(readFileBytes(reference)));
        } catch (const Failure&) {
            // F1 then says that it knows nothing of a word.
        }
    }

    State.ConfigDir = configDirectory(ApplicationTitle);
    writing_->readOptions(State.ConfigDir);
    const std::string lastDocument = ReadLastDocumentFile();
    readRecentFiles();

    // Work recovered from an editor that ended without saving it is not replaced by
    // the documents named for start-up.
    if (!offerRecoveredWork(this, *open_)) {
        // A document named on the command line takes the remembered one's place: that
        // one is only checked (and told of when it cannot be read), not read in.
        const bool replaced = !environment_.arguments.empty();
        if (!lastDocument.empty() && replaced)
            checkStartupDocument(lastDocument);
        else if (!lastDocument.empty())
            loadStartupDocument(lastDocument);
        if (replaced)
            loadStartupDocument(environment_.arguments.front());
    }

    EnableToolCommands();

    loadStartupColours();

    // Said once, beside the status line: which interpreter F5 will use.
    if (!foundInterpreter_.empty())
        notice_->say(QStringLiteral("F5 runs programs with %1, found on the search path.")
                         .arg(QString::fromStdString(displayableText(foundInterpreter_))));
}

void TForm1::loadStartupColours()
{
    const std::string path = programDirectory_ + std::string(ColourFileName);
    if (!isExistingFile(path))
        return;
    if (ReadColorFile(path, State.ColorScheme))
        ApplyColorScheme();
    else
        showInformation(this, sloadcolourerror);
}

void TForm1::setColorScheme(const ColorScheme& scheme)
{
    State.ColorScheme = scheme;
}

void TForm1::ApplyColorScheme()
{
    const ::ColorScheme& scheme = State.ColorScheme;
    open_->editor()->setBackgroundColourValue(scheme.BackgroundColor);
    open_->editor()->setTokenColourValue(TokenKind::Keyword, scheme.KeywordColor);
    open_->editor()->setTokenColourValue(TokenKind::Comment, scheme.CommentColor);
    open_->editor()->setTokenColourValue(TokenKind::Number, scheme.NumberColor);
    open_->editor()->setTokenColourValue(TokenKind::String, scheme.StringColor);
    open_->editor()->setTextColourValue(scheme.TextColor);
}

void TForm1::loadStartupDocument(const std::string& path)
{
    // A large document is read while the window shows how far it got.
    if (!isVisible() && Document::opensInBackground(path))
        show();
    open_->document()->open(path, [this, path](const Document::Outcome& outcome) {
        runCommand(this, [&] {
            if (outcome.kind == Document::Outcome::Kind::Done) {
                rememberRecentFile(path);
                return;
            }
            // Given up, as if no document had been loaded, without a word.
            if (outcome.kind == Document::Outcome::Kind::Failed)
                showInformation(this, "Error reading file: " + path);
            // As if no document had been loaded: an empty untitled document.
            open_->document()->clear();
            setToolCommandEnabled(ToolCommandKind::Run, false);
            setToolCommandEnabled(ToolCommandKind::Make, false);
        });
    });
}

void TForm1::checkStartupDocument(const std::string& path)
{
    try {
        InputFile file(path);
        char first = 0;
        file.read(&first, 1);
    } catch (const Failure&) {
        showInformation(this, "Error reading file: " + path);
    }
}

void TForm1::DiscoverTools()
{
    struct Tool {
        std::string_view fileName;
        std::string& path;
        bool& found;
    };
    const Tool tools[] = {
        {InterpreterFileName, State.InterpreterPath, State.InterpreterFound},
        {VexaBinderFileName, State.VexaBinderPath, State.VexaBinderFound},
        {BinderFileName, State.BinderPath, State.BinderFound},
    };
    // Beside the program first; an installed program, in a folder of the system's,
    // finds its tools on the search path.
    const char* searchPath = std::getenv("PATH");
    for (const Tool& tool : tools) {
        const std::string name = findToolFile(programDirectory_, tool.fileName);
        const std::string path = !name.empty() ? programDirectory_ + name
                                 : searchPath ? findToolOnPath(tool.fileName, searchPath)
                                              : std::string();
        if (path.empty())
            continue;
        tool.path = path;
        tool.found = true;
    }
    // No vornicbasic: the BASIC interpreters Debian packages that run a script given to
    // them, found on the search path, the first in the editor's order.
    if (State.InterpreterPath.empty() && searchPath && environment_.findKnownInterpreters)
        for (const KnownInterpreter& known : knownInterpreters()) {
            const std::string path = findToolOnPath(known.name, searchPath);
            if (path.empty())
                continue;
            State.InterpreterPath = path;
            State.InterpreterFound = true;
            foundInterpreter_ = path;
            break;
        }
    interpreterChanged();
}

void TForm1::interpreterChanged()
{
    const KnownInterpreter* known = recognisedInterpreter(State.InterpreterPath);
    InterpreterWords words;
    if (known)
        words = interpreterWords(*known, programDirectory_);
    colouredWords_ = KeywordList::combined(Keywords, words.keywords);
    open_->recolour();
    keywordHelp_->setManual(known ? QString::fromUtf8(known->name.data(), static_cast<qsizetype>(known->name.size())) : QString(),
                            std::move(words.manual), std::move(words.sections));
}

void TForm1::EnableToolCommands()
{
    enableToolCommandByRule(ToolCommandKind::Run);
    enableToolCommandByRule(ToolCommandKind::Make);
}

bool TForm1::enableToolCommandByRule(ToolCommandKind command)
{
    const bool named = !open_->document()->currentFile().empty() && !State.InterpreterPath.empty();
    // Make needs a binder, or an interpreter that binds scripts itself (yabasic).
    const bool allowed = command == ToolCommandKind::Run ? named : named && toolRuns_->canMakeExecutable();
    if (allowed)
        setToolCommandEnabled(command, true);
    return allowed;
}

void TForm1::setToolPath(Tool tool, const std::string& path)
{
    switch (tool) {
    case Tool::Interpreter:
        State.InterpreterPath = path;
        interpreterChanged();
        break;
    case Tool::Binder:
        State.BinderPath = path;
        break;
    case Tool::VexaBinder:
        State.VexaBinderPath = path;
        break;
    }
}

void TForm1::reportJournalProblem(const std::string& reason)
{
    // Said once a run, beside the status line: a box would take the keys typed next.
    if (journalProblemShown_)
        return;
    journalProblemShown_ = true;
    const QString text = QStringLiteral("Unsaved work is not kept for recovery after a crash: save often.");
    journalWarning_->setText(text);
    journalWarning_->setToolTip(QString::fromStdString(displayableText(reason)));
    journalWarning_->setAccessibleName(text);
    journalWarning_->setAccessibleDescription(QString::fromStdString(displayableText(reason)));
    journalWarning_->show();
}
