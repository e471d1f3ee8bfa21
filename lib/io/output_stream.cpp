#include "lib/io/output_stream.h"

#include <cstdlib>

#include "lib/document/memory.h"

namespace vorl {

namespace {

constexpr Char kLineFeed = '\n';
constexpr Char kCarriageReturn = '\r';
constexpr Char kEscape = 27;

OutputStream gStandardError;
OutputStream* gHeld = nullptr;

inline void emit(OutputStream& stream, Char byte) {
    stream.sink.emitByte(stream.sink.sinkState, static_cast<int>(byte & 0xFF));
}

void emitUtf16Unit(OutputStream& stream, Char unit) {
    if (stream.encoding == CharEncoding::Utf16le) {
        emit(stream, unit);
        emit(stream, unit >> 8);
    } else {
        emit(stream, unit >> 8);
        emit(stream, unit);
    }
}

void encodeUtf16(OutputStream& stream, Char c) {
    if (c > 0x10FFFF) return;
    if (needsSurrogates(c)) {
        Char high = 0, low = 0;
        if (!splitSurrogates(c, high, low)) return;
        emitUtf16Unit(stream, high);
        emitUtf16Unit(stream, low);
        return;
    }
    emitUtf16Unit(stream, c);
}

// Mirrors the input side: the same states, but inside a two-byte run the high bit that
// the input set is cleared again, so the bytes read come out unchanged.
void encodeIso2022(OutputStream& stream, Char c) {
    const bool inRun = stream.decoderState == 5 && c != kEscape;
    stream.decoderState = iso2022StateAfter(stream.decoderState, c);
    emit(stream, inRun ? c & ~Char{0x80} : c);
}

// Whether the stream writes `c` as the bytes of that character. The ascii and latin0
// streams, like raw and latin1, also pass every byte value through as it is: diagnostics
// send the bytes of their UTF-8 texts one at a time, and those must reach an error file
// byte for byte. (The printer never leaves them a character they cannot carry.)
bool writesAsItself(CharEncoding encoding, Char c) {
    if (c < 256 && (encoding == CharEncoding::Ascii || encoding == CharEncoding::Latin0)) return true;
    if (static_cast<int>(encoding) < 0 || static_cast<int>(encoding) >= kEncodingCount) return c < 128;
    return encodingCarries(encoding, c);
}

// A character the encoding cannot carry goes out as a numeric reference, never as some
// other byte: cut to its low byte, U+213C would become a "<". A value beyond every
// character is the replacement character.
void writeReference(Char c, OutputStream& stream) {
    if (c > 0x10FFFF) {
        c = 0xFFFD;
        if (writesAsItself(stream.encoding, c)) {
            writeChar(c, stream);
            return;
        }
    }
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + c % 10);
        c /= 10;
    } while (c != 0);
    writeChar('&', stream);
    writeChar('#', stream);
    while (n > 0) writeChar(static_cast<Char>(digits[--n]), stream);
    writeChar(';', stream);
}

bool isStandardFile(std::FILE* file) { return file == stdin || file == stdout || file == stderr; }

void flushStandardErrorAtExit() { flushOutputStream(gStandardError); }

}  // namespace

OutputStream* newFileOutputStream(std::FILE* file, CharEncoding encoding, int newline) {
    auto* stream = new OutputStream;
    stream->encoding = encoding;
    stream->newline = newline;
    stream->sink = newFileSink(file);
    return stream;
}

OutputStream* newBufferOutputStream(ByteBuffer& buffer, CharEncoding encoding, int newline) {
    auto* stream = new OutputStream;
    stream->encoding = encoding;
    stream->newline = newline;
    stream->sink = newBufferSink(buffer);
    return stream;
}

void releaseOutputStream(OutputStream* stream) {
    if (stream == nullptr || stream == &gStandardError) return;
    if (stream == gHeld) gHeld = nullptr;  // freeing the sink flushes it
    std::FILE* file = fileOfSink(stream->sink);
    if (file != nullptr) {
        freeFileSink(stream->sink);  // flushes first
        // Closing a standard stream would silence every later document's output.
        if (!stream->keepFileOpen && !isStandardFile(file)) std::fclose(file);
    }
    delete stream;
}

OutputStream* standardErrorStream() {
    // Documents may be created on several threads at once (the library call).
    static const bool attached = [] {
        gStandardError.encoding = CharEncoding::Ascii;
        gStandardError.newline = 1;
        gStandardError.keepFileOpen = true;
        gStandardError.sink = newFileSink(stderr);
        // Whatever a last report left in the buffer still reaches the terminal.
        std::atexit(flushStandardErrorAtExit);
        return true;
    }();
    (void)attached;
    return &gStandardError;
}

void flushOutputStream(OutputStream& stream) { flushFileSink(stream.sink); }

int outputStreamError(const OutputStream& stream) { return fileSinkError(stream.sink); }

void holdOutput(OutputStream& stream) {
    // Only a file is worth holding; a stream into memory belongs to its own document (and
    // thread), and must not flush another's.
    if (gHeld == &stream || fileOfSink(stream.sink) == nullptr) return;
    static const bool hooked = [] {
        std::atexit(flushHeldOutput);
        addFatalStopHook(flushHeldOutput);
        return true;
    }();
    (void)hooked;
    flushHeldOutput();
    gHeld = &stream;
}

void flushHeldOutput() {
    if (gHeld != nullptr) flushOutputStream(*gHeld);
}

void writeChar(Char c, OutputStream& stream) {
    if (c == kLineFeed) {
        if (stream.newline == 1)
            writeChar(kCarriageReturn, stream);
        else if (stream.newline == 2)
            c = kCarriageReturn;
    }
    if (!writesAsItself(stream.encoding, c)) {
        writeReference(c, stream);
        return;
    }

    switch (stream.encoding) {
        case CharEncoding::Raw:
        case CharEncoding::Ascii:
        case CharEncoding::Latin1: emit(stream, c); return;
        case CharEncoding::Latin0: {
            int byte = unicodeToLatin0(c);
            emit(stream, byte >= 0 ? static_cast<Char>(byte) : c);
            return;
        }
        case CharEncoding::Win1252:
            emit(stream, c < 128 || (c >= 160 && c <= 255) ? c : static_cast<Char>(unicodeToWin1252(c)));
            return;
        case CharEncoding::Mac: emit(stream, c < 128 ? c : static_cast<Char>(unicodeToMacRoman(c))); return;
        case CharEncoding::Ibm858: emit(stream, c < 128 ? c : static_cast<Char>(unicodeToIbm858(c))); return;
        case CharEncoding::Utf8: {
            if (c < 128) {
                emit(stream, c);
                return;
            }
            int count = 0;
            encodeUtf8(c, nullptr, &stream.sink, count);
            return;
        }
        case CharEncoding::Utf16le:
        case CharEncoding::Utf16be:
        case CharEncoding::Utf16: encodeUtf16(stream, c); return;
        case CharEncoding::Big5:
        case CharEncoding::ShiftJis:
            if (c >= 256) emit(stream, c >> 8);
            emit(stream, c);
            return;
        case CharEncoding::Iso2022: encodeIso2022(stream, c); return;
    }
    emit(stream, c);  // an encoding value outside the table: ASCII only, like ascii
}

void writeBom(OutputStream& stream) {
    switch (stream.encoding) {
        case CharEncoding::Utf8:
        case CharEncoding::Utf16le:
        case CharEncoding::Utf16be:
        case CharEncoding::Utf16: writeChar(0xFEFF, stream); return;
        default: return;
    }
}

}  // namespace vorl
