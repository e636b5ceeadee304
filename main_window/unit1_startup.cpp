// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's start-up handler and the rules it shares with the commands.
#include "main_window/unit1.h"

#include "colouring/colour_file.h"
#include "document/document.h"
#include "editor/output_pane.h"
#include "editor/source_editor.h"
#include "main_window/resource_strings.h"
#include "toolkit/application_names.h"
#include "toolkit/failure.h"
#include "toolkit/file_bytes.h"
#include "toolkit/folders.h"
#include "toolkit/gui/command_guard.h"
#include "toolkit/gui/message_boxes.h"
#include "toolkit/working_directory.h"
#include "tools/tool_files.h"

#include <QAction>
#include <QToolButton>

#include <cstdlib>

void TForm1::FormCreate()
{
    // The design colours, before any colour file can replace them.
    State.ColorScheme.BackgroundColor = SynMemo1->backgroundColourValue();
    State.ColorScheme.KeywordColor = SynMemo1->tokenColourValue(TokenKind::Keyword);
    State.ColorScheme.CommentColor = SynMemo1->tokenColourValue(TokenKind::Comment);
    State.ColorScheme.NumberColor = SynMemo1->tokenColourValue(TokenKind::Number);
    State.ColorScheme.StringColor = SynMemo1->tokenColourValue(TokenKind::String);
    State.ColorScheme.TextColor = SynMemo1->textColourValue();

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

    State.ConfigDir = configDirectory(ApplicationTitle);
    const std::string lastDocument = ReadLastDocumentFile();

    // Work recovered from an editor that ended without saving it is not replaced by
    // the documents named for start-up.
    if (!offerRecoveredWork()) {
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
    SynMemo1->setBackgroundColourValue(scheme.BackgroundColor);
    SynMemo1->setTokenColourValue(TokenKind::Keyword, scheme.KeywordColor);
    SynMemo1->setTokenColourValue(TokenKind::Comment, scheme.CommentColor);
    SynMemo1->setTokenColourValue(TokenKind::Number, scheme.NumberColor);
    SynMemo1->setTokenColourValue(TokenKind::String, scheme.StringColor);
    SynMemo1->setTextColourValue(scheme.TextColor);
}

void TForm1::loadStartupDocument(const std::string& path)
{
    // A large document is read while the window shows how far it got.
    if (!isVisible() && Document::opensInBackground(path))
        show();
    document_->open(path, [this, path](const Document::Outcome& outcome) {
        runCommand(this, [&] {
            if (outcome.kind == Document::Outcome::Kind::Done)
                return;
            // Given up, as if no document had been loaded, without a word.
            if (outcome.kind == Document::Outcome::Kind::Failed)
                showInformation(this, "Error reading file: " + path);
            // As if no document had been loaded: an empty untitled document.
            document_->clear();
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
}

void TForm1::EnableToolCommands()
{
    enableToolCommandByRule(ToolCommandKind::Run);
    enableToolCommandByRule(ToolCommandKind::Make);
}

bool TForm1::enableToolCommandByRule(ToolCommandKind command)
{
    const bool named = !document_->currentFile().empty() && !State.InterpreterPath.empty();
    const bool allowed = command == ToolCommandKind::Run ? named : named && !State.BinderPath.empty();
    if (allowed)
        setToolCommandEnabled(command, true);
    return allowed;
}

void TForm1::setToolCommandEnabled(ToolCommandKind command, bool enabled)
{
    const bool run = command == ToolCommandKind::Run;
    (run ? speedRunApp : speedCompile)->setEnabled(enabled);
    (run ? menuRunApp : menuCompile)->setEnabled(enabled);
    // Running in the console goes with running.
    if (run) {
        speedRunConsole->setEnabled(enabled);
        menuRunConsole->setEnabled(enabled);
    }
}

void TForm1::setToolPath(Tool tool, const std::string& path)
{
    switch (tool) {
    case Tool::Interpreter:
        State.InterpreterPath = path;
        break;
    case Tool::Binder:
        State.BinderPath = path;
        break;
    case Tool::VexaBinder:
        State.VexaBinderPath = path;
        break;
    }
}
