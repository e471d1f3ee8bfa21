// The allocator's fatal stop and the byte-string helpers.
#include "lib/document/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace vorl {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro, Clang through __has_feature. The second question
// needs an #if of its own, because a preprocessor without __has_feature could not parse the call
// if it stood in the same condition as the defined() test.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// --- Allocation --------------------------------------------------------------

TEST(Memory, BlocksKeepTheirContentsWhenResized) {
    // Four bytes hold the three letters and the terminator, so the block is full before it grows.
    char* block = static_cast<char*>(reallocate(nullptr, 4));  // a null block is allocated
    std::memcpy(block, "abc", 4);
    // Growing from 4 to 65536 bytes may move the block, so the old pointer is dead after the call
    // and has to be overwritten with the result.
    block = static_cast<char*>(reallocate(block, 1 << 16));
    EXPECT_STREQ(block, "abc");
    // The count is in bytes. With 2 the first two letters become zero and the 'c' at offset 2 must
    // survive.
    clearMemory(block, 2);
    EXPECT_EQ(block[0], '\0');
    EXPECT_EQ(block[1], '\0');
    EXPECT_EQ(block[2], 'c');
    release(block);
    release(nullptr);  // ignored
    // The test does not say what a request for zero bytes returns, only that release accepts it.
    release(allocate(0));

    // The count is in elements, not bytes: 8 values of 8 bytes, 64 bytes in all. Checking the last
    // element shows that the element size was multiplied in.
    auto* zeroed = allocateZeroed<std::uint64_t>(8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(zeroed[i], 0u);
    release(zeroed);
}

// The suffix DeathTest makes googletest run this suite before the ordinary ones. The statement
// runs in a child process, so its exit does not end the test program.
TEST(MemoryDeathTest, FatalStopWritesTheMessageAndExitsWithTwo) {
    // The pattern is matched against the standard error output of the child. Anchored at both
    // ends, it also fails when something else is written before or after the message.
    EXPECT_EXIT(fatalStop("Out of memory!"), testing::ExitedWithCode(2), "^Fatal error: Out of memory!\n$");
}

TEST(MemoryDeathTest, ExhaustedMemoryTakesTheFatalStop) {
    if (kSanitized) GTEST_SKIP() << "the sanitizer's allocator reports impossible sizes itself";
    // Half of the address range is more than an allocator can hand out, yet it leaves room for
    // adding a few bytes without wrapping round to a small size.
    const std::size_t impossible = SIZE_MAX / 2;
    EXPECT_EXIT(allocate(impossible), testing::ExitedWithCode(2), "^Fatal error: Out of memory!\n$");
    // The inner block is allocated in the child too and goes with that process. This covers the
    // growing of an existing block, where the line before covers a fresh one.
    EXPECT_EXIT(reallocate(allocate(8), impossible), testing::ExitedWithCode(2),
                "^Fatal error: Out of memory!\n$");
    // The handler is installed inside the child, so operator new in the test program itself keeps
    // its usual behaviour.
    EXPECT_EXIT(
        {
            installOutOfMemoryHandler();
            volatile std::size_t count = impossible;
            char* p = new char[count];
            p[0] = 'x';
        },
        testing::ExitedWithCode(2), "^Fatal error: Out of memory!\n$");
}

// --- Lengths and copies --------------------------------------------------------

TEST(Strings, LengthCountsBytesAndTakesNull) {
    EXPECT_EQ(stringLength(nullptr), 0u);
    EXPECT_EQ(stringLength(""), 0u);
    EXPECT_EQ(stringLength("div"), 3u);
    // Each accented letter takes two bytes and the t one: 2 + 1 + 2 = 5. The escape \xA9 ends
    // before the t because t is not a hex digit.
    EXPECT_EQ(stringLength("\xC3\xA9t\xC3\xA9"), 5u);  // UTF-8: bytes, not characters
}

TEST(Strings, DuplicateKeepsNullAndEmptyApart) {
    // Null gives null, while an empty text gives a block of its own that holds just the
    // terminator. A caller can therefore tell "no text" from "empty text" after copying.
    EXPECT_EQ(duplicateString(nullptr), nullptr);
    char* empty = duplicateString("");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    release(empty);

    const char source[] = "title";
    char* copy = duplicateString(source);
    // The copy must be a separate block, since it is released below and the source is an array on
    // the stack.
    EXPECT_NE(copy, source);
    EXPECT_STREQ(copy, "title");
    release(copy);
}

// One call of duplicateStringN. n is an upper limit and not an exact length: "ab" with n = 5 gives
// "ab". The two ways to get nothing differ: n = 0 gives null even for a filled text, but an empty
// text with n = 3 gives an empty copy.
struct DuplicateNCase {
    const char* name;
    const char* text;
    std::size_t n;
    const char* expected;  // null: no text
};
// clang-format off
const DuplicateNCase kDuplicateNCases[] = {
    {"prefix", "abcdef", 3, "abc"},
    {"whole", "abcdef", 6, "abcdef"},
    {"stops_at_terminator", "ab", 5, "ab"},
    {"n_zero", "abcdef", 0, nullptr},
    {"null_text", nullptr, 3, nullptr},
    {"empty_text", "", 3, ""},
};
// clang-format on
class DuplicateN : public testing::TestWithParam<DuplicateNCase> {};
TEST_P(DuplicateN, Copies) {
    const DuplicateNCase& c = GetParam();
    char* copy = duplicateStringN(c.text, c.n);
    // EXPECT_STREQ would accept two null pointers, but the separate branches state which of the
    // two outcomes the case is about.
    if (c.expected == nullptr) {
        EXPECT_EQ(copy, nullptr);
    } else {
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy, c.expected);
    }
    // Also reached with a null copy, which release ignores.
    release(copy);
}
// The case names become parts of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Strings, DuplicateN, testing::ValuesIn(kDuplicateNCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Strings, CopyAndAppendReturnTheBytesWritten) {
    char buffer[16];
    // The filler makes a stray write visible. After "ab" and "cde" the terminator sits at offset
    // 5, so offset 6 must still hold an 'x'.
    std::memset(buffer, 'x', sizeof buffer);
    // The results count the characters without the terminator, so 2 and then 3 add up to the
    // length of "abcde".
    EXPECT_EQ(copyString(buffer, "ab"), 2u);
    EXPECT_EQ(appendString(buffer, "cde"), 3u);
    EXPECT_EQ(appendString(buffer, ""), 0u);
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_EQ(buffer[6], 'x');
    EXPECT_EQ(copyString(buffer, ""), 0u);
    EXPECT_STREQ(buffer, "");
}

