/*
 * Converts characters to and from the bytes of the supported encodings and looks up encoding
 * names. Byte-to-character calls index the constant tables, while reverse calls, except the one
 * for ISO 8859-15, search copies that are sorted by character at compile time. Both UTF-8 decoding
 * entry points share one decoder, and encodingCarries refuses the same values as the UTF-8 and
 * surrogate writers. No state is kept between calls.
 */
#include "lib/io/charsets.h"

#include <array>
#include <cstddef>

#include "lib/document/memory.h"
#include "lib/io/bytes.h"
#include "lib/io/charset_tables.h"

namespace vorl {

namespace {

using namespace charset_tables;

struct EncodingName {
    CharEncoding value;
    // Null where the encoding has no charset name. Such rows must come last, since charsetNameFor
    // stops at the first one.
    const char* charsetName;
    const char* optionName;
};

// clang-format off
constexpr EncodingName kEncodingNames[] = {
#define VORL_ENCODING_NAME(value, charset, option) {static_cast<CharEncoding>(value), charset, option},
#include "lib/io/encoding_names.def"
#undef VORL_ENCODING_NAME
};
// clang-format on
static_assert(std::size(kEncodingNames) == kEncodingCount);

// The reverse of a byte table, sorted by character, so output finds a byte by binary
// search instead of walking the table for every character written.
template <std::size_t N>
constexpr std::array<ByteChar, N> reverseOf(const Char (&table)[N], Char firstByte) {
    std::array<ByteChar, N> out{};
    // The row's position supplies the byte: with firstByte 0x80, row 2 becomes byte 0x82.
    for (std::size_t i = 0; i < N; ++i) out[i] = {firstByte + static_cast<Char>(i), table[i]};
    // An insertion sort by character, which also gathers the rows holding 0 at the front.
    for (std::size_t i = 1; i < N; ++i) {
        ByteChar row = out[i];
        std::size_t j = i;
        for (; j > 0 && out[j - 1].unicode > row.unicode; --j) out[j] = out[j - 1];
        out[j] = row;
    }
    return out;
}

constexpr auto kWin1252Reverse = reverseOf(kWin1252, 0x80);
constexpr auto kMacRomanReverse = reverseOf(kMacRoman, 0x80);
constexpr auto kIbm858Reverse = reverseOf(kIbm858, 0x80);

// Relies on the sorted order, which puts equal characters next to each other. A character listed
// twice would leave findByte with two possible bytes; 0 may repeat.
template <std::size_t N>
constexpr bool hasNoDuplicateCharacter(const std::array<ByteChar, N>& rows) {
    for (std::size_t i = 1; i < N; ++i)
        if (rows[i].unicode != 0 && rows[i].unicode == rows[i - 1].unicode) return false;
    return true;
}
static_assert(hasNoDuplicateCharacter(kWin1252Reverse));
static_assert(hasNoDuplicateCharacter(kMacRomanReverse));
static_assert(hasNoDuplicateCharacter(kIbm858Reverse));

template <std::size_t N>
int findByte(const std::array<ByteChar, N>& rows, Char c) {
    // 0 stands for "no character" in the tables and is never a character to look up.
    if (c == 0) return -1;
    std::size_t low = 0, high = N;
    // Rows before low are smaller than c and rows from high on are not, so low ends at the first
    // possible match, or at N when c is larger than the whole table.
    while (low < high) {
        std::size_t mid = (low + high) / 2;
        if (rows[mid].unicode < c)
            low = mid + 1;
        else
            high = mid;
    }
    if (low < N && rows[low].unicode == c) return static_cast<int>(rows[low].byte);
    return -1;
}

// The UTF-8 rows: for each length, the smallest code point that needs it.
constexpr Char kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};

inline bool isContinuation(int byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

Char win1252ToUnicode(Char code) { return win1252Of(code); }
Char macRomanToUnicode(Char code) { return macRomanOf(code); }
Char ibm858ToUnicode(Char code) { return ibm858Of(code); }
Char latin0ToUnicode(Char code) { return latin0Of(code); }

int unicodeToWin1252(Char c) { return findByte(kWin1252Reverse, c); }
int unicodeToMacRoman(Char c) { return findByte(kMacRomanReverse, c); }
int unicodeToIbm858(Char c) { return findByte(kIbm858Reverse, c); }

int unicodeToLatin0(Char c) {
    if (c < 0x152) return -1;  // every character of the eight rows lies above this
    for (const ByteChar& row : kLatin0)
        if (row.unicode == c) return static_cast<int>(row.byte);
    return -1;
}

bool encodingCarries(CharEncoding encoding, Char c) {
    if (c < 128) return true;
    switch (encoding) {
        case CharEncoding::Ascii: return false;
        case CharEncoding::Raw:
        case CharEncoding::Latin1:
        case CharEncoding::Iso2022: return c < 256;
        // Byte 0xA4 is the euro sign here, so U+00A4 is not carried while U+20AC is.
        case CharEncoding::Latin0:
            // Eight bytes stand for other characters than their ISO 8859-1 ones.
            return c < 256 ? latin0ToUnicode(c) == c : unicodeToLatin0(c) >= 0;
        case CharEncoding::Win1252: return (c >= 160 && c <= 255) || unicodeToWin1252(c) >= 0;
        case CharEncoding::Mac: return unicodeToMacRoman(c) >= 0;
        case CharEncoding::Ibm858: return unicodeToIbm858(c) >= 0;
        // Refuses the same values as encodeUtf8.
        case CharEncoding::Utf8: return c <= 0x10FFFF && c != 0xFFFE && c != 0xFFFF;
        case CharEncoding::Utf16le:
        case CharEncoding::Utf16be:
        // Above U+FFFF this accepts exactly what splitSurrogates can split.
        case CharEncoding::Utf16: return c <= 0xFFFF || (c <= 0x10FFFF && isValidSupplementary(c));
        case CharEncoding::Big5:
        case CharEncoding::ShiftJis:
            // 0xA440 passes as lead byte 0xA4 and trail byte 0x40; 0xA43C does not, because its
            // trail byte would be '<'.
            return c < 256 || (c <= 0xFFFF && (c >> 8) >= 0x80 && (c & 0xFF) >= 0x40);
    }
    return false;
}

const char* charsetNameFor(CharEncoding encoding) {
    for (const EncodingName& row : kEncodingNames) {
        if (row.charsetName == nullptr) break;
        if (row.value == encoding) return row.charsetName;
    }
    return nullptr;
}

const char* optionNameFor(CharEncoding encoding) {
    for (const EncodingName& row : kEncodingNames)
        if (row.value == encoding) return row.optionName;
    return nullptr;
}

int encodingForOptionName(const char* name) {
    if (name == nullptr) return -1;
    for (const EncodingName& row : kEncodingNames)
        if (compareStringsIgnoreCase(row.optionName, name) == 0) return static_cast<int>(row.value);
    return -1;
}

namespace {

// The UTF-8 decoder; `taken` receives the number of continuation bytes consumed.
Char decodeUtf8Sequence(Char first, const unsigned char* bytes, ByteSource* source, int& count, bool& error,
                        int& taken) {
    error = false;
    count = 1;
    taken = 0;
    // Tested before the value is cut to a byte, since EndOfInput would become 0xFF and be taken
    // for an invalid lead byte.
    if (first == EndOfInput) return EndOfInput;

    // The lead byte gives the length and the first bits; five- and six-byte forms are
    // gathered like the others but are never valid.
    Char b = first & 0xFF;
    Char value;
    int length;
    if (b < 0x80) {
        return b;
    } else if ((b & 0xE0) == 0xC0) {
        value = b & 0x1F, length = 2;
    } else if ((b & 0xF0) == 0xE0) {
        value = b & 0x0F, length = 3;
    } else if ((b & 0xF8) == 0xF0) {
        value = b & 0x07, length = 4;
    } else if ((b & 0xFC) == 0xF8) {
        // The error is set at once but the loop below still runs, so the continuation bytes are
        // consumed with their lead byte instead of coming up as errors of their own.
        value = b & 0x03, length = 5, error = true;
    } else if ((b & 0xFE) == 0xFC) {
        value = b & 0x01, length = 6, error = true;
    } else {
        error = true;  // a continuation byte, FE or FF cannot start a sequence
        return b;
    }

    if (bytes == nullptr && source == nullptr) {
        error = true;
        return value;
    }

    bool complete = true;
    for (int i = 1; i < length; ++i) {
        int next;
        if (bytes != nullptr) {
            next = bytes[i - 1];
            // The NUL that ends a string stops the loop here, so nothing beyond it is read.
            if (next == 0 || !isContinuation(next)) {
                complete = false;
                error = true;
                break;
            }
        } else {
            if (source->isExhausted(source->sourceState)) {
                // E2 82 and then the end of input leaves 0x82, below the 0x800 that three bytes
                // need; a missing byte makes the value too small at each length.
                complete = false;  // the range check below rejects the partial value
                break;
            }
            next = source->nextByte(source->sourceState);
            if (next < 0 || !isContinuation(next)) {
                // The interrupting byte starts the next character, so it goes back.
                if (next >= 0) source->pushBackByte(source->sourceState, next);
                complete = false;
                error = true;
                break;
            }
        }
        // Each byte adds six low bits: E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (static_cast<Char>(next) & 0x3F);
        ++taken;
    }
    // E2 82 AC gives count 3 with taken 2; E2 82 followed by a letter gives 1 for both.
    count = complete ? length : taken;

    // Five- and six-byte forms arrive with error set and skip this block, which matters because
    // kSmallestOfLength ends at length 4. C0 AF is an overlong case: it yields 0x2F, below the
    // 0x80 that two bytes need.
    if (!error) {
        if (value == 0xFFFE || value == 0xFFFF || value > 0x10FFFF) error = true;
        // An overlong form: a value that a shorter sequence would have carried.
        else if (value < kSmallestOfLength[length])
            error = true;
    }
    return value;
}

}  // namespace

Char decodeUtf8(Char first, const unsigned char* bytes, ByteSource* source, int& count, bool& error) {
    int taken = 0;
    return decodeUtf8Sequence(first, bytes, source, count, error, taken);
}

int decodeUtf8FromString(const unsigned char* text, Char& codePoint) {
    int count = 0, taken = 0;
    bool error = false;
    // The result is taken, not count, because count includes the first byte when the sequence is
    // complete. A NUL at text[0] gives code point 0 and result 0, so the caller has to test for
    // the terminator itself.
    Char value = decodeUtf8Sequence(text[0], text + 1, nullptr, count, error, taken);
    codePoint = error ? 0xFFFD : value;
    return taken;
}

bool encodeUtf8(Char c, unsigned char* buffer, ByteSink* sink, int& count) {
    // Gathered here first, so the error is known before the sink receives anything.
    unsigned char bytes[6];
    bool error = false;
    if (c <= 0x7F) {
        bytes[0] = static_cast<unsigned char>(c);
        count = 1;
    } else if (c <= 0x7FF) {
        // The lead byte takes the top bits and each later byte six more: U+00E9 becomes C3 A9.
        bytes[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        bytes[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        count = 2;
    } else if (c <= 0xFFFF) {
        bytes[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        count = 3;
        error = c == 0xFFFE || c == 0xFFFF;
    } else if (c <= 0x1FFFFF) {
        bytes[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
        bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        bytes[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        count = 4;
        error = c > 0x10FFFF;
    } else if (c <= 0x3FFFFFF) {
        bytes[0] = static_cast<unsigned char>(0xF8 | (c >> 24));
        bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 18) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        bytes[3] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        bytes[4] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        count = 5;
        error = true;
    } else if (c <= 0x7FFFFFFF) {
        bytes[0] = static_cast<unsigned char>(0xFC | (c >> 30));
        bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 24) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | ((c >> 18) & 0x3F));
        bytes[3] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        bytes[4] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        bytes[5] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        count = 6;
        error = true;
    } else {
        // No form fits, so the buffer stays untouched too.
        count = 0;
        return false;
    }
    if (buffer != nullptr)
        for (int i = 0; i < count; ++i) buffer[i] = bytes[i];
    if (sink != nullptr && !error)
        for (int i = 0; i < count; ++i) sink->emitByte(sink->sinkState, bytes[i]);
    return !error;
}

unsigned char* encodeUtf8ToBuffer(unsigned char* buffer, Char c) {
    int count = 0;
    // On refusal the encoder may already have written up to six bytes, so the buffer needs that
    // room although the returned end lies only three bytes on.
    if (encodeUtf8(c, buffer, nullptr, count)) return buffer + count;
    buffer[0] = 0xEF;
    buffer[1] = 0xBF;
    buffer[2] = 0xBD;
    return buffer + 3;
}

bool splitSurrogates(Char c, Char& high, Char& low) {
    // Above U+10FFFF the high unit would leave the surrogate range, so that fails too.
    if (c < 0x10000 || c > 0x10FFFF || (c & 0xFFFF) == 0xFFFE || (c & 0xFFFF) == 0xFFFF) return false;
    // The upper ten bits of c - 0x10000 go to high and the lower ten to low: U+1F600 gives D83D
    // and DE00. low needs no subtraction, since 0x10000 has none of the lower ten bits set.
    high = 0xD800 + ((c - 0x10000) >> 10);
    low = 0xDC00 + (c & 0x3FF);
    return true;
}

}  // namespace vorl
