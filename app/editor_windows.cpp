// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/editor_windows.h"

#include "about_window/unit3.h"
#include "colour_window/unit4.h"
#include "main_window/unit1.h"
#include "paths_window/unit2.h"

// Builds the main window first, since the others receive its pointer, then gives it theirs;
// ownership stays with the unique_ptrs here.
EditorWindows::EditorWindows(StartupEnvironment environment)
    : form1(std::make_unique<TForm1>(std::move(environment))),
      form2(std::make_unique<TForm2>(form1.get())),
      form3(std::make_unique<TForm3>(form1.get())),
      form4(std::make_unique<TForm4>(form1.get()))
{
    form1->setSecondaryWindows(form2.get(), form3.get(), form4.get());
}

EditorWindows::~EditorWindows()
{
    // A Qt parent deletes its children: with form1 gone first, form3 would be deleted twice.
    form4.reset();
    form3.reset();
    form2.reset();
    form1.reset();
}
