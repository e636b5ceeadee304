// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QApplication;

// Gives the application its title and icon.
void configureApplication(QApplication& application);
