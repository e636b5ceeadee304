// SPDX-License-Identifier: GPL-3.0-or-later
// Building the keyword list from a file of many lines, in ascending, descending and
// shuffled order: the time must not depend on the order.
//   bench_keywords FILE   (each line of FILE is one entry)
#include "colouring/keyword_list.h"
#include "toolkit/file_bytes.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Only ASCII letters change, as 'a' (97) to 'A' (65); bytes from 0x80 up pass through, whatever
// the locale.
unsigned char upper(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

// Neither of "Print" and "PRINT" is less than the other, so a sort treats them as equal.
bool lessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return upper(static_cast<unsigned char>(x)) < upper(static_cast<unsigned char>(y));
    });
}

// The last line gets its "\n" too, so each order of the same lines gives a file of the same size.
std::string joined(const std::vector<std::string>& lines)
{
    std::string file;
    for (const std::string& line : lines)
        file += line + "\n";
    return file;
}

// The median of five builds, in seconds.
double medianBuild(const std::string& file, std::size_t& entries)
{
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        // The list is a temporary, so the time covers its destruction as well as its building.
        entries = KeywordList::fromFileBytes(file).entries().size();
        times.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const std::string text = readFileBytes(argv[1]);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        lines.emplace_back(text, start, end - start);
        // "\r\n" counts as one break, a lone "\r" or "\n" as another. For "A\r\nB" the starts are
        // 0, 3 and 5, the last past the size of 4, which ends the loop. With no break left, end is
        // the size, still a valid position for compare.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    std::vector<std::string> ascending = lines;
    std::stable_sort(ascending.begin(), ascending.end(), lessIgnoringCase);
    const std::vector<std::string> descending(ascending.rbegin(), ascending.rend());
    std::vector<std::string> shuffled = lines;
    // The fixed seed repeats the same shuffle in each run.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(1));

    std::size_t entries = 0;
    const double up = medianBuild(joined(ascending), entries);
    const double down = medianBuild(joined(descending), entries);
    const double mixed = medianBuild(joined(shuffled), entries);
    const double slowest = std::max({up, down, mixed});
    const double fastest = std::min({up, down, mixed});
    // A spread near 1 means the order made little difference; entries is the count from the
    // shuffled build, the last to set it.
    std::printf("lines=%zu entries=%zu ascending_s=%.3f descending_s=%.3f shuffled_s=%.3f spread=%.2f\n", lines.size(),
                entries, up, down, mixed, slowest / fastest);
    return 0;
}
