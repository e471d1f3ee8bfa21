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
    std::int32_t decoderState = 0;
    bool hasPushback = false;
    Char* pushback = nullptr;
    std::uint32_t pushbackCount = 0;
    std::uint32_t pushbackCapacity = 0;
    std::int32_t pendingSpaces = 0;
    std::int32_t lastColumn = 1;
    std::int32_t column = 1;
    std::int32_t line = 1;
    CharEncoding encoding = CharEncoding::Latin1;
    std::int32_t sourceKind = 0;  // 0 file source, 1 buffer source
    ByteSource source;
    Document* document = nullptr;
};

InputStream* newFileInputStream(Document& doc, std::FILE* file, CharEncoding encoding);
InputStream* newBufferInputStream(Document& doc, ByteBuffer& buffer, CharEncoding encoding);
// Frees the pushback array and the stream (not the source: its creator frees that).
void releaseInputStream(InputStream* stream);
// Frees the stream's source too; a file source closes its file when `closeFile` is set.
void releaseInputStreamAndSource(InputStream* stream, bool closeFile);

int readBom(InputStream& stream);  // the announced encoding, or -1
Char readRawChar(InputStream& stream);
Char readChar(InputStream& stream);
void ungetChar(Char c, InputStream& stream);
bool isInputEnd(InputStream& stream);

}  // namespace vorl
