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
        for (const Node* child = body != nullptr ? body->firstChild : nullptr; child != nullptr; child = child->next)
            ++count;
        return count;
    }

    void reportStack(const char* what, std::size_t levels) {
        const double perLevel = levels > 0 ? static_cast<double>(stackBytes) / static_cast<double>(levels) : 0;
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
    // Every font is remembered, and all of them are re-opened inside the div.
    const Node* body = findBody(*deep.parsed.doc);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->lastChild, nullptr);
    std::size_t reopened = 0;
    for (const Node* node = body->lastChild->firstChild; node != nullptr && node->implicit; node = node->firstChild)
        ++reopened;
    EXPECT_EQ(reopened, kMillion);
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

}  // namespace
}  // namespace vorl
