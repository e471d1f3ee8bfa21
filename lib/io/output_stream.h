// The output stream: the only way characters leave the system. Encodes each character
// in the stream's encoding, turns line feeds into the chosen line end and hands the
// bytes to a sink. It never escapes anything; the printer decides that beforehand.
#pragma once

#include <cstdint>
#include <cstdio>

#include "lib/io/bytes.h"
#include "lib/io/charsets.h"

namespace vorl {

struct OutputStream {
    CharEncoding encoding = CharEncoding::Ascii;
    std::int32_t decoderState = 0;
    std::int32_t newline = 1;  // 0 LF, 1 CRLF, 2 CR
    bool keepFileOpen = false;
    ByteSink sink;
};

OutputStream* newFileOutputStream(std::FILE* file, CharEncoding encoding, int newline);
// Does nothing for null and for the standard error stream; otherwise flushes, closes the
// file unless `keepFileOpen`, and frees the stream.
void releaseOutputStream(OutputStream* stream);
OutputStream* standardErrorStream();
void writeChar(Char c, OutputStream& stream);
void writeBom(OutputStream& stream);
// Pushes buffered bytes to the file (before another writer uses the same file).
void flushOutputStream(OutputStream& stream);

}  // namespace vorl
