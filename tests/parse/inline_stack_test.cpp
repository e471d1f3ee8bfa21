// The inline stack: which elements are remembered, how end tags pop, how re-opening
// serves copies through the token stream, how misnested pairs swap, and how tables and
// objects fence off an outer context. First the operations on a stack made by hand,
// then whole documents.
#include "lib/parse/inline_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"
#include "lib/scan/tokenizer.h"
#include "tests/support/case_names.h"
#include "tests/support/parse_support.h"

namespace vorl {
namespace {

using testing_support::ByName;
using testing_support::ParsedDocument;

// A document with a scanner and no input; elements are made by hand and freed with it.
class InlineStackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        doc = createDocument();
        scanner = newScanner(*doc);
    }
    void TearDown() override {
        for (Node* node : made) freeNode(*doc, node);
        releaseDocument(doc);
    }

    // An element as the input would give it: not implicit.
    Node* element(TagId id, const char* attribute = nullptr, const char* value = nullptr) {
        Node* node = inferElement(*doc, id);
        node->implicit = false;
        if (attribute != nullptr) appendAttribute(node, newAttribute(*doc, attribute, value, '"'));
        made.push_back(node);
        return node;
    }

    Node* endTag(TagId id) {
        Node* node = element(id);
        node->kind = NodeKind::EndTag;
        return node;
    }

    // The tags on the stack, bottom first, as "b i font".
    std::string stack() const {
        std::string out;
        for (std::uint32_t i = 0; i < scanner->inlineStackSize; ++i) {
            if (!out.empty()) out += ' ';
            out += scanner->inlineStack[i].elementName;
        }
        return out;
    }

    // What the token stream serves while a re-opening is armed, as "<b class=x>* text".
    std::string drain() {
        std::string out;
        while (reinsertionPending(*scanner)) {
            Node* token = nextReopenedToken(*doc);
            if (token == nullptr) break;
            if (!out.empty()) out += ' ';
            out += testing_support::dumpNodeLine(*doc, token);
            if (!isOwned(token)) freeNode(*doc, token);
        }
        return out;
    }

    bool isOwned(const Node* node) const {
        for (const Node* m : made)
            if (m == node) return true;
        return false;
    }

    Document* doc = nullptr;
    Scanner* scanner = nullptr;
    std::vector<Node*> made;
};

TEST_F(InlineStackTest, RemembersOnlyOpenInlineElementsFromTheInput) {
    Node* implicitB = element(TagId::B);
    implicitB->implicit = true;
    rememberInline(*doc, implicitB);
    rememberInline(*doc, element(TagId::P));       // not inline
    rememberInline(*doc, element(TagId::Object));  // inline, but a context of its own
    Node* unknown = element(TagId::B);
    unknown->tag = nullptr;
    rememberInline(*doc, unknown);
    EXPECT_EQ(stack(), "");

    rememberInline(*doc, element(TagId::B));
    rememberInline(*doc, element(TagId::I));
    rememberInline(*doc, element(TagId::B));  // already open: once is enough
    rememberInline(*doc, element(TagId::Font));
    rememberInline(*doc, element(TagId::Font));  // every nested font counts
    EXPECT_EQ(stack(), "b i font font");
    EXPECT_TRUE(isOnInlineStack(*doc, element(TagId::I)));
    EXPECT_FALSE(isOnInlineStack(*doc, element(TagId::Em)));
}

