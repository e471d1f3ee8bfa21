#include "lib/io/input_stream.h"

#include <array>
#include <cstdint>

#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/io/charset_tables.h"

namespace vorl {

namespace {

constexpr std::uint32_t kInitialPushbackCapacity = 5;
constexpr Char kLineFeed = '\n';
constexpr Char kCarriageReturn = '\r';
constexpr Char kTab = '\t';
constexpr Char kEscape = 27;

InputStream* newStream(Document* doc, ByteSource source, int sourceKind, CharEncoding encoding) {
    auto* stream = new InputStream;
    stream->pushbackCapacity = kInitialPushbackCapacity;
    stream->pushback = static_cast<Char*>(allocate(sizeof(Char) * stream->pushbackCapacity));
    stream->encoding = encoding;
    stream->sourceKind = sourceKind;
    stream->source = source;
    stream->document = doc;
    return stream;
}

// The reports of a parse stand at the scan position, so it is moved to the character's
// first.
void moveScanPositionHere(const InputStream& stream) {
    Document* doc = stream.document;
    if (doc != nullptr && doc->scanner != nullptr) doc->scanPosition = {stream.line, stream.column};
}

void reportProblem(const InputStream& stream, InputProblem problem, Char value, bool discarded) {
    Document* doc = stream.document;
    if (doc != nullptr && doc->reportInputProblem != nullptr)
        doc->reportInputProblem(*doc, problem, value, discarded);
}

int nextByte(InputStream& stream) { return stream.source.nextByte(stream.source.sourceState); }

bool sourceExhausted(InputStream& stream) { return stream.source.isExhausted(stream.source.sourceState); }

// For each byte, the character it is when it stands alone, needs no report and takes
// one column: printable ASCII in every encoding whose bytes below 128 are ASCII, and the
// bytes 128-255 of the 8-bit tables that need no repair. 0 sends the byte the full way.
using FastMap = std::array<Char, 256>;

constexpr FastMap fastMapFor(CharEncoding encoding) {
    FastMap map{};
    for (Char b = 32; b < 128; ++b) map[b] = b;
    for (Char b = 128; b < 256; ++b) {
        Char c = 0;
        switch (encoding) {
            case CharEncoding::Raw: c = b; break;
            case CharEncoding::Ascii:
            case CharEncoding::Latin1: c = b >= 160 ? b : 0; break;
            case CharEncoding::Latin0: c = b >= 160 ? charset_tables::latin0Of(b) : 0; break;
            case CharEncoding::Win1252:
                // Bytes 128-159 take the full steps even where Windows-1252 has their
                // character: replacing them moves the scan position first.
                c = b >= 160 ? b : 0;
                break;
            case CharEncoding::Mac: c = charset_tables::macRomanOf(b); break;
            case CharEncoding::Ibm858: c = charset_tables::ibm858Of(b); break;
            case CharEncoding::ShiftJis: c = b >= 161 && b <= 223 ? b : 0; break;
            default: break;  // UTF-8 and Big5 sequences, and what needs a repair
        }
        map[b] = c;
    }
    return map;
}

// In the 8-bit encodings a character that lands in 128-159 after its table moves the
// scan position on its way, so their maps may deliver none. (Raw, UTF-8, Big5 and
// Shift_JIS characters are delivered before that step.)
constexpr bool deliversNoWindowsRange(CharEncoding encoding) {
    const FastMap map = fastMapFor(encoding);
    for (Char c : map)
        if (c >= 128 && c <= 159) return false;
    return true;
}

// clang-format off
constexpr FastMap kFastMaps[] = {
    fastMapFor(CharEncoding::Raw),
    fastMapFor(CharEncoding::Ascii),
    fastMapFor(CharEncoding::Latin0),
    fastMapFor(CharEncoding::Latin1),
    fastMapFor(CharEncoding::Utf8),
    FastMap{},
    fastMapFor(CharEncoding::Mac),
    fastMapFor(CharEncoding::Win1252),
    fastMapFor(CharEncoding::Ibm858),
    FastMap{},
    FastMap{},
    FastMap{},
    fastMapFor(CharEncoding::Big5),
    fastMapFor(CharEncoding::ShiftJis),
};
// clang-format on
static_assert(std::size(kFastMaps) == kEncodingCount);
static_assert(deliversNoWindowsRange(CharEncoding::Ascii) && deliversNoWindowsRange(CharEncoding::Latin0) &&
              deliversNoWindowsRange(CharEncoding::Latin1) && deliversNoWindowsRange(CharEncoding::Win1252) &&
              deliversNoWindowsRange(CharEncoding::Mac) && deliversNoWindowsRange(CharEncoding::Ibm858));

// ISO-2022 and UTF-16 bytes mean nothing alone, so their streams never open the window.
constexpr bool opensWindow(int encoding) {
    return encoding >= 0 && encoding < kEncodingCount && encoding != int(CharEncoding::Iso2022) &&
           encoding != int(CharEncoding::Utf16le) && encoding != int(CharEncoding::Utf16be) &&
           encoding != int(CharEncoding::Utf16);
}

// Brings the source's cursor up to the window and closes it.
inline void closeShortcut(InputStream& stream) {
    if (stream.fastCursor != nullptr)
        *stream.fastCursor = static_cast<std::uint32_t>(stream.fastNext - stream.fastBase);
    stream.fastNext = stream.fastEnd = stream.fastBase = nullptr;
    stream.fastCursor = nullptr;
}

void openShortcutIfPossible(InputStream& stream) {
    if (stream.cutOff || stream.hasPushback || stream.pendingSpaces != 0 || stream.heldChar != EndOfInput)
        return;
    int encoding = static_cast<int>(stream.encoding);
    if (!opensWindow(encoding)) return;
    stream.fastMap = kFastMaps[encoding].data();
    if (isFileSource(stream.source)) {
        auto* s = static_cast<FileSourceState*>(stream.source.sourceState);
        if (s->pushedBack.size != 0 || s->block == nullptr) return;
        stream.fastBase = s->block;
        stream.fastNext = s->block + s->blockPos;
        stream.fastEnd = s->block + s->blockEnd;
        stream.fastCursor = &s->blockPos;
    } else if (isBufferSource(stream.source)) {
        auto* b = static_cast<ByteBuffer*>(stream.source.sourceState);
        if (b->bytes == nullptr) return;
        stream.fastBase = b->bytes;
        stream.fastNext = b->bytes + b->readPos;
        stream.fastEnd = b->bytes + b->size;
        stream.fastCursor = &b->readPos;
    }
    // Every byte taken from the window moves the line or the column on by at most one, and
    // the readers that take runs of it count in plain 32-bit arithmetic: the window ends
    // where the count could pass the last position, and beyond that the full steps, which
    // stop counting there, take over.
    const std::int32_t furthest = stream.line > stream.column ? stream.line : stream.column;
    const std::uint64_t room = static_cast<std::uint64_t>(kLastPosition - furthest);
    if (static_cast<std::uint64_t>(stream.fastEnd - stream.fastNext) > room)
        stream.fastEnd = stream.fastNext + room;
}

// What the full steps would give for a line end, a valid UTF-8 sequence or a Big5 or
// Shift_JIS pair in the window, without the per-byte calls into the source (the map of
// the window has every single byte that needs nothing else). EndOfInput when the full
// steps must run.
Char readCommonFromWindow(InputStream& stream) {
    const unsigned char* p = stream.fastNext;
    unsigned char b = *p;
    if (b == '\n' || (b == '\r' && stream.fastEnd - p >= 2 && p[1] == '\n')) {
        stream.fastNext = p + (b == '\r' ? 2 : 1);
        stream.lastColumn = stream.column;
        stream.line = advancePosition(stream.line, 1);
        stream.column = 1;
        return '\n';
    }
    if (b < 128) return EndOfInput;
    Char c = 0;
    int length = 0;
    switch (stream.encoding) {
        case CharEncoding::Utf8: c = windowUtf8Sequence(p, stream.fastEnd, length); break;
        case CharEncoding::Big5:
        case CharEncoding::ShiftJis:  // its single-byte katakana are in the map
            if (stream.fastEnd - p >= 2) {
                c = Char{b} * 256 + p[1];
                length = 2;
            }
            break;
        default: break;
    }
    if (c == 0) return EndOfInput;
    stream.fastNext = p + length;
    stream.lastColumn = stream.column;
    stream.column = advancePosition(stream.column, 1);
    return c;
}

std::int32_t pendingSpacesForTab(const InputStream& stream) {
    std::uint64_t n = stream.document != nullptr ? optionInt(*stream.document, OptionId::TabSize) : 8;
    if (n == 0) return 0;
    std::uint64_t before = stream.column > 1 ? static_cast<std::uint64_t>(stream.column - 1) : 0;
    std::uint64_t owed = n - (before % n) - 1;
    // However wide the tab stops, the column must stay countable.
    std::uint64_t room =
        static_cast<std::uint64_t>(INT32_MAX - 1) - static_cast<std::uint64_t>(stream.column);
    return static_cast<std::int32_t>(owed < room ? owed : room);
}

}  // namespace

InputStream* newFileInputStream(Document& doc, std::FILE* file, CharEncoding encoding) {
    return newStream(&doc, newFileSource(file), 0, encoding);
}

InputStream* newBufferInputStream(Document& doc, ByteBuffer& buffer, CharEncoding encoding) {
    return newStream(&doc, newBufferSource(buffer), 1, encoding);
}

InputStream* newInputStreamOver(ByteSource source, int sourceKind, CharEncoding encoding) {
    return newStream(nullptr, source, sourceKind, encoding);
}

void releaseInputStream(InputStream* stream) {
    if (stream == nullptr) return;
    // The source may be gone already, so the window is dropped, not written back.
    if (isFileSource(stream->source)) freeFileSource(stream->source, false);
    release(stream->pushback);
    delete stream;
}

void releaseInputStreamAndSource(InputStream* stream, bool closeFile) {
    if (stream == nullptr) return;
    closeShortcut(*stream);
    if (isFileSource(stream->source))
        freeFileSource(stream->source, closeFile);
    else if (isBufferSource(stream->source))
        freeBufferSource(stream->source);
    releaseInputStream(stream);
}

int readBom(InputStream& stream) {
    closeShortcut(stream);
    ByteSource& source = stream.source;
    int b1 = nextByte(stream);
    if (b1 < 0) return -1;
    int b2 = nextByte(stream);
    if (b2 < 0) {
        source.pushBackByte(source.sourceState, b1);
        return -1;
    }
    CharEncoding configured = stream.encoding;
    if (b1 == 0xFE && b2 == 0xFF) {
        if (configured != CharEncoding::Utf16 && configured != CharEncoding::Utf16be &&
            stream.document != nullptr)
            reportProblem(stream, InputProblem::EncodingMismatch, Char(CharEncoding::Utf16be), false);
        return static_cast<int>(CharEncoding::Utf16be);
    }
    if (b1 == 0xFF && b2 == 0xFE) {
        if (configured != CharEncoding::Utf16 && configured != CharEncoding::Utf16le &&
            stream.document != nullptr)
            reportProblem(stream, InputProblem::EncodingMismatch, Char(CharEncoding::Utf16le), false);
        return static_cast<int>(CharEncoding::Utf16le);
    }
    int b3 = nextByte(stream);
    if (b3 < 0) {
        source.pushBackByte(source.sourceState, b2);
        source.pushBackByte(source.sourceState, b1);
        return -1;
    }
    if (b1 == 0xEF && b2 == 0xBB && b3 == 0xBF) {
        if (configured != CharEncoding::Utf8 && stream.document != nullptr)
            reportProblem(stream, InputProblem::EncodingMismatch, Char(CharEncoding::Utf8), false);
        return static_cast<int>(CharEncoding::Utf8);
    }
    // Given back last byte first, so the first byte is read again first.
    source.pushBackByte(source.sourceState, b3);
    source.pushBackByte(source.sourceState, b2);
    source.pushBackByte(source.sourceState, b1);
    return -1;
}

Char readRawChar(InputStream& stream) {
    closeShortcut(stream);  // the decoder may give bytes back to the source
    if (sourceExhausted(stream)) return EndOfInput;
    int c = nextByte(stream);
    if (c < 0) return EndOfInput;

    switch (stream.encoding) {
        case CharEncoding::Utf8: {
            if (c < 0x80) return static_cast<Char>(c);
            int count = 0;
            bool error = false;
            Char value = decodeUtf8(static_cast<Char>(c), nullptr, &stream.source, count, error);
            if (error) {
                moveScanPositionHere(stream);
                reportProblem(stream, InputProblem::InvalidUtf8, value, false);
                return 0xFFFD;
            }
            return value;
        }
        case CharEncoding::Iso2022: {
            // Inside a two-byte run each byte gets its high bit.
            const bool inRun = stream.decoderState == 5 && c != kEscape;
            stream.decoderState = iso2022StateAfter(stream.decoderState, static_cast<Char>(c));
            return static_cast<Char>(inRun ? c | 0x80 : c);
        }
        case CharEncoding::Utf16le: {
            int b = nextByte(stream);
            if (b < 0) return EndOfInput;
            return static_cast<Char>(c + 256 * b);
        }
        case CharEncoding::Utf16be:
        case CharEncoding::Utf16: {
            int b = nextByte(stream);
            if (b < 0) return EndOfInput;
            return static_cast<Char>(256 * c + b);
        }
        case CharEncoding::Big5:
        case CharEncoding::ShiftJis: {
            if (c < 128) return static_cast<Char>(c);
            // Single-byte katakana in Shift_JIS need no trail byte.
            if (stream.encoding == CharEncoding::ShiftJis && c >= 161 && c <= 223)
                return static_cast<Char>(c);
            int t = nextByte(stream);
            if (t < 0) return EndOfInput;
            return static_cast<Char>(256 * c + t);
        }
        default: return static_cast<Char>(c);
    }
}

namespace {

Char readCharFully(InputStream& stream) {
    if (stream.hasPushback) {
        Char c = stream.pushback[--stream.pushbackCount];
        if (stream.pushbackCount == 0) stream.hasPushback = false;
        if (c == kLineFeed) {
            stream.line = advancePosition(stream.line, 1);
            stream.column = 1;
        } else {
            stream.column = advancePosition(stream.column, 1);
        }
        return c;
    }

    stream.lastColumn = stream.column;
    if (stream.pendingSpaces > 0) {
        --stream.pendingSpaces;
        stream.column = advancePosition(stream.column, 1);
        return ' ';
    }

    for (;;) {
        Char c;
        if (stream.heldChar != EndOfInput) {
            c = stream.heldChar;
            stream.heldChar = EndOfInput;
        } else {
            c = readRawChar(stream);
        }
        if (c == EndOfInput) return c;

        if (c == kLineFeed) {
            stream.line = advancePosition(stream.line, 1);
            stream.column = 1;
            return kLineFeed;
        }
        if (c == kTab) {
            stream.pendingSpaces = pendingSpacesForTab(stream);
            stream.column = advancePosition(stream.column, 1);
            return ' ';
        }
        if (c == kCarriageReturn) {
            // CR LF, a lone CR and LF are all one line end.
            Char next = readRawChar(stream);
            if (next != kLineFeed) stream.heldChar = next;
            stream.line = advancePosition(stream.line, 1);
            stream.column = 1;
            return kLineFeed;
        }
        // ISO-2022 escape sequences travel through the document as characters that take
        // no room on the line.
        if (c == kEscape) return c;
        if (c < 32) continue;

        CharEncoding encoding = stream.encoding;
        switch (encoding) {
            case CharEncoding::Raw:
            case CharEncoding::Utf8:
            case CharEncoding::Iso2022:
            case CharEncoding::Big5:
            case CharEncoding::ShiftJis: stream.column = advancePosition(stream.column, 1); return c;
            case CharEncoding::Utf16le:
            case CharEncoding::Utf16be:
            case CharEncoding::Utf16:
                if (isHighSurrogate(c)) {
                    Char low = readRawChar(stream);
                    if (low == EndOfInput) return EndOfInput;
                    Char combined = isLowSurrogate(low) ? combineSurrogates(low, c) : 0;
                    if (combined == 0 || !isValidSupplementary(combined)) {
                        reportProblem(stream, InputProblem::InvalidUtf16, 0, true);
                        continue;
                    }
                    c = combined;
                }
                break;
            case CharEncoding::Latin0: c = latin0ToUnicode(c); break;
            case CharEncoding::Mac: c = macRomanToUnicode(c); break;
            case CharEncoding::Ibm858: c = ibm858ToUnicode(c); break;
            default: break;
        }

        if (c >= 128 && c <= 159) {
            moveScanPositionHere(stream);
            bool windowsInput = encoding == CharEncoding::Win1252 || encoding == CharEncoding::Mac;
            Char replacement = win1252ToUnicode(c);
            if (replacement == 0) {
                reportProblem(
                    stream, windowsInput ? InputProblem::VendorSpecificChars : InputProblem::InvalidSgmlChars,
                    c, true);
                continue;
            }
            if (!windowsInput) reportProblem(stream, InputProblem::InvalidSgmlChars, c, false);
            c = replacement;
        }
        if (c == 0) continue;
        stream.column = advancePosition(stream.column, 1);
        return c;
    }
}

}  // namespace

Char readCharSlow(InputStream& stream) {
    if (stream.cutOff) return EndOfInput;
    if (stream.fastNext < stream.fastEnd) {
        Char c = readCommonFromWindow(stream);
        if (c != EndOfInput) return c;
    }
    closeShortcut(stream);
    Char c = readCharFully(stream);
    openShortcutIfPossible(stream);
    return c;
}

void ungetChar(Char c, InputStream& stream) {
    if (c == EndOfInput) return;
    closeShortcut(stream);
    stream.hasPushback = true;
    if (stream.pushbackCount + 1 >= stream.pushbackCapacity) {
        // Doubling keeps a long run of pushbacks linear.
        std::uint32_t capacity = stream.pushbackCapacity < 5 ? 5 : stream.pushbackCapacity * 2;
        stream.pushback = static_cast<Char*>(reallocate(stream.pushback, sizeof(Char) * capacity));
        stream.pushbackCapacity = capacity;
    }
    stream.pushback[stream.pushbackCount++] = c;
    if (c == kLineFeed) --stream.line;
    stream.column = stream.lastColumn;
}

bool isInputEnd(InputStream& stream) {
    if (stream.cutOff) return true;
    if (stream.fastNext < stream.fastEnd) return false;
    closeShortcut(stream);
    bool end = stream.heldChar == EndOfInput && sourceExhausted(stream);
    openShortcutIfPossible(stream);
    return end;
}

void cutOffInput(InputStream& stream) {
    closeShortcut(stream);
    stream.cutOff = true;
}

}  // namespace vorl
