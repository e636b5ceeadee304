// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Gives a secondary window its fixed size (height first, then width) and puts its
// top-left corner on the centre of its parent, the main window. The secondary
// windows call it from their resize handlers, which also run when they are first shown.
void PlaceSecondaryWindow(QWidget* window, int width, int height);
