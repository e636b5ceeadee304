// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QApplication;

// Gives the application its title and icon, and keeps its keys with its windows while
// dialogs come and go.
void configureApplication(QApplication& application);
