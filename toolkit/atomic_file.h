// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/file_identity.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Replaces a file's contents so that it is never left half-written: the bytes go to a
// new file beside it, which is flushed to disk and then renamed over the old one. A
// path that is a symbolic link writes the link's target; the old file's permissions
// (and, where allowed, owner) carry over; a new file gets the usual permissions.
// Throws Failure, with the old file untouched, when the bytes cannot be written, the
// file is read-only, or the path names something other than a regular file. Returns
// the identity of the file written.
FileIdentity writeFileAtomically(const std::string& path, std::string_view bytes);

// The same in steps, for a caller that checks the bytes before they replace the file:
// begun (the new file made beside the old one), written (from any one thread at a
// time), finished (flushed to disk) and only then committed (renamed over the old file).
// Until the commit the old file is untouched; a writer destroyed before it removes the
// new file. Every step throws Failure as writeFileAtomically does.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Appends bytes. They are handed to the system from buffers of the writer's own,
    // and the checksum is taken of those buffers: it covers exactly the bytes written,
    // whatever happens to `bytes` meanwhile. Many megabytes are copied and checksummed
    // by a second thread while this one writes the buffer before, and go straight to
    // the disk (O_DIRECT) where the file system takes that, else through the page
    // cache with its write-back started as they go. `written`, when given, is told the
    // bytes written so far, now and then, on the calling thread.
    void write(std::string_view bytes, const std::function<void(std::uint64_t written)>& written = {});
    // CRC-32C and count of the bytes written so far.
    std::uint32_t checksum() const { return checksum_; }
    std::uint64_t size() const { return size_; }
    // Flushes the new file to disk; its identity, which it keeps once committed.
    FileIdentity finish();
    // Renames the new file over the old one and flushes the folder.
    void commit();
    // The same for a caller that must not replace a file another program changed: the
    // old file is asked about at the moment it is replaced, where it then is
    // (`unchanged` is given that path). Where the system can, the new and the old file
    // change places in one step and the old one, looked at where it went, is put back
    // when `unchanged` says no; elsewhere the old file is looked at just before the
    // rename. An old file that is gone is written again, as long as no other file takes
    // its name meanwhile. False, with the old file in place and the new one still to
    // commit or drop, when `unchanged` said no.
    bool commitIfUnchanged(const std::function<bool(const std::string& replaced)>& unchanged);

private:
    std::string path_;      // as given, for messages
    std::string target_;    // the file finally written (links followed)
    std::string temporary_; // the new file, until committed
    int fd_ = -1;
    std::uint32_t checksum_ = 0;
    std::uint64_t size_ = 0;
    std::unique_ptr<char[]> buffer_;
    bool direct_ = false;        // the file takes O_DIRECT writes now
    bool directRefused_ = false; // and does not any more (or never did)
    std::uint64_t writtenBack_ = 0; // write-back asked for the bytes before this

    void writeInSteps(std::string_view bytes, const std::function<void(std::uint64_t)>& written);
    void writeInPipeline(std::string_view bytes, const std::function<void(std::uint64_t)>& written);
    void writeChunk(std::string_view chunk);
    void setDirect(bool on);
    void startWriteBack();
    void syncFolder() const;
};

// Removes what saves of the file at `path` left beside it when the process writing them
// ended before the end (a kill during a save): their new files, named after the file
// and the process, where that process no longer runs. A save does this first.
void removeStaleTemporaries(const std::string& path);

// Creates a directory and any missing parents. Throws Failure when it cannot.
void createDirectories(const std::string& directory);
