/*
 * Checks the buffer that holds one pending output line: where it breaks at the margin, what it
 * carries to the next line and how that line is indented. Scripted cases run line operations on a
 * fresh document and compare the bytes written, because text reaches the output when a line ends
 * and not when it is added. The other buffer tests read the fields directly to follow growth,
 * release and the start of a string literal. The last group samples and counts the tables that say
 * whether a line may break before or after a punctuation character.
 */
#include "lib/print/line_buffer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "lib/document/options.h"
#include "tests/print/markup_fixture.h"
#include "tests/support/case_names.h"

namespace vorl {
namespace {

using testing_print::PrintTest;
using testing_support::ByName;

void add(Document& doc, const char* text) { addAscii(doc, text); }

// A sequence of line operations at a margin, and the exact bytes it writes.
struct LineCase {
    const char* name;
    std::uint64_t wrap;
    // A lambda without captures converts to this plain pointer, so a script reaches nothing but
    // the document; expectations inside it still count for the running test.
    void (*script)(Document&);
    const char* expected;
};
// GoogleTest finds this function by argument-dependent lookup and shows a failing case by its name
// instead of dumping the bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const LineCase kLineCases[] = {
    {"line without wrap point is written whole", 5,
     [](Document& d) {
         add(d, "abcdefghij");
         wrapLineIfFull(d, 0);
         flushLine(d, 0);
     },
     "abcdefghij\n"},
    {"wrap drops the spaces at the break", 8,
     [](Document& d) {
         add(d, "abc");
         // The line has 13 characters when it is checked against margin 8, so it ends at this
         // point, after 3, and the three spaces behind it are skipped.
         setWrapPoint(d, 0);
         add(d, "   def ghi");
         wrapLineIfFull(d, 0);
         flushLine(d, 0);
     },
     "abc\ndef ghi\n"},
    {"only spaces after the break leave nothing to carry", 4,
     [](Document& d) {
         add(d, "abc");
         setWrapPoint(d, 0);
         add(d, "   ");
         wrapLineIfFull(d, 0);
         add(d, "x");
         flushLine(d, 0);
     },
     "abc\nx\n"},
    // The wrap inside the flush ends the line already; a second line end would be a
    // blank line that no printer asked for. The next line still gets its indentation.
    {"flush that wraps before trailing spaces adds no blank line", 4,
     [](Document& d) {
         add(d, "abc");
         setWrapPoint(d, 0);
         add(d, "  ");
         flushLine(d, 3);
         add(d, "x");
         flushLine(d, 0);
     },
     "abc\n   x\n"},
    {"continuation takes the indentation recorded when a break was refused", 10,
     [](Document& d) {
         setWrapPoint(d, 2);  // empty line: fits, and gives the line its indentation
         add(d, "aaaa");
         setWrapPoint(d, 2);
         add(d, " bbbb");
         EXPECT_FALSE(setWrapPoint(d, 6));  // 9 + 6 reaches the margin
         add(d, "cc");
         // The 2 given here does not indent the carried text. The refused break left 6 as the
         // indentation of the continuation, hence six spaces before bbbbcc.
         EXPECT_TRUE(wrapLineIfFull(d, 2));
         flushLine(d, 0);
     },
     "  aaaa\n      bbbbcc\n"},
    {"no wrap while the margin is suspended", 10,
     [](Document& d) {
         const bool saved = suspendWrapping(d);
         add(d, "aaaa");
         // The point set during the suspension survives it: once wrapping is restored, the 15
         // characters pass the margin of 10 and the line breaks here, after 4.
         setWrapPoint(d, 0);
         add(d, " bbbbbbbbbb");
         EXPECT_FALSE(lineOverflows(d));
         EXPECT_FALSE(wrapLineIfFull(d, 0));
         restoreWrapping(d, saved);
         EXPECT_TRUE(wrapLineIfFull(d, 0));
         flushLine(d, 0);
     },
     "aaaa\nbbbbbbbbbb\n"},
    {"empty flush writes a blank line and sets the next indentation", 68,
     [](Document& d) {
         flushLine(d, 4);
         add(d, "x");
         flushLine(d, 0);
         add(d, "y");
         flushLine(d, 0);
     },
     "\n    x\ny\n"},
    {"flush of an empty line only when pending changes nothing", 68,
     [](Document& d) {
         flushLine(d, 2);
         // Nothing is pending, so this neither writes a blank line nor replaces the indentation 2
         // with 6.
         flushLineIfPending(d, 6);
         add(d, "x");
         flushLine(d, 0);
     },
     "\n  x\n"},
    {"margin counts characters, not bytes", 8,
     [](Document& d) {
         // The finished line is 7 characters but 13 bytes in UTF-8, so counting bytes against the
         // margin of 8 would break it.
         for (Char c : std::u32string_view(U"\u00E9\u00E9\u00E9")) addChar(d, c);
         setWrapPoint(d, 0);
         for (Char c : std::u32string_view(U" \u00E9\u00E9\u00E9")) addChar(d, c);
         EXPECT_FALSE(wrapLineIfFull(d, 0));
         flushLine(d, 0);
     },
     "\u00E9\u00E9\u00E9 \u00E9\u00E9\u00E9\n"},
    {"wrap point at the very end carries nothing", 6,
     [](Document& d) {
         add(d, "abcde");
         setWrapPoint(d, 0);
         add(d, "f");
         d.printState.wrapPoint = d.printState.length;  // as a break after a character would
         // The wrap ends the line although no text is left to carry; the g that follows starts in
         // column 0, without the indentation 1 passed here.
         EXPECT_TRUE(wrapLineIfFull(d, 1));
         add(d, "g");
         flushLine(d, 0);
     },
     "abcdef\ng\n"},
};
// clang-format on

class LineScript : public PrintTest, public testing::WithParamInterface<LineCase> {};

// The comparison sees written bytes only, so a script has to end with a flush or its last line
// would be missing.
TEST_P(LineScript, WritesExactBytes) {
    set(OptionId::Wrap, GetParam().wrap);
    GetParam().script(*doc);
    EXPECT_EQ(output(), GetParam().expected);
    // Every line operation leaves the buffer without a wrap point and a continuation record.
    EXPECT_EQ(line().wrapPoint, 0u);
    EXPECT_EQ(line().indentSlot, 0u);
}

INSTANTIATE_TEST_SUITE_P(LineBuffer, LineScript, testing::ValuesIn(kLineCases), ByName());

using LineBufferTest = PrintTest;

TEST_F(LineBufferTest, ConfiguredZeroMarginNeverWraps) {
    ASSERT_EQ(setOptionFromText(*doc, OptionId::Wrap, "0"), 1);
    deriveDependentOptions(*doc);
    EXPECT_EQ(wrapMargin(*doc), 2147483647u);
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        // 3000 words of 5 characters make one pending line of 15000, so a margin taken literally
        // as zero would show up as early output.
        addAscii(*doc, "word ");
        expected += "word ";
        setWrapPoint(*doc, 0);
        wrapLineIfFull(*doc, 0);
    }
    EXPECT_EQ(output(), "");
    EXPECT_EQ(flushed(), expected + "\n");
}

