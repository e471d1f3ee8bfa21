// Fixed knowledge about characters: the 8-bit character set tables, the UTF-8 and
// UTF-16 rules, and the table of encoding names.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorl {

struct ByteSource;
struct ByteSink;

// Characters travel as unsigned 32-bit values; end of input is -1.
using Char = std::uint32_t;
inline constexpr Char EndOfInput = static_cast<Char>(-1);

enum class CharEncoding : int {
    Raw = 0,
    Ascii = 1,
    Latin0 = 2,
    Latin1 = 3,
    Utf8 = 4,
    Iso2022 = 5,
    Mac = 6,
    Win1252 = 7,
    Ibm858 = 8,
    Utf16le = 9,
    Utf16be = 10,
    Utf16 = 11,
    Big5 = 12,
    ShiftJis = 13
};
inline constexpr int kEncodingCount = 14;

// Byte to character. Windows-1252 maps 128-159 (0 where there is no character) and leaves
// every other code unchanged; Mac OS Roman and code page 858 map 128-255 and leave codes
// below 128 unchanged; ISO 8859-15 changes eight bytes of ISO 8859-1.
Char win1252ToUnicode(Char code);
Char macRomanToUnicode(Char code);
Char ibm858ToUnicode(Char code);
Char latin0ToUnicode(Char code);
// Reverse lookups for output: the byte of the table for a character, or -1 when the table
// has none (Windows-1252: bytes 128-159; Mac OS Roman and code page 858: 128-255;
// ISO 8859-15: the eight bytes that differ from ISO 8859-1).
int unicodeToWin1252(Char c);
int unicodeToMacRoman(Char c);
int unicodeToIbm858(Char c);
int unicodeToLatin0(Char c);

const char* charsetNameFor(CharEncoding encoding);  // null for iso2022 and raw

// Whether `encoding` writes `c` as the bytes of that very character: for raw, ISO-2022,
// Big5 and Shift_JIS, whose characters are the input's own bytes and codes, as the byte
// or the two-byte code that the value stands for (a trail byte below 0x40 is none, so a
// code never ends in a markup character). What it cannot carry is written as a reference.
bool encodingCarries(CharEncoding encoding, Char c);
// The encodings whose input passes through the system undecoded, as bytes and codes
// rather than characters: raw, ISO-2022, Big5 and Shift_JIS.
constexpr bool passesUndecoded(CharEncoding encoding) {
    return encoding == CharEncoding::Raw || encoding == CharEncoding::Iso2022 ||
           encoding == CharEncoding::Big5 || encoding == CharEncoding::ShiftJis;
}

// ISO-2022 escape sequences switch between one-byte text (state 0) and two-byte runs
// (state 5); states 1 to 4 follow the bytes of ESC $ ( and ESC (. The state after the
// byte `c` in one of those; an escape itself starts again at 1, and states 0 and 5 stay.
constexpr std::int32_t iso2022StateAfter(std::int32_t state, std::uint32_t c) {
    if (c == 27) return 1;
    switch (state) {
        case 1: return c == '$' ? 2 : c == '(' ? 4 : 0;
        case 2: return c == '(' ? 3 : 5;
        case 3: return 5;
        case 4: return 0;
        default: return state;
    }
}
const char* optionNameFor(CharEncoding encoding);  // null for values outside 0..13
int encodingForOptionName(const char* name);       // -1 when not a name of the table

// Decodes the UTF-8 sequence that `first` starts. Following bytes come from `bytes` when
// given (a NUL or non-continuation byte stops), else from `source` (a stopping byte is
// given back to it), else any sequence longer than one byte is an error.
// `count` receives the sequence length, or, when the gathering stopped early, the number
// of continuation bytes taken. Returns the value gathered (also on error); `error` is set
// for invalid, cut-short, overlong and out-of-range sequences.
Char decodeUtf8(Char first, const unsigned char* bytes, ByteSource* source, int& count, bool& error);
// Decodes the sequence at the start of `text`; U+FFFD when invalid. Returns the number of
// bytes after the first that belong to the sequence (the continuation bytes taken), so a
// caller steps over 1 + the result bytes; a NUL is never taken.
int decodeUtf8FromString(const unsigned char* text, Char& codePoint);
// Encodes `c`; bytes go to `buffer` (room for 6) when given, also on error, and to `sink`
// only when there is no error. `count` is the sequence length (also on error; 0 for values
// of 2^31 and above). Returns false when `c` has no valid UTF-8 form (U+FFFE, U+FFFF and
// everything above U+10FFFF): the error flag.
bool encodeUtf8(Char c, unsigned char* buffer, ByteSink* sink, int& count);
// Writes the sequence (EF BF BD when the encoder refuses) and returns the end position.
unsigned char* encodeUtf8ToBuffer(unsigned char* buffer, Char c);

inline bool isValidCodePoint(Char c) { return c < 0x110000; }
inline bool isHighSurrogate(Char c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool isLowSurrogate(Char c) { return c >= 0xDC00 && c <= 0xDFFF; }
inline Char combineSurrogates(Char low, Char high) {
    return (high - 0xD800) * 1024 + (low - 0xDC00) + 0x10000;
}
inline bool isValidSupplementary(Char c) {
    return c >= 0x10000 && (c & 0xFFFF) != 0xFFFE && (c & 0xFFFF) != 0xFFFF;
}
inline bool needsSurrogates(Char c) { return c > 0xFFFF; }
bool splitSurrogates(Char c, Char& high, Char& low);

}  // namespace vorl
