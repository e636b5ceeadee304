// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/gui/menu_style.h"

// Answers one style hint itself, so that menus let disabled items become active, and leaves the
// others to the proxied style.
int MenusReachDisabledItems::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                       QStyleHintReturn* returnData) const
{
    if (hint == SH_Menu_AllowActiveAndDisabled)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
