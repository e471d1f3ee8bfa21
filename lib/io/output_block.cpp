#include "lib/io/output_block.h"

#include <cstddef>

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

// Encoded bytes gathered on their way to the sink, which takes them in one call.
class PendingBytes {
public:
    explicit PendingBytes(ByteSink& sink) : sink_(sink) {}
    PendingBytes(const PendingBytes&) = delete;
    PendingBytes& operator=(const PendingBytes&) = delete;
    ~PendingBytes() { handOver(); }

    void put(Char byte) {
        if (used_ == sizeof bytes_) handOver();
        bytes_[used_++] = static_cast<unsigned char>(byte);
    }
    void handOver() {
        if (used_ > 0) emitBytes(sink_, bytes_, used_);
        used_ = 0;
    }

private:
    ByteSink& sink_;
    std::size_t used_ = 0;
    unsigned char bytes_[1024];
};

// writeChar's UTF-8 case, into the pending bytes: the same encoder, nothing for the values
// it refuses, the replacement character for those beyond every UTF-8 form.
void putUtf8(PendingBytes& pending, Char c) {
    unsigned char sequence[6];
    int count = 0;
    const bool valid = encodeUtf8(c, sequence, nullptr, count);
    if (count == 0) {
        pending.put(0xEF);
        pending.put(0xBF);
        pending.put(0xBD);
    } else if (valid) {
        for (int i = 0; i < count; ++i) pending.put(sequence[i]);
    }
}

}  // namespace

void writeChars(const Char* chars, std::uint32_t count, OutputStream& stream) {
    const CharEncoding encoding = stream.encoding;
    if (!writesAsciiAsItself(encoding)) {
        for (std::uint32_t i = 0; i < count; ++i) writeChar(chars[i], stream);
        return;
    }
    // The encodings that write every character as its low byte.
    const bool lowByte = encoding == CharEncoding::Raw || encoding == CharEncoding::Ascii ||
                         encoding == CharEncoding::Latin1;
    const std::int32_t newline = stream.newline;
    PendingBytes pending(stream.sink);
    for (std::uint32_t i = 0; i < count; ++i) {
        const Char c = chars[i];
        if (c == kLineFeed) {
            // The line end convention, as writeChar applies it.
            if (newline == 1) pending.put(kCarriageReturn);
            pending.put(newline == 2 ? kCarriageReturn : kLineFeed);
        } else if (c < 128 || lowByte) {
            pending.put(c & 0xFF);
        } else if (encoding == CharEncoding::Utf8) {
            putUtf8(pending, c);
        } else {
            // The tables of the other encodings stay with the stream; what went before
            // must reach the sink first.
            pending.handOver();
            writeChar(c, stream);
        }
    }
}

void writeSpaces(std::uint32_t count, OutputStream& stream) {
    if (!writesAsciiAsItself(stream.encoding)) {
        for (std::uint32_t i = 0; i < count; ++i) writeChar(kSpace, stream);
        return;
    }
    PendingBytes pending(stream.sink);
    for (std::uint32_t i = 0; i < count; ++i) pending.put(kSpace);
}

}  // namespace vorl
