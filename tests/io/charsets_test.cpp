/*
 * Pins the character-set conversions to literal expected values: single-byte tables in both
 * directions, the names of the encodings, UTF-8 decoding and encoding, and UTF-16 surrogate
 * arithmetic. The tests are tables of rows fed to free functions, so a new case is usually just a
 * new row. The UTF-8 decoding rows are shared by two parameterized tests, which feed the same
 * bytes once through a byte source and once through a NUL-terminated string and expect the same
 * value, error flag and count. Results are returned partly through reference arguments, which the
 * tests preset to wrong values so that an argument left unwritten shows up.
 */
#include "lib/io/charsets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "lib/io/bytes.h"
#include "tests/io/io_test_util.h"
#include "tests/support/case_names.h"

namespace vorl {
namespace {

using testing_io::hex;
using testing_support::ByName;

// --- 8-bit tables ----------------------------------------------------------------

TEST(CharsetTables, ForwardMappingsAtTheirLandmarks) {
    // The conversion is held as a function pointer, so one table drives four different functions.
    // An expected value of 0 means that the byte has no character, as for the five holes of
    // windows-1252; codes outside a table come back unchanged, such as 0x2013 through
    // win1252ToUnicode.
    struct Case {
        const char* what;
        Char (*map)(Char);
        Char code;
        Char expected;
    };
    // clang-format off
    const Case cases[] = {
        {"win1252 euro", win1252ToUnicode, 0x80, 0x20AC},
        {"win1252 hole 129", win1252ToUnicode, 0x81, 0},
        {"win1252 hole 141", win1252ToUnicode, 0x8D, 0},
        {"win1252 hole 143", win1252ToUnicode, 0x8F, 0},
        {"win1252 hole 144", win1252ToUnicode, 0x90, 0},
        {"win1252 hole 157", win1252ToUnicode, 0x9D, 0},
        {"win1252 left quote", win1252ToUnicode, 0x93, 0x201C},
        {"win1252 last", win1252ToUnicode, 0x9F, 0x0178},
        {"win1252 leaves 127", win1252ToUnicode, 0x7F, 0x7F},
        {"win1252 leaves 160", win1252ToUnicode, 0xA0, 0xA0},
        {"win1252 leaves wide", win1252ToUnicode, 0x2013, 0x2013},
        {"mac first", macRomanToUnicode, 0x80, 0x00C4},
        {"mac euro", macRomanToUnicode, 0xDB, 0x20AC},
        {"mac apple", macRomanToUnicode, 0xF0, 0xF8FF},
        {"mac last", macRomanToUnicode, 0xFF, 0x02C7},
        {"mac leaves ascii", macRomanToUnicode, 0x41, 0x41},
        {"ibm858 first", ibm858ToUnicode, 0x80, 0x00C7},
        {"ibm858 euro", ibm858ToUnicode, 0xD5, 0x20AC},
        {"ibm858 box", ibm858ToUnicode, 0xC5, 0x253C},
        {"ibm858 last", ibm858ToUnicode, 0xFF, 0x00A0},
        {"ibm858 leaves ascii", ibm858ToUnicode, 0x7E, 0x7E},
        {"latin0 euro", latin0ToUnicode, 0xA4, 0x20AC},
        {"latin0 S caron", latin0ToUnicode, 0xA6, 0x0160},
        {"latin0 s caron", latin0ToUnicode, 0xA8, 0x0161},
        {"latin0 Z caron", latin0ToUnicode, 0xB4, 0x017D},
        {"latin0 z caron", latin0ToUnicode, 0xB8, 0x017E},
        {"latin0 OE", latin0ToUnicode, 0xBC, 0x0152},
        {"latin0 oe", latin0ToUnicode, 0xBD, 0x0153},
        {"latin0 Y diaeresis", latin0ToUnicode, 0xBE, 0x0178},
        {"latin0 keeps yen", latin0ToUnicode, 0xA5, 0xA5},
        {"latin0 keeps 0xA7", latin0ToUnicode, 0xA7, 0xA7},
        {"latin0 keeps 0x93", latin0ToUnicode, 0x93, 0x93},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(c.map(c.code), c.expected) << c.what;
}

// Every byte that has a character maps back to itself, so output of decoded input gives
// the input bytes again.
TEST(CharsetTables, ReverseLookupInvertsEveryByte) {
    // Both tables fill the whole upper half without holes, so no byte needs skipping here. Bytes
    // below 0x80 are left out because the forward functions pass them through.
    for (Char b = 0x80; b <= 0xFF; ++b) {
        EXPECT_EQ(unicodeToMacRoman(macRomanToUnicode(b)), static_cast<int>(b)) << "mac " << b;
        EXPECT_EQ(unicodeToIbm858(ibm858ToUnicode(b)), static_cast<int>(b)) << "ibm858 " << b;
    }
    // Windows-1252 differs from Latin-1 only between 0x80 and 0x9F, so the loop ends there.
    for (Char b = 0x80; b <= 0x9F; ++b) {
        Char u = win1252ToUnicode(b);
        // A hole decodes to 0, and the reverse lookup answers -1 for 0, so 0x81 could not come
        // back as itself.
        if (u != 0) {
            EXPECT_EQ(unicodeToWin1252(u), static_cast<int>(b)) << "win1252 " << b;
        }
    }
    // These are the eight bytes where ISO 8859-15 departs from Latin-1. The reverse lookup knows
    // just these: 'A' is the same in both sets and still gives -1.
    for (Char b : {0xA4u, 0xA6u, 0xA8u, 0xB4u, 0xB8u, 0xBCu, 0xBDu, 0xBEu})
        EXPECT_EQ(unicodeToLatin0(latin0ToUnicode(b)), static_cast<int>(b)) << "latin0 " << b;
}

// A failed reverse lookup is -1, not 0, because 0 would itself be a byte value. A caller must test
// the result before it writes a byte.
TEST(CharsetTables, ReverseLookupRejectsWhatTheTableLacks) {
    EXPECT_EQ(unicodeToWin1252(0), -1);  // the holes are not a character
    EXPECT_EQ(unicodeToWin1252(0x0100), -1);
    EXPECT_EQ(unicodeToWin1252(0x00E9), -1);   // below 160..255 is the caller's business
    EXPECT_EQ(unicodeToMacRoman(0x00A4), -1);  // the currency sign gave way to the euro
    EXPECT_EQ(unicodeToMacRoman(0x0100), -1);
    EXPECT_EQ(unicodeToIbm858(0x0131), -1);  // code page 850's dotless i gave way to the euro
    EXPECT_EQ(unicodeToIbm858(0x10FFFF), -1);
    // Byte 0xA4 holds the euro in this set, so the currency sign that Latin-1 has there is left
    // without a byte.
    EXPECT_EQ(unicodeToLatin0(0x00A4), -1);
    // A character that needs no mapping is also reported as -1, so -1 from this function does not
    // mean that the character cannot be written in the set.
    EXPECT_EQ(unicodeToLatin0(0x0041), -1);
}

// --- Encoding names ------------------------------------------------------------------

TEST(EncodingNames, CharsetAndOptionNamesOfEveryEncoding) {
    // A null charset marks an encoding that has an option name but no charset name, which is the
    // case for Raw and Iso2022. The three UTF-16 encodings share one charset name, so a charset
    // name cannot always be turned back into one encoding, while the option names differ from row
    // to row.
    struct Row {
        CharEncoding value;
        const char* charset;
        const char* option;
    };
    // clang-format off
    const Row rows[] = {
        {CharEncoding::Raw, nullptr, "raw"},
        {CharEncoding::Ascii, "us-ascii", "ascii"},
        {CharEncoding::Latin0, "iso-8859-15", "latin0"},
        {CharEncoding::Latin1, "iso-8859-1", "latin1"},
        {CharEncoding::Utf8, "utf-8", "utf8"},
        {CharEncoding::Iso2022, nullptr, "iso2022"},
        {CharEncoding::Mac, "macintosh", "mac"},
        {CharEncoding::Win1252, "windows-1252", "win1252"},
        {CharEncoding::Ibm858, "ibm00858", "ibm858"},
        {CharEncoding::Utf16le, "utf-16", "utf16le"},
        {CharEncoding::Utf16be, "utf-16", "utf16be"},
        {CharEncoding::Utf16, "utf-16", "utf16"},
        {CharEncoding::Big5, "big5", "big5"},
        {CharEncoding::ShiftJis, "shift_jis", "shiftjis"},
    };
    // clang-format on
    for (const Row& row : rows) {
        const char* charset = charsetNameFor(row.value);
        // EXPECT_STREQ compares the text and counts two null pointers as equal, so the rows
        // without a charset name need no branch of their own.
        EXPECT_STREQ(charset, row.charset) << row.option;
        EXPECT_STREQ(optionNameFor(row.value), row.option);
        // The lookup returns an int rather than the enum, which leaves room for -1 when the name
        // is unknown.
        EXPECT_EQ(encodingForOptionName(row.option), static_cast<int>(row.value));
    }
    // A number just past either end of the enumeration must give null instead of an entry from
    // outside the table: 14 follows the last of the fourteen rows, and -1 precedes the first.
    EXPECT_EQ(optionNameFor(static_cast<CharEncoding>(14)), nullptr);
    EXPECT_EQ(charsetNameFor(static_cast<CharEncoding>(-1)), nullptr);
}

TEST(EncodingNames, OptionNameLookupIgnoresCaseOnly) {
    // The numbers are written out on purpose of the check: the row test above casts the
    // enumerators and would still pass if they were reordered, while 7 and 9 here would not.
    EXPECT_EQ(encodingForOptionName("Win1252"), 7);
    EXPECT_EQ(encodingForOptionName("UTF16LE"), 9);
    // Apart from case, the match is exact. A hyphen is not skipped, and the trailing blank in
    // "utf8 " is not trimmed.
    EXPECT_EQ(encodingForOptionName("latin-1"), -1);
    EXPECT_EQ(encodingForOptionName("utf-8"), -1);  // a charset name is not an option name
    EXPECT_EQ(encodingForOptionName("utf8 "), -1);
    EXPECT_EQ(encodingForOptionName(""), -1);
    EXPECT_EQ(encodingForOptionName(nullptr), -1);
}

// --- UTF-8 decoding -------------------------------------------------------------------

struct Utf8DecodeCase {
    const char* name;
    std::string_view bytes;  // the lead byte and what follows it
    // On an error this is what had been assembled so far, not a replacement character. For E2 82
    // 41 the lead byte gives 2, the next byte makes it 2 * 64 + 2 = 0x82, and 0x41 ends the
    // sequence.
    Char value;
    bool error;
    // For a complete sequence this is its full length with the lead byte, even if the value is
    // invalid: C0 80 counts 2. For one that is broken off it counts just the continuation bytes
    // taken, so E2 82 41 gives 1 and E2 followed by '<' gives 0.
    int count;
    std::string_view left;  // what the source still holds afterwards
};

// clang-format off
const Utf8DecodeCase kUtf8DecodeCases[] = {
    {"ascii", "A!", 0x41, false, 1, "!"},
    {"two bytes", "\xC3\xA9", 0xE9, false, 2, ""},
    {"three bytes", "\xE2\x82\xAC", 0x20AC, false, 3, ""},
    {"four bytes", "\xF0\x9F\x98\x80z", 0x1F600, false, 4, "z"},
    {"largest code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, false, 4, ""},
    {"smallest of three", "\xE0\xA0\x80", 0x800, false, 3, ""},
    {"surrogate accepted", "\xED\xA0\x80", 0xD800, false, 3, ""},
    {"overlong two", "\xC0\x80", 0, true, 2, ""},
    {"overlong two C1", "\xC1\xBF", 0x7F, true, 2, ""},
    {"overlong three", "\xE0\x9F\xBF", 0x7FF, true, 3, ""},
    {"overlong four", "\xF0\x8F\xBF\xBF", 0xFFFF, true, 4, ""},
    {"above the range", "\xF4\x90\x80\x80", 0x110000, true, 4, ""},
    {"U+FFFF", "\xEF\xBF\xBF", 0xFFFF, true, 3, ""},
    {"U+FFFE", "\xEF\xBF\xBE", 0xFFFE, true, 3, ""},
    {"lone continuation", "\x80\x61", 0x80, true, 1, "a"},
    {"byte FE", "\xFE", 0xFE, true, 1, ""},
    {"byte FF", "\xFF", 0xFF, true, 1, ""},
    {"five bytes", "\xF8\x88\x80\x80\x80", 0x200000, true, 5, ""},
    {"six bytes", "\xFC\x84\x80\x80\x80\x80", 0x4000000, true, 6, ""},
    {"interrupted", "\xE2\x82\x41", 0x82, true, 1, "A"},
    {"interrupted at once", "\xE2<p", 0x2, true, 0, "<p"},
    {"cut short by the end", "\xE2\x82", 0x82, true, 1, ""},
    {"lead byte at the end", "\xC3", 0x3, true, 0, ""},
};
// clang-format on

class Utf8Decode : public testing::TestWithParam<Utf8DecodeCase> {};

TEST_P(Utf8Decode, FromSource) {
    const Utf8DecodeCase& c = GetParam();
    // The lead byte is passed to the decoder as an argument, so the source holds only what follows
    // it.
    std::string rest(c.bytes.substr(1));
    ByteBuffer buffer;
    initByteBufferOver(buffer, rest.data(), static_cast<std::uint32_t>(rest.size()));
    ByteSource source = newBufferSource(buffer);
    int count = -1;
    // Starting from the opposite of the expected flag proves that the call sets it in both
    // outcomes. The count starts at -1 for the same reason.
    bool error = !c.error;
    Char value = decodeUtf8(static_cast<unsigned char>(c.bytes[0]), nullptr, &source, count, error);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(count, c.count);
    // The read position shows that a byte which breaks a sequence stays available: after E2 82 41
    // the source must still offer 'A', or the text behind a damaged character would lose its first
    // letter.
    EXPECT_EQ(rest.substr(buffer.readPos), c.left);
}

// A string stops the sequence at a NUL or a byte that does not continue it.
TEST_P(Utf8Decode, FromString) {
    const Utf8DecodeCase& c = GetParam();
    std::string text(c.bytes);  // NUL-terminated by std::string
    int count = -1;
    bool error = !c.error;
    Char value = decodeUtf8(static_cast<unsigned char>(text[0]),
                            reinterpret_cast<const unsigned char*>(text.c_str()) + 1, nullptr, count, error);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(count, c.count);

    Char codePoint = 0;
    // This variant returns the number of bytes used after the lead byte, not the full length. For
    // E2 82 AC it returns 2, and for E2 82 41 it returns 1.
    int after = decodeUtf8FromString(reinterpret_cast<const unsigned char*>(text.c_str()), codePoint);
    // Here an invalid sequence becomes U+FFFD, while decodeUtf8 above hands out the partial value
    // and leaves the replacement to its caller.
    EXPECT_EQ(codePoint, c.error ? 0xFFFD : c.value);
    EXPECT_EQ(std::string_view(text).substr(1 + after), c.left);
}

// One instantiation covers both TEST_P bodies of the fixture, so a row added to the table is
// checked through the source and through the string.
INSTANTIATE_TEST_SUITE_P(Charsets, Utf8Decode, testing::ValuesIn(kUtf8DecodeCases), ByName());

TEST(Utf8DecodeSpecial, EndOfInputAndNoFollowingBytes) {
    int count = 0;
    // Preset to true because this call has to clear the flag: the end of input is passed through
    // as a value and is not a decoding error.
    bool error = true;
    EXPECT_EQ(decodeUtf8(EndOfInput, nullptr, nullptr, count, error), EndOfInput);
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(error);

    // Without a string or a source a longer sequence cannot be completed.
    EXPECT_EQ(decodeUtf8(0xC3, nullptr, nullptr, count, error), 0x3u);
    EXPECT_TRUE(error);
    // With neither a string nor a source the count stays 1, unlike the 0 reported when a source or
    // string ends right after the lead byte. The value 0x3 is the payload of C3 alone.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(decodeUtf8('x', nullptr, nullptr, count, error), Char{'x'});
    EXPECT_FALSE(error);
}

TEST(Utf8DecodeSpecial, StringStepsOverWholeText) {
    // Walking a text with the returned lengths visits every character once and stops at
    // the NUL even after a sequence cut short by it.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\x80\xF0\x9F\x98\x80\xE2\x82";
    // The stray 0x80 and the final E2 82 each yield a single U+FFFD, so six characters come out of
    // the thirteen bytes.
    const Char expected[] = {'a', 0xE9, 0x20AC, 0xFFFD, 0x1F600, 0xFFFD};
    const auto* p = reinterpret_cast<const unsigned char*>(text.c_str());
    std::size_t i = 0;
    while (*p != 0) {
        Char c = 0;
        // The 1 accounts for the lead byte, which the returned length omits. At the final E2 82
        // the call returns 1, so the pointer moves by two and lands on the NUL; counting the NUL
        // as part of the sequence would carry the walk past the end of the string.
        p += 1 + decodeUtf8FromString(p, c);
        // Stops the test before expected is read beyond its end if the walk yields too many
        // characters.
        ASSERT_LT(i, std::size(expected));
        EXPECT_EQ(c, expected[i]) << i;
        ++i;
    }
    EXPECT_EQ(i, std::size(expected));
}

// --- UTF-8 encoding -------------------------------------------------------------------

struct Utf8EncodeCase {
    Char c;
    bool ok;
    // The count follows the old scheme of up to six bytes and is given even when ok is false:
    // 0x200000 takes 5. From 0x80000000 on no form exists and the count is 0.
    int count;
    std::string_view buffered;  // what the buffer receives
};

TEST(Utf8Encode, BufferAndSinkByValue) {
    // clang-format off
    const Utf8EncodeCase cases[] = {
        {0x41, true, 1, "A"},
        {0x7F, true, 1, "\x7F"},
        {0x80, true, 2, "\xC2\x80"},
        {0x7FF, true, 2, "\xDF\xBF"},
        {0x800, true, 3, "\xE0\xA0\x80"},
        {0xD800, true, 3, "\xED\xA0\x80"},
        {0xFFFD, true, 3, "\xEF\xBF\xBD"},
        {0xFFFE, false, 3, "\xEF\xBF\xBE"},
        {0xFFFF, false, 3, "\xEF\xBF\xBF"},
        {0x10000, true, 4, "\xF0\x90\x80\x80"},
        {0x10FFFF, true, 4, "\xF4\x8F\xBF\xBF"},
        {0x110000, false, 4, "\xF4\x90\x80\x80"},
        {0x1FFFFF, false, 4, "\xF7\xBF\xBF\xBF"},
        {0x200000, false, 5, "\xF8\x88\x80\x80\x80"},
        {0x3FFFFFF, false, 5, "\xFB\xBF\xBF\xBF\xBF"},
        {0x4000000, false, 6, "\xFC\x84\x80\x80\x80\x80"},
        {0x7FFFFFFF, false, 6, "\xFD\xBF\xBF\xBF\xBF\xBF"},
        {0x80000000, false, 0, ""},
        {0xFFFFFFFF, false, 0, ""},
    };
    // clang-format on
    for (const Utf8EncodeCase& c : cases) {
        // Eight bytes leave room for the longest form, which takes six.
        unsigned char buffer[8] = {};
        ByteBuffer sunk;
        ByteSink sink = newBufferSink(sunk);
        int count = -1;
        // One call fills the buffer and the sink together, but they differ for invalid values:
        // 0xFFFE leaves EF BF BE in the buffer and nothing in the sink.
        bool ok = encodeUtf8(c.c, buffer, &sink, count);
        EXPECT_EQ(ok, c.ok) << std::hex << c.c;
        EXPECT_EQ(count, c.count) << std::hex << c.c;
        // The guard keeps a count of -1, which would remain if the call did not set it, from
        // turning into a huge unsigned length.
        EXPECT_EQ(hex(std::string_view(reinterpret_cast<char*>(buffer), count > 0 ? count : 0)),
                  hex(c.buffered))
            << std::hex << c.c;
        // Nothing invalid reaches a sink.
        std::string_view toSink = c.ok ? c.buffered : std::string_view();
        EXPECT_EQ(hex(std::string_view(reinterpret_cast<char*>(sunk.bytes), sunk.size)), hex(toSink))
            << std::hex << c.c;
        releaseByteBuffer(sunk);
    }
}

TEST(Utf8Encode, ToBufferReplacesWhatCannotBeEncoded) {
    const struct {
        Char c;
        std::string_view bytes;
    } cases[] = {
        {0xE9, "\xC3\xA9"},         {0x1F600, "\xF0\x9F\x98\x80"}, {0xFFFF, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"}, {0x80000000, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        unsigned char buffer[8] = {};
        // The result points just past the last byte written, so the difference to the start is the
        // length. For 0xFFFF that is 3, the length of U+FFFD.
        unsigned char* end = encodeUtf8ToBuffer(buffer, c.c);
        EXPECT_EQ(hex(std::string_view(reinterpret_cast<char*>(buffer), end - buffer)), hex(c.bytes))
            << std::hex << c.c;
    }
}

// --- UTF-16 helpers -------------------------------------------------------------------

TEST(Utf16, SurrogateHelpers) {
    // Worked example: 0x1F600 less 0x10000 is 0xF600; its upper ten bits are 0x3D and its lower
    // ten 0x200, which gives D83D and DE00.
    const struct {
        Char c;
        Char high, low;
    } pairs[] = {{0x10000, 0xD800, 0xDC00}, {0x1F600, 0xD83D, 0xDE00}, {0x10FFFD, 0xDBFF, 0xDFFD}};
    for (const auto& p : pairs) {
        Char high = 0, low = 0;
        ASSERT_TRUE(splitSurrogates(p.c, high, low)) << std::hex << p.c;
        EXPECT_EQ(high, p.high);
        EXPECT_EQ(low, p.low);
        // The low half is the first argument, the reverse of the order in which splitSurrogates
        // returns the halves.
        EXPECT_EQ(combineSurrogates(p.low, p.high), p.c);
    }
    Char high = 0, low = 0;
    // The last two code points of a plane are refused as well as values out of range, so 0x10FFFD
    // is the highest value that splits, although isValidCodePoint accepts 0x10FFFF.
    for (Char refused : {0xFFFFu, 0x1FFFEu, 0x1FFFFu, 0x10FFFFu, 0x110000u, 0x7FFFFFFFu})
        EXPECT_FALSE(splitSurrogates(refused, high, low)) << std::hex << refused;

    // The checks sit on both sides of the limits: high halves run from D800 to DBFF, low halves
    // from DC00 to DFFF.
    EXPECT_TRUE(isHighSurrogate(0xD800) && isHighSurrogate(0xDBFF));
    EXPECT_FALSE(isHighSurrogate(0xDC00) || isHighSurrogate(0xD7FF));
    EXPECT_TRUE(isLowSurrogate(0xDC00) && isLowSurrogate(0xDFFF));
    EXPECT_FALSE(isLowSurrogate(0xDBFF) || isLowSurrogate(0xE000));
    EXPECT_TRUE(isValidSupplementary(0x10000));
    EXPECT_FALSE(isValidSupplementary(0xFFFF));
    EXPECT_FALSE(isValidSupplementary(0x2FFFE));
    EXPECT_TRUE(isValidCodePoint(0x10FFFF));
    EXPECT_FALSE(isValidCodePoint(0x110000));
    EXPECT_TRUE(needsSurrogates(0x10000));
    EXPECT_FALSE(needsSurrogates(0xFFFF));
}

}  // namespace
}  // namespace vorl
