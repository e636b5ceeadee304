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

bool readAt(int fd, char* into, std::size_t size, std::uint64_t offset)
{
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::pread(fd, into + filled, size - filled, static_cast<off_t>(offset + filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

// Whether the file starts with a journal's magic and a header record it can read:
// looked at before anything else of the file is.
bool startsLikeAJournal(int fd, std::uint64_t size)
{
    const std::size_t first = static_cast<std::size_t>(std::min<std::uint64_t>(size, journal::Magic.size() + journal::HeaderRecordLimit));
    std::string start(first, '\0');
    if (!readAt(fd, start.data(), first, 0))
        return false;
    const std::vector<JournalRecord> records = scanJournalRecords(start);
    return !records.empty() && records.front().kind == journal::HeaderRecord &&
           parseJournalHeader(records.front().payload).has_value();
}

// The document's file, when it still holds the bytes the journal began from (its
// modification time may have changed: touching a file changes no byte of it).
std::optional<std::string_view> readBaseFile(const JournalBase& base, std::unique_ptr<char[]>& into)
{
    if (!base.fileIdentity)
        return std::nullopt;
    const int fd = ::open(base.documentPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    const std::size_t size = static_cast<std::size_t>(base.fileIdentity->size);
    bool read = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) == size;
    if (read) {
        into.reset(new char[std::max<std::size_t>(size, 1)]);
        read = readAt(fd, into.get(), size, 0);
    }
    ::close(fd);
    if (!read || crc32c(0, std::string_view(into.get(), size)) != base.fileChecksum)
        return std::nullopt;
    return std::string_view(into.get(), size);
}

// Many edits at once, all or none: none when they are not whole edits or do not all lie
// within the text.
bool applyManyEdits(EditedText& text, const JournalManyEditsView& many)
{
    TextEdits::Reader check(many.edits);
    std::uint64_t end = 0;
    for (TextEdits::Edit edit; check.next(edit);)
        end = edit.position + edit.removed.size();
    if (!check.whole() || many.offset > text.size() || end > text.size() - many.offset)
        return false;
    std::int64_t growth = 0;
    TextEdits::Reader edits(many.edits);
    for (TextEdits::Edit edit; edits.next(edit);) {
        const auto at = static_cast<std::uint64_t>(static_cast<std::int64_t>(many.offset + edit.position) + growth);
        if (!text.apply(at, edit.removed.size(), edit.inserted))
            return false;
        growth += static_cast<std::int64_t>(edit.inserted.size()) - static_cast<std::int64_t>(edit.removed.size());
    }
    return true;
}

} // namespace

JournalRead readJournal(int fd)
{
    JournalRead result;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
        return result;
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    if (!startsLikeAJournal(fd, fileSize))
        return result;
    auto storage = std::make_shared<RecoveryStorage>();
    void* at = ::mmap(nullptr, static_cast<std::size_t>(fileSize), PROT_READ, MAP_PRIVATE, fd, 0);
    if (at == MAP_FAILED)
        return result;
    storage->mapped = static_cast<const char*>(at);
    storage->mappedSize = static_cast<std::size_t>(fileSize);
    const std::vector<JournalRecord> records = scanJournalRecords(std::string_view(storage->mapped, storage->mappedSize));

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

    // The edits since the last snapshot, and what they apply to.
    std::optional<std::string_view> base;
    std::optional<std::string_view> snapshot;
    // Each edit record, one edit or many.
    struct Step {
        std::optional<JournalEditView> one;
        std::optional<JournalManyEditsView> many;
    };
    std::vector<Step> edits;
    std::vector<std::uint64_t> editStarts; // where each edit's record begins
    for (std::size_t i = 1; i < records.size(); ++i) {
        const JournalRecord& record = records[i];
        if (record.kind == journal::EditRecord || record.kind == journal::ManyEditsRecord) {
            Step step;
            if (record.kind == journal::EditRecord)
                step.one = parseEditRecord(record.payload);
            else
                step.many = parseManyEditsRecord(record.payload);
            if (!step.one && !step.many)
                break;
            edits.push_back(step);
            editStarts.push_back(records[i - 1].end);
            work.wholeLength = record.end;
            continue;
        }
        if (record.kind == journal::BaseRecord) {
            if (!base)
                base = record.payload;
        } else if (record.kind == journal::SnapshotRecord) {
            snapshot = record.payload;
            edits.clear();
            editStarts.clear();
        } else if (record.kind != journal::ReservationRecord && record.kind != journal::SkippedRecord) {
            break;
        }
        work.wholeLength = record.end;
    }

    // Begun, but no edit was kept: no work to give back, unless its base is text that
    // no file holds (a document already modified when the journal began).
    if (!snapshot && edits.empty() && (work.base.fileIdentity || !base || base->empty())) {
        result.outcome = JournalOutcome::Empty;
        return result;
    }
    std::optional<std::string_view> start = snapshot ? snapshot : base;
    work.selfContained = start.has_value();
    if (!start) {
        start = readBaseFile(work.base, storage->baseFile);
        if (!start) {
            // The file changed before its bytes were kept, or (untitled) the text the
            // edits apply to was never written whole.
            if (work.base.fileIdentity)
                result.outcome = JournalOutcome::BaseLost;
            return result;
        }
    }

    storage->text = std::make_unique<EditedText>(*start);
    for (std::size_t i = 0; i < edits.size(); ++i) {
        const bool fits = edits[i].one ? storage->text->apply(edits[i].one->position, edits[i].one->removed,
                                                              edits[i].one->inserted)
                                       : applyManyEdits(*storage->text, *edits[i].many);
        if (!fits) {
            // What follows an edit that does not fit is not the document's; a base
            // after it goes with it.
            work.wholeLength = editStarts[i];
            work.selfContained = false;
            break;
        }
        work.lastEdit = std::max(work.lastEdit, edits[i].one ? edits[i].one->time : edits[i].many->time);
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
