// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

// A picture drawn at 1x as `path` and at 2x beside it as `name@2x.png`: the icon hands
// out whichever suits the screen it is drawn on, so it stays sharp on any scale. The
// files are read when the picture is first drawn, not when the icon is made.
QIcon pictureAtBothScales(const QString& path);
