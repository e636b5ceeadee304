// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes read as a recovery journal. The reader must never crash,
// hang or read out of bounds, whatever a file holds (tests/fuzz/run-fuzzers.sh).
#include "document/journal/journal_reader.h"

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const int fd = ::memfd_create("journal", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    const JournalRead read = readJournal(fd);
    if (read.outcome == JournalOutcome::Recovered) {
        // Every part of the text can be read.
        std::uint64_t sum = 0;
        for (const std::string_view part : read.work.text)
            for (const char c : part)
                sum += static_cast<unsigned char>(c);
        if (sum == 1)
            ::getpid();
        if (read.work.wholeLength > size)
            __builtin_trap();
    }
    return 0;
}