TEST_F(InlineStackTest, GrowsFromTwelveByDoublingAndKeepsItsEntries) {
    EXPECT_EQ(scanner->inlineStackCapacity, 0u);
    rememberInline(*doc, element(TagId::Font, "color", "red"));
    EXPECT_EQ(scanner->inlineStackCapacity, 12u);
    const char* const sizes[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    for (const char* size : sizes) rememberInline(*doc, element(TagId::Font, "size", size));
    EXPECT_EQ(scanner->inlineStackSize, 13u);
    EXPECT_EQ(scanner->inlineStackCapacity, 24u);
    ASSERT_NE(scanner->inlineStack[0].attributes, nullptr);
    EXPECT_STREQ(scanner->inlineStack[0].attributes->value, "red");
}

// The values of the attributes of the entries, bottom first, as "red red 1".
std::string valuesOf(const Scanner& scanner) {
    std::string out;
    for (std::uint32_t i = 0; i < scanner.inlineStackSize; ++i) {
        if (!out.empty()) out += ' ';
        const AttrValue* a = scanner.inlineStack[i].attributes;
        out += a == nullptr ? "-" : a->value != nullptr ? a->value : "(none)";
    }
    return out;
}

TEST_F(InlineStackTest, AFourthAlikeEntryPushesOutTheOldest) {
    rememberInline(*doc, element(TagId::Font, "color", "red"));
    rememberInline(*doc, element(TagId::B));
    rememberInline(*doc, element(TagId::Font, "color", "red"));
    rememberInline(*doc, element(TagId::Font, "color", "blue"));
    rememberInline(*doc, element(TagId::I));
    rememberInline(*doc, element(TagId::Font, "color", "red"));
    EXPECT_EQ(stack(), "font b font font i font");
    rememberInline(*doc, element(TagId::Font, "color", "red"));
    EXPECT_EQ(stack(), "b font font i font font");
    EXPECT_EQ(valuesOf(*scanner), "- red blue - red red");
    // The entries above the one that went moved down, and every search follows them.
    EXPECT_TRUE(isOnInlineStack(*doc, element(TagId::B)));
    EXPECT_TRUE(swapMisnestedInlines(*doc, element(TagId::I), endTag(TagId::B)));
    EXPECT_EQ(stack(), "i font font b font font");
    ASSERT_TRUE(reopenInlinesFrom(*doc, nullptr, element(TagId::B)));
    EXPECT_EQ(drain(), "<b> implicit <font color=\"red\"> implicit <font color=\"red\"> implicit");
    // Once the alike ones are popped, the next one is pushed again.
    dropTopInline(*doc);
    dropTopInline(*doc);
    rememberInline(*doc, element(TagId::Font, "color", "red"));
    EXPECT_EQ(valuesOf(*scanner), "- red blue - red");
}

TEST_F(InlineStackTest, AlikeMeansTheSameNameAndAttributesInAnyOrder) {
    auto font = [&](std::vector<std::pair<const char*, const char*>> attributes) {
        Node* node = element(TagId::Font);
        for (const auto& [name, value] : attributes)
            appendAttribute(node, newAttribute(*doc, name, value, '"'));
        return node;
    };
    rememberInline(*doc, font({{"size", "2"}, {"color", "red"}}));
    rememberInline(*doc, font({{"color", "red"}, {"size", "2"}}));
    rememberInline(*doc, font({{"color", "red"}}));                   // fewer attributes
    rememberInline(*doc, font({{"color", "RED"}, {"size", "2"}}));    // another value
    rememberInline(*doc, font({{"color", nullptr}, {"size", "2"}}));  // no value at all
    rememberInline(*doc, font({{"size", "2"}, {"color", "red"}}));
    EXPECT_EQ(scanner->inlineStackSize, 6u);
    rememberInline(*doc, font({{"color", "red"}, {"size", "2"}}));
    EXPECT_EQ(scanner->inlineStackSize, 6u);
    EXPECT_EQ(valuesOf(*scanner), "red red RED (none) 2 red");
}

TEST_F(InlineStackTest, AlikeEntriesBelowTheBaseStay) {
    for (int i = 0; i < 3; ++i) rememberInline(*doc, element(TagId::Font, "color", "red"));
    scanner->inlineStackBase = scanner->inlineStackSize;  // as a table does
    for (int i = 0; i < 4; ++i) rememberInline(*doc, element(TagId::Font, "color", "red"));
    EXPECT_EQ(scanner->inlineStackSize, 6u);
    EXPECT_EQ(scanner->inlineStackBase, 3u);
    EXPECT_EQ(reopenInlines(*doc, nullptr), 3u);
    popInlinesToBase(*doc);
    scanner->inlineStackBase = 0;
    rememberInline(*doc, element(TagId::Font, "color", "red"));
    EXPECT_EQ(scanner->inlineStackSize, 3u);
}

TEST_F(InlineStackTest, APushOutBelowTheCursorKeepsItOnItsEntry) {
    rememberInline(*doc, element(TagId::Font, "color", "red"));
    rememberInline(*doc, element(TagId::B));
    rememberInline(*doc, element(TagId::Font, "color", "red"));
    rememberInline(*doc, element(TagId::Font, "color", "red"));
    ASSERT_TRUE(reopenInlinesFrom(*doc, nullptr, element(TagId::B)));
    rememberInline(*doc, element(TagId::Font, "color", "red"));
    EXPECT_EQ(drain(),
              "<b> implicit <font color=\"red\"> implicit <font color=\"red\"> implicit "
              "<font color=\"red\"> implicit");
}

TEST_F(InlineStackTest, EndTagsPopTheTopOrThroughTheAnchor) {
    rememberInline(*doc, element(TagId::B));
    rememberInline(*doc, element(TagId::A));
    rememberInline(*doc, element(TagId::I));
    rememberInline(*doc, element(TagId::Em));

    closeInlineForEndTag(*doc, endTag(TagId::P));  // not inline: nothing
    closeInlineForEndTag(*doc, endTag(TagId::Object));
    EXPECT_EQ(stack(), "b a i em");

    closeInlineForEndTag(*doc, endTag(TagId::Span));  // the top goes whatever its tag
    EXPECT_EQ(stack(), "b a i");
    closeInlineForEndTag(*doc, endTag(TagId::A));  // the anchor and all opened after it
    EXPECT_EQ(stack(), "b");
    closeInlineForEndTag(*doc, nullptr);
    closeInlineForEndTag(*doc, nullptr);  // an empty stack stays empty
    EXPECT_EQ(stack(), "");
    EXPECT_FALSE(isOnInlineStack(*doc, element(TagId::B)));
}

TEST_F(InlineStackTest, DroppingThroughAMissingTagEmptiesTheStack) {
    rememberInline(*doc, element(TagId::B));
    rememberInline(*doc, element(TagId::I));
    dropInlinesThrough(*doc, TagId::A);
    EXPECT_EQ(stack(), "");
    dropInlinesThrough(*doc, TagId::A);
    EXPECT_EQ(stack(), "");
}

TEST_F(InlineStackTest, TopOfStackWantsAnInlineElement) {
    rememberInline(*doc, element(TagId::B));
    Node* b = element(TagId::B);
    EXPECT_TRUE(isTopOfInlineStack(*doc, nullptr, b));
    EXPECT_TRUE(isTopOfInlineStack(*doc, element(TagId::I), b));
    EXPECT_FALSE(isTopOfInlineStack(*doc, element(TagId::P), b));
    EXPECT_FALSE(isTopOfInlineStack(*doc, element(TagId::Object), b));
    EXPECT_FALSE(isTopOfInlineStack(*doc, nullptr, element(TagId::I)));
    closeInlineForEndTag(*doc, nullptr);
    EXPECT_FALSE(isTopOfInlineStack(*doc, nullptr, b));
}

TEST_F(InlineStackTest, ReopeningServesCopiesBottomFirstThenTheToken) {
    EXPECT_EQ(reopenInlines(*doc, nullptr), 0u);  // nothing to re-open: nothing armed
    EXPECT_FALSE(reinsertionPending(*scanner));

    rememberInline(*doc, element(TagId::B));
    rememberInline(*doc, element(TagId::Font, "color", "red"));
    Node* text = newTextNodeFromString(*scanner, "two");
    made.push_back(text);
    EXPECT_EQ(reopenInlines(*doc, text), 2u);
    EXPECT_EQ(drain(), "<b> implicit <font color=\"red\"> implicit \"two\"");
    EXPECT_FALSE(reinsertionPending(*scanner));

    // The copies are implicit, so handing them to rememberInline does not grow the stack.
    ASSERT_EQ(reopenInlines(*doc, nullptr), 2u);
    Node* copy = nextReopenedToken(*doc);
    rememberInline(*doc, copy);
    freeNode(*doc, copy);
    EXPECT_EQ(stack(), "b font");
    cancelReopen(*doc);
    EXPECT_FALSE(reinsertionPending(*scanner));
}

TEST_F(InlineStackTest, ReopeningFromAnElementStartsAtItsTopmostEntry) {
    rememberInline(*doc, element(TagId::Font, "size", "1"));
    rememberInline(*doc, element(TagId::B));
    rememberInline(*doc, element(TagId::Font, "size", "2"));
    rememberInline(*doc, element(TagId::I));
    EXPECT_FALSE(reopenInlinesFrom(*doc, nullptr, element(TagId::Em)));
    EXPECT_TRUE(reopenInlinesFrom(*doc, nullptr, element(TagId::Font)));
    EXPECT_EQ(drain(), "<font size=\"2\"> implicit <i> implicit");
    EXPECT_TRUE(reopenInlinesFrom(*doc, nullptr, element(TagId::B)));
    EXPECT_EQ(drain(), "<b> implicit <font size=\"2\"> implicit <i> implicit");
}

TEST_F(InlineStackTest, APopUnderTheCursorEndsTheReopening) {
    rememberInline(*doc, element(TagId::B));
    rememberInline(*doc, element(TagId::I));
    ASSERT_TRUE(reopenInlinesFrom(*doc, nullptr, element(TagId::I)));
    closeInlineForEndTag(*doc, nullptr);
    EXPECT_EQ(scanner->insertCursor, kNoInsertCursor);
    EXPECT_EQ(drain(), "");
}

TEST_F(InlineStackTest, MisnestedPairsSwap) {
    rememberInline(*doc, element(TagId::B));
    rememberInline(*doc, element(TagId::I));
    // i is open inside b, and b's end tag arrives: b and i change places.
    EXPECT_TRUE(swapMisnestedInlines(*doc, element(TagId::I), endTag(TagId::B)));
    EXPECT_EQ(stack(), "i b");
    // Now the end tag's entry is above the element's: nothing below to swap with.
    EXPECT_FALSE(swapMisnestedInlines(*doc, element(TagId::I), endTag(TagId::B)));
    EXPECT_FALSE(swapMisnestedInlines(*doc, element(TagId::I), endTag(TagId::Em)));
    // After a swap the entries are still found where they now stand.
    closeInlineForEndTag(*doc, nullptr);
    EXPECT_EQ(stack(), "i");
    EXPECT_FALSE(isOnInlineStack(*doc, element(TagId::B)));
    EXPECT_TRUE(isTopOfInlineStack(*doc, nullptr, element(TagId::I)));
}

// After b, i, u and a swap for the end of b (u b i ... now u, i, b), the end of b met in
// i finds b's entry above i's: there is nothing to swap.
TEST_F(InlineStackTest, NoSwapWhenTheEndTagsEntryLiesAbove) {
    rememberInline(*doc, element(TagId::B));
    rememberInline(*doc, element(TagId::I));
    rememberInline(*doc, element(TagId::U));
    ASSERT_TRUE(swapMisnestedInlines(*doc, element(TagId::U), endTag(TagId::B)));
    EXPECT_EQ(stack(), "u i b");
    EXPECT_FALSE(swapMisnestedInlines(*doc, element(TagId::I), endTag(TagId::B)));
    EXPECT_EQ(stack(), "u i b");
}

TEST_F(InlineStackTest, MisnestedFontsSwapTheTopmostPair) {
    rememberInline(*doc, element(TagId::Font, "size", "1"));
    rememberInline(*doc, element(TagId::B));
    rememberInline(*doc, element(TagId::Font, "size", "2"));
    EXPECT_TRUE(swapMisnestedInlines(*doc, element(TagId::Font), endTag(TagId::B)));
    EXPECT_EQ(stack(), "font font b");
    EXPECT_STREQ(scanner->inlineStack[1].attributes->value, "2");
}

TEST_F(InlineStackTest, TheBaseFencesOffTheOuterContext) {
    rememberInline(*doc, element(TagId::B));
    scanner->inlineStackBase = scanner->inlineStackSize;  // as a table does
    EXPECT_EQ(reopenInlines(*doc, nullptr), 0u);
    EXPECT_FALSE(reopenInlinesFrom(*doc, nullptr, element(TagId::B)));
    rememberInline(*doc, element(TagId::I));
    EXPECT_FALSE(
        swapMisnestedInlines(*doc, element(TagId::I), endTag(TagId::B)));  // one entry above the base
    EXPECT_EQ(reopenInlines(*doc, nullptr), 1u);
    EXPECT_EQ(drain(), "<i> implicit");
    // Membership is not bound to the context.
    EXPECT_TRUE(isOnInlineStack(*doc, element(TagId::B)));

    popInlinesToBase(*doc);
    EXPECT_EQ(stack(), "b");
    // An end tag may still pop below the base; the base follows the size down.
    closeInlineForEndTag(*doc, endTag(TagId::Em));
    EXPECT_EQ(scanner->inlineStackBase, 0u);
}

TEST_F(InlineStackTest, AWaitingTokenIsFreedWithTheScanner) {
    rememberInline(*doc, element(TagId::B));
    Node* text = newTextNodeFromString(*scanner, "never delivered");
    ASSERT_EQ(reopenInlines(*doc, text), 1u);
    releaseScanner(*doc);  // the sanitizer run shows a leak or a double free here
    scanner = newScanner(*doc);
}

// --- Whole documents -------------------------------------------------------------

constexpr const char* kPrologue =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><title>t</title>\n";

std::string bodyDump(const Document& doc) {
    const Node* html = doc.root.lastChild;
    return testing_support::dumpChildren(doc, html != nullptr ? html->lastChild : nullptr);
}

struct ReopenCase {
    const char* name;
    const char* content;                // body content, on line 2
    const char* body;                   // dump of the body's children
    std::vector<std::string> messages;  // every diagnostic
};

// clang-format off
const ReopenCase kReopenCases[] = {
    {"an unclosed b is re-opened inside the next paragraph",
     "<b>one<p>two</b>",
     "<b>\n"
     "  \"one\"\n"
     "<p>\n"
     "  <b> implicit\n"
     "    \"two\"\n",
     {"2:1 Warning: missing </b> before <p>", "2:10 Warning: inserting implicit <b>"}},

    {"a re-opened font keeps its attributes",
     "<font color=red>one<p>two<p>three",
     "<font color=\"red\">\n"
     "  \"one\"\n"
     "<p>\n"
     "  <font color=\"red\"> implicit\n"
     "    \"two\"\n"
     "<p>\n"
     "  <font color=\"red\"> implicit\n"
     "    \"three\"\n",
     {"2:1 Warning: missing </font> before <p>", "2:23 Warning: inserting implicit <font>",
      "2:23 Warning: missing </font> before <p>", "2:29 Warning: inserting implicit <font>",
      "2:29 Warning: missing </font>"}},

    {"elements re-open bottom first",
     "<b><i>one<p>two",
     "<b>\n"
     "  <i>\n"
     "    \"one\"\n"
     "<p>\n"
     "  <b> implicit\n"
     "    <i> implicit\n"
     "      \"two\"\n",
     {"2:4 Warning: missing </i> before <p>", "2:1 Warning: missing </b> before <p>",
      "2:13 Warning: inserting implicit <b>", "2:13 Warning: inserting implicit <i>", "2:13 Warning: missing </i>",
      "2:13 Warning: missing </b>"}},

    {"a misnested pair is repaired by re-opening the inner element",
     "<b><i>x</b>y</i>",
     "<b>\n"
     "  <i>\n"
     "    \"x\"\n"
     "<i> implicit\n"
     "  \"y\"\n",
     {"2:4 Warning: replacing unexpected b by </b>", "2:12 Warning: inserting implicit <i>"}},

    {"an end tag two levels up re-opens the inner elements",
     "<b>a<i>b<u>c</b>d",
     "<b>\n"
     "  \"a\"\n"
     "  <i>\n"
     "    \"b\"\n"
     "    <u>\n"
     "      \"c\"\n"
     "  <u> implicit\n"
     "    <i> implicit\n"
     "      \"d\"\n",
     {"2:9 Warning: replacing unexpected b by </b>", "2:5 Warning: replacing unexpected b by </b>",
      "2:17 Warning: inserting implicit <u>", "2:17 Warning: inserting implicit <i>", "2:17 Warning: missing </i>",
      "2:17 Warning: missing </u>", "2:1 Warning: missing </b>"}},

    {"a b open before a table is not re-opened in its cells",
     "<b>x<table summary=s><tr><td>a</td><td><i>b</td><td>c</td></tr></table>y</b>",
     "<b>\n"
     "  \"x\"\n"
     "<table summary=\"s\">\n"
     "  <tr>\n"
     "    <td>\n"
     "      \"a\"\n"
     "    <td>\n"
     "      <i>\n"
     "        \"b\"\n"
     "    <td>\n"
     "      \"c\"\n"
     "<b> implicit\n"
     "  \"y\"\n",
     {"2:1 Warning: missing </b> before <table>", "2:40 Warning: missing </i> before </td>",
      "2:72 Warning: inserting implicit <b>"}},

    {"an anchor end tag closes what was opened inside the anchor",
     "<a href=x><b>one</a><p>two",
     "<a href=\"x\">\n"
     "  <b>\n"
     "    \"one\"\n"
     "<p>\n"
     "  \"two\"\n",
     {"2:11 Warning: missing </b> before </a>"}},

    {"inline elements opened inside an object stay inside it",
     "<object data=o><b>x</object><p>y",
     "<object data=\"o\">\n"
     "  <b>\n"
     "    \"x\"\n"
     "<p>\n"
     "  \"y\"\n",
     {"2:16 Warning: missing </b> before </object>"}},
};
// clang-format on

// A font left open in every paragraph is re-opened inside each next one, but of fonts
// alike at most three are remembered: paragraph k holds min(k, 4) nested fonts, not k.
TEST(InlineStack, FontsLeftOpenStopPilingUp) {
    std::string content;
    for (int i = 0; i < 10; ++i) content += "<p><font face=x>text";
    ParsedDocument parsed;
    parsed.setOptions({{OptionId::ShowWarnings, 0}});
    parsed.parse(std::string(kPrologue) + content);
    const Node* html = parsed.doc->root.lastChild;
    const Node* body = html != nullptr ? html->lastChild : nullptr;
    ASSERT_NE(body, nullptr);
    std::vector<int> depths;
    for (const Node* p = body->firstChild; p != nullptr; p = p->next) {
        int depth = 0;
        for (const Node* font = p->firstChild;
             font != nullptr && font->tag != nullptr && font->tag->id == TagId::Font; font = font->firstChild)
            ++depth;
        depths.push_back(depth);
    }
    EXPECT_EQ(depths, (std::vector<int>{1, 2, 3, 4, 4, 4, 4, 4, 4, 4}));
    EXPECT_EQ(parsed.doc->scanner->inlineStackSize, 3u);
    EXPECT_TRUE(checkTreeIntegrity(*parsed.doc));
}

class Reopen : public ::testing::TestWithParam<ReopenCase> {};

TEST_P(Reopen, BodyAndMessages) {
    const ReopenCase& c = GetParam();
    ParsedDocument parsed;
    parsed.parse(std::string(kPrologue) + c.content);
    EXPECT_EQ(bodyDump(*parsed.doc), c.body);
    EXPECT_EQ(parsed.shortMessages(), c.messages);
    EXPECT_TRUE(checkTreeIntegrity(*parsed.doc));
}

INSTANTIATE_TEST_SUITE_P(InlineStack, Reopen, ::testing::ValuesIn(kReopenCases), ByName());

}  // namespace
}  // namespace vorl
