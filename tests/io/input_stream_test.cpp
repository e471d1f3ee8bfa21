/*
 * Reads short byte strings through an input stream and checks the characters, the line and column,
 * the warnings and the advice bits that result. StreamOver wraps the bytes in one of three kinds
 * of source, and most tables are run through several of them, because the stream may take a faster
 * way for sources it knows and the outcome must not differ. A ReportingDocument collects the
 * warnings and supplies options such as the tab size; it is created before the stream that points
 * to it and so outlives it. Later tests cover pushback, text that crosses a file block, and the
 * order in which streams and sources are released.
 */
#include "lib/io/input_stream.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "lib/document/document.h"
#include "lib/document/options.h"
#include "tests/io/io_test_util.h"
#include "tests/support/case_names.h"
#include "tests/support/diagnostics.h"

namespace vorl {
namespace {

using testing_io::describe;
using testing_io::ReportingDocument;
using testing_support::temporaryFileWith;
using testing_support::testNameOf;

// How the bytes reach the stream: a buffer source, a file source, or a source the stream
// does not know, which keeps every character off the stream's shortcut.
enum class Via { Buffer, File, Plain };
// The short names end up in the names of the test instances and in failure messages.
const char* viaName(Via via) { return via == Via::Buffer ? "buffer" : via == Via::File ? "file" : "plain"; }
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing parameter would be printed as raw bytes.
void PrintTo(Via via, std::ostream* os) { *os << viaName(via); }

// Names the instances of a case read through each kind of source: "<case>_<via>".
struct ByCaseAndVia {
    // Works for a case struct of any kind that has a name member. The tuple order, case first and
    // Via second, must match the argument order of testing::Combine in the instantiations.
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<std::tuple<Case, Via>>& info) const {
        // The names in the tables contain blanks and commas, which GoogleTest does not accept in
        // an instance name, hence the pass through testNameOf. The suffix keeps the runs of one
        // row apart.
        return testNameOf(std::string(std::get<0>(info.param).name) + "_" + viaName(std::get<1>(info.param)));
    }
};

// At the end it returns -1 and leaves readPos alone, so asking again gives -1 again.
int plainNext(void* state) {
    auto* b = static_cast<ByteBuffer*>(state);
    return b->readPos < b->size ? b->bytes[b->readPos++] : -1;
}
// The byte passed in is ignored and the position just steps back, which is right as long as the
// byte given back is the one read last. At position 0 there is nothing to step back over.
void plainPushBack(void* state, int) {
    auto* b = static_cast<ByteBuffer*>(state);
    if (b->readPos > 0) --b->readPos;
}
// Becomes true as soon as the last byte has been handed out, before a read has returned -1.
bool plainExhausted(void* state) {
    auto* b = static_cast<ByteBuffer*>(state);
    return b->readPos >= b->size;
}

// Holds everything a stream needs for the length of a test: a copy of the bytes, the buffer over
// it, the temporary file if there is one, and the stream itself.
class StreamOver {
  public:
    StreamOver(std::string_view bytes, CharEncoding encoding, Via via, Document* doc = nullptr)
        : bytes_(bytes) {
        // The buffer is laid over the member copy, not over the argument, so a caller may pass a
        // temporary string. The size is given explicitly because many rows contain NUL bytes.
        initByteBufferOver(buffer_, bytes_.data(), static_cast<std::uint32_t>(bytes_.size()));
        if (via == Via::File) {
            file_ = temporaryFileWith(bytes_);
            // The second argument is the source kind, 0 for a file and 1 for a buffer, matching
            // what newFileInputStream and newBufferInputStream set in the lifetime tests.
            stream_ = newInputStreamOver(newFileSource(file_), 0, encoding);
        } else if (via == Via::Buffer) {
            stream_ = newInputStreamOver(newBufferSource(buffer_), 1, encoding);
        } else {
            // Reads the same buffer_ as the buffer source and passes the same kind, 1. What sets
            // it apart is its own set of functions, and that is how a test gets the plain path to
            // compare with.
            ByteSource source;
            source.sourceState = &buffer_;
            source.nextByte = plainNext;
            source.pushBackByte = plainPushBack;
            source.isExhausted = plainExhausted;
            stream_ = newInputStreamOver(source, 1, encoding);
        }
        // Set after creation because newInputStreamOver takes no document. With null the stream
        // still decodes, but uses tab stops of 8 and reports nothing.
        stream_->document = doc;
    }
    // The stream goes first, while the file under its source is still open. Releasing the stream
    // does not close the file, so that is done here.
    ~StreamOver() {
        releaseInputStream(stream_);
        if (file_ != nullptr) std::fclose(file_);
    }
    // A copy would release the same stream and close the same file a second time, and its buffer
    // would still refer to the bytes of the original.
    StreamOver(const StreamOver&) = delete;
    StreamOver& operator=(const StreamOver&) = delete;

    // The two operators let a test use the wrapper like a pointer to the stream, as in
    // readChar(*stream) and stream->line.
    InputStream& operator*() { return *stream_; }
    InputStream* operator->() { return stream_; }

    // Starts wherever the stream stands, so it also collects the rest after a few single reads or
    // after readBom. EndOfInput ends the loop and is not part of the result.
    std::u32string readToEnd() {
        std::u32string out;
        for (Char c; (c = readChar(*stream_)) != EndOfInput;) out.push_back(c);
        return out;
    }

