// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/text_edits.h"

namespace {

// Packs edits into one byte string and walks it back. add() writes each edit as a gap and two
// sides; Reader undoes that, and reversed(), appliedTo() and decode() all run on Reader. Gaps and
// repeated sides lean on the edit before, so the bytes can only be read in order from the start.
void putNumber(std::string& out, std::uint64_t value)
{
    // Low seven bits go first, the top bit marking that more follow: 300 becomes 0xAC 0x02.
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}

bool getNumber(const char*& at, const char* end, std::uint64_t& value)
{
    value = 0;
    // Fails when the bytes run out, or after ten of them, before a byte without the top bit.
    for (int shift = 0; at < end && shift < 64; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

// One side of an edit: its length, and whether it is the side before's bytes again (its
// bytes follow unless it is).
bool getSide(const char*& at, const char* end, std::string_view& side)
{
    std::uint64_t word = 0;
    if (!getNumber(at, end, word))
        return false;
    const std::uint64_t length = word >> 1;
    // The low bit is the repeat flag: three new bytes are written as 6, the same three again as 7.
    if (word & 1)
        return side.size() == length; // the side before's bytes
    // Checked before the view is made, so a damaged length cannot reach past the end.
    if (length > static_cast<std::uint64_t>(end - at))
        return false;
    side = std::string_view(at, static_cast<std::size_t>(length));
    at += length;
    return true;
}

} // namespace

void TextEdits::add(std::uint64_t position, std::string_view removed, std::string_view inserted)
{
    const bool first = count_ == 0;
    if (first)
        start_ = position;
    // After an edit at 10 that removes 3 bytes, one at 20 is stored as 7.
    putNumber(encoded_, position - (first ? 0 : end_));
    // The views of the sides before are taken before the bytes grow (which may move them).
    const std::string_view removedBefore(encoded_.data() + lastRemovedAt_, lastRemovedLength_);
    const bool sameRemoved = !first && !removed.empty() && removed == removedBefore;
    const std::string_view insertedBefore(encoded_.data() + lastInsertedAt_, lastInsertedLength_);
    const bool sameInserted = !first && !inserted.empty() && inserted == insertedBefore;
    putNumber(encoded_, (static_cast<std::uint64_t>(removed.size()) << 1) | (sameRemoved ? 1 : 0));
    if (!sameRemoved) {
        // A repeat leaves these offsets on the earlier copy, so a long run of equal edits shares
        // one.
        lastRemovedAt_ = encoded_.size();
        lastRemovedLength_ = removed.size();
        encoded_ += removed;
    }
    putNumber(encoded_, (static_cast<std::uint64_t>(inserted.size()) << 1) | (sameInserted ? 1 : 0));
    if (!sameInserted) {
        lastInsertedAt_ = encoded_.size();
        lastInsertedLength_ = inserted.size();
        encoded_ += inserted;
    }
    end_ = position + removed.size();
    growth_ += static_cast<std::int64_t>(inserted.size()) - static_cast<std::int64_t>(removed.size());
    ++count_;
}

bool TextEdits::Reader::next(Edit& edit)
{
    if (at_ >= end_)
        return false;
    std::uint64_t gap = 0;
    if (!getNumber(at_, end_, gap) || !getSide(at_, end_, removed_) || !getSide(at_, end_, inserted_)) {
        // Jumping to the end makes later calls fail too; broken_ tells this from a normal finish.
        at_ = end_;
        broken_ = true;
        return false;
    }
    edit.position = position_ + gap;
    edit.removed = removed_;
    edit.inserted = inserted_;
    position_ = edit.position + removed_.size();
    return true;
}

TextEdits TextEdits::reversed() const
{
    TextEdits back;
    std::int64_t growth = 0;
    Reader edits = reader();
    for (Edit edit; edits.next(edit);) {
        // Positions must be those of the changed text: if 3 bytes at 10 became 5, an edit at 20 is
        // undone at 22.
        back.add(static_cast<std::uint64_t>(static_cast<std::int64_t>(edit.position) + growth), edit.inserted, edit.removed);
        growth += static_cast<std::int64_t>(edit.inserted.size()) - static_cast<std::int64_t>(edit.removed.size());
    }
    return back;
}

std::string TextEdits::appliedTo(std::string_view text) const
{
    std::string out;
    out.reserve(static_cast<std::size_t>(static_cast<std::int64_t>(text.size()) + growth_));
    std::size_t copied = 0;
    Reader edits = reader();
    for (Edit edit; edits.next(edit);) {
        // Copies the untouched text since the last edit, which relies on ascending positions.
        out.append(text.substr(copied, static_cast<std::size_t>(edit.position) - copied));
        out += edit.inserted;
        copied = static_cast<std::size_t>(edit.position) + edit.removed.size();
    }
    out.append(text.substr(std::min(copied, text.size())));
    return out;
}

bool TextEdits::decode(std::string_view encoded, TextEdits& into)
{
    into = TextEdits();
    Reader edits(encoded);
    for (Edit edit; edits.next(edit);) {
        // A gap is never negative, so this catches one so large that the sum wraps round.
        if (into.count_ > 0 && edit.position < into.end_)
            return false;
        // Adding afresh rebuilds the totals and side offsets along with the bytes.
        into.add(edit.position, edit.removed, edit.inserted);
    }
    return edits.whole();
}
