/*
 * Checks how inline style text is turned into class names. lookupStyleRule gives a class for an
 * element name and its style text, adding a rule when the pair is new, and the two attribute
 * functions put such a class on an element. The rules hang from the document's scanner, so each
 * test parses something before it asks for a class. A new parse starts an empty list, while the
 * numbering carries on within the same document.
 */
#include "lib/scan/style_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/dict/tags.h"
#include "lib/document/options.h"
#include "lib/scan/scanner.h"
#include "tests/support/parse_support.h"

namespace vorl {
namespace {

using testing_support::ParsedDocument;

// Follows the list as it is linked, newest rule first, which is why the expected text runs from c4
// down to c1.
std::string rulesOf(const Document& doc) {
    std::string out;
    for (const StyleRule* rule = doc.scanner->styleRules; rule != nullptr; rule = rule->next)
        out += std::string(rule->elementName) + "." + rule->className + " {" + rule->properties + "}\n";
    return out;
}

// Both parts of the key are compared exactly: another element gets its own class for the same
// text, and a missing space or a capital letter is enough to make a new rule.
TEST(StyleRules, OneClassPerElementNameAndText) {
    ParsedDocument parsed;
    parsed.parse("<p>x");
    Document& doc = *parsed.doc;
    EXPECT_STREQ(lookupStyleRule(doc, "p", "color: red"), "c1");
    EXPECT_STREQ(lookupStyleRule(doc, "p", "color: red"), "c1");
    EXPECT_STREQ(lookupStyleRule(doc, "li", "color: red"), "c2");
    EXPECT_STREQ(lookupStyleRule(doc, "p", "color:red"), "c3");
    EXPECT_STREQ(lookupStyleRule(doc, "p", "Color: red"), "c4");
    EXPECT_EQ(rulesOf(doc), "p.c4 {Color: red}\np.c3 {color:red}\nli.c2 {color: red}\np.c1 {color: red}\n");
}

TEST(StyleRules, PrefixAndNumberingAcrossDocuments) {
    ParsedDocument parsed;
    Document& doc = *parsed.doc;
    ASSERT_EQ(setOptionByName(doc, "css-prefix", "x"), 1);
    // The option stores the word with a hyphen after it.
    parsed.parse("<p>x");
    EXPECT_STREQ(lookupStyleRule(doc, "p", "a: 1"), "x-1");
    EXPECT_STREQ(lookupStyleRule(doc, "p", "a: 2"), "x-2");
    // A new parse has new rules, but the numbers go on.
    parsed.parse("<p>y");
    EXPECT_EQ(rulesOf(doc), "");
    // The same pair had x-1 before, but that rule went with the earlier parse, so it is numbered
    // afresh as x-3.
    EXPECT_STREQ(lookupStyleRule(doc, "p", "a: 1"), "x-3");
    storeOptionText(doc, OptionId::CssPrefix, "");
    // The counter does not depend on the prefix: after x-3 comes c4, not c1.
    EXPECT_STREQ(lookupStyleRule(doc, "p", "a: 9"), "c4");
}

TEST(StyleRules, LongPrefixIsCut) {
    ParsedDocument parsed;
    Document& doc = *parsed.doc;
    parsed.parse("<p>x");
    storeOptionText(doc, OptionId::CssPrefix, std::string(600, 'k').c_str());
    // The prefix alone fills the whole allowed length, so the number that would follow it is cut
    // off as well.
    EXPECT_EQ(std::string(lookupStyleRule(doc, "p", "a: 1")), std::string(kMaxClassNameLength, 'k'));
}

// Walks in document order without recursion: down to the first child, otherwise up to the nearest
// ancestor with a next sibling. The climb does not stop at top, so the search stays within top's
// subtree only when top is the root, as it is in the calls here.
Node* firstElement(Node* top, TagId id) {
    Node* node = top;
    while (node != nullptr) {
        if (node->tag != nullptr && node->tag->id == id) return node;
        if (node->firstChild != nullptr) {
            node = node->firstChild;
            continue;
        }
        while (node != nullptr && node->next == nullptr) node = node->parent;
        // Null here means the climb ran past the root and the walk is over.
        if (node != nullptr) node = node->next;
    }
    return nullptr;
}

std::string attributesOf(const Node* node) {
    std::string out;
    testing_support::appendDumpAttributes(out, node);
    return out;
}

// The expected attributes begin with a space because the dump writes one before each attribute.
struct ClassCase {
    const char* markup;
    const char* attributes;
};

// Without a class, the new one takes the place of the style attribute, between id and title. With
// one, the name is added to its value and the style goes; a class without a value ends up holding
// just c1. A style without a value is dropped and makes no class.
TEST(StyleRules, StyleAttributeBecomesClass) {
    const ClassCase cases[] = {
        {"<p id=i style=\"color: red\" title=t>x", " id=\"i\" class=\"c1\" title=\"t\""},
        {"<p class=a style=\"color: red\">x", " class=\"a c1\""},
        {"<p style=\"color: red\" class>x", " class=\"c1\""},
        {"<p id=i style>x", " id=\"i\""},
        {"<p id=i>x", " id=\"i\""},
    };
    for (const ClassCase& c : cases) {
        // A new document for each case restarts the numbering, so every case can expect c1.
        ParsedDocument parsed;
        parsed.parse(c.markup);
        Node* p = firstElement(&parsed.doc->root, TagId::P);
        ASSERT_NE(p, nullptr);
        styleAttributeToClass(*parsed.doc, p);
        EXPECT_EQ(attributesOf(p), c.attributes) << c.markup;
        AttrValue* klass = findAttribute(p, AttrId::Class);
        // The last two cases end without a class attribute, so there is no definition to compare.
        if (klass != nullptr) {
            EXPECT_EQ(klass->def, attributeById(AttrId::Class)) << c.markup;
        }
    }
}

// Here a new class attribute goes to the end of the list, and a class that already exists keeps
// its position and gets the name after its old value.
TEST(StyleRules, AttachedClassGoesLast) {
    const ClassCase cases[] = {
        {"<p id=i>x", " id=\"i\" class=\"c1\""},
        {"<p class=a id=i>x", " class=\"a c1\" id=\"i\""},
    };
    for (const ClassCase& c : cases) {
        ParsedDocument parsed;
        parsed.parse(c.markup);
        Node* p = firstElement(&parsed.doc->root, TagId::P);
        ASSERT_NE(p, nullptr);
        attachStyleClass(*parsed.doc, p, "margin: 0");
        EXPECT_EQ(attributesOf(p), c.attributes) << c.markup;
    }
}

}  // namespace
}  // namespace vorl