  private:
    // Declared first, so it is filled before the constructor body points buffer_ at it and is
    // destroyed after the other members.
    std::string bytes_;
    ByteBuffer buffer_;
    // Stays null for the buffer and plain sources, which is what the destructor tests before
    // closing.
    std::FILE* file_ = nullptr;
    InputStream* stream_ = nullptr;
};

std::string warning(int line, int column, const std::string& text) {
    return "line " + std::to_string(line) + " column " + std::to_string(column) + " - Warning: " + text +
           "\n";
}

// --- Decoding of each encoding ----------------------------------------------------------

struct DecodeCase {
    const char* name;
    CharEncoding encoding;
    // A view rather than a string; rows with NUL bytes give an explicit length, since a plain
    // literal would be cut at its first NUL.
    std::string_view bytes;
    // Not always Unicode. Raw keeps bytes as they are, Big5 and Shift_JIS pairs are joined
    // undecoded (A4 40 becomes 0xA440), and bytes in an ISO 2022 two-byte run get their high bit
    // set, so 30 21 becomes B0 A1.
    std::u32string chars;
};
// Prints the name alone; the default output would dump the bytes of the struct.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const DecodeCase kDecodeCases[] = {
    {"raw keeps every byte", CharEncoding::Raw, "a\x80\xFF\x93", U"a\x80\xFF\x93"},
    {"ascii is latin1 with repair", CharEncoding::Ascii, "a\xE9\x93", U"a\u00E9\u201C"},
    {"latin0", CharEncoding::Latin0, "\xA4\xA5\xBD\x80", U"\u20AC\u00A5\u0153\u20AC"},
    {"latin1", CharEncoding::Latin1, "\xE9\xA4\x93\x81z", U"\u00E9\u00A4\u201Cz"},
    {"utf8", CharEncoding::Utf8, "h\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xC2\x93",
     U"h\u00E9\u20AC\U0001F600\u0093"},
    {"iso2022 two-byte run", CharEncoding::Iso2022, "\x1B$B\x30\x21\x1B(Bx", U"\x1B$B\xB0\xA1\x1B(Bx"},
    {"iso2022 four-byte escape", CharEncoding::Iso2022, "\x1B$(D\x30\x21", U"\x1B$(D\xB0\xA1"},
    {"iso2022 one-byte set", CharEncoding::Iso2022, "\x1B(J\x30", U"\x1B(J\x30"},
    {"iso2022 unknown escape", CharEncoding::Iso2022, "\x1Bx\x30", U"\x1Bx\x30"},
    {"mac", CharEncoding::Mac, "\x8E\xDB\xD2\x61", U"\u00E9\u20AC\u201Ca"},
    {"win1252", CharEncoding::Win1252, "\x80\x93\xE9\x81", U"\u20AC\u201C\u00E9"},
    {"ibm858", CharEncoding::Ibm858, "\x82\xD5\xB0", U"\u00E9\u20AC\u2591"},
    {"utf16le", CharEncoding::Utf16le, std::string_view("a\0\xE9\0\x3D\xD8\x00\xDE\xAC\x20", 10),
     U"a\u00E9\U0001F600\u20AC"},
    {"utf16be", CharEncoding::Utf16be, std::string_view("\0a\0\xE9\xD8\x3D\xDE\x00\x20\xAC", 10),
     U"a\u00E9\U0001F600\u20AC"},
    {"utf16 is big-endian", CharEncoding::Utf16, std::string_view("\0a\0\xE9\xD8\x3D\xDE\x00", 8),
     U"a\u00E9\U0001F600"},
    {"utf16 odd last byte", CharEncoding::Utf16le, std::string_view("a\0b", 3), U"a"},
    {"big5 pairs undecoded", CharEncoding::Big5, "a\xA4\x40\xA4\n", U"a\uA440\uA40A"},
    {"big5 lead at the end", CharEncoding::Big5, "a\x81", U"a"},
    {"shiftjis", CharEncoding::ShiftJis, "\xB1\x82\xA0\xDF\xE0\x40\x61", U"\u00B1\u82A0\u00DF\uE040a"},
    {"shiftjis 128 and 160 lead", CharEncoding::ShiftJis, "\x80\x41\xA0\x41", U"\u8041\uA041"},
};
// clang-format on

class Decode : public testing::TestWithParam<std::tuple<DecodeCase, Via>> {};

TEST_P(Decode, Chars) {
    const auto& [c, via] = GetParam();
    // No document is passed, so the decoding is checked without its warnings; the repair of codes
    // 128 to 159 still happens, as 0x93 in the Latin-1 row shows.
    StreamOver stream(c.bytes, c.encoding, via);
    EXPECT_EQ(describe(stream.readToEnd()), describe(c.chars));
    // Holds for incomplete input too: the odd last byte of UTF-16 and a Big5 lead byte at the end
    // are dropped and must not keep the stream from ending.
    EXPECT_TRUE(isInputEnd(*stream));
}

// Combine pairs each row with each source, so a row here makes three tests.
INSTANTIATE_TEST_SUITE_P(InputStream, Decode,
                         testing::Combine(testing::ValuesIn(kDecodeCases),
                                          testing::Values(Via::Buffer, Via::File, Via::Plain)),
                         ByCaseAndVia());

// --- Byte-order mark --------------------------------------------------------------------

struct BomCase {
    const char* name;
    std::string_view bytes;
    CharEncoding configured;
    // The number of the encoding that the mark stands for, 4 for UTF-8, 9 for UTF-16LE and 10 for
    // UTF-16BE, or -1 without a mark.
    int announced;
    std::string reports;
    std::u32string chars;  // read afterwards in the announced (or configured) encoding
};
void PrintTo(const BomCase& c, std::ostream* os) { *os << c.name; }

// The message uses charset names, not option names. A little-endian mark under utf16be therefore
// reads "utf-16" on both sides, and Raw, which has no charset name, appears as "unknown". The
// position is the start of the text because the mark takes no column.
std::string mismatch(const std::string& configured, const std::string& actual) {
    return warning(1, 1,
                   "specified input encoding (" + configured + ") does not match actual input encoding (" +
                       actual + ")");
}

// clang-format off
const BomCase kBomCases[] = {
    {"utf8 expected", "\xEF\xBB\xBF\x61", CharEncoding::Utf8, 4, "", U"a"},
    {"utf8 under latin1", "\xEF\xBB\xBF\x61\xC3\xA9", CharEncoding::Latin1, 4,
     mismatch("iso-8859-1", "utf-8"), U"a\u00E9"},
    {"utf8 mark alone", "\xEF\xBB\xBF", CharEncoding::Win1252, 4, mismatch("windows-1252", "utf-8"), U""},
    {"utf16le expected", std::string_view("\xFF\xFE\x61\0", 4), CharEncoding::Utf16le, 9, "", U"a"},
    {"utf16le under utf16", std::string_view("\xFF\xFE\x61\0", 4), CharEncoding::Utf16, 9, "", U"a"},
    {"utf16le under utf16be", std::string_view("\xFF\xFE\x61\0", 4), CharEncoding::Utf16be, 9,
     mismatch("utf-16", "utf-16"), U"a"},
    {"utf16le under utf8", std::string_view("\xFF\xFE\x61\0", 4), CharEncoding::Utf8, 9,
     mismatch("utf-8", "utf-16"), U"a"},
    {"utf16le mark alone", "\xFF\xFE", CharEncoding::Utf16le, 9, "", U""},
    {"utf16be under utf16", std::string_view("\xFE\xFF\0a", 4), CharEncoding::Utf16, 10, "", U"a"},
    {"utf16be expected", std::string_view("\xFE\xFF\0a", 4), CharEncoding::Utf16be, 10, "", U"a"},
    {"utf16be under latin1", std::string_view("\xFE\xFF\0a", 4), CharEncoding::Latin1, 10,
     mismatch("iso-8859-1", "utf-16"), U"a"},
    {"utf16be under raw", std::string_view("\xFE\xFF\0a", 4), CharEncoding::Raw, 10,
     mismatch("unknown", "utf-16"), U"a"},
    {"empty", "", CharEncoding::Latin1, -1, "", U""},
    {"one byte", "a", CharEncoding::Latin1, -1, "", U"a"},
    {"two bytes", "ab", CharEncoding::Latin1, -1, "", U"ab"},
    {"three bytes", "abc", CharEncoding::Latin1, -1, "", U"abc"},
    {"longer", "<p>x", CharEncoding::Latin1, -1, "", U"<p>x"},
    {"lone FE", "\xFE", CharEncoding::Latin1, -1, "", U"\u00FE"},
    {"half a utf8 mark", "\xEF\xBB", CharEncoding::Latin1, -1, "", U"\u00EF\u00BB"},
    {"utf8 mark broken", "\xEF\xBBx", CharEncoding::Latin1, -1, "", U"\u00EF\u00BBx"},
    {"bytes given back decode again", "\xEF\xBF\xBEz", CharEncoding::Utf8, -1,
     warning(1, 1, "replacing invalid UTF-8 bytes (char. code U+FFFE)"), U"\uFFFDz"},
    {"mark bytes later are text", "a\xEF\xBB\xBF", CharEncoding::Utf8, -1, "", U"a\uFEFF"},
};
// clang-format on

