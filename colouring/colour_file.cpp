// SPDX-License-Identifier: GPL-3.0-or-later
#include "colouring/colour_file.h"

#include "toolkit/atomic_file.h"
#include "toolkit/failure.h"
#include "toolkit/file_bytes.h"

#include <array>
#include <cstdint>
#include <exception>
#include <vector>

namespace {

// Reads and writes a scheme's six colours as text, one number to a line. For reading, a source
// delivers blocks, ColourFileReader hands them out byte by byte, and readValue feeds one token to
// a TokenConverter; parseColourFile stores the result in the next field and skips the rest of the
// line. Writing goes through colourFileText, and fieldsOf gives both directions the same order.
// Bad numbers and caught errors end as a false result, not as an exception.
constexpr unsigned char EndOfFileByte = 26;

// Converts a token byte by byte, so that a token of any length (a gigabyte of
// leading zeros, say) needs no copy of it.
class TokenConverter {
public:
    // A byte that is no sign is tried as a prefix and then as a digit, by falling through the
    // cases. The stage moves on before the byte is tested, so one sign and one prefix are accepted
    // at most: "+-5" fails. After a failure the remaining bytes are ignored.
    void take(unsigned char byte)
    {
        if (failed_)
            return;
        switch (stage_) {
        case Stage::Sign:
            stage_ = Stage::Prefix;
            if (byte == '+' || byte == '-') {
                negative_ = byte == '-';
                return;
            }
            [[fallthrough]];
        case Stage::Prefix:
            stage_ = Stage::Digits;
            if (byte == '$' || byte == 'x' || byte == 'X') {
                base_ = 16;
                return;
            }
            if (byte == '%') {
                base_ = 2;
                return;
            }
            if (byte == '&') {
                base_ = 8;
                return;
            }
            if (byte == '0') {
                leadingZeroOnly_ = true; // could still be the prefix "0x"
                addDigit(0);
                return;
            }
            [[fallthrough]];
        case Stage::Digits:
            // In "0x1F" the zero was first counted as a digit. Clearing the count makes a bare
            // "0x" fail for want of digits, while 1F goes on to give 31. magnitude_ is still 0
            // here and needs no reset.
            if (leadingZeroOnly_ && (byte == 'x' || byte == 'X')) {
                leadingZeroOnly_ = false;
                base_ = 16;
                digits_ = 0;
                return;
            }
            leadingZeroOnly_ = false;
            const int digit = digitValue(byte);
            if (digit < 0 || digit >= base_) {
                failed_ = true;
                return;
            }
            addDigit(static_cast<unsigned>(digit));
            return;
        }
    }

    // An empty token, a lone sign and a lone prefix all have no digits and give nothing.
    std::optional<ColourValue> result() const
    {
        if (failed_ || digits_ == 0)
            return std::nullopt;
        if (base_ == 10) {
            if (negative_)
                return static_cast<ColourValue>(-static_cast<std::int64_t>(magnitude_));
            // addDigit lets 2147483648 through for either sign, because "-2147483648" is valid;
            // without the minus it is one too large and is refused here.
            if (magnitude_ > 2147483647u)
                return std::nullopt;
            return static_cast<ColourValue>(magnitude_);
        }
        // A 32-bit pattern taken as a signed value, negated (modulo 2^32) for "-".
        const std::uint32_t pattern = static_cast<std::uint32_t>(magnitude_);
        return static_cast<ColourValue>(negative_ ? 0u - pattern : pattern);
    }

private:
    enum class Stage { Sign, Prefix, Digits };

    static int digitValue(unsigned char byte)
    {
        if (byte >= '0' && byte <= '9')
            return byte - '0';
        if (byte >= 'a' && byte <= 'f')
            return byte - 'a' + 10;
        if (byte >= 'A' && byte <= 'F')
            return byte - 'A' + 10;
        return -1;
    }

    // The limit is tested after each digit and a failure stops further ones, so the 64-bit
    // magnitude cannot overflow however long the token is. Leading zeros leave it at 0.
    void addDigit(unsigned digit)
    {
        ++digits_;
        magnitude_ = magnitude_ * static_cast<unsigned>(base_) + digit;
        const std::uint64_t limit = base_ == 10 ? 2147483648u : 4294967295u;
        if (magnitude_ > limit)
            failed_ = true;
    }

