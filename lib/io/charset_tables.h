// The 8-bit character set tables as constant data, for the components of this folder
// that need them at compile time (the lookups of charsets.h are built on them).
#pragma once

#include <cstddef>
#include <iterator>

#include "lib/io/charsets.h"

namespace vorl::charset_tables {

// Bytes 128-159 (0 where Windows-1252 has no character).
// clang-format off
inline constexpr Char kWin1252[] = {
#define VORL_WIN1252(byte, unicode) unicode,
#include "lib/io/win1252.def"
#undef VORL_WIN1252
};
// clang-format on
static_assert(std::size(kWin1252) == 32);

// Bytes 128-255.
// clang-format off
inline constexpr Char kMacRoman[] = {
#define VORL_MAC_ROMAN(byte, unicode) unicode,
#include "lib/io/mac_roman.def"
#undef VORL_MAC_ROMAN
};
// clang-format on
static_assert(std::size(kMacRoman) == 128);

// Bytes 128-255.
// clang-format off
inline constexpr Char kIbm858[] = {
#define VORL_IBM858(byte, unicode) unicode,
#include "lib/io/ibm858.def"
#undef VORL_IBM858
};
// clang-format on
static_assert(std::size(kIbm858) == 128);

struct ByteChar {
    Char byte;
    Char unicode;
};

// The eight bytes where ISO 8859-15 differs from ISO 8859-1.
// clang-format off
inline constexpr ByteChar kLatin0[] = {
#define VORL_LATIN0(byte, unicode) {byte, unicode},
#include "lib/io/latin0.def"
#undef VORL_LATIN0
};
// clang-format on
static_assert(std::size(kLatin0) == 8);

// Each row's byte must be its position, so the tables can be indexed by byte.
constexpr bool rowsInByteOrder() {
    Char expected = 0x80;
    bool ok = true;
#define VORL_WIN1252(byte, unicode) ok = ok && (byte) == expected++;
#include "lib/io/win1252.def"
#undef VORL_WIN1252
    expected = 0x80;
#define VORL_MAC_ROMAN(byte, unicode) ok = ok && (byte) == expected++;
#include "lib/io/mac_roman.def"
#undef VORL_MAC_ROMAN
    expected = 0x80;
#define VORL_IBM858(byte, unicode) ok = ok && (byte) == expected++;
#include "lib/io/ibm858.def"
#undef VORL_IBM858
    return ok;
}
static_assert(rowsInByteOrder());

constexpr Char win1252Of(Char code) { return code >= 0x80 && code <= 0x9F ? kWin1252[code - 0x80] : code; }
constexpr Char macRomanOf(Char code) { return code >= 0x80 && code <= 0xFF ? kMacRoman[code - 0x80] : code; }
constexpr Char ibm858Of(Char code) { return code >= 0x80 && code <= 0xFF ? kIbm858[code - 0x80] : code; }
constexpr Char latin0Of(Char code) {
    if (code >= 0xA4 && code <= 0xBE)
        for (const ByteChar& row : kLatin0)
            if (row.byte == code) return row.unicode;
    return code;
}

}  // namespace vorl::charset_tables
