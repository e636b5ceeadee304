// SPDX-License-Identifier: GPL-3.0-or-later
// Search for text that occurs only at the end of a document, against memmem over the
// same bytes lower-cased in advance (the physical limit), in the same run.
//   bench_search FILE
#include "bench_timing.h"

#include "editor/text/text_search.h"
#include "toolkit/file_bytes.h"

#include <QString>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const std::string text = readFileBytes(argv[1]);
    // The last 24 bytes, in capitals: found only at the very end.
    const std::string tail = text.substr(text.size() - 24);
    const std::string needle = QString::fromUtf8(tail.data(), qsizetype(tail.size())).toUpper().toStdString();
    std::string lowered = text;
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    const std::string loweredNeedle = QString::fromUtf8(tail.data(), qsizetype(tail.size())).toLower().toStdString();

    std::size_t foundAt = 0;
    const double ours = bestSeconds(3, [&] {
        const auto match = findIgnoringCase(text, 0, needle);
        foundAt = match ? match->first : 0;
    });
    const void* limitAt = nullptr;
    const double limit = bestSeconds(3, [&] {
        limitAt = memmem(lowered.data(), lowered.size(), loweredNeedle.data(), loweredNeedle.size());
    });
    std::printf("search_s=%.3f memmem_lowered_s=%.3f ratio=%.1f found_at_end=%s\n", ours, limit, ours / limit,
                foundAt == text.size() - tail.size() && limitAt ? "yes" : "no");
    return 0;
}
