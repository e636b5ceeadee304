// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Gives a secondary window its fixed size (height first, then width) and puts its
// top-left corner on the centre of its parent, the main window. Where a text of the
// window needs more room than its design gives it at the font it has now, the window
// and its controls grow evenly (room_for_text.h). The secondary
// windows call it from their resize handlers, which also run when they are first shown.
// A window that would not fit on its screen is kept on it (see keepOnScreen).
void PlaceSecondaryWindow(QWidget* window, int width, int height);

// Moves a top-level window that does not fit in the part of its screen the desktop
// leaves free (its title bar counted) into it, and only if still needed makes it
// smaller; a window that fits stays exactly where it is.
void keepOnScreen(QWidget* window);
