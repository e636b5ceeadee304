// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// "Line: 12 Column: 5 File: /home/ann/demo.bas"; line and column count from 1, the
// file name is empty for an untitled document.
std::string statusLineText(long line, long column, std::string_view currentFile);
