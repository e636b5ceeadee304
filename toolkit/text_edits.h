// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Many edits of one text made at once (every match of a Replace All, the leading blanks of
// many lines), kept in space that grows with what they change, not with the text: each
// edit puts `inserted` in the place of `removed` at a position. Edits are added in order of
// position, none overlapping the one before, and their positions are of the text before
// any of them. Both sides of every edit are kept, so that the same edits also take the
// text back (reversed()).
//
// Each edit is a few bytes: the distance from the end of the one before, then each side as
// its length (the same bytes as the edit before's side, when they are, cost no more) and
// its bytes, the numbers as 7-bit groups (LEB128). encoded() is that stream, which the
// recovery journal keeps as it is.
class TextEdits {
public:
    struct Edit {
        std::uint64_t position; // in the text before the edits
        std::string_view removed;
        std::string_view inserted;
    };

    // Appends an edit; `position` is at or after the end of the one before.
    void add(std::uint64_t position, std::string_view removed, std::string_view inserted);

    std::size_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Where the first edit starts and the last one ends, in the text before them.
    std::uint64_t start() const { return start_; }
    std::uint64_t end() const { return end_; }
    // How many bytes longer the text becomes (less than 0: shorter).
    std::int64_t growth() const { return growth_; }

    // The edits in order.
    class Reader {
    public:
        explicit Reader(std::string_view encoded) : at_(encoded.data()), end_(encoded.data() + encoded.size()) {}
        // The next edit; false after the last, or at bytes that are not a whole edit.
        bool next(Edit& edit);
        // Whether the bytes read were whole edits.
        bool whole() const { return !broken_; }

    private:
        const char* at_;
        const char* end_;
        std::uint64_t position_ = 0; // the end of the edit before, in the text before
        std::string_view removed_;
        std::string_view inserted_;
        bool broken_ = false;
    };
    Reader reader() const { return Reader(encoded_); }

    // The edits that take the text after these back to the text before them.
    TextEdits reversed() const;
    // `text` (the whole text before the edits) with the edits made.
    std::string appliedTo(std::string_view text) const;

    // The edits as bytes, and edits read back from such bytes (nothing when they are not
    // whole edits).
    const std::string& encoded() const { return encoded_; }
    static bool decode(std::string_view encoded, TextEdits& into);

private:
    std::string encoded_;
    std::size_t count_ = 0;
    std::uint64_t start_ = 0;
    std::uint64_t end_ = 0;
    std::int64_t growth_ = 0;
    // The sides of the last edit, as offsets of their bytes in encoded_.
    std::size_t lastRemovedAt_ = 0, lastRemovedLength_ = 0;
    std::size_t lastInsertedAt_ = 0, lastInsertedLength_ = 0;
};