// One call of copyStringLimited. roomLeft is the size minus the characters copied, with the
// terminator counted as free room: 8 - 3 = 5 for "fits", and 4 - 3 = 1 for "cut", where only "abc"
// of "abcdef" goes in. A result of 1 thus means full, not necessarily cut.
struct LimitedCase {
    const char* name;
    const char* source;
    std::size_t size;
    const char* expected;
    std::size_t roomLeft;
};
// clang-format off
const LimitedCase kLimitedCases[] = {
    {"fits", "abc", 8, "abc", 5},
    {"exactly_fits", "abc", 4, "abc", 1},
    {"cut", "abcdef", 4, "abc", 1},
    {"size_one_only_terminator", "abc", 1, "", 1},
    {"empty_source", "", 4, "", 4},
};
// clang-format on
class CopyLimited : public testing::TestWithParam<LimitedCase> {};
TEST_P(CopyLimited, NeverOverrunsAndAlwaysTerminates) {
    const LimitedCase& c = GetParam();
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(copyStringLimited(buffer, c.source, c.size), c.roomLeft);
    EXPECT_STREQ(buffer, c.expected);
    // The buffer is larger than the size passed in, so a write past the limit would land on filler
    // and show up here by its offset.
    for (std::size_t i = c.size; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], 'x') << "byte " << i;
}
INSTANTIATE_TEST_SUITE_P(Strings, CopyLimited, testing::ValuesIn(kLimitedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With no room even for a terminator the buffer stays unterminated, so the byte is compared
// directly and not as a string.
TEST(Strings, CopyLimitedWithSizeZeroWritesNothing) {
    char buffer[2] = {'x', 'x'};
    copyStringLimited(buffer, "abc", 0);
    EXPECT_EQ(buffer[0], 'x');
}

// --- Comparison ----------------------------------------------------------------

struct CompareCase {
    const char* name;
    const char* a;
    const char* b;
    // The results are compared with exactly -1, 0 or 1, so a function that returned the difference
    // of two bytes would fail.
    int exact;       // compareStrings
    int ignoreCase;  // compareStringsIgnoreCase
    // The limit for the two functions ending in N. In "differs_after_n" the full texts differ in
    // their first letter by case, 'a' above 'A', giving 1. Ignoring case they differ at x and y,
    // giving -1, and with n = 3 that pair is out of reach, giving 0.
    std::size_t n;
    int exactN;       // compareStringsN
    int ignoreCaseN;  // compareStringsIgnoreCaseN
};
// clang-format off
const CompareCase kCompareCases[] = {
    {"equal", "div", "div", 0, 0, 3, 0, 0},
    {"case_differs", "DIV", "div", -1, 0, 3, -1, 0},
    {"prefix_is_smaller", "ab", "abc", -1, -1, 3, -1, -1},
    {"longer_is_larger", "abc", "ab", 1, 1, 2, 0, 0},
    {"differs_after_n", "abcX", "ABCY", 1, -1, 3, 1, 0},
    {"n_zero_is_equal", "a", "b", -1, -1, 0, 0, 0},
    // Bytes compare unsigned: 0x80 sorts above every ASCII byte.
    {"high_byte_above_ascii", "\x80", "a", 1, 1, 1, 1, 1},
    // Case mapping is ASCII only: Latin-1 E-acute and e-acute stay different.
    {"high_bytes_equal_only_themselves", "\xC9", "\xE9", -1, -1, 1, -1, -1},
    {"utf8_bytes_equal_themselves", "\xC3\xA9", "\xC3\xA9", 0, 0, 2, 0, 0},
    // Mapping to lower case puts '[' (0x5B) below 'a'; mapping to upper would not.
    {"lower_case_mapping", "[", "A", 1, -1, 1, 1, -1},
    {"empty_strings", "", "", 0, 0, 4, 0, 0},
};
// clang-format on
class Compare : public testing::TestWithParam<CompareCase> {};
TEST_P(Compare, GivesSignOfFirstDifference) {
    const CompareCase& c = GetParam();
    EXPECT_EQ(compareStrings(c.a, c.b), c.exact);
    EXPECT_EQ(compareStringsIgnoreCase(c.a, c.b), c.ignoreCase);
    EXPECT_EQ(compareStringsN(c.a, c.b, c.n), c.exactN);
    EXPECT_EQ(compareStringsIgnoreCaseN(c.a, c.b, c.n), c.ignoreCaseN);
    // Swapping the texts flips every sign.
    EXPECT_EQ(compareStrings(c.b, c.a), -c.exact);
    // Swapping also catches a lower-casing applied to only one of the two arguments.
    EXPECT_EQ(compareStringsIgnoreCase(c.b, c.a), -c.ignoreCase);
    EXPECT_EQ(compareStringsN(c.b, c.a, c.n), -c.exactN);
    EXPECT_EQ(compareStringsIgnoreCaseN(c.b, c.a, c.n), -c.ignoreCaseN);
}
INSTANTIATE_TEST_SUITE_P(Strings, Compare, testing::ValuesIn(kCompareCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Searching -----------------------------------------------------------------

struct FindInBufferCase {
    const char* name;
    // A view and not a plain pointer, because one case has a zero byte inside: a view built from
    // the bare literal would end there.
    std::string_view buffer;
    // The number of bytes to search, which may be smaller than the buffer. It is passed on as it
    // stands, so it must not exceed the buffer.
    std::size_t length;
    const char* text;
    int found;  // offset, or -1 for none
};
// clang-format off
const FindInBufferCase kFindInBufferCases[] = {
    {"at_start", "<?xml version", 13, "<?xml", 0},
    {"inside", "abcdef", 6, "cd", 2},
    {"first_of_two", "abab", 4, "ab", 0},
    {"text_longer_than_length", "abcdef", 2, "abc", -1},
    {"beyond_length", "abcdef", 4, "ef", -1},
    {"straddles_length", "abcdef", 4, "de", -1},
    {"ends_at_length", "abcdef", 4, "cd", 2},
    {"past_zero_byte", std::string_view("a\0bc", 4), 4, "bc", 2},
    {"absent", "abcdef", 6, "x", -1},
    {"empty_text", "abc", 3, "", 0},
    {"case_matters", "ABC", 3, "b", -1},
};
// clang-format on
class FindInBuffer : public testing::TestWithParam<FindInBufferCase> {};
// A hit has to lie wholly within the length. Of "abcdef" with length 4 only "abcd" counts: "cd"
// ends right at the limit and is found at 2, while "de" starts inside but ends outside and is
// missed.
TEST_P(FindInBuffer, LooksOnlyAtTheGivenLength) {
    const FindInBufferCase& c = GetParam();
    const char* hit = findInBuffer(c.buffer.data(), c.length, c.text);
    if (c.found < 0) {
        EXPECT_EQ(hit, nullptr);
    } else {
        EXPECT_EQ(hit, c.buffer.data() + c.found);
    }
}
INSTANTIATE_TEST_SUITE_P(Strings, FindInBuffer, testing::ValuesIn(kFindInBufferCases),
                         [](const auto& info) { return std::string(info.param.name); });

// found is the offset of the hit, or -1. In "text/HTML; Charset=UTF-8" the nine characters of the
// type, the semicolon and the blank come first, so the match starts at 11.
struct FindIgnoreCaseCase {
    const char* name;
    const char* text;
    const char* part;
    int found;
};
// clang-format off
const FindIgnoreCaseCase kFindIgnoreCaseCases[] = {
    {"mixed_case", "text/HTML; Charset=UTF-8", "charset", 11},
    {"first_occurrence", "aXbxc", "x", 1},
    {"at_end", "abc", "BC", 1},
    {"part_runs_past_end", "abc", "bcd", -1},
    {"absent", "abc", "z", -1},
    {"empty_part", "abc", "", 0},
    {"empty_text", "", "a", -1},
    {"high_bytes_not_folded", "caf\xC9", "\xE9", -1},
};
// clang-format on
class FindIgnoreCase : public testing::TestWithParam<FindIgnoreCaseCase> {};
TEST_P(FindIgnoreCase, FindsFirstPosition) {
    const FindIgnoreCaseCase& c = GetParam();
    const char* hit = findIgnoreCase(c.text, c.part);
    if (c.found < 0) {
        EXPECT_EQ(hit, nullptr);
    } else {
        // Comparing pointers shows that the result points into the caller's text, not into a
        // lower-cased copy.
        EXPECT_EQ(hit, c.text + c.found);
    }
}
INSTANTIATE_TEST_SUITE_P(Strings, FindIgnoreCase, testing::ValuesIn(kFindIgnoreCaseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Case mapping ----------------------------------------------------------------

TEST(Strings, CaseMappingIsAsciiOnlyAndInPlace) {
    // The bytes around the letter ranges ('@' '[' '`' '{') and high bytes stay as they are.
    char text[] = "@AZ[`az{\xC9\xE9-9";
    // The function returns its argument, so calls can be chained. The text is an array because a
    // string literal may not be written to.
    EXPECT_EQ(lowerString(text), text);
    EXPECT_STREQ(text, "@az[`az{\xC9\xE9-9");
    // Upper-casing does not undo the step before: the second pair, lower case from the start, now
    // becomes AZ as well.
    EXPECT_EQ(upperString(text), text);
    EXPECT_STREQ(text, "@AZ[`AZ{\xC9\xE9-9");
    EXPECT_EQ(lowerString(nullptr), nullptr);
    EXPECT_EQ(upperString(nullptr), nullptr);
}

// --- Formatting and owned texts ---------------------------------------------------

struct FormatCase {
    const char* name;
    std::size_t size;
    const char* expected;
};
// clang-format off
const FormatCase kFormatCases[] = {
    {"fits", 16, "line 12 - abc"},
    {"exactly_fits", 14, "line 12 - abc"},
    {"cut", 8, "line 12"},
    {"size_one", 1, ""},
};
// clang-format on
class Format : public testing::TestWithParam<FormatCase> {};
TEST_P(Format, CutsNeverOverruns) {
    const FormatCase& c = GetParam();
    char buffer[24];
    std::memset(buffer, 'x', sizeof buffer);
    formatString(buffer, c.size, "line %d - %s", 12, "abc");
    EXPECT_STREQ(buffer, c.expected);
    // Bytes from the given size onward must still be filler, also when the text was cut.
    for (std::size_t i = c.size; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], 'x') << "byte " << i;
}
INSTANTIATE_TEST_SUITE_P(Strings, Format, testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Strings, ReplaceStringFreesTheOldText) {
    // The slot starts as null because the function releases what it finds there, and an
    // uninitialized pointer would be released too.
    char* slot = nullptr;
    replaceString(slot, "first");
    EXPECT_STREQ(slot, "first");
    replaceString(slot, slot);  // the copy is taken before the old text goes
    EXPECT_STREQ(slot, "first");
    replaceString(slot, "");
    ASSERT_NE(slot, nullptr);
    EXPECT_STREQ(slot, "");
    // Storing null releases the last copy and clears the slot, so nothing is left to release at
    // the end.
    replaceString(slot, nullptr);
    EXPECT_EQ(slot, nullptr);
}

}  // namespace
}  // namespace vorl
