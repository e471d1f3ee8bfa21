// The input stream: bytes of a source decoded into characters in one of the fourteen
// encodings, with line ends folded to a line feed, tabs expanded, control characters
// dropped, undecodable input reported, and the line and column of the next character.
#pragma once

#include <cstdint>
#include <cstdio>

#include "lib/io/bytes.h"
#include "lib/io/charsets.h"

namespace vorl {

struct Document;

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
    CharEncoding encoding = CharEncoding::Latin1;
    std::int32_t sourceKind = 0;  // 0 file source, 1 buffer source
    ByteSource source;
    Document* document = nullptr;  // not owned; null means tab-size 8 and no reports
    // The character read after a lone carriage return, still to be delivered; it goes
    // through the line-end, tab, control and 128-159 rules like every other character.
    Char heldChar = EndOfInput;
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
// Every step of reading a character; readChar takes a shortcut for plain ASCII bytes.
Char readCharSlow(InputStream& stream);
void ungetChar(Char c, InputStream& stream);
// True once the source can give no more bytes and nothing read ahead waits.
bool isInputEnd(InputStream& stream);

namespace detail {
// Encodings in which a byte from 32 to 127 is that character whatever came before it.
inline constexpr unsigned kAsciiTransparent =
    (1u << int(CharEncoding::Raw)) | (1u << int(CharEncoding::Ascii)) | (1u << int(CharEncoding::Latin0)) |
    (1u << int(CharEncoding::Latin1)) | (1u << int(CharEncoding::Utf8)) | (1u << int(CharEncoding::Mac)) |
    (1u << int(CharEncoding::Win1252)) | (1u << int(CharEncoding::Ibm858)) | (1u << int(CharEncoding::Big5)) |
    (1u << int(CharEncoding::ShiftJis));
}  // namespace detail

// The next character, or EndOfInput. A printable ASCII byte with nothing pushed back,
// no spaces owed and nothing held is taken straight from the source's bytes.
inline Char readChar(InputStream& stream) {
    if (!stream.hasPushback && stream.pendingSpaces == 0 && stream.heldChar == EndOfInput &&
        (detail::kAsciiTransparent >> int(stream.encoding) & 1u)) {
        if (stream.source.nextByte == fileSourceNextByte) {
            auto* s = static_cast<FileSourceState*>(stream.source.sourceState);
            if (s->pushedBack.size == 0 && s->blockPos < s->blockEnd) {
                unsigned char b = s->block[s->blockPos];
                if (b >= 32 && b < 128) {
                    ++s->blockPos;
                    stream.lastColumn = stream.column++;
                    return b;
                }
            }
        } else if (stream.source.nextByte == bufferSourceNextByte) {
            auto* s = static_cast<ByteBuffer*>(stream.source.sourceState);
            if (s->readPos < s->size) {
                unsigned char b = s->bytes[s->readPos];
                if (b >= 32 && b < 128) {
                    ++s->readPos;
                    stream.lastColumn = stream.column++;
                    return b;
                }
            }
        }
    }
    return readCharSlow(stream);
}

}  // namespace vorl
