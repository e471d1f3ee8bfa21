#include "lib/io/output_block.h"

#include <algorithm>
#include <cstring>

#include "lib/io/bytes.h"

namespace vorl {

namespace {

constexpr Char kLineFeed = '\n';
constexpr Char kCarriageReturn = '\r';
constexpr Char kSpace = ' ';

// Encodings in which every character below 128 is the one byte of its own value and
// writing it changes no state: all but UTF-16 (two bytes) and ISO-2022 (whose escapes
// move the shift state).
bool writesAsciiAsItself(CharEncoding encoding) {
    switch (encoding) {
        case CharEncoding::Utf16le:
        case CharEncoding::Utf16be:
        case CharEncoding::Utf16:
        case CharEncoding::Iso2022:
            return false;
        default:
            return true;
    }
}

// True when every character is below 128 and none is a line feed: each is then the one
// byte of its own value. One pass without branches, so that it costs little per character.
bool isPlainRun(const Char* chars, std::uint32_t count) {
    Char special = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        special |= (chars[i] & ~Char{0x7F}) | static_cast<Char>(chars[i] == kLineFeed);
    return special == 0;
}

}  // namespace

OutputBlock::OutputBlock(OutputStream& stream)
    : stream_(stream),
      asciiAsItself_(writesAsciiAsItself(stream.encoding)),
      lowByte_(stream.encoding == CharEncoding::Raw || stream.encoding == CharEncoding::Ascii ||
               stream.encoding == CharEncoding::Latin1) {}

void OutputBlock::handOver() {
    if (used_ > 0) emitBytes(stream_.sink, bytes_, used_);
    used_ = 0;
}

void OutputBlock::write(const Char* chars, std::uint32_t count) {
    if (!asciiAsItself_) {
        for (std::uint32_t i = 0; i < count; ++i) writeChar(chars[i], stream_);
        return;
    }
    const std::int32_t newline = stream_.newline;
    const bool utf8 = stream_.encoding == CharEncoding::Utf8;
    std::size_t used = used_;
    auto put = [&](Char byte) {
        if (used == kSize) {
            emitBytes(stream_.sink, bytes_, used);
            used = 0;
        }
        bytes_[used++] = static_cast<unsigned char>(byte);
    };
    if (isPlainRun(chars, count)) {
        // The common case: every character is its own byte. Copied in pieces of what the
        // store can take.
        for (std::uint32_t i = 0; i < count;) {
            if (used == kSize) {
                emitBytes(stream_.sink, bytes_, used);
                used = 0;
            }
            const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(count - i, kSize - used));
            unsigned char* to = bytes_ + used;
            const Char* from = chars + i;
            for (std::uint32_t k = 0; k < n; ++k) to[k] = static_cast<unsigned char>(from[k]);
            used += n;
            i += n;
        }
        used_ = used;
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const Char c = chars[i];
        if (c == kLineFeed) {
            // The line end convention, as writeChar applies it.
            if (newline == 1) put(kCarriageReturn);
            put(newline == 2 ? kCarriageReturn : kLineFeed);
        } else if (c < 128 || lowByte_) {
            put(c & 0xFF);
        } else if (utf8) {
            // writeChar's UTF-8 case: the same encoder, nothing for the values it refuses,
            // the replacement character for those beyond every UTF-8 form.
            unsigned char sequence[6];
            int length = 0;
            const bool valid = encodeUtf8(c, sequence, nullptr, length);
            if (length == 0) {
                put(0xEF);
                put(0xBF);
                put(0xBD);
            } else if (valid) {
                for (int k = 0; k < length; ++k) put(sequence[k]);
            }
        } else {
            // The tables of the other encodings stay with the stream; what went before
            // must reach the sink first.
            if (used > 0) emitBytes(stream_.sink, bytes_, used);
            used = 0;
            writeChar(c, stream_);
        }
    }
    used_ = used;
}

void OutputBlock::writeSpaces(std::uint32_t count) {
    if (!asciiAsItself_) {
        for (std::uint32_t i = 0; i < count; ++i) writeChar(kSpace, stream_);
        return;
    }
    while (count > 0) {
        if (used_ == kSize) handOver();
        const std::size_t n = std::min<std::size_t>(count, kSize - used_);
        std::memset(bytes_ + used_, static_cast<int>(kSpace), n);
        used_ += n;
        count -= static_cast<std::uint32_t>(n);
    }
}

void writeChars(const Char* chars, std::uint32_t count, OutputStream& stream) {
    OutputBlock block(stream);
    block.write(chars, count);
}

void writeSpaces(std::uint32_t count, OutputStream& stream) {
    OutputBlock block(stream);
    block.writeSpaces(count);
}

}  // namespace vorl
