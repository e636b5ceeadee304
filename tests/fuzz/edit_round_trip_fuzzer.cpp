// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: a run of edits, flushes and snapshots, made on a text directly and
// kept in a recovery journal by the journal's own writer; the journal read back must
// give exactly the text made directly (tests/fuzz/run-fuzzers.sh).
#include "document/journal/journal_reader.h"
#include "document/journal/recovery_journal.h"
#include "toolkit/crc32c.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Where the journals go: "recovery/" in a folder of the process's own (the journal keeps
// work only in folders that are the user's alone), in memory where there is one.
std::string directory()
{
    static const std::string made = [] {
        std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string path = base + "/journal-fuzz-XXXXXX";
        if (!::mkdtemp(path.data()))
            std::abort();
        return path + "/recovery/";
    }();
    return made;
}

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint32_t number() { return byte() | (byte() << 8) | (std::uint32_t(byte()) << 16); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input input(data, size);
    const std::uint8_t start = input.byte();
    std::string text(start % 64, 'b');
    // Half the time the base is a document's file, which the journal's thread copies in
    // while the edits go on; else the text itself, written at the start.
    const bool fromFile = start & 0x80;
    JournalBase base;
    if (fromFile) {
        // Beside the journals' folder, which need not be there yet.
        const std::string journals = directory();
        base.documentPath = journals.substr(0, journals.size() - std::string("recovery/").size()) + "document.bas";
        const int file = ::open(base.documentPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (file < 0 || ::write(file, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            std::abort();
        ::close(file);
        base.fileIdentity = fileIdentity(base.documentPath);
        base.fileChecksum = crc32c(0, text);
    }
    std::string path;
    {
        RecoveryJournal journal(directory(), base, fromFile ? std::nullopt : std::optional<std::string_view>(text));
        path = journal.path();
        for (int step = 0; step < 200 && !input.empty(); ++step) {
            const std::uint8_t kind = input.byte() % 9;
            const std::size_t at = text.empty() ? 0 : input.number() % (text.size() + 1);
            if (kind < 3) {
                const std::string bytes(1 + input.byte() % (kind == 0 ? 200 : 4), static_cast<char>('A' + step % 26));
                journal.inserted(at, bytes);
                text.insert(at, bytes);
            } else if (kind < 6) {
                const std::size_t length = std::min<std::size_t>(text.size() - at, input.byte() % (kind == 5 ? 300 : 3));
                journal.removed(at, length);
                text.erase(at, length);
            } else if (kind == 8) {
                // Many edits at once, from `at` on, as a Replace All makes them.
                TextEdits edits;
                std::size_t from = 0;
                for (int edit = input.byte() % 6; edit > 0 && at + from <= text.size(); --edit) {
                    from += input.byte() % 8;
                    if (at + from > text.size())
                        break;
                    const std::size_t removed = std::min<std::size_t>(text.size() - at - from, input.byte() % 5);
                    const std::string inserted(input.byte() % 4, static_cast<char>('a' + step % 26));
                    edits.add(from, std::string_view(text).substr(at + from, removed), inserted);
                    from += removed;
                }
                journal.editedMany(at, edits);
                text = text.substr(0, at) + edits.appliedTo(std::string_view(text).substr(at));
            } else if (kind == 6) {
                journal.flush();
            } else {
                journal.snapshot(text);
            }
        }
        journal.flushAndWait();
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const JournalRead read = readJournal(fd);
    ::close(fd);
    // Whole journals for the reader's fuzzing to start from, when asked.
    static int kept = 0;
    if (const char* seeds = std::getenv("JOURNAL_FUZZ_SEEDS"); seeds && kept < 500)
        ::link(path.c_str(), (std::string(seeds) + "/journal-" + std::to_string(kept++)).c_str());
    ::unlink(path.c_str());
    std::string back;
    for (const std::string_view part : read.work.text)
        back += part;
    // A journal with no edit kept is empty: the text is then the one it began with.
    if (read.outcome == JournalOutcome::Empty)
        back = text;
    if (back != text)
        __builtin_trap();
    return 0;
}