    Stage stage_ = Stage::Sign;
    int base_ = 10;
    bool negative_ = false;
    bool leadingZeroOnly_ = false;
    bool failed_ = false;
    std::uint64_t digits_ = 0;
    std::uint64_t magnitude_ = 0;
};

// The colour file's bytes, read in blocks; byte 26 counts as the end of the file.
class ColourFileReader {
public:
    // Keeps a reference to the source, which must outlive the reader.
    explicit ColourFileReader(const ColourFileSource& source) : source_(source) {}

    // The next byte without taking it, or -1 at the end of the file.
    int peek()
    {
        if (position_ == filled_ && !fill())
            return -1;
        const unsigned char byte = static_cast<unsigned char>(buffer_[position_]);
        // The byte is not taken, so each later peek() finds it again and also returns -1.
        if (byte == EndOfFileByte) {
            ended_ = true;
            return -1;
        }
        return byte;
    }
    // Call it only after peek() has returned a byte: there is no check here, and stepping past
    // filled_ would defeat the refill test in peek().
    void advance() { ++position_; }

private:
    bool fill()
    {
        if (ended_)
            return false;
        filled_ = source_(buffer_.data(), buffer_.size());
        position_ = 0;
        ended_ = filled_ == 0;
        return !ended_;
    }

    const ColourFileSource& source_;
    std::vector<char> buffer_ = std::vector<char>(64 * 1024);
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
};

// Passes over the rest of a line and its line end (LF, CR LF or a lone CR).
void skipRestOfLine(ColourFileReader& reader)
{
    for (int byte = reader.peek(); byte >= 0; byte = reader.peek()) {
        reader.advance();
        if (byte == '\n')
            return;
        if (byte == '\r') {
            // This peek() may load the next block, so a CR LF pair split between two blocks still
            // counts as one line end.
            if (reader.peek() == '\n')
                reader.advance();
            return;
        }
    }
}

// Reads the next value: 0 at the end of the file, nothing when its token does not convert.
std::optional<ColourValue> readValue(ColourFileReader& reader)
{
    int byte = reader.peek();
    while (byte >= 0 && byte <= ' ') {
        reader.advance();
        byte = reader.peek();
    }
    // The end of the file is no error: with four values in the file, StringColor and TextColor
    // become 0 and the parse still succeeds.
    if (byte < 0)
        return 0;
    TokenConverter converter;
    while (byte > ' ') {
        converter.take(static_cast<unsigned char>(byte));
        reader.advance();
        byte = reader.peek();
    }
    return converter.result();
}

// The six fields in the file's order.
template <typename Scheme>
auto fieldsOf(Scheme& scheme)
{
    // This order is the file format; changing it would assign the colours of existing files to the
    // wrong elements. A const scheme yields pointers to const.
    return std::array{&scheme.BackgroundColor, &scheme.KeywordColor, &scheme.CommentColor,
                      &scheme.NumberColor,     &scheme.StringColor,  &scheme.TextColor};
}

} // namespace

std::optional<ColourValue> convertColourToken(std::string_view token)
{
    TokenConverter converter;
    for (const char byte : token)
        converter.take(static_cast<unsigned char>(byte));
    return converter.result();
}

bool parseColourFile(const ColourFileSource& source, ColorScheme& scheme)
{
    try {
        ColourFileReader reader(source);
        const auto fields = fieldsOf(scheme);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const std::optional<ColourValue> value = readValue(reader);
            // Fields stored before the bad value keep what was read; the load button relies on
            // this.
            if (!value)
                return false;
            *fields[i] = *value;
            // What follows the sixth value is never looked at.
            if (i + 1 < fields.size())
                skipRestOfLine(reader);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Special negative values are written as plain decimals, which the converter reads back unchanged.
std::string colourFileText(const ColorScheme& scheme)
{
    std::string text;
    for (const ColourValue* field : fieldsOf(scheme)) {
        text += std::to_string(*field);
        text += "\r\n";
    }
    return text;
}

bool ReadColorFile(const std::string& path, ColorScheme& scheme)
{
    try {
        // If opening throws a Failure, parsing has not begun and the scheme is untouched.
        InputFile file(path);
        return parseColourFile([&file](char* buffer, std::size_t capacity) { return file.read(buffer, capacity); }, scheme);
    } catch (const Failure&) {
        return false;
    }
}

bool WriteColorFile(const std::string& path, const ColorScheme& scheme)
{
    try {
        writeFileAtomically(path, colourFileText(scheme));
        return true;
    } catch (const Failure&) {
        return false;
    }
}
