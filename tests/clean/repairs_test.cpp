// The smaller repairs of the clean-and-repair stage: nested emphasis, lists and
// blockquotes that only indent, logical emphasis, the meta character set, name and id,
// the html namespace and the language attributes. Whole documents go through the parse
// and repair stages; a case compares the body (or head) and every repair message.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "lib/clean/emphasis.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/io/charsets.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"
#include "tests/clean/clean_fixture.h"

namespace vorl {
namespace {

using testing_support::ByLabel;
using testing_support::CleanCase;
using testing_support::CleanTest;
using testing_support::lines;

constexpr const char* kPrologue =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><title>t</title>\n";

// An option setting carries a plain number, so an enumerator is cast before it goes into a table.
std::uint64_t encoding(CharEncoding value) { return static_cast<std::uint64_t>(value); }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base beside the one CleanTest already has.
class BodyRepairs : public CleanTest, public ::testing::WithParamInterface<CleanCase> {};
TEST_P(BodyRepairs, BodyAndMessages) {
    const CleanCase& c = GetParam();
    repair(kPrologue + c.input, c.options);
    EXPECT_EQ(body(), c.dump);
    // The complete list is compared, so a case without messages also demands that the repairs stay
    // silent.
    EXPECT_EQ(repairMessages(), c.messages);
}

// The parser never nests a b directly in a b (it takes the second start tag for an end
// tag), so those trees are built by hand.
class NestedEmphasis : public CleanTest {
  protected:
    // Builds a tree from the inside out: the children in the braces exist before the call and are
    // appended in the order given. The implicit flag is cleared so that the node passes for one
    // written in the source and its dump line has no implicit mark. The caller has to append the
    // result to the document.
    Node* element(TagId id, std::initializer_list<Node*> children) {
        Node* node = inferElement(*parsed.doc, id);
        node->implicit = false;
        for (Node* child : children) appendChild(node, child);
        return node;
    }
    // The node is made with the scanner of the current document, so paragraph() has to run first
    // to parse one.
    Node* text(const char* t) { return newTextNodeFromString(*parsed.doc->scanner, t); }
    // The only paragraph of a body, emptied.
    Node* paragraph() {
        parsed.parse("<title>t</title><p>x</p>");
        Node* p = findBody(*parsed.doc)->firstChild;
        freeNode(*parsed.doc, p->firstChild);
        // Both ends of the child list still point at the text node just freed, so they are reset
        // before a test appends anything; otherwise the new child would be linked to a dead node.
        p->firstChild = p->lastChild = nullptr;
        return p;
    }
};

TEST_F(NestedEmphasis, DirectlyNestedPairsAreReplacedByTheirContent) {
    Node* p = paragraph();
    // The outer b holds a, a b around b and c, then d and an empty b. All inner pairs go, at both
    // depths, leaving a, b, c, d in their old order, and the empty one vanishes without a trace.
    appendChild(p,
                element(TagId::B, {text("a"), element(TagId::B, {text("b"), element(TagId::B, {text("c")})}),
                                   text("d"), element(TagId::B, {})}));
    // The inner i goes, but the b beside it stays, since its parent is a different element.
    appendChild(p, element(TagId::I, {element(TagId::I, {text("e")}), element(TagId::B, {text("f")})}));
    dropNestedEmphasis(*parsed.doc, parsed.doc->root.firstChild);
    ASSERT_TRUE(checkTreeIntegrity(*parsed.doc));
    EXPECT_EQ(body(), lines({"<p>", "  <b>", "    \"a\"", "    \"b\"", "    \"c\"", "    \"d\"", "  <i>",
                             "    \"e\"", "    <b>", "      \"f\""}));
}

TEST_F(NestedEmphasis, OnlyDirectNestingCounts) {
    Node* p = paragraph();
    // The i between the two b elements means that neither is the direct parent of the other, so
    // the tree has to come out unchanged.
    appendChild(p, element(TagId::B, {element(TagId::I, {element(TagId::B, {text("a")})})}));
    dropNestedEmphasis(*parsed.doc, parsed.doc->root.firstChild);
    EXPECT_EQ(body(), lines({"<p>", "  <b>", "    <i>", "      <b>", "        \"a\""}));
}

const CleanCase kEmphasisCases[] = {
    {"logical emphasis renames every i and b",
     "<p><i>a</i><b>b<i>c</i></b></p>",
     lines({"<p>", "  <em>", "    \"a\"", "  <strong>", "    \"b\"", "    <em>", "      \"c\""}),
     {},
     {{OptionId::LogicalEmphasis, 1}}},
};
// Several tables feed the one BodyRepairs suite, so each instantiation needs a prefix of its own.
INSTANTIATE_TEST_SUITE_P(Emphasis, BodyRepairs, ::testing::ValuesIn(kEmphasisCases), ByLabel{});

// Each level that only indents is worth 2em, and nested levels add up in one div: three lists give
// 3 x 2 = 6em, and a list around a lone blockquote gives 2 + 2 = 4em, with the cite attribute
// lost. A written li or a blockquote standing by itself carries meaning, so those elements stay.
const CleanCase kIndentCases[] = {
    {"a list holding only text becomes an indented div",
     "<ul>text</ul>",
     lines({"<div style=\"margin-left: 2em\"> implicit", "  \"text\""}),
     {}},
    {"a list with a written item stays a list",
     "<ul><li>item</li></ul>",
     lines({"<ul>", "  <li>", "    \"item\""}),
     {}},
    {"three lists nested that way become one div with three margins",
     "<ul><ul><ul>deep</ul></ul></ul>",
     lines({"<div style=\"margin-left: 6em\"> implicit", "  \"deep\""}),
     {}},
    {"a written blockquote alone in an implied one is absorbed with its attributes",
     "<ul><blockquote cite=\"u\"><p>q</p></blockquote></ul>",
     lines({"<div style=\"margin-left: 4em\"> implicit", "  <p>", "    \"q\""}),
     {}},
    {"a written blockquote stays",
     "<blockquote><p>q</p></blockquote>",
     lines({"<blockquote>", "  <p>", "    \"q\""}),
     {}},
};
INSTANTIATE_TEST_SUITE_P(Indentation, BodyRepairs, ::testing::ValuesIn(kIndentCases), ByLabel{});

// The copied attribute goes behind the existing ones, which is why name and id appear in a
// different order on the two anchors. Nothing is altered when a message is given: a name with a
// space in it stays as it is, and Top and top both stay, because the comparison heeds case.
const CleanCase kNameAndIdCases[] = {
    {"an id alone is copied into a name, a name alone into an id",
     "<p><a id=\"one\">1</a> <a name=\"two\">2</a> <img src=\"i.gif\" alt=\"i\" name=\"three\"></p>",
     lines({"<p>", "  <a id=\"one\" name=\"one\">", "    \"1\"", "  \" \"", "  <a name=\"two\" id=\"two\">",
            "    \"2\"", "  \" \"", "  <img src=\"i.gif\" alt=\"i\" name=\"three\" id=\"three\">"}),
     {}},
    {"a name that is no valid id is reported and not copied",
     "<p><img src=\"i.gif\" alt=\"i\" name=\"a b\"></p>",
     lines({"<p>", "  <img src=\"i.gif\" alt=\"i\" name=\"a b\">"}),
     {"2:4 Warning: <img> cannot copy name attribute to id"}},
    {"values that differ, if only in case, are reported",
     "<p><a id=\"Top\" name=\"top\">x</a><a id=\"same\" name=\"same\">y</a></p>",
     lines({"<p>", "  <a id=\"Top\" name=\"top\">", "    \"x\"", "  <a id=\"same\" name=\"same\">",
            "    \"y\""}),
     {"2:4 Warning: <a> id and name attribute value mismatch"}},
    {"elements that name no anchor are left alone",
     "<p id=\"p1\"><span id=\"s1\">x</span></p>",
     lines({"<p id=\"p1\">", "  <span id=\"s1\">", "    \"x\""}),
     {}},
};
INSTANTIATE_TEST_SUITE_P(NameAndId, BodyRepairs, ::testing::ValuesIn(kNameAndIdCases), ByLabel{});

// --- The meta character set ------------------------------------------------------------

class MetaCharset : public CleanTest, public ::testing::WithParamInterface<CleanCase> {};
TEST_P(MetaCharset, Head) {
    const CleanCase& c = GetParam();
    std::vector<testing_support::OptionSetting> options = c.options;
    // The head is compared as exactly the title plus the dump of the case, so this option is
    // turned off for every row.
    options.push_back({OptionId::VorlMark, 0});
    repair("<html><head><title>t</title>" + c.input + "</head><body><p>x</p></body></html>", options);
    EXPECT_EQ(head(), lines({"<title>", "  \"t\""}) + c.dump);
    EXPECT_EQ(repairMessages(), c.messages);
}

// The content is split at semicolons and joined again with a semicolon and a space. An empty item
// in the middle survives, while a semicolon at the very end yields no item and disappears. The
// charset item is found in upper or lower case and at any position, and is rewritten where it
// stands. Without such an item none is added, and raw output leaves even the spacing alone.
const CleanCase kMetaCases[] = {
    {"utf-8 output names utf-8, the items joined by a semicolon and a space",
     "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=iso-8859-1\">",
     lines({"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"}),
     {},
     {{OptionId::OutputEncoding, encoding(CharEncoding::Utf8)}}},
    {"latin1 output names iso-8859-1, in every such meta of the head",
     "<meta http-equiv=\"content-type\" content=\"text/html; CHARSET=utf-8\">"
     "<meta http-equiv=\"Content-Type\" content=\"charset=x; text/html;\">",
     lines({"<meta http-equiv=\"content-type\" content=\"text/html; charset=iso-8859-1\">",
            "<meta http-equiv=\"Content-Type\" content=\"charset=iso-8859-1; text/html\">"}),
     {},
     {{OptionId::OutputEncoding, encoding(CharEncoding::Latin1)}}},
    {"an empty item between two semicolons stays",
     "<meta http-equiv=\"Content-Type\" content=\"text/html;; charset=x\">",
     lines({"<meta http-equiv=\"Content-Type\" content=\"text/html; ; charset=utf-8\">"}),
     {},
     {{OptionId::OutputEncoding, encoding(CharEncoding::Utf8)}}},
    {"raw output leaves the meta alone",
     "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\">",
     lines({"<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\">"}),
     {},
     {{OptionId::OutputEncoding, encoding(CharEncoding::Raw)}}},
    {"a content without a charset item and other metas stay",
     "<meta http-equiv=\"Content-Type\" content=\"text/html\"><meta name=\"x\" content=\"charset=y\">",
     lines({"<meta http-equiv=\"Content-Type\" content=\"text/html\">",
            "<meta name=\"x\" content=\"charset=y\">"}),
     {},
     {{OptionId::OutputEncoding, encoding(CharEncoding::Utf8)}}},
};
INSTANTIATE_TEST_SUITE_P(Repairs, MetaCharset, ::testing::ValuesIn(kMetaCases), ByLabel{});

// --- Namespace and language ------------------------------------------------------------

class LanguageAndNamespace : public CleanTest, public ::testing::WithParamInterface<CleanCase> {};
TEST_P(LanguageAndNamespace, Tree) {
    const CleanCase& c = GetParam();
    std::vector<testing_support::OptionSetting> options = c.options;
    options.push_back({OptionId::VorlMark, 0});
    repair(c.input, options);
    // The dump starts at the html element itself, because its own attributes are part of what
    // changes.
    EXPECT_EQ(testing_support::dumpSubtree(*parsed.doc, findHtml(*parsed.doc)), c.dump);
    EXPECT_EQ(repairMessages(), c.messages);
}

// For HTML output the copy has to come before the removal, or the en of the html element would be
// lost with its xml:lang. The p already has lang=fr, so its xml:lang of de is dropped without
// being copied. For XHTML output xmlns stands ahead of the added xml:lang.
const CleanCase kLanguageCases[] = {
    {"XHTML output declares the namespace and copies each language attribute into the other",
     "<html lang=\"en\"><head><title>t</title></head><body><p xml:lang=\"de\">x</p></body></html>",
     lines({"<html lang=\"en\" xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\">", "  <head>",
            "    <title>", "      \"t\"", "  <body>", "    <p xml:lang=\"de\" lang=\"de\">", "      \"x\""}),
     {},
     {{OptionId::OutputXhtml, 1}}},
    {"HTML output drops the namespace and every xml:lang, copied first into a missing lang",
     "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\"><head><title>t</title></head>"
     "<body><p lang=\"fr\" xml:lang=\"de\">x</p></body></html>",
     lines({"<html lang=\"en\">", "  <head>", "    <title>", "      \"t\"", "  <body>", "    <p lang=\"fr\">",
            "      \"x\""}),
     {},
     {{OptionId::OutputHtml, 1}}},
};
INSTANTIATE_TEST_SUITE_P(Repairs, LanguageAndNamespace, ::testing::ValuesIn(kLanguageCases), ByLabel{});

// --- Depth -------------------------------------------------------------------------------

TEST(Repairs, DeepNestingIsRepairedWithoutRecursion) {
    testing_support::ParsedDocument parsed;
    const int depth = 100000;
    std::string page = "<title>t</title>";
    // The lists are never closed, so each opens inside the one before and the x ends up in the
    // innermost.
    for (int i = 0; i < depth; ++i) page += "<ul>";
    page += "x";
    testing_support::ParsedDocument* doc = &parsed;
    doc->parse(page);
    // The repairs run on an ordinary thread stack.
    repairTree(*parsed.doc);
    ASSERT_TRUE(checkTreeIntegrity(*parsed.doc));
    const Node* div = findBody(*parsed.doc)->firstChild;
    ASSERT_NE(div, nullptr);
    // Every list adds its 2em, so 100000 of them make a margin of 200000em. A level left out of
    // the merge would show as a smaller number here or as another element among the children
    // below.
    EXPECT_EQ(testing_support::dumpNodeLine(*parsed.doc, div),
              "<div style=\"margin-left: " + std::to_string(2 * depth) + "em\"> implicit");
    EXPECT_EQ(testing_support::dumpChildren(*parsed.doc, div), "\"x\"\n");
}

}  // namespace
}  // namespace vorl
