// The scanner's life cycle and the rules of its text buffer.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/scan/tree_fixture.h"

namespace vorl {
namespace {

using testing_support::TreeTest;

// Copies by textLength instead of stopping at the NUL, so a stray zero byte inside the text would
// show up in a comparison.
std::string usedText(const Scanner& scanner) { return std::string(scanner.text, scanner.textLength); }

// The buffer's standing promises: a NUL after the last used byte, and room to spare.
::testing::AssertionResult bufferInvariants(const Scanner& scanner) {
    // A scanner has no buffer until something is first added, so this holds only for scanners that
    // have already been written to.
    if (scanner.text == nullptr) return ::testing::AssertionFailure() << "no buffer";
    // Capacity must exceed the length by at least three. With 8192 bytes, a length of 8189 passes
    // because 8191 is below 8192, while 8190 fails, so the buffer must have grown by then.
    if (scanner.textCapacity <= scanner.textLength + 2) {
        return ::testing::AssertionFailure()
               << "capacity " << scanner.textCapacity << " for length " << scanner.textLength;
    }
    // Comes after the capacity check, which ensures that this index lies inside the buffer.
    if (scanner.text[scanner.textLength] != '\0')
        return ::testing::AssertionFailure() << "no NUL after the text";
    return ::testing::AssertionSuccess();
}

using ScannerLifecycle = TreeTest;

TEST_F(ScannerLifecycle, NewScannerStartsAtLineOneWithEveryVersionAndNoBuffer) {
    EXPECT_EQ(doc->scanner, scanner);
    EXPECT_EQ(scanner->document, doc);
    // The scan position is kept in the document, not in the scanner, so it is read from there.
    EXPECT_EQ(doc->scanPosition.line, 1);
    EXPECT_EQ(doc->scanPosition.column, 1);
    EXPECT_EQ(scanner->versions, VersionsAllHtml);
    EXPECT_EQ(scanner->declaredVersion, 0u);
    EXPECT_EQ(scanner->state, ScanState::Content);
    EXPECT_EQ(scanner->token, nullptr);
    EXPECT_FALSE(scanner->tokenGivenBack);
    EXPECT_EQ(scanner->text, nullptr);  // allocated on first use
    EXPECT_EQ(scanner->textCapacity, 0u);
    EXPECT_EQ(scanner->textLength, 0u);
}

TEST_F(ScannerLifecycle, ReleaseClearsTheDocumentAndIsHarmlessTwice) {
    addStringToText(*scanner, "some text");
    releaseScanner(*doc);
    EXPECT_EQ(doc->scanner, nullptr);
    // The first call left doc->scanner null, so this one runs on a document without a scanner and
    // must simply return.
    releaseScanner(*doc);
    EXPECT_EQ(doc->scanner, nullptr);
}

TEST_F(ScannerLifecycle, ANewScannerReplacesTheOldOne) {
    addStringToText(*scanner, "old");
    Scanner* second = newScanner(*doc);  // the sanitizer build reports the old buffer if it leaks
    EXPECT_EQ(doc->scanner, second);
    EXPECT_EQ(second->textLength, 0u);
    // The fixture's member would otherwise keep pointing at the scanner that was just replaced.
    scanner = second;
}

// The token is never linked into the tree or kept by the test, so the scanner is its last owner.
// It carries an attribute so that the release has to free the attribute list too, not only the
// node.
TEST_F(ScannerLifecycle, AHandedBackTokenOutsideTheTreeIsFreedWithTheScanner) {
    setToken("p");
    Node* token = newTagNode(*doc, NodeKind::StartTag);
    appendAttribute(token, newAttribute(*doc, "class", "x", '"'));
    scanner->token = token;
    scanner->tokenGivenBack = true;
    releaseScanner(*doc);  // a leak shows in the sanitizer build
    EXPECT_EQ(doc->scanner, nullptr);
}

// Covers the two ways a token escapes being freed with the scanner: the flag is off, or the flag
// is on but the node is linked into the tree. Freeing in either case would leave the real owner
// with a dangling pointer.
TEST_F(ScannerLifecycle, TokensThatAreNotHandedBackOrAreInTheTreeStay) {
    Node* owned = keep(newTextNodeFromString(*scanner, "caller's"));
    scanner->token = owned;
    scanner->tokenGivenBack = false;
    releaseScanner(*doc);
    EXPECT_EQ(owned->kind, NodeKind::Text);  // still alive; freed by the fixture

    // The release above left the document without a scanner, so the second half needs a new one.
    scanner = newScanner(*doc);
    Node* linked = element(TagId::P);
    appendChild(&doc->root, linked);
    scanner->token = linked;
    scanner->tokenGivenBack = true;
    releaseScanner(*doc);
    EXPECT_EQ(doc->root.firstChild, linked);  // the tree still owns it; freed with the root
    EXPECT_EQ(linked->kind, NodeKind::StartTag);
    // That scanner is gone, and the fixture must not keep a pointer to it.
    scanner = nullptr;
}

// --- Text buffer ------------------------------------------------------------

using TextBuffer = TreeTest;

TEST_F(TextBuffer, FirstAppendAllocatesTheInitialSizeZeroFilled) {
    addByteToText(*scanner, 'x');
    ASSERT_EQ(scanner->textCapacity, kInitialTextCapacity);
    EXPECT_EQ(kInitialTextCapacity, 8192u);
    EXPECT_TRUE(bufferInvariants(*scanner));
    // Starts at textLength itself, so the terminating NUL is checked along with the unused tail.
    for (std::uint32_t i = scanner->textLength; i < scanner->textCapacity; ++i)
        ASSERT_EQ(scanner->text[i], 0) << i;
}

// Growth happens when the length reaches capacity minus two: at 8190, 16382 and 32766 bytes. The
// 65536 bytes reached last are enough for all 40000, which gives the four capacities expected at
// the end.
TEST_F(TextBuffer, GrowsByDoublingAndKeepsTextAndNulThroughEveryStep) {
    std::string expected;
    std::uint32_t lastCapacity = 0;
    std::vector<std::uint32_t> capacities;
    for (int i = 0; i < 40000; ++i) {
        const char c = static_cast<char>('a' + i % 26);
        addByteToText(*scanner, static_cast<unsigned char>(c));
        expected += c;
        ASSERT_TRUE(bufferInvariants(*scanner)) << "after byte " << i;
        // lastCapacity starts at 0, so the first allocation counts as a change too. Scanning the
        // tail only after a change keeps the loop from reading the whole buffer for every byte.
        if (scanner->textCapacity != lastCapacity) {
            // Bytes past the text in a freshly grown buffer are zero.
            for (std::uint32_t j = scanner->textLength; j < scanner->textCapacity; ++j) {
                ASSERT_EQ(scanner->text[j], 0) << "byte " << j << " of capacity " << scanner->textCapacity;
            }
            capacities.push_back(scanner->textCapacity);
            lastCapacity = scanner->textCapacity;
        }
    }
    EXPECT_EQ(capacities, (std::vector<std::uint32_t>{8192, 16384, 32768, 65536}));
    EXPECT_EQ(usedText(*scanner), expected);
}

TEST_F(TextBuffer, GrowsAtTheLastByteThatStillLeavesRoomForTheNul) {
    // 8189 is the longest text the first buffer may hold, since 8189 + 2 is still below 8192.
    for (int i = 0; i < 8189; ++i) addByteToText(*scanner, 'x');
    EXPECT_EQ(scanner->textCapacity, 8192u);
    addByteToText(*scanner, 'x');  // 8190 used + 2 no longer fits below 8192
    EXPECT_EQ(scanner->textCapacity, 16384u);
    // A four-byte character at the edge still fits whole.
    while (scanner->textLength < 16384 - 5) addByteToText(*scanner, 'y');
    // The text stands at 16379 bytes here. Four more make 16383, and 16383 + 2 is past 16384, so
    // the buffer has to grow for this character and keep all four of its bytes together.
    addCharToText(*scanner, 0x1F600);
    EXPECT_TRUE(bufferInvariants(*scanner));
    EXPECT_EQ(usedText(*scanner).substr(scanner->textLength - 4), "\xF0\x9F\x98\x80");
}

// One code point and the UTF-8 bytes expected for it. The bytes are a C string, so code point 0
// cannot be expressed as a case.
struct CharCase {
    const char* name;
    std::uint32_t codePoint;
    const char* bytes;
};

// GoogleTest finds this through the argument's namespace and prints the case name in failures in
// place of the struct's raw bytes.
void PrintTo(const CharCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
const CharCase kCharCases[] = {
    {"ascii", 'A', "A"},
    {"largest_one_byte", 0x7F, "\x7F"},
    {"two_bytes", 0xE9, "\xC3\xA9"},
    {"largest_two_bytes", 0x7FF, "\xDF\xBF"},
    {"three_bytes", 0x20AC, "\xE2\x82\xAC"},
    {"replacement_char", 0xFFFD, "\xEF\xBF\xBD"},
    {"four_bytes", 0x1F600, "\xF0\x9F\x98\x80"},
    {"largest_code_point", 0x10FFFF, "\xF4\x8F\xBF\xBF"},
    {"noncharacter_fffe", 0xFFFE, "\xEF\xBF\xBD"},
    {"noncharacter_ffff", 0xFFFF, "\xEF\xBF\xBD"},
    {"past_unicode", 0x110000, "\xEF\xBF\xBD"},
    {"five_byte_range", 0x3FFFFFF, "\xEF\xBF\xBD"},
    {"six_byte_range", 0x7FFFFFFF, "\xEF\xBF\xBD"},
    {"above_31_bits", 0x80000000u, "\xEF\xBF\xBD"},
    {"end_of_input_value", 0xFFFFFFFFu, "\xEF\xBF\xBD"},
};
// clang-format on

class AddChar : public ::testing::TestWithParam<CharCase> {};

// The brackets on both sides show that the character adds exactly its own bytes and disturbs no
// neighbour. U+FFFE, U+FFFF and everything above 0x10FFFF come out as U+FFFD. The suite does not
// use the tree fixture, so it makes its own document and releases the scanner itself.
TEST_P(AddChar, AppendsTheUtf8FormOrTheReplacementCharacter) {
    Document doc;
    Scanner* scanner = newScanner(doc);
    addByteToText(*scanner, '[');
    addCharToText(*scanner, GetParam().codePoint);
    addByteToText(*scanner, ']');
    EXPECT_EQ(usedText(*scanner), std::string("[") + GetParam().bytes + "]");
    EXPECT_TRUE(bufferInvariants(*scanner));
    releaseScanner(doc);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(TextBuffer, AddChar, ::testing::ValuesIn(kCharCases),
                         [](const auto& info) { return std::string(info.param.name); });

// addStringToText reads its argument as Latin-1, so 0xE9 becomes C3 A9 and 0xFF becomes C3 BF.
// addByteToText stores the byte untouched, even where the result is not valid UTF-8, as with E9
// 80.
TEST_F(TextBuffer, AddStringWidensEveryByteAboveAsciiWhileAddByteKeepsIt) {
    addStringToText(*scanner, "caf\xE9 \xA0\xFF");
    EXPECT_EQ(usedText(*scanner), "caf\xC3\xA9 \xC2\xA0\xC3\xBF");
    cutTextTo(*scanner, 0);
    addByteToText(*scanner, 0xE9);
    addByteToText(*scanner, 0x80);
    EXPECT_EQ(usedText(*scanner), "\xE9\x80");
    // A null string and an empty one both add nothing, so the length stays at the two bytes above.
    addStringToText(*scanner, nullptr);
    addStringToText(*scanner, "");
    EXPECT_EQ(scanner->textLength, 2u);
}

TEST_F(TextBuffer, CutTextKeepsTheNulAndIgnoresLengthsPastTheText) {
    addStringToText(*scanner, "abcdef");
    cutTextTo(*scanner, 3);
    EXPECT_EQ(scanner->textLength, 3u);
    EXPECT_STREQ(scanner->text, "abc");
    // A cut can only shorten. Accepting 10 here would bring bytes past the end back into the text.
    cutTextTo(*scanner, 10);
    EXPECT_EQ(scanner->textLength, 3u);
    // The new byte lands on index 3, over the NUL left by the cut, and a new NUL must follow it.
    addByteToText(*scanner, 'Z');
    EXPECT_STREQ(scanner->text, "abcZ");
}

}  // namespace
}  // namespace vorl
