// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "about_window/unit3.h"
#include "colour_window/unit4.h"
#include "main_window/unit1.h"
#include "paths_window/unit2.h"

#include <memory>

// The four windows, created in the program's order.
struct EditorWindows {
    explicit EditorWindows(StartupEnvironment environment)
        : form1(std::make_unique<TForm1>(std::move(environment))),
          form2(std::make_unique<TForm2>(form1.get())),
          form3(std::make_unique<TForm3>(form1.get())),
          form4(std::make_unique<TForm4>(form1.get()))
    {
        // The other three take form1's pointer when they are built, so form1 can only be given
        // theirs once all four exist.
        form1->setSecondaryWindows(form2.get(), form3.get(), form4.get());
    }
    ~EditorWindows()
    {
        // Newest first: form1 goes last, as the others were built with a pointer to it.
        form4.reset();
        form3.reset();
        form2.reset();
        form1.reset();
    }

    // Members are initialised in declaration order, so form1 must stay first.
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm3> form3;
    std::unique_ptr<TForm4> form4;
};
