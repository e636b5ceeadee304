// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/journal/journal_format.h"

#include "toolkit/crc32c.h"

#include <chrono>

namespace {

// Version 1 had no reservations and no snapshots, and its base came right after the
// header; version 2 had no records of many edits. Both read the same.
constexpr std::uint32_t FormatVersion = 3;
// `parseJournalHeader` takes versions from this one to `FormatVersion` and refuses the rest;
// raising it would turn away work left in older journals.
constexpr std::uint32_t OldestVersion = 1;
// Version, time, has-file flag, device, inode, size, seconds, nanoseconds, checksum,
// path length; the path follows.
constexpr std::size_t HeaderFixed = 4 + 8 + 1 + 5 * 8 + 4 + 8;
// Position, bytes removed, time; the inserted bytes follow.
constexpr std::size_t EditFixed = 24;
// Offset and time; the edits follow.
constexpr std::size_t ManyEditsFixed = 16;

} // namespace

// Wall clock time, because it is stored in the journal and read by a later run, where a steady
// clock's count would mean nothing. It can jump when the clock is set, so it does not prove the
// order of records.
std::int64_t journalClockMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Lowest byte first on any machine: 0x01020304 is written as 04 03 02 01. `getU32` and `getU64`
// rely on this order.
void putU32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void putU64(std::string& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The caller must have made sure that 8 bytes follow `at`; nothing is checked here.
std::uint64_t getU64(std::string_view bytes, std::size_t at)
{
    std::uint64_t value = 0;
    // Goes from the highest byte down. The cast to `unsigned char` is needed because `char` may be
    // signed: a byte 0xFF would otherwise widen to all ones and spoil the bytes above it.
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::uint32_t getU32(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// One byte of kind, then 8 of payload length. `scanJournalRecords` reads the length at offset 1,
// so the two must change together.
std::string journalRecordPrefix(char kind, std::uint64_t payloadLength)
{
    std::string prefix(1, kind);
    putU64(prefix, payloadLength);
    return prefix;
}

// The checksum covers the prefix and the payload, starting at `start` because `out` may already
// hold other records. `payload` must not be a view into `out`, which may move as it grows.
void appendJournalRecord(std::string& out, char kind, std::string_view payload)
{
    const std::size_t start = out.size();
    out += journalRecordPrefix(kind, payload.size());
    out += payload;
    putU32(out, crc32c(0, std::string_view(out).substr(start)));
}

// The fields go out in the order whose offsets `parseJournalHeader` has written in as numbers; a
// field added or moved here must be moved there too.
std::string journalStart(const JournalBase& base, std::int64_t began)
{
    std::string payload;
    putU32(payload, FormatVersion);
    putU64(payload, static_cast<std::uint64_t>(began));
    payload += static_cast<char>(base.fileIdentity ? 1 : 0);
    // Without an identity, zeros are written in its place, so the later fields keep their offsets;
    // the flag before them tells the two cases apart.
    const FileIdentity identity = base.fileIdentity.value_or(FileIdentity{});
    putU64(payload, identity.device);
    putU64(payload, identity.inode);
    putU64(payload, identity.size);
    putU64(payload, static_cast<std::uint64_t>(identity.modifiedSeconds));
    putU64(payload, static_cast<std::uint64_t>(identity.modifiedNanoseconds));
    putU32(payload, base.fileChecksum);
    putU64(payload, base.documentPath.size());
    payload += base.documentPath;
    std::string start(journal::Magic);
    appendJournalRecord(start, journal::HeaderRecord, payload);
    return start;
}

// The length of the inserted text is not stored: it is what remains of the payload after the 24
// fixed bytes. A plain removal has a payload of exactly 24.
void appendEditRecord(std::string& out, const JournalEdit& edit)
{
    std::string payload;
    payload.reserve(EditFixed + edit.inserted.size());
    putU64(payload, edit.position);
    putU64(payload, edit.removed);
    putU64(payload, static_cast<std::uint64_t>(edit.time));
    payload += edit.inserted;
    appendJournalRecord(out, journal::EditRecord, payload);
}

void appendManyEditsRecord(std::string& out, std::uint64_t offset, const TextEdits& edits, std::int64_t time)
{
    // Put together in place: the edits' bytes are copied once.
    const std::size_t start = out.size();
    out.reserve(start + journal::RecordPrefix + ManyEditsFixed + edits.encoded().size() + journal::RecordTrailer);
    // The length goes out before the payload exists, so it must equal exactly what the next three
    // lines append. The result has the same form as a record from `appendJournalRecord`.
    out += journalRecordPrefix(journal::ManyEditsRecord, ManyEditsFixed + edits.encoded().size());
    putU64(out, offset);
    putU64(out, static_cast<std::uint64_t>(time));
    out += edits.encoded();
    putU32(out, crc32c(0, std::string_view(out).substr(start)));
}

// Walks the records from the start and returns those before the first torn or damaged one. The
// payloads are views into `bytes`, which must outlive them; the last member of each is the offset
// just past its record.
std::vector<JournalRecord> scanJournalRecords(std::string_view bytes)
{
    using namespace journal;
    std::vector<JournalRecord> records;
    if (bytes.substr(0, Magic.size()) != Magic)
        return records;
    // The length of a base the last record vouched for.
    bool reserved = false;
    std::uint64_t reservedLength = 0;
    for (std::size_t at = Magic.size(); at + RecordPrefix + RecordTrailer <= bytes.size();) {
        // The loop's condition keeps this subtraction from wrapping. Lengths are compared with
        // `room` before being added to anything, so a garbage length cannot overflow `end`.
        const std::size_t room = bytes.size() - at - RecordPrefix - RecordTrailer;
        // The record after a reservation is measured by the reserved length, not by its own
        // prefix, which may not have been written. Reserving 1000 bytes thus lets the scan step
        // over an unfinished base and still read the edits behind it.
        if (reserved) {
            const std::uint64_t length = reservedLength;
            reserved = false;
            if (length > room)
                break; // torn
            const std::size_t end = at + RecordPrefix + static_cast<std::size_t>(length);
            // A base counts only if its kind, its length and its checksum all agree. Otherwise a
            // `SkippedRecord` with no payload takes its place, so the caller can tell that the
            // base is lacking.
            const bool whole = bytes[at] == BaseRecord && getU64(bytes, at + 1) == length &&
                               crc32c(0, bytes.substr(at, end - at)) == getU32(bytes, end);
            if (whole)
                records.push_back({BaseRecord, bytes.substr(at + RecordPrefix, static_cast<std::size_t>(length)), end + RecordTrailer});
            else
                records.push_back({SkippedRecord, {}, end + RecordTrailer});
            at = end + RecordTrailer;
            continue;
        }
        const std::uint64_t length = getU64(bytes, at + 1);
        if (length > room)
            break; // torn
        const std::size_t end = at + RecordPrefix + static_cast<std::size_t>(length);
        // Unlike a reserved base, a damaged record ends the scan: its length is covered by the
        // same checksum, so where the next one starts is unknown.
        if (crc32c(0, bytes.substr(at, end - at)) != getU32(bytes, end))
            break; // damaged
        const std::string_view payload = bytes.substr(at + RecordPrefix, static_cast<std::size_t>(length));
        records.push_back({bytes[at], payload, end + RecordTrailer});
        if (bytes[at] == ReservationRecord) {
            if (payload.size() != 8)
                break;
            reserved = true;
            reservedLength = getU64(payload, 0);
        }
        at = end + RecordTrailer;
    }
    return records;
}

// The size is tested first, as the reads at fixed offsets below need all 65 fixed bytes.
std::optional<JournalHeader> parseJournalHeader(std::string_view payload)
{
    if (payload.size() < HeaderFixed || getU32(payload, 0) < OldestVersion || getU32(payload, 0) > FormatVersion)
        return std::nullopt;
    JournalHeader header;
    header.began = static_cast<std::int64_t>(getU64(payload, 4));
    if (payload[12]) {
        header.base.fileIdentity = FileIdentity{getU64(payload, 13), getU64(payload, 21), getU64(payload, 29),
                                                static_cast<std::int64_t>(getU64(payload, 37)),
                                                static_cast<std::int64_t>(getU64(payload, 45))};
    }
    header.base.fileChecksum = getU32(payload, 53);
    // The path must fill the rest exactly: a payload of 77 bytes needs a stored length of 12. Both
    // a shorter and a longer path are refused.
    if (getU64(payload, 57) != payload.size() - HeaderFixed)
        return std::nullopt;
    header.base.documentPath = std::string(payload.substr(HeaderFixed));
    return header;
}

// Exactly 8 bytes, the only size `scanJournalRecords` accepts for a reservation.
std::string reservationPayload(std::uint64_t baseLength)
{
    std::string payload;
    putU64(payload, baseLength);
    return payload;
}

// The inserted text is a view into `payload`, not a copy, so it is valid only as long as the
// journal's bytes are. Whether the position lies within the text is not checked here.
std::optional<JournalEditView> parseEditRecord(std::string_view payload)
{
    if (payload.size() < EditFixed)
        return std::nullopt;
    return JournalEditView{getU64(payload, 0), getU64(payload, 8), static_cast<std::int64_t>(getU64(payload, 16)),
                           payload.substr(EditFixed)};
}

// Only the 16 fixed bytes are checked; the encoded edits are handed on as they stand, as a view
// into `payload`.
std::optional<JournalManyEditsView> parseManyEditsRecord(std::string_view payload)
{
    if (payload.size() < ManyEditsFixed)
        return std::nullopt;
    return JournalManyEditsView{getU64(payload, 0), static_cast<std::int64_t>(getU64(payload, 8)),
                                payload.substr(ManyEditsFixed)};
}
