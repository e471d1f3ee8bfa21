// The input stream: bytes of a source decoded into characters in one of the fourteen
// encodings, with line ends folded to a line feed, tabs expanded, control characters
// dropped, undecodable input reported, and the line and column of the next character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "lib/io/bytes.h"
#include "lib/io/charsets.h"

namespace vorl {

struct Document;

// What a stream repairs or notices while it decodes, reported through its document's
// `reportInputProblem`: `value` is the character (or, for a mismatch, the encoding a byte
// order mark announced), `discarded` tells a dropped character from a replaced one.
enum class InputProblem : std::uint8_t {
    InvalidUtf8,
    InvalidUtf16,
    VendorSpecificChars,
    InvalidSgmlChars,
    EncodingMismatch,
};

// Lines and columns stop counting here instead of overflowing: a position past it is
// reported as this one.
inline constexpr std::int32_t kLastPosition = INT32_MAX;

// `position` moved on by `count`, stopping at kLastPosition.
inline std::int32_t advancePosition(std::int32_t position, std::int64_t count) {
    const std::int64_t moved = std::int64_t{position} + count;
    return moved < kLastPosition ? static_cast<std::int32_t>(moved) : kLastPosition;
}

struct InputStream {
    std::int32_t decoderState = 0;  // ISO-2022 state 0..5
    bool hasPushback = false;
    Char* pushback = nullptr;  // a stack of characters given back by the reader
    std::uint32_t pushbackCount = 0;
    std::uint32_t pushbackCapacity = 0;
    std::int32_t pendingSpaces = 0;  // spaces a tab still owes
    std::int32_t lastColumn = 1;     // the column before the most recent character
    std::int32_t column = 1;         // of the next character, 1-based
    std::int32_t line = 1;           // of the next character, 1-based
    // Change the encoding only before the first read or right after readBom.
    CharEncoding encoding = CharEncoding::Latin1;
    std::int32_t sourceKind = 0;  // 0 file source, 1 buffer source
    ByteSource source;
    Document* document = nullptr;  // not owned; null means tab-size 8 and no reports
    // The character read after a lone carriage return, still to be delivered; it goes
    // through the line-end, tab, control and 128-159 rules like every other character.
    Char heldChar = EndOfInput;
    // A window onto the source's bytes [fastNext, fastEnd): while it is open, readChar
    // takes a byte whose character `fastMap` gives (one byte, one column, no report) from
    // it itself, and the source's own cursor is brought up to date when the window
    // closes. It is open only when nothing is pushed back, held or owed, and it is closed
    // by every other operation that reads the source, so the source must be read only
    // through the stream's operations.
    const unsigned char* fastNext = nullptr;
    const unsigned char* fastEnd = nullptr;
    const unsigned char* fastBase = nullptr;  // the byte at the source's cursor 0
    std::uint32_t* fastCursor = nullptr;      // the source's cursor
    const Char* fastMap = nullptr;            // 256 entries; 0 where the full steps run
    // Set once the document has been cut short (it grew too large or nested too deeply):
    // from then on the stream delivers nothing more, as at the end of the input.
    bool cutOff = false;
};

// A stream over a new file source on `file` (which the stream does not close), or over
// a new source on a caller-owned buffer. Line and column 1, pushback capacity 5.
InputStream* newFileInputStream(Document& doc, std::FILE* file, CharEncoding encoding);
InputStream* newBufferInputStream(Document& doc, ByteBuffer& buffer, CharEncoding encoding);
// The same without a document, for pure decoding.
InputStream* newInputStreamOver(ByteSource source, int sourceKind, CharEncoding encoding);
// Frees the pushback array and the stream. The source's own state is freed too unless it
// was freed already (freeFileSource clears it); its file is never closed here.
void releaseInputStream(InputStream* stream);
// Frees the stream and its source; a file source closes its file when `closeFile` is set.
void releaseInputStreamAndSource(InputStream* stream, bool closeFile);

int readBom(InputStream& stream);  // the announced encoding, or -1
Char readRawChar(InputStream& stream);
// Every step of reading a character; readChar takes a shortcut for printable ASCII.
Char readCharSlow(InputStream& stream);
void ungetChar(Char c, InputStream& stream);
// True once the source can give no more bytes and nothing read ahead waits.
bool isInputEnd(InputStream& stream);
// Ends the input here: every later read gives EndOfInput.
void cutOffInput(InputStream& stream);

// --- Reading many characters at once ----------------------------------------
// A reader that takes a run of characters looks at the window's bytes itself, from
// `fastNext` to `fastEnd` (empty while the window is closed). It may take exactly what
// readChar would deliver for those bytes one at a time with no other effect: printable
// ASCII bytes (32 to 127, one column each), line feeds and carriage return + line feed
// pairs (one line end each), and in UTF-8 input the whole sequences that
// `windowUtf8Sequence` accepts (one column each). It then hands the stream the position
// after what it took with `advanceWindow`.

// The value and length of a whole, valid UTF-8 sequence of two to four bytes at `p`, or 0
// when the full decoder must look at it (invalid, cut short by `end`, or a noncharacter
// that the text buffer would not take back as it is).
inline Char windowUtf8Sequence(const unsigned char* p, const unsigned char* end, int& length) {
    const unsigned char b = p[0];
    const std::ptrdiff_t room = end - p;
    auto continuation = [](unsigned char c, unsigned char low, unsigned char high) {
        return c >= low && c <= high;
    };
    if (b >= 0xC2 && b <= 0xDF) {
        if (room < 2 || !continuation(p[1], 0x80, 0xBF)) return 0;
        length = 2;
        return (Char{b} & 0x1F) << 6 | (p[1] & 0x3F);
    }
    if (b >= 0xE0 && b <= 0xEF) {
        if (room < 3 || !continuation(p[1], b == 0xE0 ? 0xA0 : 0x80, 0xBF) || !continuation(p[2], 0x80, 0xBF))
            return 0;
        const Char value = (Char{b} & 0x0F) << 12 | Char{p[1] & 0x3Fu} << 6 | (p[2] & 0x3F);
        if (value == 0xFFFE || value == 0xFFFF) return 0;
        length = 3;
        return value;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        const unsigned char low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
        if (room < 4 || !continuation(p[1], low, high) || !continuation(p[2], 0x80, 0xBF) ||
            !continuation(p[3], 0x80, 0xBF))
            return 0;
        length = 4;
        return (Char{b} & 0x07) << 18 | Char{p[1] & 0x3Fu} << 12 | Char{p[2] & 0x3Fu} << 6 | (p[3] & 0x3F);
    }
    return 0;
}

// Records that the bytes up to `to` were taken: the stream's next character is then at
// `line` and `column`, and `lastColumn` is the column before the last character taken.
inline void advanceWindow(InputStream& stream, const unsigned char* to, std::int32_t line,
                          std::int32_t column, std::int32_t lastColumn) {
    stream.fastNext = to;
    stream.line = line;
    stream.column = column;
    stream.lastColumn = lastColumn;
}

// The next character, when the window can tell it without taking it: one that readChar
// would take from the window in a single step. 0 when it cannot tell (read it instead).
// Looking sets `lastColumn` to the current column, which is where reading the character
// and giving it back with ungetChar would leave the stream; only the character stays in
// the window instead of going onto the pushback stack. So a reader that leaves it there
// must read again before it gives anything back.
inline Char peekChar(InputStream& stream) {
    if (stream.fastNext >= stream.fastEnd) return 0;
    const Char c = stream.fastMap[*stream.fastNext];
    if (c != 0) stream.lastColumn = stream.column;
    return c;
}
// True when the next readChar will take its character from the window in a single step.
inline bool nextReadIsFromWindow(const InputStream& stream) {
    return stream.fastNext < stream.fastEnd && stream.fastMap[*stream.fastNext] != 0;
}

// The next character, or EndOfInput.
inline Char readChar(InputStream& stream) {
    const unsigned char* next = stream.fastNext;
    if (next < stream.fastEnd) {
        // Every way on from here sets `lastColumn` to this column. Storing it apart from
        // `column` keeps the two from being merged into one wide store, which the next
        // read of the column could not be forwarded from.
        std::int32_t column = stream.column;
        stream.lastColumn = column;
        Char c = stream.fastMap[*next];
        if (c != 0) {
            stream.fastNext = next + 1;
            stream.column = column + 1;
            return c;
        }
    }
    return readCharSlow(stream);
}

}  // namespace vorl
