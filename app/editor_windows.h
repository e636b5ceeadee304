// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "main_window/editor_state.h"

#include <memory>

class TForm1;
class TForm2;
class TForm3;
class TForm4;

// The program's four windows, created in their order (the main window's start-up runs
// before the other three exist) and wired together. The program and its tests both
// start the editor through this.
class EditorWindows {
public:
    explicit EditorWindows(StartupEnvironment environment);
    // The secondary windows go before the main window they belong to.
    ~EditorWindows();
    EditorWindows(const EditorWindows&) = delete;
    EditorWindows& operator=(const EditorWindows&) = delete;

    std::unique_ptr<TForm1> form1; // main window
    std::unique_ptr<TForm2> form2; // paths
    std::unique_ptr<TForm3> form3; // about
    std::unique_ptr<TForm4> form4; // colour options
};
