/*
 * Checks how style texts are split into named properties, sorted, merged and written back, and how
 * they reach the style and class attributes of elements. The table-driven tests send text through
 * parseStyleProperties or mergeStyleTexts and compare the formatted result, so one row exercises
 * reading and writing together. The later tests parse markup, pick a node with firstElement,
 * change it through putStyleProperty or joinStyleValues and compare its dumped attributes. Where a
 * name occurs twice, the value met first is the one expected to stay.
 */
#include "lib/dict/style_properties.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/dict/attributes.h"
#include "lib/dict/tags.h"
#include "tests/support/case_names.h"
#include "tests/support/parse_support.h"

namespace vorl {
namespace {

using testing_support::ByLabel;
using testing_support::ParsedDocument;

// --- Property lists ------------------------------------------------------------------

struct ParseCase {
    const char* label;
    const char* text;
    const char* formatted;
};

// In "x : 1 ; y : 2 ; z" the name runs up to the colon and the value up to the semicolon, so "x "
// and "1 " keep their trailing blanks while blanks in front are skipped. The last item has no
// colon and is dropped.
const ParseCase kParseCases[] = {
    {"one property", "color: red", "color: red"},
    {"sorted by name", "text-align: center; color: red", "color: red; text-align: center"},
    {"first value of a name wins", "color: red; margin: 0; color: blue", "color: red; margin: 0"},
    {"names compared with case", "Color: red; color: blue", "Color: red; color: blue"},
    {"no spaces written", "b:1;a:2", "a: 2; b: 1"},
    {"trailing semicolon", "a: b;", "a: b"},
    {"trailing item without colon", "a: b; c", "a: b"},
    {"blanks before colon and semicolon stay", "x : 1 ; y : 2 ; z", "x : 1 ; y : 2 "},
    {"an item without colon joins the next name", "foo; a: b", "foo; a: b"},
    {"empty value", "a:; b: c", "a: ; b: c"},
    {"empty text", "", ""},
    {"no colon at all", "just words", ""},
    {"semicolons inside the value end it", "font: 1em/2 x;y: z", "font: 1em/2 x; y: z"},
};

class StyleParse : public testing::TestWithParam<ParseCase> {};

// The strict less-than proves order and uniqueness at once, since two equal names side by side
// would fail it. Starting at 1 keeps i - 1 valid and skips empty lists.
TEST_P(StyleParse, FormatsSortedAndUnique) {
    StylePropertyList list;
    parseStyleProperties(GetParam().text, list);
    EXPECT_EQ(formatStyleProperties(list), GetParam().formatted);
    for (std::size_t i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1].name, list[i].name);
}

INSTANTIATE_TEST_SUITE_P(StyleProperties, StyleParse, testing::ValuesIn(kParseCases), ByLabel{});

struct MergeCase {
    const char* label;
    const char* first;
    const char* second;
    const char* merged;
};

// In the interleaved row d keeps 2 from the first text and the 9 is dropped. In the last row b: 2
// is taken, then b: 3 loses to it and a: 4 loses to the first text.
const MergeCase kMergeCases[] = {
    {"disjoint", "color: red", "text-align: center", "color: red; text-align: center"},
    {"first wins per property", "color: red", "color: blue", "color: red"},
    {"interleaved names", "b: 1; d: 2", "a: 0; c: 3; d: 9", "a: 0; b: 1; c: 3; d: 2"},
    {"empty first", "", "x: y", "x: y"},
    {"empty second", "x: y", "", "x: y"},
    {"repeats inside the second", "a: 1", "b: 2; b: 3; a: 4", "a: 1; b: 2"},
};

class StyleMerge : public testing::TestWithParam<MergeCase> {};

TEST_P(StyleMerge, EarlierTextWins) {
    EXPECT_EQ(mergeStyleTexts(GetParam().first, GetParam().second), GetParam().merged);
}

INSTANTIATE_TEST_SUITE_P(StyleProperties, StyleMerge, testing::ValuesIn(kMergeCases), ByLabel{});

// The return value tells whether the property was inserted. The second "m" returns false and
// leaves the stored 1 untouched.
TEST(StyleProperties, AddInOrderKeepsTheFirstValue) {
    StylePropertyList list;
    EXPECT_TRUE(addPropertyInOrder(list, "m", "1"));
    EXPECT_TRUE(addPropertyInOrder(list, "z", "2"));
    EXPECT_TRUE(addPropertyInOrder(list, "a", "3"));
    EXPECT_FALSE(addPropertyInOrder(list, "m", "4"));
    EXPECT_EQ(formatStyleProperties(list), "a: 3; m: 1; z: 2");
}

// The third field decides whether a colon is written: with false only the name appears, with true
// an empty value still gives "a: ". The formatter does not sort, so "a" stays last.
TEST(StyleProperties, FormatKeepsTheGivenOrderAndBareNames) {
    const StylePropertyList items = {{"text/html", "", false}, {"charset=utf-8", "", false}, {"a", "", true}};
    EXPECT_EQ(formatStyleProperties(items), "text/html; charset=utf-8; a: ");
}

TEST(StyleProperties, LongStyleParsesWhole) {
    // Ten thousand properties in reverse order come out sorted, each once.
    std::string text;
    // Adding 100000 gives the numbers equal length, so text order agrees with numeric order.
    // Without it "p9" would sort after "p10".
    for (int i = 9999; i >= 0; --i) text += "p" + std::to_string(100000 + i) + ": v; ";
    StylePropertyList list;
    parseStyleProperties(text, list);
    ASSERT_EQ(list.size(), 10000u);
    EXPECT_EQ(list.front().name, "p100000");
    EXPECT_EQ(list.back().name, "p109999");
}

// --- Element styles and classes ----------------------------------------------------------

Node* firstElement(Node* top, TagId id) {
    // Depth-first walk without recursion: first child, then next sibling, else up through the
    // parents until one has a next sibling. The start node itself can match, and siblings after it
    // are searched too.
    Node* node = top;
    while (node != nullptr) {
        if (node->tag != nullptr && node->tag->id == id) return node;
        if (node->firstChild != nullptr) {
            node = node->firstChild;
            continue;
        }
        while (node != nullptr && node->next == nullptr) node = node->parent;
        // A null node here means the climb went past the root, which ends the search.
        if (node != nullptr) node = node->next;
    }
    return nullptr;
}

std::string attributesOf(const Node* node) {
    std::string out;
    testing_support::appendDumpAttributes(out, node);
    return out;
}

struct PutCase {
    const char* label;
    const char* markup;
    const char* property;
    // The whole attribute dump is compared, so the position of style among the attributes counts
    // as well as its value.
    const char* attributes;
};

const PutCase kPutCases[] = {
    {"no style yet goes first", "<p id=a>x", "color: red", " style=\"color: red\" id=\"a\""},
    {"merged in name order", "<p style=\"text-align: center\">x", "color: red",
     " style=\"color: red; text-align: center\""},
    {"old value wins", "<p style=\"color: red\">x", "color: blue", " style=\"color: red\""},
    {"style without value takes the text", "<p style>x", "margin-left: 2em", " style=\"margin-left: 2em\""},
};

class PutStyle : public testing::TestWithParam<PutCase> {};

TEST_P(PutStyle, MergesIntoTheStyleAttribute) {
    ParsedDocument parsed;
    parsed.parse(GetParam().markup);
    Node* p = firstElement(&parsed.doc->root, TagId::P);
    ASSERT_NE(p, nullptr);
    putStyleProperty(*parsed.doc, p, GetParam().property);
    EXPECT_EQ(attributesOf(p), GetParam().attributes);
}

INSTANTIATE_TEST_SUITE_P(StyleProperties, PutStyle, testing::ValuesIn(kPutCases), ByLabel{});

struct JoinCase {
    const char* label;
    const char* markup;  // the outer div is `to`, the inner one `from`
    const char* attributes;
};

const JoinCase kJoinCases[] = {
    {"both classes and styles", "<div class=a style=\"color: red\"><div class=b style=\"color: blue; x: y\">",
     " class=\"a b\" style=\"color: red; x: y\""},
    {"target without either", "<div id=o><div class=b style=\"x: y\">",
     " style=\"x: y\" class=\"b\" id=\"o\""},
    {"source without either", "<div class=a><div id=i>", " class=\"a\""},
    {"valueless target attributes are filled, not doubled", "<div class style><div class=b style=\"x: y\">",
     " class=\"b\" style=\"x: y\""},
};

class JoinStyles : public testing::TestWithParam<JoinCase> {};

TEST_P(JoinStyles, TargetPropertiesWin) {
    ParsedDocument parsed;
    parsed.parse(GetParam().markup);
    Node* outer = firstElement(&parsed.doc->root, TagId::Div);
    ASSERT_NE(outer, nullptr);
    // Starts below outer, because a search from outer would return outer itself.
    Node* inner = firstElement(outer->firstChild, TagId::Div);
    ASSERT_NE(inner, nullptr);
    // The source goes before the target in the arguments; only the target's attributes are
    // checked.
    joinStyleValues(*parsed.doc, inner, outer);
    EXPECT_EQ(attributesOf(outer), GetParam().attributes);
}

INSTANTIATE_TEST_SUITE_P(StyleProperties, JoinStyles, testing::ValuesIn(kJoinCases), ByLabel{});

}  // namespace
}  // namespace vorl
