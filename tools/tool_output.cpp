// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/tool_output.h"

#include "tools/output_blocks.h"

#include <cstring>
#include <functional>

namespace {

// Converts piece after piece into one text.
class LineEndConverter {
public:
    explicit LineEndConverter(std::string& text) : text_(text) {}

    void add(std::string_view piece)
    {
        const char* position = piece.data();
        const char* const end = position + piece.size();
        if (afterCarriageReturn_ && position < end) {
            if (*position == '\n')
                ++position; // the LF of a CR LF split between pieces
            afterCarriageReturn_ = false;
        }
        // Output rarely holds a CR: look for the next one only after passing the last.
        const char* carriageReturn = find(position, end, '\r');
        while (position < end) {
            const char* lineFeed = find(position, carriageReturn, '\n');
            const char* lineEnd = lineFeed < carriageReturn ? lineFeed : carriageReturn;
            if (lineEnd > position) {
                text_.append(position, lineEnd);
                lineOpen_ = true;
            }
            if (lineEnd == end)
                break;
            text_ += "\r\n";
            lineOpen_ = false;
            position = lineEnd + 1;
            if (*lineEnd == '\r') {
                if (position == end)
                    afterCarriageReturn_ = true;
                else if (*position == '\n')
                    ++position;
                carriageReturn = find(position, end, '\r');
            }
        }
    }

    void finish()
    {
        if (lineOpen_)
            text_ += "\r\n";
    }

private:
    // The first `byte` in [from, to), or `to`.
    static const char* find(const char* from, const char* to, char byte)
    {
        if (from >= to)
            return to;
        const void* found = std::memchr(from, byte, static_cast<std::size_t>(to - from));
        return found ? static_cast<const char*>(found) : to;
    }

    std::string& text_;
    bool afterCarriageReturn_ = false;
    bool lineOpen_ = false;
};

// The text of `total` bytes that `feed` hands over piece by piece, in order, to the
// function it is given.
template <typename Feed>
std::string convertedText(std::size_t total, Feed&& feed)
{
    std::string text;
    if (total == 0)
        return text;
    // Room for the worst case (every byte a line end), so the text is never moved while
    // it grows; only the pages written to become resident.
    text.reserve(2 * total + 2);
    adviseHugePages(text.data(), text.capacity());
    LineEndConverter converter(text);
    feed(std::function<void(std::string_view)>([&converter](std::string_view piece) { converter.add(piece); }));
    converter.finish();
    return text;
}

} // namespace

std::string toolOutputText(std::string_view bytes)
{
    return toolOutputText(std::vector<std::string_view>{bytes});
}

std::string toolOutputText(OutputBlocks&& blocks)
{
    return convertedText(blocks.size(), [&blocks](const auto& add) { blocks.drain(add); });
}

std::string toolOutputText(const std::vector<std::string_view>& pieces)
{
    std::size_t total = 0;
    for (std::string_view piece : pieces)
        total += piece.size();
    return convertedText(total, [&pieces](const auto& add) {
        for (std::string_view piece : pieces)
            add(piece);
    });
}
