#include "lib/io/output_block.h"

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

}  // namespace

void writeChars(const Char* chars, std::uint32_t count, OutputStream& stream) {
    if (!writesAsciiAsItself(stream.encoding)) {
        for (std::uint32_t i = 0; i < count; ++i) writeChar(chars[i], stream);
        return;
    }
    void (*const emitByte)(void*, int) = stream.sink.emitByte;
    void* const sinkState = stream.sink.sinkState;
    const std::int32_t newline = stream.newline;
    for (std::uint32_t i = 0; i < count; ++i) {
        const Char c = chars[i];
        if (c == kLineFeed) {
            // The line end convention, as writeChar applies it.
            if (newline == 1) emitByte(sinkState, static_cast<int>(kCarriageReturn));
            emitByte(sinkState, static_cast<int>(newline == 2 ? kCarriageReturn : kLineFeed));
        } else if (c < 128) {
            emitByte(sinkState, static_cast<int>(c));
        } else {
            writeChar(c, stream);
        }
    }
}

void writeSpaces(std::uint32_t count, OutputStream& stream) {
    if (!writesAsciiAsItself(stream.encoding)) {
        for (std::uint32_t i = 0; i < count; ++i) writeChar(kSpace, stream);
        return;
    }
    void (*const emitByte)(void*, int) = stream.sink.emitByte;
    void* const sinkState = stream.sink.sinkState;
    for (std::uint32_t i = 0; i < count; ++i) emitByte(sinkState, static_cast<int>(kSpace));
}

}  // namespace vorl
