// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/gui/menu_names_spoken.h"

#include "toolkit/gui/spoken_notice.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// Connects each menu already in the bar, and recursively its submenus, to one shared notice; a
// menu added after the call is not connected by it.
void sayName(QMenu* menu, SpokenNotice* notice)
{
    QObject::connect(menu, &QMenu::aboutToShow, notice, [menu, notice] {
        // The title is read at each opening, so a renamed menu speaks its new name; "&File" gives
        // "File menu".
        notice->say(QStringLiteral("%1 menu").arg(menu->menuAction()->text().remove(QLatin1Char('&'))));
    });
    QObject::connect(menu, &QMenu::aboutToHide, notice, [notice] { notice->hide(); });
    for (QAction* action : menu->actions())
        if (action->menu())
            sayName(action->menu(), notice);
}

} // namespace

void sayMenuNames(QMenuBar* bar, SpokenNotice* notice)
{
    for (QAction* action : bar->actions())
        if (action->menu())
            sayName(action->menu(), notice);
}
