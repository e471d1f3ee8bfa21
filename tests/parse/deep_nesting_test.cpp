// Documents that nest a million levels deep, or repeat a repair a million times, must
// parse to the end on the deep stack and leave a sound tree of the expected shape. The
// builders recurse once per level, so each case also measures the stack it used and
// checks that a million levels fit the stack the pipeline runs on.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "lib/dict/tags.h"
#include "lib/document/deep_stack.h"
#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/scan/node.h"
#include "tests/support/case_names.h"
#include "tests/support/diagnostics.h"
#include "tests/support/parse_support.h"

namespace vorl {
namespace {

using testing_support::MemoryInput;
using testing_support::ParsedDocument;

std::string repeat(std::string_view unit, std::size_t count) {
    std::string out;
    out.reserve(unit.size() * count + 16);
    for (std::size_t i = 0; i < count; ++i) out += unit;
    return out;
}

// The lowest address of the calling thread's stack that has been touched: pages of a
// thread stack are committed only when first used, so the lowest resident page marks
// the deepest point any call reached.
std::uintptr_t lowestTouchedStackAddress() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
    void* base = nullptr;
    std::size_t size = 0;
    pthread_attr_getstack(&attributes, &base, &size);
    pthread_attr_destroy(&attributes);
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t low = reinterpret_cast<std::uintptr_t>(base);
    char here = 0;
    const std::uintptr_t high = reinterpret_cast<std::uintptr_t>(&here) & ~(page - 1);
    if (high <= low) return 0;
    std::vector<unsigned char> resident((high - low) / page);
    if (mincore(reinterpret_cast<void*>(low), high - low, resident.data()) != 0) return 0;
    for (std::size_t i = 0; i < resident.size(); ++i) {
        if (resident[i] & 1) return low + i * page;
    }
    return high;
}

// Parses `text` on a deep stack of its own and measures how far the stack went below the
// frame that started the parse.
class DeepDocument {
  public:
    explicit DeepDocument(std::string text) : source(std::move(text)) {
        // Only counted: a million lines of warnings would only slow the case down.
        parsed.setOptions({{OptionId::ShowWarnings, 0}, {OptionId::ShowErrors, 0}});
    }

    void parse() {
        MemoryInput input(*parsed.doc, source, CharEncoding::Utf8);
        runWithDeepStack([&] {
            char start = 0;
            parseInputStream(*parsed.doc, input.stream());
            const std::uintptr_t lowest = lowestTouchedStackAddress();
            const std::uintptr_t top = reinterpret_cast<std::uintptr_t>(&start);
            stackBytes = lowest != 0 && lowest < top ? top - lowest : 0;
        });
    }

    // The number of nested elements of that tag met by following first children down
    // from the body.
    std::size_t depthOf(TagId id) const {
        std::size_t depth = 0;
        const Node* node = findBody(*parsed.doc);
        while (node != nullptr) {
            if (node->tag != nullptr && node->tag->id == id) ++depth;
            node = node->firstChild;
        }
        return depth;
    }

    std::size_t bodyChildren() const {
        std::size_t count = 0;
        const Node* body = findBody(*parsed.doc);
        for (const Node* child = body != nullptr ? body->firstChild : nullptr; child != nullptr;
             child = child->next)
            ++count;
        return count;
    }

    void reportStack(const char* what, std::size_t levels) {
        const double perLevel =
            levels > 0 ? static_cast<double>(stackBytes) / static_cast<double>(levels) : 0;
        ::testing::Test::RecordProperty(std::string(what) + "StackBytesPerLevel", std::to_string(perLevel));
        std::cout << what << ": " << stackBytes << " bytes of stack for " << levels << " levels, " << perLevel
                  << " per level\n";
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // A million levels must fit the stack the pipeline runs on, with room to spare.
        EXPECT_LT(perLevel * 1'000'000, static_cast<double>(kDeepStackBytes) / 4);
#endif
    }

