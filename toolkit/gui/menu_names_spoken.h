// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QMenuBar;
class SpokenNotice;

// The menus of a menu bar, and the menus inside them, say their name as they open, as
// menus do in the desktop's other programs: "File menu" goes to `notice` just before the
// menu shows, so that a screen reader speaks it before the menu's first item (however the
// menu opens: F10, Alt and its letter, Left and Right along the bar, the mouse). The
// notice shows the name while the menu is open, and goes when it closes.
void sayMenuNames(QMenuBar* bar, SpokenNotice* notice);