class Bom : public testing::TestWithParam<std::tuple<BomCase, Via>> {};

TEST_P(Bom, AnnouncedEncodingReportsAndRest) {
    const auto& [c, via] = GetParam();
    ReportingDocument fixture;
    StreamOver stream(c.bytes, c.configured, via, fixture.doc);
    fixture.doc->parseInput = &*stream;  // the mismatch names the stream's encoding
    // Must come before the first readChar. If there is no mark the bytes looked at are given back,
    // so "ab" is still read as "ab" and EF BB under Latin-1 still gives two characters.
    int announced = readBom(*stream);
    EXPECT_EQ(announced, c.announced);
    // readBom just names the encoding; switching is left to the caller. Without this step the 61
    // 00 after a little-endian mark would be decoded as the configured encoding.
    if (announced >= 0) stream->encoding = static_cast<CharEncoding>(announced);
    EXPECT_EQ(describe(stream.readToEnd()), describe(c.chars));
    EXPECT_EQ(fixture.reports(), c.reports);
    // Bit 16 belongs to the encoding mismatch. It is masked out because other reports set other
    // bits: the EF BF BE row warns about bad UTF-8 without a mismatch, and its bit 16 must stay
    // clear.
    EXPECT_EQ(fixture.doc->charAdvice & 16u, c.reports.find("specified") != std::string::npos ? 16u : 0u);
}

INSTANTIATE_TEST_SUITE_P(InputStream, Bom,
                         testing::Combine(testing::ValuesIn(kBomCases),
                                          testing::Values(Via::Buffer, Via::File)),
                         ByCaseAndVia());

// --- Line ends, tabs, control characters, line and column ---------------------------------

