// Documents beyond what the parser can hold (more text than the text buffer addresses,
// more nesting than the stack holds) end where the limit is reached, with one Error and a
// sound tree, instead of a crash or "Out of memory!".
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lib/dict/tags.h"
#include "lib/document/deep_stack.h"
#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"
#include "tests/support/case_names.h"
#include "tests/support/parse_support.h"

namespace vorl {
namespace {

using testing_support::MemoryInput;
using testing_support::ParsedDocument;

std::string repeat(std::string_view unit, std::size_t count) {
    std::string out;
    out.reserve(unit.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += unit;
    return out;
}

std::vector<std::string> errorsOf(ParsedDocument& parsed) {
    std::vector<std::string> errors;
    for (const std::string& line : parsed.shortMessages())
        if (line.find(" Error: ") != std::string::npos) errors.push_back(line);
    return errors;
}

// The text limit lowered for one test, and put back after it.
class LoweredTextLimit {
  public:
    explicit LoweredTextLimit(std::uint64_t bytes) { setTextLimit(bytes); }
    ~LoweredTextLimit() { setTextLimit(kTextLimitBytes); }
};

struct TooLargeCase {
    const char* label;
    std::string text;
    const char* error;  // the one Error, in the short form (null: at some position)
};

// Each document holds about 100 kB of text; the limit is 64 kB. The position is where the
// text passed the limit: the token being read then still ends there, and nothing after it
// is read.
// clang-format off
const TooLargeCase kTooLargeCases[] = {
    {"one long text",         "<p>" + std::string(100'000, 'a'),                 "1:4 Error: document too large"},
    {"many paragraphs",       repeat("<p>abcdefghi\n", 8'000),                   nullptr},
    {"a long attribute value", "<p title=\"" + std::string(100'000, 'v') + "\">x", "1:1 Error: document too large"},
    {"a long comment",        "<!--" + std::string(100'000, 'c') + "-->",        "1:1 Error: document too large"},
};
// clang-format on

class TooLarge : public testing::TestWithParam<TooLargeCase> {};

TEST_P(TooLarge, EndsThereWithAnError) {
    const TooLargeCase& c = GetParam();
    LoweredTextLimit limit(64 * 1024);
    ParsedDocument parsed;
    parsed.setOptions({{OptionId::ShowWarnings, 0}});
    EXPECT_EQ(parsed.parse(c.text), kStatusErrors);
    const std::vector<std::string> errors = errorsOf(parsed);
    ASSERT_EQ(errors.size(), 1u);
    if (c.error != nullptr) {
        EXPECT_EQ(errors[0], c.error);
    }
    EXPECT_NE(errors[0].find(" Error: document too large"), std::string::npos) << errors[0];
    EXPECT_EQ(parsed.doc->errorCount, 1u);
    EXPECT_TRUE(checkTreeIntegrity(*parsed.doc));
    EXPECT_LE(parsed.doc->scanner->textLength, 64u * 1024 + 16 * 1024);
}

INSTANTIATE_TEST_SUITE_P(CutOff, TooLarge, testing::ValuesIn(kTooLargeCases), testing_support::ByLabel());

TEST(CutOff, TextUpToTheLimitIsWhole) {
    LoweredTextLimit limit(64 * 1024);
    ParsedDocument parsed;
    parsed.setOptions({{OptionId::ShowWarnings, 0}});
    EXPECT_EQ(parsed.parse("<p>" + std::string(60'000, 'a')), kStatusWarnings);
    EXPECT_TRUE(errorsOf(parsed).empty());
}

// Stacks of 1 MiB hold a few thousand levels; the nesting ends where half of the stack is
// used, with one Error, and the tree down to there is sound and of the same shape.
struct TooDeepCase {
    const char* label;
    const char* unit;
    TagId tag;
};

// clang-format off
const TooDeepCase kTooDeepCases[] = {
    {"divs",   "<div>x",             TagId::Div},
    {"spans",  "<span>x",            TagId::Span},
    {"fonts",  "<font color=red>x",  TagId::Font},
    {"tables", "<table><tr><td>x",   TagId::Table},
    {"lists",  "<ul><li>x",          TagId::Ul},
};
// clang-format on

class TooDeep : public testing::TestWithParam<TooDeepCase> {};

TEST_P(TooDeep, EndsWhereTheStackIsHalfUsed) {
    const TooDeepCase& c = GetParam();
    constexpr std::size_t kLevels = 200'000;
    const std::string text = repeat(c.unit, kLevels) + "x";
    ParsedDocument parsed;
    parsed.setOptions({{OptionId::ShowWarnings, 0}});
    int status = -1;
    MemoryInput input(*parsed.doc, text, CharEncoding::Utf8);
    runWithDeepStack([&] { status = parseInputStream(*parsed.doc, input.stream()); }, std::size_t(1) << 20);
    EXPECT_EQ(status, kStatusErrors);
    const std::vector<std::string> errors = errorsOf(parsed);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Error: document nested too deeply"), std::string::npos) << errors[0];
    EXPECT_TRUE(checkTreeIntegrity(*parsed.doc));

    std::size_t depth = 0;
    for (const Node* node = findBody(*parsed.doc); node != nullptr; node = node->lastChild)
        if (node->tag != nullptr && node->tag->id == c.tag) ++depth;
    EXPECT_GT(depth, 100u);
    EXPECT_LT(depth, kLevels);
}

INSTANTIATE_TEST_SUITE_P(CutOff, TooDeep, testing::ValuesIn(kTooDeepCases), testing_support::ByLabel());

}  // namespace
}  // namespace vorl
