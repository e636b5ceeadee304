// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/file_identity.h"
#include "toolkit/text_edits.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The recovery journal's format. One file per modified document:
//
//   "TBJRNL01", then records, each: kind (1 byte), payload length (8 bytes), payload,
//   CRC-32C of the kind, the length and the payload (4 bytes); numbers little-endian.
//   H  header, always first: format version, the time it began, the document's path
//      (empty: untitled), and the document's file as it was loaded or last saved
//      (device, inode, size, modification time, CRC-32C of its bytes), when it has one
//   E  an edit: position, bytes removed there, the time, then the bytes inserted there
//   B  the base: the text the first edit applies to. Right after the header when the
//      editor had it at hand; else copied in from the document's file later, after
//      whatever edits came first, so that edits never wait for a large copy
//   R  a reservation: the length of the B record that follows it. The B record is
//      written while edits go on after it; a reader skips it, by the length the R record
//      vouches for, while it is incomplete
//   S  a snapshot: the whole text at that point; the edits before it no longer count
//   M  many edits made at once (a Replace All, say): the position they are counted from,
//      the time, then the edits as TextEdits encodes them (toolkit/text_edits.h), each
//      with its position, the bytes it removed and those it inserted; applied all or
//      none. Written from format version 3 on; journals of versions 1 and 2 have none
//
// The text is the last snapshot with the edits after it; without one, the base with
// every edit. Without a base in the journal, the base is the document's file when it
// still holds the same bytes (its size and CRC-32C). A reader takes whole records from
// the start and stops at the first torn or damaged one (but for a reserved base), so a
// journal cut anywhere gives back the edits up to its last whole record.

namespace journal {

inline constexpr std::string_view Magic = "TBJRNL01";
inline constexpr char HeaderRecord = 'H';
inline constexpr char BaseRecord = 'B';
inline constexpr char EditRecord = 'E';
inline constexpr char ReservationRecord = 'R';
inline constexpr char SnapshotRecord = 'S';
inline constexpr char ManyEditsRecord = 'M';
// A reserved base that a reader skips: incomplete, or damaged.
inline constexpr char SkippedRecord = 0;
// The most a header record can take: its fixed fields and the longest path.
inline constexpr std::size_t HeaderRecordLimit = 9 + 65 + 4096 + 4;
// Kind and payload length before a payload, its CRC-32C after it.
inline constexpr std::size_t RecordPrefix = 9;
inline constexpr std::size_t RecordTrailer = 4;

} // namespace journal

// What a journal's edits apply to.
struct JournalBase {
    std::string documentPath;                 // empty while the document is untitled
    std::optional<FileIdentity> fileIdentity; // the document's file as loaded or last saved
    std::uint32_t fileChecksum = 0;           // CRC-32C of that file's bytes
};

// One edit: at a position, `removed` bytes went and `inserted` went in.
struct JournalEdit {
    std::uint64_t position = 0;
    std::uint64_t removed = 0;
    std::string inserted;
    std::int64_t time = 0; // milliseconds since the epoch
};

std::int64_t journalClockMilliseconds();

// Encoding.
void putU32(std::string& out, std::uint32_t value);
void putU64(std::string& out, std::uint64_t value);
std::uint32_t getU32(std::string_view bytes, std::size_t at);
std::uint64_t getU64(std::string_view bytes, std::size_t at);

// The kind and length that open a record.
std::string journalRecordPrefix(char kind, std::uint64_t payloadLength);
// Appends a whole record.
void appendJournalRecord(std::string& out, char kind, std::string_view payload);
// The start of a new journal: the magic and the header record.
std::string journalStart(const JournalBase& base, std::int64_t began);
// An edit record.
void appendEditRecord(std::string& out, const JournalEdit& edit);
// A record of many edits at once, counted from `offset`.
void appendManyEditsRecord(std::string& out, std::uint64_t offset, const TextEdits& edits, std::int64_t time);

// A record found in a journal's bytes.
struct JournalRecord {
    char kind;
    std::string_view payload;
    std::uint64_t end; // offset just after it
};
// The whole records from the start of a journal's bytes (after the magic), up to the
// first torn or damaged one. A reserved base that is incomplete or damaged is given as
// a SkippedRecord with no payload. Empty when the bytes do not start with the magic.
std::vector<JournalRecord> scanJournalRecords(std::string_view bytes);

// A header record's payload read back.
struct JournalHeader {
    JournalBase base;
    std::int64_t began = 0;
};
std::optional<JournalHeader> parseJournalHeader(std::string_view payload);

// A reservation record's payload.
std::string reservationPayload(std::uint64_t baseLength);

// An edit record's payload read back; nothing when it is too short to be one. The
// inserted bytes are a view into the payload.
struct JournalEditView {
    std::uint64_t position;
    std::uint64_t removed;
    std::int64_t time;
    std::string_view inserted;
};
std::optional<JournalEditView> parseEditRecord(std::string_view payload);
// A record of many edits read back: where they are counted from, when, and their bytes
// (a view into the payload, for TextEdits::Reader).
struct JournalManyEditsView {
    std::uint64_t offset;
    std::int64_t time;
    std::string_view edits;
};
std::optional<JournalManyEditsView> parseManyEditsRecord(std::string_view payload);
