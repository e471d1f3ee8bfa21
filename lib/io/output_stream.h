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
    std::int32_t decoderState = 0;  // ISO-2022 shift state 0..5
    std::int32_t newline = 1;       // 0 LF, 1 CRLF, 2 CR
    bool keepFileOpen = false;
    ByteSink sink;
};

// A new stream over a buffered file sink on `file`; releasing it closes the file unless
// `keepFileOpen` is set (standard input, output and error are never closed).
OutputStream* newFileOutputStream(std::FILE* file, CharEncoding encoding, int newline);
// A new stream whose bytes are appended to a caller-owned buffer.
OutputStream* newBufferOutputStream(ByteBuffer& buffer, CharEncoding encoding, int newline);
// Does nothing for null and for the standard error stream; otherwise flushes, closes the
// file unless `keepFileOpen`, and frees the stream.
void releaseOutputStream(OutputStream* stream);
// The shared diagnostic stream on standard error: ascii, CRLF, never released.
OutputStream* standardErrorStream();
void writeChar(Char c, OutputStream& stream);
// U+FEFF for the UTF-8 and UTF-16 encodings; nothing for the others.
void writeBom(OutputStream& stream);
// Pushes buffered bytes to the file and flushes it, so output written through another
// stream or by another writer appears in order.
void flushOutputStream(OutputStream& stream);
// The errno of the first write or flush of the stream's file that failed, or 0.
int outputStreamError(const OutputStream& stream);

// Diagnostics come by the thousand, and a flush of each line would cost a write to the
// terminal each. A held stream keeps its bytes until it is flushed, another stream is
// held, flushHeldOutput is called (before anything else writes to standard output or
// error, and after each document), the program stops on a fatal error, or it exits.
void holdOutput(OutputStream& stream);
void flushHeldOutput();

}  // namespace vorl