TEST_F(LineBufferTest, GrowsByDoublingAndKeepsTheLine) {
    growLine(*doc, 0);
    EXPECT_EQ(line().capacity, 256u);
    // Asking for 256 at a capacity of 256 already doubles the buffer: the size requested must stay
    // below the capacity.
    growLine(*doc, 256);
    EXPECT_EQ(line().capacity, 512u);
    growLine(*doc, 100);  // never shrinks
    EXPECT_EQ(line().capacity, 512u);

    std::string expected;
    for (int i = 0; i < 700; ++i) {
        char c = static_cast<char>('a' + i % 26);
        addChar(*doc, static_cast<Char>(c));
        expected += c;
    }
    std::string tail(400, 'z');
    addAscii(*doc, tail.c_str());
    expected += tail;
    EXPECT_EQ(line().length, 1100u);
    // 700 and 400 characters need room for 1100, so the capacity passes from 512 through 1024 to
    // 2048 with the text kept.
    EXPECT_EQ(line().capacity, 2048u);
    EXPECT_EQ(pending(), expected);
}

TEST_F(LineBufferTest, ReleaseReturnsToTheInitialState) {
    addAscii(*doc, "pending");
    setWrapPoint(*doc, 3);
    freeLineBuffer(*doc);
    const LineBuffer& buffer = line();
    EXPECT_EQ(buffer.chars, nullptr);
    EXPECT_EQ(buffer.capacity, 0u);
    EXPECT_EQ(buffer.length, 0u);
    EXPECT_EQ(buffer.wrapPoint, 0u);
    for (const IndentRecord& record : buffer.indents) {
        EXPECT_EQ(record.spaces, -1);
        EXPECT_EQ(record.attrValueStart, -1);
        EXPECT_EQ(record.stringStart, -1);
    }
    addAscii(*doc, "again");
    // The buffer has to allocate again after its release, and neither the dropped text nor its
    // indentation 3 may come back.
    EXPECT_EQ(flushed(), "again\n");
    // What a save leaves behind for the next one.
    EXPECT_EQ(line().length, 0u);
    EXPECT_EQ(line().indents[0].spaces, 0);
}