    ParsedDocument parsed;
    std::string source;
    std::size_t stackBytes = 0;
};

constexpr std::size_t kMillion = 1'000'000;

TEST(DeepNesting, AMillionUnclosedDivs) {
    DeepDocument deep(repeat("<div>", kMillion) + "x");
    deep.parse();
    EXPECT_TRUE(checkTreeIntegrity(*deep.parsed.doc));
    EXPECT_EQ(deep.depthOf(TagId::Div), kMillion);
    // One missing end tag for each div, and the document type and title.
    EXPECT_EQ(deep.parsed.doc->warningCount, kMillion + 2);
    EXPECT_EQ(deep.parsed.doc->errorCount, 0u);
    deep.reportStack("div", kMillion);
}

TEST(DeepNesting, AMillionNestedBs) {
    DeepDocument deep(repeat("<b>", kMillion) + "x");
    deep.parse();
    EXPECT_TRUE(checkTreeIntegrity(*deep.parsed.doc));
    EXPECT_EQ(deep.depthOf(TagId::B), kMillion);
    // Nested emphasis for every b but the first, a missing end tag for each.
    EXPECT_EQ(deep.parsed.doc->warningCount, 2 * kMillion - 1 + 2);
    // A b inside a b is never pushed again: the inline stack holds the first one only.
    EXPECT_EQ(deep.parsed.doc->scanner->inlineStackSize, 1u);
    deep.reportStack("b", kMillion);
}

TEST(DeepNesting, AMillionNestedFonts) {
    DeepDocument deep(repeat("<font>", kMillion) + "x<div>y");
    deep.parse();
    EXPECT_TRUE(checkTreeIntegrity(*deep.parsed.doc));
    EXPECT_EQ(deep.depthOf(TagId::Font), kMillion);
    // Of fonts alike only three are remembered, and those are re-opened inside the div.
    const Node* body = findBody(*deep.parsed.doc);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->lastChild, nullptr);
    std::size_t reopened = 0;
    for (const Node* node = body->lastChild->firstChild; node != nullptr && node->implicit;
         node = node->firstChild)
        ++reopened;
    EXPECT_EQ(reopened, 3u);
    deep.reportStack("font", kMillion);
}

TEST(DeepNesting, AMillionMisnestedInlinePairs) {
    DeepDocument deep(repeat("<b><i>x</b>y</i>", kMillion));
    deep.parse();
    EXPECT_TRUE(checkTreeIntegrity(*deep.parsed.doc));
    // Each pair becomes b holding i, then an implicit i holding the text after the b.
    EXPECT_EQ(deep.bodyChildren(), 2 * kMillion);
    EXPECT_EQ(deep.parsed.doc->warningCount, 2 * kMillion + 2);
    EXPECT_EQ(deep.parsed.doc->scanner->inlineStackSize, 0u);
}

TEST(DeepNesting, ATableNestedAHundredThousandDeep) {
    constexpr std::size_t kLevels = 100'000;
    DeepDocument deep(repeat("<table><tr><td>", kLevels) + "x");
    deep.parse();
    EXPECT_TRUE(checkTreeIntegrity(*deep.parsed.doc));
    EXPECT_EQ(deep.depthOf(TagId::Table), kLevels);
    EXPECT_EQ(deep.depthOf(TagId::Td), kLevels);
    // A missing end tag and a missing summary for each table.
    EXPECT_EQ(deep.parsed.doc->warningCount, 2 * kLevels + 2);
    // Every table restored the inline context it found.
    EXPECT_EQ(deep.parsed.doc->scanner->inlineStackBase, 0u);
    deep.reportStack("table", kLevels);
}

// Repairs that ask whether the element being built lies inside some element (an open p,
// dt or anchor, an ancestor that an end tag closes, preformatted content, the root for an
// XML declaration), repeated once per level at the bottom of a deep document. Each answer
// must cost the same at any depth, or a million levels would take hours.
struct DeepRepairCase {
    const char* label;
    std::string before;           // once, at the start
    std::string nested;           // once per level
    std::string middle;           // once, after the nested units
    std::string repeated;         // once per level, at the end
    const char* counted;          // elements of this name in the finished tree...
    std::size_t countedPerLevel;  // ...number this many per level
    std::size_t countedFixed;     // and this many more
    std::size_t warningsPerLevel;
    std::size_t warningsFixed;  // with the document type and title
    std::vector<std::pair<OptionId, const char*>> options = {};
};

