// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/journal/journal_reader.h"

#include "document/journal/edited_text.h"
#include "toolkit/crc32c.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The journal's bytes, mapped rather than copied; and the document's file, when the
// edits apply to it.
struct RecoveryStorage {
    const char* mapped = nullptr;
    std::size_t mappedSize = 0;
    std::unique_ptr<char[]> baseFile;
    std::unique_ptr<EditedText> text;
    ~RecoveryStorage()
    {
        if (mapped)
            ::munmap(const_cast<char*>(mapped), mappedSize);
    }
};

bool mapWhole(int fd, RecoveryStorage& storage)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (info.st_size == 0)
        return true;
    void* at = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (at == MAP_FAILED)
        return false;
    storage.mapped = static_cast<const char*>(at);
    storage.mappedSize = static_cast<std::size_t>(info.st_size);
    return true;
}

bool readWhole(int fd, std::unique_ptr<char[]>& into, std::size_t size)
{
    into.reset(new char[size]);
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::pread(fd, into.get() + filled, size - filled, static_cast<off_t>(filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

// The document's file, when it still is the one the journal began from.
std::optional<std::string_view> readBaseFile(const JournalBase& base, std::unique_ptr<char[]>& into)
{
    if (!base.fileIdentity)
        return std::nullopt;
    const int fd = ::open(base.documentPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    const std::size_t size = static_cast<std::size_t>(base.fileIdentity->size);
    const bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && fileIdentityOf(info) == *base.fileIdentity;
    const bool read = same && readWhole(fd, into, size);
    ::close(fd);
    if (!read || crc32c(0, std::string_view(into.get(), size)) != base.fileChecksum)
        return std::nullopt;
    return std::string_view(into.get(), size);
}

} // namespace

JournalRead readJournal(int fd)
{
    JournalRead result;
    auto storage = std::make_shared<RecoveryStorage>();
    if (!mapWhole(fd, *storage))
        return result;
    const std::vector<JournalRecord> records =
        scanJournalRecords(std::string_view(storage->mapped ? storage->mapped : "", storage->mappedSize));

    // The header first: without it nothing else can be made sense of.
    if (records.empty() || records.front().kind != journal::HeaderRecord)
        return result;
    const std::optional<JournalHeader> header = parseJournalHeader(records.front().payload);
    if (!header)
        return result;
    RecoveredWork& work = result.work;
    work.base = header->base;
    work.lastEdit = header->began;
    work.wholeLength = records.front().end;

    // The base: copied into the journal, or else the document's file if unchanged.
    std::optional<std::string_view> base;
    std::size_t first = 1;
    if (records.size() > 1 && records[1].kind == journal::BaseRecord) {
        base = records[1].payload;
        work.wholeLength = records[1].end;
        first = 2;
    } else {
        base = readBaseFile(work.base, storage->baseFile);
        if (!base) {
            // The file changed before it was copied in, or (untitled) the text the
            // edits apply to was never written whole.
            if (work.base.fileIdentity)
                result.outcome = JournalOutcome::BaseLost;
            return result;
        }
    }

    storage->text = std::make_unique<EditedText>(*base);
    for (std::size_t i = first; i < records.size(); ++i) {
        const JournalRecord& record = records[i];
        const std::optional<JournalEditView> edit =
            record.kind == journal::EditRecord ? parseEditRecord(record.payload) : std::nullopt;
        if (!edit || !storage->text->apply(edit->position, edit->removed, edit->inserted))
            break;
        work.lastEdit = std::max(work.lastEdit, edit->time);
        work.wholeLength = record.end;
    }

    if (!work.base.documentPath.empty()) {
        const std::optional<FileIdentity> now = fileIdentity(work.base.documentPath);
        work.fileChanged = !now || !work.base.fileIdentity || *now != *work.base.fileIdentity;
    }
    work.text = storage->text->parts();
    work.storage = storage;
    result.outcome = JournalOutcome::Recovered;
    return result;
}