TEST_F(LineBufferTest, StringStartOpensAfterTheLastCharacterAndCloses) {
    addAscii(*doc, "f(\"");
    // The literal starts at index 3, just behind the opening quote of the three characters added;
    // the second call closes it and returns -1.
    EXPECT_EQ(toggleStringStart(*doc), 3);
    addAscii(*doc, "x\"");
    EXPECT_EQ(toggleStringStart(*doc), -1);
}

struct PunctuationCase {
    Char code;
    // 0 allows no break at the character, 1 a break before it and 2 a break after it. The Big5
    // test uses the same field for its own table.
    int unicodeClass;
};

TEST(PunctuationWrapClass, SamplesAcrossTheTable) {
    // clang-format off
    const PunctuationCase cases[] = {
        {',', 0},      {'(', 0},      {0xA0, 0},     {0xBF, 0},     {0x1FFF, 0},   {0x2000, 2},
        {0x2006, 2},   {0x2007, 0},   {0x200A, 2},   {0x2011, 0},   {0x2018, 1},   {0x2019, 2},
        {0x201B, 1},   {0x201D, 2},   {0x2029, 2},   {0x202F, 0},   {0x2052, 0},   {0x3000, 0},
        {0x3001, 2},   {0x3002, 2},   {0x300C, 1},   {0x300D, 2},   {0x301D, 1},   {0xFD3E, 1},
        {0xFF08, 1},   {0xFF09, 2},   {0xFF62, 1},   {0xFF65, 2},   {0xFF66, 0},   {0x10100, 2},
        {0x10102, 0},  {0x1039F, 2},  {0x103A0, 0},  {0x10FFFF, 0}, {0xFFFFFFFF, 0},
    };
    // clang-format on
    for (const PunctuationCase& c : cases)
        EXPECT_EQ(punctuationWrapClass(c.code), c.unicodeClass) << std::hex << "U+" << c.code;
}

// The samples above cannot notice an entry added or lost elsewhere, so this walks through 0x10FFFF
// and fixes the size of both classes.
TEST(PunctuationWrapClass, HoldsExactlyTheListedCodePoints) {
    int before = 0, after = 0;
    for (Char c = 0; c <= 0x10FFFF; ++c) {
        int wrapClass = punctuationWrapClass(c);
        if (wrapClass == 1) ++before;
        if (wrapClass == 2) ++after;
    }
    EXPECT_EQ(before, 64);
    EXPECT_EQ(after, 182);
}

// 0x5D and 0x1A15D share their low bits with 0xA15D but have class 0, so the whole code has to
// match and not a part of it.
TEST(PunctuationWrapClass, Big5BracketRow) {
    // clang-format off
    const PunctuationCase cases[] = {
        {0xA15D, 1}, {0xA15E, 2}, {0xA15B, 2}, {0xA15C, 2}, {0xA1AB, 1}, {0xA1AD, 2},
        {0xA140, 2}, {0xA1FE, 2}, {0xA240, 0}, {0xA05D, 0}, {0x5D, 0},   {0x1A15D, 0},
    };
    // clang-format on
    for (const PunctuationCase& c : cases)
        EXPECT_EQ(big5PunctuationWrapClass(c.code), c.unicodeClass) << std::hex << "0x" << c.code;
}

}  // namespace
}  // namespace vorl