struct LayoutCase {
    const char* name;
    CharEncoding encoding;
    std::string_view bytes;
    // Tab stops lie at columns 1, 1 + size, 1 + 2 * size and so on. With size 8, the tab in
    // "ab\tc" starts at column 3 and gives six spaces up to column 9; 'c' takes that column and
    // leaves the stream at 10. A size of 0 gives one space.
    int tabSize;
    std::u32string chars;
    int line, column;  // of the character after the end
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const LayoutCase kLayoutCases[] = {
    {"CR LF, CR and LF are one line end", CharEncoding::Latin1, "a\r\nb\rc\nd", 8, U"a\nb\nc\nd", 4, 2},
    {"tab at column 3", CharEncoding::Latin1, "ab\tc", 8, U"ab      c", 1, 10},
    {"tab size 0 gives one space", CharEncoding::Latin1, "ab\tc", 0, U"ab c", 1, 5},
    {"two tabs of 4", CharEncoding::Latin1, "\t\tx", 4, U"        x", 1, 10},
    {"tab just before a stop", CharEncoding::Latin1, "abcdefg\tx", 8, U"abcdefg x", 1, 10},
    {"tab after a multibyte character", CharEncoding::Utf8, "\xC3\xA9\tx", 4, U"\u00E9   x", 1, 6},
    {"tab in utf16", CharEncoding::Utf16be, std::string_view("\0\t\0x", 4), 8, U"        x", 1, 10},
    {"ESC takes no column", CharEncoding::Latin1, "a\x1B\x62", 8, U"a\x1B\x62", 1, 3},
    {"controls dropped, DEL kept", CharEncoding::Latin1, std::string_view("a\x01\x1F\0\x7F\x62", 6), 8,
     U"a\x7F\x62", 1, 4},
    {"multibyte characters take one column", CharEncoding::Utf8, "\xC3\xA9\xE2\x82\xACx", 8, U"\u00E9\u20ACx",
     1, 4},
    {"utf16 line ends", CharEncoding::Utf16le, std::string_view("a\0\r\0\n\0b\0", 8), 8, U"a\nb", 2, 2},
    {"CR at the end", CharEncoding::Latin1, "a\r", 8, U"a\n", 2, 1},
    {"CR CR", CharEncoding::Latin1, "a\r\rb", 8, U"a\n\nb", 3, 2},
    {"LF CR LF CR", CharEncoding::Latin1, "x\n\r\n\ry", 8, U"x\n\n\ny", 4, 2},
    {"tab after a lone CR", CharEncoding::Latin1, "\r\tx", 8, U"\n        x", 2, 10},
    {"control after a lone CR", CharEncoding::Latin1, "\r\x01x", 8, U"\nx", 2, 2},
    {"iso2022 bytes in a run are no line end", CharEncoding::Iso2022, "\x1B$B\x30\n\x1B(B\n", 8,
     U"\x1B$B\xB0\x8A\x1B(B\n", 2, 1},
    {"big5 trail byte is no line end", CharEncoding::Big5, "\xA4\n", 8, U"\uA40A", 1, 2},
    {"shiftjis katakana then line end", CharEncoding::ShiftJis, "\xB1\n", 8, U"\u00B1\n", 2, 1},
};
// clang-format on

class Layout : public testing::TestWithParam<std::tuple<LayoutCase, Via>> {};

TEST_P(Layout, CharsLineAndColumn) {
    const auto& [c, via] = GetParam();
    ReportingDocument fixture;
    // Stored before a character is read, as the width of a tab has to be known when the tab is
    // met.
    storeOptionInt(*fixture.doc, OptionId::TabSize, static_cast<std::uint64_t>(c.tabSize));
    StreamOver stream(c.bytes, c.encoding, via, fixture.doc);
    EXPECT_EQ(describe(stream.readToEnd()), describe(c.chars));
    EXPECT_EQ(stream->line, c.line);
    EXPECT_EQ(stream->column, c.column);
    // Control characters such as 0x01 and NUL are dropped without a warning, so every row of this
    // table must leave the document without reports.
    EXPECT_EQ(fixture.reports(), "");
}

INSTANTIATE_TEST_SUITE_P(InputStream, Layout,
                         testing::Combine(testing::ValuesIn(kLayoutCases),
                                          testing::Values(Via::Buffer, Via::File, Via::Plain)),
                         ByCaseAndVia());

TEST(InputStreamPosition, AfterEveryCharacter) {
    // The position is the one after the character has been read, that is, where the next one will
    // stand.
    struct Step {
        Char c;
        int line, column;
    };
    // clang-format off
    const Step steps[] = {
        {'a', 1, 2},  {' ', 1, 3},  {' ', 1, 4},  {' ', 1, 5},  {' ', 1, 6},
        {' ', 1, 7},  {' ', 1, 8},  {' ', 1, 9},  {0x1B, 1, 9}, {'b', 1, 10},
        {'\n', 2, 1}, {0xE9, 2, 2}, {'\n', 3, 1}, {'\n', 4, 1}, {'c', 4, 2},
    };
    // clang-format on
    ReportingDocument fixture;
    // The tab after 'a' becomes seven spaces, from column 2 to column 9. ESC is returned but
    // leaves the column at 9, the two bytes of U+00E9 advance it by one, CR LF is one line end and
    // CR CR is two.
    StreamOver stream("a\t\x1B\x62\r\n\xC3\xA9\r\rc", CharEncoding::Utf8, Via::Buffer, fixture.doc);
    for (const Step& step : steps) {
        EXPECT_EQ(readChar(*stream), step.c);
        EXPECT_EQ(stream->line, step.line) << "after U+" << std::hex << step.c;
        EXPECT_EQ(stream->column, step.column) << "after U+" << std::hex << step.c;
    }
    EXPECT_EQ(readChar(*stream), EndOfInput);
    // Reading past the end is allowed and keeps giving EndOfInput.
    EXPECT_EQ(readChar(*stream), EndOfInput);
}

// Without a document a stream decodes with tab stops of 8 and reports nothing.
TEST(InputStreamPosition, WithoutDocument) {
    StreamOver stream("\t\x93x", CharEncoding::Latin1, Via::Buffer);
    EXPECT_EQ(describe(stream.readToEnd()), describe(U"        \u201Cx"));
    // Eight spaces lead from column 1 to 9, the replaced 0x93 to 10 and 'x' to 11.
    EXPECT_EQ(stream->column, 11);
}

TEST(InputStreamPosition, LinesPast65535) {
    ReportingDocument fixture;
    // Enough line ends to pass 65536, so a line number kept in 16 bits would show as 4465 instead
    // of 70001, both in the stream and in the report.
    std::string bytes(70000, '\n');
    bytes += "\x93";
    // Read through a file source, so the count also has to carry on when the source fetches more
    // bytes.
    StreamOver stream(bytes, CharEncoding::Latin1, Via::File, fixture.doc);
    std::u32string chars = stream.readToEnd();
    EXPECT_EQ(chars.size(), 70001u);
    EXPECT_EQ(stream->line, 70001);
    EXPECT_EQ(fixture.reports(), warning(70001, 1, "replacing invalid character code 147"));
}

// Lines and columns stop at the last position instead of overflowing, on every way a
// character is read: the window, the full steps, a tab's spaces and a given-back character.
struct SaturationCase {
    const char* name;
    CharEncoding encoding;
    std::string_view bytes;
    // The test writes these into the stream before reading, so the limit is reached within a few
    // characters instead of after billions.
    int startLine, startColumn;
    int line, column;  // of the character after the end
};
void PrintTo(const SaturationCase& c, std::ostream* os) { *os << c.name; }

// The tables measure from the limit itself, so a different value of kLastPosition needs no change
// in the rows.
constexpr int kLast = kLastPosition;

// clang-format off
const SaturationCase kSaturationCases[] = {
    {"ascii columns",          CharEncoding::Latin1, "abcdefgh",            1, kLast - 3, 1, kLast},
    {"multibyte columns",      CharEncoding::Utf8,   "\xC3\xA9\xC3\xA9\xC3\xA9", 1, kLast - 1, 1, kLast},
    {"columns of a tab",       CharEncoding::Latin1, "a\tb",                1, kLast - 2, 1, kLast},
    {"C1 character columns",   CharEncoding::Latin1, "\x93\x93\x93",        1, kLast - 1, 1, kLast},
    {"utf16 columns",          CharEncoding::Utf16le, std::string_view("a\0b\0c\0", 6), 1, kLast - 1, 1, kLast},
    {"line feeds",             CharEncoding::Latin1, "\n\n\n\nx",            kLast - 2, 5, kLast, 2},
    {"CR LF pairs",            CharEncoding::Latin1, "\r\n\r\n\r\n",         kLast - 1, 5, kLast, 1},
    {"lone CRs",               CharEncoding::Latin1, "\r\r\rx",              kLast - 1, 5, kLast, 2},
    {"utf16 line ends",        CharEncoding::Utf16be, std::string_view("\0\n\0\n\0\n", 6), kLast - 1, 1, kLast, 1},
};
// clang-format on

class Saturation : public testing::TestWithParam<std::tuple<SaturationCase, Via>> {};

TEST_P(Saturation, StopsAtTheLastPosition) {
    const auto& [c, via] = GetParam();
    ReportingDocument fixture;
    StreamOver stream(c.bytes, c.encoding, via, fixture.doc);
    // Setting the fields directly works because the stream has not read anything yet.
    stream->line = c.startLine;
    stream->column = c.startColumn;
    // The characters are of no interest here, just the position they leave. In the row "line
    // feeds" two of the four bring the line from kLast - 2 to kLast, the other two leave it there,
    // the column still returns to 1 each time, and 'x' makes it 2.
    stream.readToEnd();
    EXPECT_EQ(stream->line, c.line);
    EXPECT_EQ(stream->column, c.column);
}

INSTANTIATE_TEST_SUITE_P(InputStream, Saturation,
                         testing::Combine(testing::ValuesIn(kSaturationCases),
                                          testing::Values(Via::Buffer, Via::File, Via::Plain)),
                         ByCaseAndVia());

TEST(InputStreamPosition, GivenBackCharactersAtTheLastPositionStayThere) {
    StreamOver stream("ab\ncd", CharEncoding::Latin1, Via::Buffer);
    stream->line = kLast;
    stream->column = kLast;
    EXPECT_EQ(readChar(*stream), Char{'a'});
    // At the limit the column cannot say how far the stream has really come, so giving 'a' back
    // and reading it again must simply end at kLast, without wrapping around.
    ungetChar('a', *stream);
    EXPECT_EQ(readChar(*stream), Char{'a'});
    EXPECT_EQ(stream->column, kLast);
    EXPECT_EQ(readChar(*stream), Char{'b'});
    EXPECT_EQ(readChar(*stream), Char{'\n'});
    // The same for the line: whatever the pushback does to it, reading the line feed again has to
    // give kLast.
    ungetChar('\n', *stream);
    EXPECT_EQ(readChar(*stream), Char{'\n'});
    EXPECT_EQ(stream->line, kLast);
    EXPECT_EQ(stream.readToEnd(), U"cd");
    // The column has left the limit because the line feed reset it to 1, after which 'c' and 'd'
    // bring it to 3.
    EXPECT_EQ(stream->column, 3);
}

// --- The 128-159 rules ---------------------------------------------------------------------

struct C1Case {
    const char* name;
    CharEncoding encoding;
    std::string_view bytes;
    std::u32string chars;
    // The column is where the bad code stands. A discarded code takes no column, a replaced one
    // takes one.
    std::string reports;
    // 2 stands for a code from 128 to 159 in an encoding that does not define it, 1 for a hole of
    // windows-1252, and 0 for no report. The bits gather on the document, so two bad codes in a
    // row still give 2.
    unsigned charAdvice;
};
void PrintTo(const C1Case& c, std::ostream* os) { *os << c.name; }

// clang-format off
const C1Case kC1Cases[] = {
    {"latin1 replaced", CharEncoding::Latin1, "\x93", U"\u201C",
     warning(1, 1, "replacing invalid character code 147"), 2},
    {"latin1 discarded", CharEncoding::Latin1, "a\x81\x62", U"ab",
     warning(1, 2, "discarding invalid character code 129"), 2},
    {"ascii replaced", CharEncoding::Ascii, "\x80", U"\u20AC",
     warning(1, 1, "replacing invalid character code 128"), 2},
    {"latin0 replaced", CharEncoding::Latin0, "xy\x9F", U"xy\u0178",
     warning(1, 3, "replacing invalid character code 159"), 2},
    {"win1252 silent", CharEncoding::Win1252, "\x93", U"\u201C", "", 0},
    {"win1252 hole discarded", CharEncoding::Win1252, "\x8D", U"",
     warning(1, 1, "discarding invalid character code 141"), 1},
    {"win1252 hole on line 2", CharEncoding::Win1252, "a\nb\x90", U"a\nb",
     warning(2, 2, "discarding invalid character code 144"), 1},
    {"utf16le replaced", CharEncoding::Utf16le, std::string_view("\x93\0", 2), U"\u201C",
     warning(1, 1, "replacing invalid character code 147"), 2},
    {"utf16be discarded", CharEncoding::Utf16be, std::string_view("\0\x9D", 2), U"",
     warning(1, 1, "discarding invalid character code 157"), 2},
    {"mac maps first", CharEncoding::Mac, "\x93", U"\u00EC", "", 0},
    {"ibm858 maps first", CharEncoding::Ibm858, "\x93", U"\u00F4", "", 0},
    {"utf8 passes", CharEncoding::Utf8, "\xC2\x93", U"\u0093", "", 0},
    {"raw passes", CharEncoding::Raw, "\x93", U"\x93", "", 0},
    {"after a lone CR", CharEncoding::Latin1, "a\r\x93", U"a\n\u201C",
     warning(2, 1, "replacing invalid character code 147"), 2},
    {"after a tab", CharEncoding::Latin1, "\t\x93", U"        \u201C",
     warning(1, 9, "replacing invalid character code 147"), 2},
    {"two in a row", CharEncoding::Latin1, "\x85\x8F", U"\u2026",
     warning(1, 1, "replacing invalid character code 133") +
         warning(1, 2, "discarding invalid character code 143"),
     2},
};
// clang-format on

class C1Controls : public testing::TestWithParam<std::tuple<C1Case, Via>> {};

// Bytes 128 to 159 are read as windows-1252 in the ASCII, Latin and UTF-16 rows, with a warning:
// 0x93 becomes U+201C and 0x81, a hole, disappears. Mac and code page 858 map the byte by their
// own table first, so the rule finds nothing to repair, while UTF-8 and Raw pass the code through.
TEST_P(C1Controls, RepairReportsAndAdvice) {
    const auto& [c, via] = GetParam();
    ReportingDocument fixture;
    StreamOver stream(c.bytes, c.encoding, via, fixture.doc);
    EXPECT_EQ(describe(stream.readToEnd()), describe(c.chars));
    EXPECT_EQ(fixture.reports(), c.reports);
    EXPECT_EQ(fixture.doc->charAdvice, c.charAdvice);
}

INSTANTIATE_TEST_SUITE_P(InputStream, C1Controls,
                         testing::Combine(testing::ValuesIn(kC1Cases),
                                          testing::Values(Via::Buffer, Via::Plain)),
                         ByCaseAndVia());

// --- Invalid UTF-8 and UTF-16 ----------------------------------------------------------------

struct InvalidCase {
    const char* name;
    CharEncoding encoding;
    std::string_view bytes;
    std::u32string chars;
    std::string reports;
    // A replaced sequence takes one column however many bytes it had, and a dropped surrogate pair
    // takes none.
    int line, column;
};
void PrintTo(const InvalidCase& c, std::ostream* os) { *os << c.name; }

// The code is the value assembled up to the error, as decodeUtf8 returns it. E2 82 followed by 'b'
// is therefore reported as U+0082, and a lone C3 at the end as U+0003.
std::string badUtf8(int line, int column, const char* code) {
    return warning(line, column, std::string("replacing invalid UTF-8 bytes (char. code ") + code + ")");
}
// The code is U+0000 in each of these rows, whatever the units were. Globals of one file are
// initialized in the order of their definition, so this string is ready when the table below
// copies it.
const std::string kBadPair = warning(1, 1, "discarding invalid UTF-16 surrogate pair (char. code U+0000)");

// clang-format off
const InvalidCase kInvalidCases[] = {
    {"lone continuation", CharEncoding::Utf8, "\x80\x61", U"\uFFFDa", badUtf8(1, 1, "U+0080"), 1, 3},
    {"cut short", CharEncoding::Utf8, "a\xE2\x82\x62", U"a\uFFFDb", badUtf8(1, 2, "U+0082"), 1, 4},
    {"overlong", CharEncoding::Utf8, "\xC0\x80", U"\uFFFD", badUtf8(1, 1, "U+0000"), 1, 2},
    {"surrogate accepted", CharEncoding::Utf8, "\xED\xA0\x80", std::u32string(1, 0xD800), "", 1, 2},
    {"U+FFFF", CharEncoding::Utf8, "\xEF\xBF\xBF", U"\uFFFD", badUtf8(1, 1, "U+FFFF"), 1, 2},
    {"above U+10FFFF", CharEncoding::Utf8, "\xF4\x90\x80\x80", U"\uFFFD", badUtf8(1, 1, "U+110000"), 1, 2},
    {"lead byte at the end", CharEncoding::Utf8, "ab\xC3", U"ab\uFFFD", badUtf8(1, 3, "U+0003"), 1, 4},
    {"interrupted by a line end", CharEncoding::Utf8, "\xE2\x82\nx", U"\uFFFD\nx", badUtf8(1, 1, "U+0082"), 2,
     2},
    {"interrupted by markup", CharEncoding::Utf8, "\xE2<", U"\uFFFD<", badUtf8(1, 1, "U+0002"), 1, 3},
    {"interrupted by a lead byte", CharEncoding::Utf8, "\xE2\x82\xE2\x82\xAC", U"\uFFFD\u20AC",
     badUtf8(1, 1, "U+0082"), 1, 3},
    {"five-byte form", CharEncoding::Utf8, "x\xF8\x88\x80\x80\x80y", U"x\uFFFDy", badUtf8(1, 2, "U+200000"),
     1, 4},
    {"stray continuation after a character", CharEncoding::Utf8, "\xC3\xA9\xA9", U"\u00E9\uFFFD",
     badUtf8(1, 2, "U+00A9"), 1, 3},
    {"pair combined", CharEncoding::Utf16le, std::string_view("\x3D\xD8\x00\xDE", 4), U"\U0001F600", "", 1,
     2},
    {"high then other unit", CharEncoding::Utf16le, std::string_view("\x3D\xD8\x41\x00\x42\x00", 6), U"B",
     kBadPair, 1, 2},
    {"high then high", CharEncoding::Utf16le, std::string_view("\x3D\xD8\x3D\xD8\x00\xDE", 6),
     std::u32string(1, 0xDE00), kBadPair, 1, 2},
    {"high then line feed", CharEncoding::Utf16be, std::string_view("\xD8\x3D\0\n\0x", 6), U"x", kBadPair, 1,
     2},
    {"lone low passes", CharEncoding::Utf16le, std::string_view("\x00\xDC", 2), std::u32string(1, 0xDC00), "",
     1, 2},
    {"pair ending in FFFE", CharEncoding::Utf16le, std::string_view("\xFF\xDB\xFE\xDF", 4), U"", kBadPair, 1,
     1},
    {"last pair", CharEncoding::Utf16le, std::string_view("\xFF\xDB\xFD\xDF", 4), U"\U0010FFFD", "", 1, 2},
    {"high at the end", CharEncoding::Utf16le, std::string_view("a\0\x3D\xD8", 4), U"a", "", 1, 2},
};
// clang-format on

class Invalid : public testing::TestWithParam<std::tuple<InvalidCase, Via>> {};

TEST_P(Invalid, ReplacedOrDropped) {
    const auto& [c, via] = GetParam();
    ReportingDocument fixture;
    StreamOver stream(c.bytes, c.encoding, via, fixture.doc);
    // A broken UTF-8 sequence leaves the byte that broke it to be read as a character of its own.
    // A failed UTF-16 pair loses both units: after D83D the unit 0041 goes too and just 'B'
    // remains, and a line feed in that place does not start a new line.
    EXPECT_EQ(describe(stream.readToEnd()), describe(c.chars));
    EXPECT_EQ(fixture.reports(), c.reports);
    EXPECT_EQ(stream->line, c.line);
    EXPECT_EQ(stream->column, c.column);
    // UTF-8 errors set advice bit 4 and UTF-16 errors bit 8. Rows without a report, such as a lone
    // low half that passes or a high half cut off by the end, leave the bits clear.
    unsigned advice = c.reports.empty() ? 0u : c.encoding == CharEncoding::Utf8 ? 4u : 8u;
    EXPECT_EQ(fixture.doc->charAdvice, advice);
}

INSTANTIATE_TEST_SUITE_P(InputStream, Invalid,
                         testing::Combine(testing::ValuesIn(kInvalidCases),
                                          testing::Values(Via::Buffer, Via::File, Via::Plain)),
                         ByCaseAndVia());

// --- Pushback --------------------------------------------------------------------------------

TEST(Pushback, GivesCharactersBackAndRestoresOneColumnStep) {
    StreamOver stream("abc\nd", CharEncoding::Latin1, Via::Buffer);
    EXPECT_EQ(readChar(*stream), Char{'a'});
    EXPECT_EQ(readChar(*stream), Char{'b'});
    // Reading 'b' had moved the column from 2 to 3; giving it back returns it to 2.
    ungetChar('b', *stream);
    EXPECT_TRUE(stream->hasPushback);
    EXPECT_EQ(stream->column, 2);
    EXPECT_EQ(readChar(*stream), Char{'b'});
    EXPECT_FALSE(stream->hasPushback);
    EXPECT_EQ(stream->column, 3);

    // Only one step is restored: after two pushbacks the column is one ahead.
    EXPECT_EQ(readChar(*stream), Char{'c'});
    ungetChar('c', *stream);
    ungetChar('b', *stream);
    // After 'c' the column was 4. The first pushback brings it back to 3, the second has no
    // earlier column left to restore and leaves it at 3, so reading both again ends at 5 instead
    // of 4.
    EXPECT_EQ(stream->column, 3);
    EXPECT_EQ(readChar(*stream), Char{'b'});
    EXPECT_EQ(readChar(*stream), Char{'c'});
    EXPECT_EQ(stream->column, 5);

    // A line end given back moves the line back; read again it starts a new line.
    EXPECT_EQ(readChar(*stream), Char{'\n'});
    EXPECT_EQ(stream->line, 2);
    ungetChar('\n', *stream);
    EXPECT_EQ(stream->line, 1);
    EXPECT_EQ(readChar(*stream), Char{'\n'});
    EXPECT_EQ(stream->line, 2);
    EXPECT_EQ(stream->column, 1);
    EXPECT_EQ(readChar(*stream), Char{'d'});

    // The end of input cannot be given back. The call changes nothing, so a parser may return
    // whatever it read last without testing for the end first.
    ungetChar(EndOfInput, *stream);
    EXPECT_FALSE(stream->hasPushback);
    EXPECT_EQ(readChar(*stream), EndOfInput);
}

TEST(Pushback, DeepStackComesBackInReverse) {
    StreamOver stream("z", CharEncoding::Utf8, Via::Buffer);
    // A new stream has room for 5 characters, as the lifetime test shows, so the storage has to
    // grow several times without losing what it holds.
    for (Char c = 1; c <= 1000; ++c) ungetChar(0x4E00 + c, *stream);
    EXPECT_GE(stream->pushbackCapacity, 1001u);
    // What was given back last comes out first, and the stream's own 'z' follows when the stack is
    // empty. ASSERT ends the loop at the first wrong character instead of reporting up to a
    // thousand.
    for (Char c = 1000; c >= 1; --c) ASSERT_EQ(readChar(*stream), 0x4E00 + c);
    EXPECT_EQ(readChar(*stream), Char{'z'});
}

// Spaces a tab still owes survive a pushback in between.
TEST(Pushback, PendingTabSpacesSurvive) {
    StreamOver stream("ab\tc", CharEncoding::Latin1, Via::Buffer);
    EXPECT_EQ(readChar(*stream), Char{'a'});
    EXPECT_EQ(readChar(*stream), Char{'b'});
    EXPECT_EQ(readChar(*stream), Char{' '});
    ungetChar(' ', *stream);
    // The tab owes six spaces. One was read and given back and five were still pending, so all six
    // must appear before 'c': the given-back space first, then the rest.
    EXPECT_EQ(describe(stream.readToEnd()), describe(U"      c"));
}

// The character read after a lone CR is still in the stream, not yet at the end.
TEST(Pushback, InputEndWaitsForTheCharacterAfterACarriageReturn) {
    StreamOver stream("a\rb", CharEncoding::Latin1, Via::Buffer);
    EXPECT_FALSE(isInputEnd(*stream));
    EXPECT_EQ(readChar(*stream), Char{'a'});
    // A CR can be the first half of CR LF, so the stream reads one byte further before it knows.
    // Here that byte is 'b', which has left the source but has not been delivered.
    EXPECT_EQ(readChar(*stream), Char{'\n'});
    // The source is already empty at this point, so asking the source alone would give the wrong
    // answer and 'b' would be lost.
    EXPECT_FALSE(isInputEnd(*stream));
    EXPECT_EQ(readChar(*stream), Char{'b'});
    // True right after the last character; the caller need not read EndOfInput first.
    EXPECT_TRUE(isInputEnd(*stream));
}

// --- The shortcut agrees with the full path ------------------------------------------------

struct Trace {
    // The three vectors have one entry per character read and the same length. Comparing them
    // separately tells whether the text or the position went wrong.
    std::vector<Char> chars;
    std::vector<int> lines, columns;
    std::string reports;
};

// Makes text that mixes ordinary letters with the bytes that need special treatment. The sequence
// depends on nothing but the encoding and the length, so a failure can be repeated.
std::string mixedBytes(CharEncoding encoding, std::size_t length) {
    // clang-format off
    static const char* const kUtf8[] = {
        "\xC3\xA9",         "\xE2\x82\xAC",     "\xF0\x9F\x98\x80",     "\x80",
        "\xE2\x82",         "\xC0\xAF",         "\xEF\xBF\xBF",         "\xEF\xBF\xBD",
        "\xE0\xA0\x80",     "\xE0\x9F\xBF",     "\xED\xA0\x80",         "\xF4\x8F\xBF\xBF",
        "\xF4\x90\x80\x80", "\xF0\x8F\xBF\xBF", "\xF8\x88\x80\x80\x80", "\xC2\x85"};
    std::string out;
    // A different start for each encoding gives each its own text.
    std::uint32_t seed = 12345u + static_cast<std::uint32_t>(encoding);
    // The length is a minimum: a UTF-8 fragment of up to five bytes may carry the text four bytes
    // past it.
    while (out.size() < length) {
        // A linear congruential generator; the unsigned product wraps around at 32 bits, which is
        // defined and intended.
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so they are shifted out
        // before the remainder is taken.
        std::uint32_t r = (seed >> 8) % 100;
        // The bounds are percentages: 70 letters, 5 '<' or blank, 4 LF, 3 CR, 3 tabs and 2 control
        // codes. Of the remaining 13, UTF-8 uses 8 for fragments from the list, valid and broken,
        // and 5 for single high bytes; the other encodings use all 13 for high bytes. Long runs of
        // letters matter because a shortcut is entered and left between them.
        if (r < 70)
            out.push_back(static_cast<char>('a' + (seed >> 20) % 26));
        else if (r < 75)
            out.push_back(r % 2 ? '<' : ' ');
        else if (r < 79)
            out.push_back('\n');
        else if (r < 82)
            out.push_back('\r');
        else if (r < 85)
            out.push_back('\t');
        else if (r < 87)
            out.push_back(static_cast<char>((seed >> 16) % 32));
        else if (encoding == CharEncoding::Utf8 && r < 95)
            out += kUtf8[(seed >> 16) % std::size(kUtf8)];
        else
            out.push_back(static_cast<char>(128 + (seed >> 16) % 128));
    }
    return out;
}

Trace traceOf(const std::string& bytes, CharEncoding encoding, Via via) {
    ReportingDocument fixture;
    StreamOver stream(bytes, encoding, via, fixture.doc);
    Trace trace;
    std::uint32_t n = 0;
    for (Char c; (c = readChar(*stream)) != EndOfInput;) {
        trace.chars.push_back(c);
        trace.lines.push_back(stream->line);
        trace.columns.push_back(stream->column);
        // Every 97th character is given back after it was recorded, so it appears twice in the
        // trace. The counter also counts the second reading, so the same character is not given
        // back again and the loop moves on.
        if (++n % 97 == 0) ungetChar(c, *stream);  // read it again through the pushback
    }
    // Taken after the loop, when the warnings of the whole text have been collected.
    trace.reports = fixture.reports();
    return trace;
}

class SamePath : public testing::TestWithParam<CharEncoding> {};

TEST_P(SamePath, BufferFileAndPlainSourcesAgree) {
    CharEncoding encoding = GetParam();
    // Longer than one block of the file source, so a refill falls inside the text.
    std::string bytes = mixedBytes(encoding, 3 * kFileBlockSize / 2);
    // The plain source serves as the reference, since it keeps the stream on its full path.
    Trace plain = traceOf(bytes, encoding, Via::Plain);
    // Makes sure that there is something to compare; two traces that both broke off at once would
    // agree. The bound is a quarter of the bytes because UTF-16 uses two or four bytes for a
    // character and some are dropped.
    ASSERT_GT(plain.chars.size(), bytes.size() / 4);
    for (Via via : {Via::Buffer, Via::File}) {
        Trace other = traceOf(bytes, encoding, via);
        EXPECT_EQ(other.chars, plain.chars) << viaName(via);
        EXPECT_EQ(other.lines, plain.lines) << viaName(via);
        EXPECT_EQ(other.columns, plain.columns) << viaName(via);
        EXPECT_EQ(other.reports, plain.reports) << viaName(via);
    }
}

// The option names consist of letters and digits, so they can serve as instance names without
// being converted.
INSTANTIATE_TEST_SUITE_P(InputStream, SamePath,
                         testing::Values(CharEncoding::Raw, CharEncoding::Ascii, CharEncoding::Latin0,
                                         CharEncoding::Latin1, CharEncoding::Utf8, CharEncoding::Iso2022,
                                         CharEncoding::Mac, CharEncoding::Win1252, CharEncoding::Ibm858,
                                         CharEncoding::Utf16le, CharEncoding::Utf16be, CharEncoding::Utf16,
                                         CharEncoding::Big5, CharEncoding::ShiftJis),
                         [](const auto& info) { return std::string(optionNameFor(info.param)); });

// A character whose bytes straddle the end of a block the file source read ahead.
TEST(InputStreamBlocks, CharactersAcrossABlockEnd) {
    const struct {
        CharEncoding encoding;
        std::string_view tail;
        std::u32string chars;
        int line;
        const char* badUtf8Code;  // the code of the report, if the tail is invalid
    } cases[] = {
        {CharEncoding::Utf8, "\xE2\x82\xAC", U"\u20AC", 1, nullptr},
        {CharEncoding::Utf8, "\xF0\x9F\x98\x80", U"\U0001F600", 1, nullptr},
        {CharEncoding::Utf8, "\xE2\x82\x41", U"\uFFFDA", 1, "U+0082"},
        {CharEncoding::Big5, "\xA4\x40", U"\uA440", 1, nullptr},
        {CharEncoding::ShiftJis, "\x82\xA0", U"\u82A0", 1, nullptr},
        {CharEncoding::Latin1, "\r\n", U"\n", 2, nullptr},
        {CharEncoding::Latin1, "\r\r", U"\n\n", 3, nullptr},
        {CharEncoding::Utf16le, std::string_view("\x3D\xD8\x00\xDE", 4), U"\U0001F600", 1, nullptr},
    };
    // clang-format on
    for (const auto& c : cases) {
        const bool wide = c.encoding == CharEncoding::Utf16le;
        // The number of bytes between the start of the tail and the end of the block. With 1, the
        // three bytes of U+20AC split as one and two; with 2, as two and one; with 3, the
        // character ends exactly with the block.
        for (std::size_t before : {1u, 2u, 3u, 4u}) {
            const std::size_t lead = kFileBlockSize - before;
            // An odd filler would cut a code unit in half and shift the rest of the text by a
            // byte.
            if (wide && lead % 2 != 0) continue;  // the code units stay aligned
            const std::size_t leadChars = wide ? lead / 2 : lead;
            std::string bytes;
            for (std::size_t i = 0; i < leadChars; ++i) bytes += wide ? std::string_view("a\0", 2) : "a";
            bytes += c.tail;
            ReportingDocument fixture;
            StreamOver stream(bytes, c.encoding, Via::File, fixture.doc);
            std::u32string chars = stream.readToEnd();
            // substr throws if its start lies beyond the end, so a stream that stopped early is
            // reported here instead.
            ASSERT_GE(chars.size(), leadChars);
            EXPECT_EQ(describe(chars.substr(leadChars)), describe(c.chars))
                << optionNameFor(c.encoding) << before;
            EXPECT_EQ(stream->line, c.line) << optionNameFor(c.encoding) << before;
            std::string expected;
            // A sequence broken across the block end must be reported at its own position and with
            // the same code as inside a block, 0x82 for E2 82 41.
            if (c.badUtf8Code != nullptr)
                expected = badUtf8(1, static_cast<int>(leadChars) + 1, c.badUtf8Code);
            EXPECT_EQ(fixture.reports(), expected) << optionNameFor(c.encoding) << before;
        }
    }
}

// --- Streams over files and buffers made for a document ----------------------------------

TEST(InputStreamLifetime, DocumentStreamsStartAtLineOneAndFreeTheirSource) {
    ReportingDocument fixture;
    std::FILE* file = temporaryFileWith("x\x93");
    InputStream* fromFile = newFileInputStream(*fixture.doc, file, CharEncoding::Latin1);
    EXPECT_EQ(fromFile->document, fixture.doc);
    EXPECT_EQ(fromFile->sourceKind, 0);
    EXPECT_EQ(fromFile->pushbackCapacity, 5u);
    EXPECT_EQ(readChar(*fromFile), Char{'x'});
    EXPECT_EQ(readChar(*fromFile), Char{0x201C});
    // With true the source's file is closed as well, so the test itself must not close it.
    releaseInputStreamAndSource(fromFile, true);  // closes the file; sanitizers catch leaks

    const char text[] = "ok";
    ByteBuffer buffer;
    // The size of the array is 3, the two letters and the NUL that ends them.
    initByteBufferOver(buffer, text, sizeof text);  // with its NUL, as option values are read
    InputStream* fromBuffer = newBufferInputStream(*fixture.doc, buffer, CharEncoding::Ascii);
    EXPECT_EQ(fromBuffer->sourceKind, 1);
    EXPECT_EQ(fromBuffer->line, 1);
    EXPECT_EQ(fromBuffer->column, 1);
    EXPECT_EQ(readChar(*fromBuffer), Char{'o'});
    EXPECT_EQ(readChar(*fromBuffer), Char{'k'});
    EXPECT_EQ(readChar(*fromBuffer), EndOfInput);  // the NUL is dropped
    // Releases just the stream; the buffer lies over a local array, so nothing else has to be
    // freed here.
    releaseInputStream(fromBuffer);
    // Both streams write to the same document, so this also shows that reading the buffer, NUL
    // included, added no report to the one from the file.
    EXPECT_EQ(fixture.reports(), warning(1, 2, "replacing invalid character code 147"));
}

// The caller may free the source first (closing its file) and release the stream after,
// while the stream still has the source's bytes in view.
TEST(InputStreamLifetime, SourceFreedBeforeTheStream) {
    ReportingDocument fixture;
    // The test keeps no pointer to the file; it is reached through the source, which closes it
    // below.
    InputStream* stream = newFileInputStream(*fixture.doc, temporaryFileWith("abc"), CharEncoding::Latin1);
    EXPECT_EQ(readChar(*stream), Char{'a'});
    // Stops before 'c', so that the stream still has an unread byte when its source goes away.
    EXPECT_EQ(readChar(*stream), Char{'b'});
    // From here on the stream may be released but no longer read, since its source and file are
    // gone.
    freeFileSource(stream->source, true);
    releaseInputStream(stream);  // sanitizers catch a write into the freed source
}

}  // namespace
}  // namespace vorl
