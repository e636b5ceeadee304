// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// Turns what a tool printed into the text the output pane shows: every line end
// (CR LF, a lone CR, a lone LF) becomes CR LF, and output that does not end with a line
// end gets one. LF CR is two line ends. No other byte is changed; no output gives no text.
std::string toolOutputText(std::string_view bytes);
