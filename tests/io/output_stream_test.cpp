/*
 * Writes characters through output streams and checks the exact bytes that arrive, for the
 * encodings, the line ends, the byte order mark, and the files and held streams behind them. The
 * encoding tests collect the bytes in a ByteCapture and compare them as hex, while the file tests
 * read a real temporary file back. Each stream is created, written to and then released, and for a
 * file stream the release decides whether the file is closed too. Held output is state that
 * streams share: holding one stream pushes out the bytes of the stream held before it.
 */
#include "lib/io/output_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

#include "lib/document/memory.h"
#include "lib/io/input_stream.h"
#include "tests/io/io_test_util.h"
#include "tests/support/case_names.h"
#include "tests/support/diagnostics.h"

namespace vorl {
namespace {

using testing_io::hex;
using testing_support::ByName;
using testing_support::ByteCapture;
using testing_support::fileContents;

// Releases the stream before reading the capture, so whatever the release still writes out is part
// of the result. The text may hold values beyond Unicode, which is why the cases can pass 0x110000
// or 0x80000000. A newline of 0 leaves line feeds alone, 1 turns them into CR LF and 2 into CR.
std::string encode(const std::u32string& chars, CharEncoding encoding, int newline = 0) {
    ByteCapture out;
    OutputStream* stream = out.newStream(encoding, newline);
    for (char32_t c : chars) writeChar(c, *stream);
    releaseOutputStream(stream);
    return out.bytes();
}

struct EncodeCase {
    const char* name;
    CharEncoding encoding;
    std::u32string chars;
    // Expected bytes that contain a zero byte need an explicit length, because a view made from a
    // plain literal ends at the first zero. U+2FFFE, for instance, becomes the reference
    // "&#196606;": nine characters of two bytes each, hence 18. Its literal is cut into pieces
    // because a "\0" directly followed by a digit would be read as one longer octal escape.
    std::string_view bytes;
};
// GoogleTest finds this by argument lookup and prints the case name in a failure; without it the
// parameter would be shown as a dump of its raw bytes.
void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const EncodeCase kEncodeCases[] = {
    // A character an encoding cannot carry is never cut to its low byte: U+213C would be
    // a "<" and U+2122 a double quote.
    {"raw bytes, references above", CharEncoding::Raw, U"a\u00E9\u0141\u213C", "a\xE9&#321;&#8508;"},
    {"ascii bytes, references above", CharEncoding::Ascii, U"a\u00E9\u201C", "a\xE9&#8220;"},
    {"latin1 bytes, references above", CharEncoding::Latin1, U"\u00FF\u0100", "\xFF&#256;"},
    {"latin0 specials", CharEncoding::Latin0, U"\u20AC\u0160\u0161\u017D\u017E\u0152\u0153\u0178",
     "\xA4\xA6\xA8\xB4\xB8\xBC\xBD\xBE"},
    {"latin0 bytes, references above", CharEncoding::Latin0, U"\u00E9\u00A4\u0141\u2122",
     "\xE9\xA4&#321;&#8482;"},
    {"win1252", CharEncoding::Win1252, U"a\u2013\u00E9\u20AC\u0178", "a\x96\xE9\x80\x9F"},
    {"win1252 references the rest", CharEncoding::Win1252, U"\u0100\u0093\u4E00x", "&#256;&#147;&#19968;x"},
    {"mac", CharEncoding::Mac, U"a\u00E9\u20AC\u02C7\uF8FF", "a\x8E\xDB\xFF\xF0"},
    {"mac references the rest", CharEncoding::Mac, U"\u00A4\u0100x", "&#164;&#256;x"},
    {"ibm858", CharEncoding::Ibm858, U"a\u00E9\u20AC\u00A0\u2591", "a\x82\xD5\xFF\xB0"},
    {"ibm858 references the rest", CharEncoding::Ibm858, U"\u0131\u2013\u201Cx", "&#305;&#8211;&#8220;x"},
    {"utf8", CharEncoding::Utf8, U"a\u00E9\u20AC\U0001F600", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
    {"utf8 references noncharacters, replaces what is beyond", CharEncoding::Utf8,
     std::u32string{0xFFFE, 0xFFFF, 0x110000, 0x7FFFFFFF, 'x'}, "&#65534;&#65535;\xEF\xBF\xBD\xEF\xBF\xBDx"},
    {"utf8 surrogate as read", CharEncoding::Utf8, std::u32string{0xD800}, "\xED\xA0\x80"},
    {"utf8 replaces 2^31 and above", CharEncoding::Utf8, std::u32string{0x80000000, 0xFFFFFFFF},
     "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"utf16le", CharEncoding::Utf16le, U"a\u20AC\U0001F600",
     std::string_view("a\0\xAC\x20\x3D\xD8\x00\xDE", 8)},
    {"utf16le replaces what is beyond", CharEncoding::Utf16le, std::u32string{0x110000, 'x'},
     std::string_view("\xFD\xFFx\0", 4)},
    {"utf16le references a noncharacter", CharEncoding::Utf16le, std::u32string{0x2FFFE},
     std::string_view("&\0#\0" "1\0" "9\0" "6\0" "6\0" "0\0" "6\0" ";\0", 18)},
    {"utf16le FFFE is one unit", CharEncoding::Utf16le, std::u32string{0xFFFE}, "\xFE\xFF"},
    {"utf16be", CharEncoding::Utf16be, U"a\U0001F600", std::string_view("\0a\xD8\x3D\xDE\x00", 6)},
    {"utf16 is big-endian", CharEncoding::Utf16, U"\u20AC\U0010FFFD", "\x20\xAC\xDB\xFF\xDF\xFD"},
    {"big5", CharEncoding::Big5, U"a\uA440", "a\xA4\x40"},
    {"big5 references what is no code", CharEncoding::Big5, U"\u213C\uA43C", "&#8508;&#42044;"},
    {"shiftjis", CharEncoding::ShiftJis, U"\u00B1\u82A0a", "\xB1\x82\xA0\x61"},
    {"shiftjis references what is no code", CharEncoding::ShiftJis, U"\u213C\u8222\U0001F600",
     "&#8508;&#33314;&#128512;"},
    {"iso2022", CharEncoding::Iso2022, U"\x1B$B\xB0\xA1\x1B(Bx", "\x1B$B\x30\x21\x1B(Bx"},
    {"iso2022 four-byte escape", CharEncoding::Iso2022, U"\x1B$(D\xB0\xA1", "\x1B$(D\x30\x21"},
    {"iso2022 outside a run", CharEncoding::Iso2022, U"\xB0\x1B(J\xB0", "\xB0\x1B(J\xB0"},
    {"iso2022 references above bytes", CharEncoding::Iso2022, U"\u213C\u203A", "&#8508;&#8250;"},
};
// clang-format on

class Encode : public testing::TestWithParam<EncodeCase> {};

// In the ISO-2022 cases, bytes inside a shifted run lose their top bit: after ESC $ B, 0xB0 0xA1
// comes out as 0x30 0x21. After ESC ( J, or with no escape at all, 0xB0 is written as it is. In
// the Windows-1252 case U+0093 becomes "&#147;" and not the byte 0x93, since that byte stands for
// U+201C in that encoding.
TEST_P(Encode, Bytes) {
    EXPECT_EQ(hex(encode(GetParam().chars, GetParam().encoding)), hex(GetParam().bytes));
}

// Makes every table row a test of its own, so a failure in one encoding does not stop the rows
// after it.
INSTANTIATE_TEST_SUITE_P(OutputStream, Encode, testing::ValuesIn(kEncodeCases), ByName());

// The line end is made of characters, not of raw bytes: in UTF-16LE with newline 1, "a\nb" becomes
// four 16-bit units and so eight bytes.
TEST(OutputStreamNewline, LineFeedBecomesTheChosenLineEnd) {
    const struct {
        CharEncoding encoding;
        int newline;
        std::string_view bytes;
    } cases[] = {
        {CharEncoding::Ascii, 0, "a\nb"},
        {CharEncoding::Ascii, 1, "a\r\nb"},
        {CharEncoding::Ascii, 2, "a\rb"},
        {CharEncoding::Utf16le, 1, std::string_view("a\0\r\0\n\0b\0", 8)},
        {CharEncoding::Utf16be, 2, std::string_view("\0a\0\r\0b", 6)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hex(encode(U"a\nb", c.encoding, c.newline)), hex(c.bytes))
            << optionNameFor(c.encoding) << c.newline;
    // A carriage return written by the printer is not touched.
    EXPECT_EQ(encode(U"\r", CharEncoding::Ascii, 1), "\r");
}

TEST(OutputStreamBom, OnlyUnicodeEncodingsWriteOne) {
    for (int e = 0; e < kEncodingCount; ++e) {
        auto encoding = static_cast<CharEncoding>(e);
        ByteCapture out;
        // Newline 1 is chosen here although no line feed is written, so the expected mark must
        // come out with no line end beside it.
        OutputStream* stream = out.newStream(encoding, 1);
        writeBom(*stream);
        // The bytes are taken while the stream is still open, so they show what writeBom itself
        // produced and nothing a release might add.
        std::string bytes = out.bytes();
        releaseOutputStream(stream);
        // The mark is U+FEFF in the byte order of the encoding. Utf16 without a stated order
        // shares the big-endian mark, in line with the encoding table, where it writes big-endian
        // too.
        std::string_view expected = encoding == CharEncoding::Utf8      ? "\xEF\xBB\xBF"
                                    : encoding == CharEncoding::Utf16le ? "\xFF\xFE"
                                    : encoding == CharEncoding::Utf16be || encoding == CharEncoding::Utf16
                                        ? "\xFE\xFF"
                                        : "";
        EXPECT_EQ(hex(bytes), hex(expected)) << optionNameFor(encoding);
    }
}

// What one encoding reads, the same encoding writes back byte for byte.
TEST(OutputStreamRoundTrip, DecodedInputEncodesToTheSameBytes) {
    // Both ends are included. The counter is unsigned and not a char, so that it can step past 255
    // and end the loop. With skipC1 the bytes 128 to 159 are left out.
    auto allBytes = [](unsigned from, unsigned to, bool skipC1) {
        std::string out;
        for (unsigned b = from; b <= to; ++b)
            if (!(skipC1 && b >= 128 && b <= 159)) out.push_back(static_cast<char>(b));
        return out;
    };
    std::string win1252 = allBytes(32, 255, true);
    // Adds back just those bytes from 128 to 159 for which the table has a character; a result of
    // 0 marks a byte with none, and it stays out of the round trip.
    for (unsigned b = 128; b <= 159; ++b)
        if (win1252ToUnicode(b) != 0) win1252.push_back(static_cast<char>(b));
    // The UTF-8 case ends with a lone high surrogate and the UTF-16 cases hold a lone low one
    // after a proper pair, so unpaired surrogates have to survive both directions.
    const struct {
        CharEncoding encoding;
        std::string bytes;
    } cases[] = {
        {CharEncoding::Raw, allBytes(32, 255, false)},
        {CharEncoding::Latin1, allBytes(32, 255, true)},
        {CharEncoding::Latin0, allBytes(32, 255, true)},
        {CharEncoding::Win1252, win1252},
        {CharEncoding::Mac, allBytes(32, 255, false)},
        {CharEncoding::Ibm858, allBytes(32, 255, false)},
        {CharEncoding::Utf8, "x\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xED\xA0\x80\n"},
        {CharEncoding::Utf16le, std::string("a\0\x3D\xD8\x00\xDE\x00\xDC\n\0", 10)},
        {CharEncoding::Utf16be, std::string("\0a\xD8\x3D\xDE\x00\xDC\x00\0\n", 10)},
        {CharEncoding::Big5, "a\xA4\x40\xA4\xA1\xF9\xFE"},
        {CharEncoding::ShiftJis, "\xB1\x82\xA0\xDF\xE0\x40\x81\x7F\x61"},
        {CharEncoding::Iso2022, "ab\x1B$B\x30\x21\x46\x7E\x1B(Bcd\x1B$(D\x30\x21\x1B(J\n"},
    };
    for (const auto& c : cases) {
        // The buffer and the case's bytes lie under the input and stay in scope until the input is
        // released at the end of the loop body.
        ByteBuffer in;
        initByteBufferOver(in, c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
        InputStream* input = newInputStreamOver(newBufferSource(in), 1, c.encoding);
        ByteCapture out;
        // Newline 0 is needed here: any other choice would rewrite the line feeds in the cases and
        // the bytes would no longer match.
        OutputStream* output = out.newStream(c.encoding, 0);
        for (Char ch; (ch = readChar(*input)) != EndOfInput;) writeChar(ch, *output);
        EXPECT_EQ(hex(out.bytes()), hex(c.bytes)) << optionNameFor(c.encoding);
        releaseOutputStream(output);
        releaseInputStream(input);
    }
}

// --- Files and the standard error stream ------------------------------------------------

bool isOpenDescriptor(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(OutputStreamFile, BuffersUntilFlushAndClosesOnRelease) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // The descriptor number is noted now because the FILE pointer may not be used once the release
    // has closed it.
    int fd = fileno(file);
    OutputStream* stream = newFileOutputStream(file, CharEncoding::Utf8, 1);
    EXPECT_EQ(stream->decoderState, 0);
    EXPECT_FALSE(stream->keepFileOpen);
    for (char32_t c : std::u32string(U"\u00E9\n")) writeChar(c, *stream);
    flushOutputStream(*stream);
    EXPECT_EQ(fileContents(file), "\xC3\xA9\r\n");
    releaseOutputStream(stream);
    // The release closed the file, so the test must not call fclose on it as well.
    EXPECT_FALSE(isOpenDescriptor(fd));
}

TEST(OutputStreamFile, KeepFileOpenFlushesButDoesNotClose) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    OutputStream* stream = newFileOutputStream(file, CharEncoding::Latin1, 0);
    stream->keepFileOpen = true;
    writeChar('k', *stream);
    // No flush comes before this, so the "k" found afterwards shows that the release itself writes
    // out pending bytes.
    releaseOutputStream(stream);
    EXPECT_EQ(fileContents(file), "k");
    // With keepFileOpen set, closing the file is left to whoever opened it.
    std::fclose(file);
}

// Standard output carries every document of a run, so releasing a stream over it must
// leave it open.
TEST(OutputStreamFile, StandardOutputStaysOpen) {
    OutputStream* stream = newFileOutputStream(stdout, CharEncoding::Ascii, 0);
    releaseOutputStream(stream);
    EXPECT_TRUE(isOpenDescriptor(fileno(stdout)));
    EXPECT_GE(std::fputs("", stdout), 0);
}

TEST(StandardErrorStream, SharedAsciiCrlfAndNeverReleased) {
    OutputStream* first = standardErrorStream();
    EXPECT_EQ(standardErrorStream(), first);
    EXPECT_EQ(first->encoding, CharEncoding::Ascii);
    EXPECT_EQ(first->newline, 1);
    EXPECT_EQ(fileOfSink(first->sink), stderr);
    releaseOutputStream(first);  // does nothing
    releaseOutputStream(nullptr);
    EXPECT_EQ(fileOfSink(standardErrorStream()->sink), stderr);
    // The pointer taken before the two releases must still be usable.
    flushOutputStream(*first);
}

// A held stream keeps its bytes until something else needs the terminal: holding another
// stream, an explicit flush, or a fatal stop, whose message must come after them.
TEST(HeldOutput, ReachesTheFileWhenAnotherStreamIsHeldOrOnFlush) {
    std::FILE* a = std::tmpfile();
    std::FILE* b = std::tmpfile();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    OutputStream* first = newFileOutputStream(a, CharEncoding::Ascii, 0);
    OutputStream* second = newFileOutputStream(b, CharEncoding::Ascii, 0);
    writeChar('1', *first);
    holdOutput(*first);
    // Holding a stream does not write it out, so the file is still empty at this point.
    EXPECT_EQ(fileContents(a), "");
    writeChar('2', *second);
    holdOutput(*second);
    // Holding the second stream wrote out the first, while the second now waits in its place.
    EXPECT_EQ(fileContents(a), "1");
    EXPECT_EQ(fileContents(b), "");
    flushHeldOutput();
    EXPECT_EQ(fileContents(b), "2");
    releaseOutputStream(second);  // no longer held: a later flush must not touch it
    flushHeldOutput();
    releaseOutputStream(first);
}

TEST(HeldOutputDeathTest, FatalStopWritesHeldBytesFirst) {
    // The death test runs its block in a child process, so the parent can see the bytes only
    // through a file it opens again by name. The child neither flushes nor releases the stream,
    // which leaves fatalStop to write them. Opening with "wb" empties a file left by an earlier
    // run.
    const std::string path = testing::TempDir() + "held_output_fatal.txt";
    EXPECT_EXIT(
        {
            std::FILE* file = std::fopen(path.c_str(), "wb");
            OutputStream* stream = newFileOutputStream(file, CharEncoding::Ascii, 0);
            for (char c : std::string("held line\n")) writeChar(static_cast<unsigned char>(c), *stream);
            holdOutput(*stream);
            fatalStop("Out of memory!");
        },
        testing::ExitedWithCode(2), "Fatal error: Out of memory!");
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(fileContents(file), "held line\n");
    std::fclose(file);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace vorl