// clang-format off
const DeepRepairCase kDeepRepairs[] = {
    // A stray end tag is checked against every block above before it is dropped.
    {"stray inline end tags in divs", "", "<div>", "", "</b>", "div", 1, 0, 2, 2},
    {"stray body start tags in divs", "", "<div>", "", "<body>", "div", 1, 0, 2, 2},
    {"stray inline end tags in pre", "", "<div>", "<pre>", "</b>", "div", 1, 0, 2, 3},
    // Inside inline elements: a p looks for a dt above, a p end tag for a p, an anchor
    // for an anchor, a block end tag for the element it would close.
    {"a paragraph below nested spans", "", "<span>", "x<p>", "", "span", 1, 1, 1, 4},
    {"stray paragraph end tags in spans", "", "<span>", "", "</p>", "br", 2, 0, 2, 2},
    {"anchors in nested spans", "", "<span>", "", "<a>x</a>", "a", 1, 0, 1, 2},
    {"stray block end tags in spans", "", "<span>", "", "</div>", "span", 1, 0, 2, 2},
    // Every end of an element trims its edge spaces unless preformatted content lies
    // above, once the document has any.
    {"edge spaces after a pre", "<pre>x</pre>", "<div> x ", "", "</div>", "div", 1, 0, 0, 2},
    // Tables, selects and lists ask whether an end tag closes something above them.
    {"stray end tags in a table in divs", "", "<div>", "<table><tr>", "</head>", "div", 1, 0, 2, 7},
    {"stray end tags in a select in divs", "", "<div>x", "<select>", "</head>", "div", 1, 0, 2, 5},
    {"stray end tags in a list in divs", "", "<div>", "<ul>", "</table>", "div", 1, 0, 2, 4},
    // An XML declaration goes to the top of the document, wherever it stands.
    {"xml declarations in divs", "", "<div>", "", "<?xml version=\"1.0\"?>", "div", 1, 0, 1, 2},
    // Repairs that move linked elements: a font holding only an anchor swaps with it, a
    // cell inferred for a form becomes a header cell.
    {"fonts swapping with anchors in divs", "", "<div>", "", "<font><a href=x>y</a></font></b>", "a", 1, 0, 2, 2},
    {"header cells around forms in divs", "", "<div>", "", "<table><tr><form><th>x</table></b>", "th", 1, 0, 7, 2},
    // Declared tags have no id of their own: they are told apart by their dictionary rows.
    {"stray end tags in declared blocks", "", "<foo>", "", "</b>", "foo", 1, 0, 3, 2,
     {{OptionId::NewBlocklevelTags, "foo bar"}}},
    {"stray declared end tags in divs", "", "<div>", "", "</bar>", "div", 1, 0, 2, 2,
     {{OptionId::NewBlocklevelTags, "foo bar"}}},
};
// clang-format on

std::size_t countOf(const Document& doc, std::string_view name) {
    std::size_t count = 0;
    const Node* top = &doc.root;
    for (const Node* node = top->firstChild; node != nullptr;) {
        if (node->elementName != nullptr && node->elementName == name) ++count;
        if (node->firstChild != nullptr) {
            node = node->firstChild;
            continue;
        }
        while (node != top && node->next == nullptr) node = node->parent;
        node = node == top ? nullptr : node->next;
    }
    return count;
}

class DeepRepairs : public testing::TestWithParam<DeepRepairCase> {};

TEST_P(DeepRepairs, CostTheSameAtAnyDepth) {
    const DeepRepairCase& c = GetParam();
    DeepDocument deep(c.before + repeat(c.nested, kMillion) + c.middle + repeat(c.repeated, kMillion) + "x");
    for (const auto& [id, text] : c.options) ASSERT_EQ(setOptionFromText(*deep.parsed.doc, id, text), 1);
    deep.parse();
    EXPECT_TRUE(checkTreeIntegrity(*deep.parsed.doc));
    EXPECT_EQ(countOf(*deep.parsed.doc, c.counted), c.countedPerLevel * kMillion + c.countedFixed);
    EXPECT_EQ(deep.parsed.doc->warningCount, c.warningsPerLevel * kMillion + c.warningsFixed);
}

INSTANTIATE_TEST_SUITE_P(DeepNesting, DeepRepairs, testing::ValuesIn(kDeepRepairs),
                         testing_support::ByLabel());

}  // namespace
}  // namespace vorl
