// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Turns what a tool printed into the text the output pane shows: every line end
// (CR LF, a lone CR, a lone LF) becomes CR LF, and output that does not end with a line
// end gets one. LF CR is two line ends. No other byte is changed; no output gives no text.
std::string toolOutputText(std::string_view bytes);

// The same for output held in pieces, taken as one run of bytes (a CR at the end of
// one piece and an LF at the start of the next are one line end).
std::string toolOutputText(const std::vector<std::string_view>& pieces);

class OutputBlocks;
// The same for collected blocks, which are given back to the system as they are
// converted: the text and the blocks together never hold much more than the output once.
std::string toolOutputText(OutputBlocks&& blocks);
