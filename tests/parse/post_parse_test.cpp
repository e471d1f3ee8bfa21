// The passes over the finished HTML tree: whole documents through the parse stage
// (body dump and every diagnostic), and single passes over small trees built by hand
// where the parse itself would already have moved the spaces or elements in question.
#include "lib/parse/post_parse.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "lib/dict/attributes.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"
#include "tests/parse/builder_fixture.h"

namespace vorl {
namespace {

using testing_support::BuildCase;
using testing_support::BuildCases;
using testing_support::ByLabel;
using testing_support::lines;
using testing_support::ParsedDocument;

// --- Whole documents ---------------------------------------------------------------

class PostParseDocuments : public BuildCases {};
// Four tables share this test, each under its own instantiation prefix, which must stay unique
// within the suite. Message order shows the order of the passes and not the position in the input:
// in "<p align=\"middle\">x</q></p>" the </q> at 2:20 is reported while parsing, the bad align
// value at 2:1 only afterwards. Attribute checks also have to come before trimming, or the
// proprietary attribute on an empty <span> would vanish without its message.
TEST_P(PostParseDocuments, BodyAndMessages) { check(); }

// clang-format off
const BuildCase kAttributePassCases[] = {
    {"element verifiers run after the parse",
     "<img src=\"a.gif\"><script></script>",
     lines({"<img src=\"a.gif\">", "<script type=\"text/javascript\">"}),
     {"2:1 Warning: <img> lacks \"alt\" attribute", "2:18 Warning: <script> inserting \"type\" attribute"}},
    {"value checkers report after every message of the parse",
     "<p align=\"middle\">x</q></p>",
     lines({"<p align=\"middle\">", "  \"x\""}),
     {"2:20 Warning: discarding unexpected </q>", "2:1 Warning: <p> attribute \"align\" has invalid value \"middle\""}},
    {"an element is checked before its descendants",
     "<div align=\"up\"><p align=\"down\">x</p></div>",
     lines({"<div align=\"up\">", "  <p align=\"down\">", "    \"x\""}),
     {"2:1 Warning: <div> attribute \"align\" has invalid value \"up\"",
      "2:17 Warning: <p> attribute \"align\" has invalid value \"down\""}},
    {"an unknown attribute is reported before its empty element is trimmed",
     "<span foo=\"1\"></span>",
     "",
     {"2:1 Warning: <span> proprietary attribute \"foo\"", "2:1 Warning: trimming empty <span>"}},
};
// clang-format on

// clang-format off
const BuildCase kObsoleteCases[] = {
    {"listing and xmp become pre",
     "<listing>a</listing><xmp>b</xmp>",
     lines({"<pre> implicit", "  \"a\"", "<pre> implicit", "  \"b\""}),
     {"2:1 Warning: replacing obsolete element <listing> by <pre>",
      "2:21 Warning: replacing obsolete element <xmp> by <pre>"}},
    {"dir and menu become ul",
     "<dir><li>a</li></dir><menu></menu>",
     lines({"<ul> implicit", "  <li>", "    \"a\""}),
     {"2:1 Warning: replacing obsolete element <dir> by <ul>",
      "2:22 Warning: replacing obsolete element <menu> by <ul>", "2:22 Warning: trimming empty <ul>"}},
    {"an obsolete element is replaced before it is trimmed",
     "<listing></listing>",
     "",
     {"2:1 Warning: replacing obsolete element <listing> by <pre>", "2:1 Warning: trimming empty <pre>"}},
};
// clang-format on

// clang-format off
const BuildCase kEmptyElementCases[] = {
    {"an empty paragraph goes",
     "<p></p><p>x</p>",
     lines({"<p>", "  \"x\""}),
     {"2:1 Warning: trimming empty <p>"}},
    {"an empty paragraph stays without drop-empty-paras",
     "<p></p><p>x</p>",
     lines({"<p>", "<p>", "  \"x\""}),
     {},
     {{OptionId::DropEmptyParas, 0}}},
    {"nested empty elements go from the inside out",
     "<i><b></b></i>x",
     lines({"\"x\""}),
     {"2:4 Warning: trimming empty <b>", "2:1 Warning: trimming empty <i>"}},
    {"attributes keep blocks and anchors, not inline elements",
     "<div class=\"c\"></div><a href=\"x\"></a><span class=\"c\"></span><div></div><a></a>",
     lines({"<div class=\"c\">", "<a href=\"x\">"}),
     {"2:38 Warning: trimming empty <span>", "2:61 Warning: trimming empty <div>",
      "2:72 Warning: trimming empty <a>"}},
    {"elements that may be referred to or filled stay",
     "<span id=\"k\"></span><textarea></textarea><object></object><applet></applet><iframe></iframe>",
     lines({"<span id=\"k\">", "<textarea>", "<object>", "<applet>", "<iframe>"}),
     {}},
    {"empty cells stay",
     "<table summary=\"s\"><tr><td></td><th></th></tr></table>",
     lines({"<table summary=\"s\">", "  <tr>", "    <td>", "    <th>"}),
     {}},
    {"an empty body stays",
     "<body></body>",
     "",
     {}},
};
// clang-format on

// clang-format off
const BuildCase kEncloseTextCases[] = {
    {"every run of loose body content gets a paragraph",
     "<body>text<b>bold</b>more<div>block</div>last",
     lines({"<p> implicit", "  \"text\"", "  <b>", "    \"bold\"", "  \"more\"", "<div>", "  \"block\"",
            "<p> implicit", "  \"last\""}),
     {},
     {{OptionId::EncloseText, 1}}},
    {"without enclose-text loose text stays",
     "<body>text<div>block</div>",
     lines({"\"text\"", "<div>", "  \"block\""}),
     {}},
    {"only the run that starts a blockquote is wrapped",
     "<blockquote>text<p>para</p>more</blockquote>",
     lines({"<blockquote>", "  <p> implicit", "    \"text\"", "  <p>", "    \"para\"", "  \"more\""}),
     {},
     {{OptionId::EncloseBlockText, 1}}},
    {"form and noscript get their leading run wrapped",
     "<form><b>x</b> y<p>z</p></form><noscript>n</noscript>",
     lines({"<form>", "  <p> implicit", "    <b>", "      \"x\"", "    \" y\"", "  <p>", "    \"z\"", "<noscript>",
            "  <p> implicit", "    \"n\""}),
     {"2:1 Warning: <form> lacks \"action\" attribute"},
     {{OptionId::EncloseBlockText, 1}}},
    {"a block that starts the element leaves it alone",
     "<blockquote><p>para</p>more</blockquote>",
     lines({"<blockquote>", "  <p>", "    \"para\"", "  \"more\""}),
     {},
     {{OptionId::EncloseBlockText, 1}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(AttributePass, PostParseDocuments, ::testing::ValuesIn(kAttributePassCases),
                         ByLabel());
// Replacement comes before trimming, so the trimming message already uses the new name: the empty
// <menu> at 2:22 is first replaced and then reported as an empty <ul>. The replacement keeps the
// position of the old element.
INSTANTIATE_TEST_SUITE_P(Obsolete, PostParseDocuments, ::testing::ValuesIn(kObsoleteCases), ByLabel());
// Trimming works from the inside out, because removing a child can leave its parent empty: in
// "<i><b></b></i>x" the <b> at 2:4 is reported before the <i> at 2:1. A class keeps a <div> but
// not a <span>; an id does keep the <span>. A row's optional last field sets options, here
// DropEmptyParas to 0 so that the empty <p> stays.
INSTANTIATE_TEST_SUITE_P(EmptyElements, PostParseDocuments, ::testing::ValuesIn(kEmptyElementCases),
                         ByLabel());
// The two options differ in reach. EncloseText wraps each loose run in the body, so text both
// before and after a <div> gets its own <p>. EncloseBlockText wraps only the run that opens a
// blockquote, form or noscript: the "more" after the inner <p> stays bare, and nothing is wrapped
// if a block comes first.
INSTANTIATE_TEST_SUITE_P(EncloseText, PostParseDocuments, ::testing::ValuesIn(kEncloseTextCases), ByLabel());

// Holds the documents that do not fit a table row: one compares the head instead of the body, the
// other sets an option from text before it parses.
class PostParseDocument : public testing_support::BuilderTest {};

// A <title> without text must survive trimming, and without a message. The test passes a complete
// document with its own doctype, since the element to look at is in the head.
TEST_F(PostParseDocument, EmptyTitleStays) {
    parsed.parse("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><title></title><p>x</p>");
    // A fatal check, so that the dump below is not compared for a tree whose links are already
    // broken.
    ASSERT_TRUE(checkTreeIntegrity(*parsed.doc));
    EXPECT_EQ(head(), lines({"<title>"}));
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(PostParseDocument, DeclaredTagsStayWhenEmpty) {
    // The tag has to be declared before the parse, because an element that is not recognized is
    // discarded while the tree is being built. The check is fatal since the rest means nothing if
    // the option was not accepted.
    ASSERT_EQ(setOptionFromText(*parsed.doc, OptionId::NewInlineTags, "widget"), 1);
    parseContent("<widget></widget>");
    // The <widget> has neither attributes nor content, so an ordinary inline element in its place,
    // such as <span>, would be trimmed.
    EXPECT_EQ(body(), lines({"<widget>"}));
    EXPECT_EQ(messages(), std::vector<std::string>{"2:1 Warning: <widget> is not approved by W3C"});
}

// --- Single passes over built trees -----------------------------------------------

// A document with a scanner and no parse: trees are put together from elements and
// texts, and diagnostics are collected as in a parse.
class BuiltTree : public ::testing::Test {
  public:
    // Needed before any tree is built: text() dereferences the document's scanner, and nodes made
    // directly with newNode() take it as well.
    void SetUp() override { newScanner(*parsed.doc); }

    Document& doc() { return *parsed.doc; }

    // Builds one element; nested calls build a whole tree from the leaves up, since the children
    // are finished before their parent exists. Children and attributes are added in the order
    // given. The result is not attached to anything, so the caller must either put it in a tree or
    // free it.
    Node* el(TagId id, std::initializer_list<Node*> children = {},
             std::initializer_list<std::pair<const char*, const char*>> attributes = {}) {
        Node* node = inferElement(doc(), id);
        // inferElement() is meant for elements the parser adds itself. Clearing the flag makes the
        // dump show a plain "<div>", so that in these tests "implicit" marks only what a pass has
        // inserted, such as the <p> around a wrapped run.
        node->implicit = false;
        for (const auto& [name, value] : attributes) addAttribute(doc(), node, name, value);
        for (Node* child : children) appendChild(node, child);
        return node;
    }
    // An empty string is allowed and gives a text node without content, which the trimming tests
    // use. Two calls side by side give two separate nodes, which the strip case with adjacent
    // texts relies on.
    Node* text(const char* content) { return newTextNodeFromString(*doc().scanner, content); }
    // Puts the nodes under the root, in order; returns the first.
    Node* top(std::initializer_list<Node*> nodes) {
        // Nodes go after whatever the root already holds, so the returned first child is the first
        // of these nodes only if the root was empty before the call.
        for (Node* node : nodes) appendChild(&doc().root, node);
        return doc().root.firstChild;
    }
    std::string tree() { return parsed.tree(); }

    // Owns the document and its collected messages. GoogleTest makes a new fixture object for each
    // test, so options stored in one test do not reach the next.
    ParsedDocument parsed;
};

// One tree for the stripping pass with the dump expected afterwards. Trees are built in code
// because parsing the same markup could already have moved or removed the spaces under test.
struct StripCase {
    const char* label;
    // A plain function pointer, so the lambdas in the table cannot capture anything; they reach
    // el(), text() and top() through the fixture passed in. This also delays building until the
    // fixture and its scanner exist, while the table itself is set up much earlier.
    Node* (*build)(BuiltTree&);
    std::string tree;
};

// BuiltTree already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StripCases : public BuiltTree, public ::testing::WithParamInterface<StripCase> {};

TEST_P(StripCases, Tree) {
    const StripCase& c = GetParam();
    // The returned node is not needed, as top() has put the tree under the root.
    c.build(*this);
    stripBlockEdgeSpace(doc(), doc().root.firstChild);
    EXPECT_EQ(tree(), c.tree);
    EXPECT_TRUE(checkTreeIntegrity(doc()));
    // Stripping white space is silent, even when a text node is left empty and removed.
    EXPECT_EQ(parsed.reportLines(), std::vector<std::string>{});
}

// clang-format off
const StripCase kStripCases[] = {
    {"the only text of a block loses both ends",
     [](BuiltTree& t) { return t.top({t.el(TagId::Div, {t.text(" \t x \n ")})}); },
     lines({"<div>", "  \"x\""})},
    {"inline at the start of a block followed by a block: both ends go",
     [](BuiltTree& t) { return t.top({t.el(TagId::Div, {t.el(TagId::B, {t.text(" x ")}), t.el(TagId::Div)})}); },
     lines({"<div>", "  <b>", "    \"x\"", "  <div>"})},
    {"inline followed by a text: the trailing space goes",
     [](BuiltTree& t) { return t.top({t.el(TagId::Div, {t.el(TagId::B, {t.text(" x ")}), t.text("y")})}); },
     lines({"<div>", "  <b>", "    \"x\"", "  \"y\""})},
    {"inline followed by an inline element: the trailing space stays",
     [](BuiltTree& t) {
         // The leading space goes because <b> opens the <div>. The trailing one is all that
         // separates "x" from "y", so " x " becomes "x ".
         return t.top({t.el(TagId::Div, {t.el(TagId::B, {t.text(" x ")}), t.el(TagId::I, {t.text("y")})})});
     },
     lines({"<div>", "  <b>", "    \"x \"", "  <i>", "    \"y\""})},
    {"inline at the end of a block: the trailing space stays",
     [](BuiltTree& t) { return t.top({t.el(TagId::Div, {t.text("a"), t.el(TagId::B, {t.text(" x ")})})}); },
     lines({"<div>", "  \"a\"", "  <b>", "    \" x \""})},
    {"around a br",
     [](BuiltTree& t) { return t.top({t.el(TagId::P, {t.text(" a "), t.el(TagId::Br), t.text(" b ")})}); },
     lines({"<p>", "  \"a\"", "  <br>", "  \"b\""})},
    {"next to a block inside a block",
     [](BuiltTree& t) {
         // Each text loses both ends for two different reasons: " a " opens the <div> and stands
         // before a block, " b " follows a block and closes the <div>.
         return t.top({t.el(TagId::Div, {t.text(" a "), t.el(TagId::P, {t.text("p")}), t.text(" b ")})});
     },
     lines({"<div>", "  \"a\"", "  <p>", "    \"p\"", "  \"b\""})},
    {"before a text that starts with white space",
     [](BuiltTree& t) { return t.top({t.el(TagId::P, {t.text(" a "), t.text(" b ")})}); },
     lines({"<p>", "  \"a\"", "  \" b\""})},
    {"between inline elements nothing goes",
     [](BuiltTree& t) {
         // Both spaces separate words here, since the neighbours are inline; losing either would
         // join "a" to "x" or "y".
         return t.top({t.el(TagId::P, {t.el(TagId::B, {t.text("x")}), t.text(" a "), t.el(TagId::I, {t.text("y")})})});
     },
     lines({"<p>", "  <b>", "    \"x\"", "  \" a \"", "  <i>", "    \"y\""})},
    {"a text left empty goes",
     [](BuiltTree& t) { return t.top({t.el(TagId::Div, {t.text(" \n "), t.el(TagId::P), t.text("  ")})}); },
     lines({"<div>", "  <p>"})},
    {"preformatted content keeps its white space, also below",
     [](BuiltTree& t) {
         // The <b> has no white space rule of its own: its " b " is kept only because an ancestor
         // is <pre>, so the pass must carry that state down the tree.
         return t.top({t.el(TagId::Pre, {t.text(" a "), t.el(TagId::B, {t.text(" b ")})}),
                       t.el(TagId::Listing, {t.text(" c ")})});
     },
     lines({"<pre>", "  \" a \"", "  <b>", "    \" b \"", "<listing>", "  \" c \""})},
    {"preformatted content ends with its element",
     [](BuiltTree& t) {
         // The counterpart to the case above: the state must be dropped on leaving <pre>, or the "
         // b " after it would keep its spaces. Here it is stripped as text that follows a block
         // and ends the <div>.
         return t.top({t.el(TagId::Div, {t.el(TagId::Pre, {t.el(TagId::B, {t.text(" a ")})}), t.text(" b ")})});
     },
     lines({"<div>", "  <pre>", "    <b>", "      \" a \"", "  \"b\""})},
    {"script and style content keep their white space",
     [](BuiltTree& t) {
         return t.top({t.el(TagId::Script, {t.text(" s ")}), t.el(TagId::Style, {t.text(" t ")})});
     },
     lines({"<script>", "  \" s \"", "<style>", "  \" t \""})},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(StripBlockEdgeSpace, StripCases, ::testing::ValuesIn(kStripCases), ByLabel());

// Many rows come in pairs that differ by a single attribute, so a failure points at one rule: href
// keeps an <a>, src a <script>, class a <div> but not a <span>. For text only the length counts:
// "" is removable, a single space is not.
TEST_F(BuiltTree, RemovableEmptyByKindOfElement) {
    struct Case {
        const char* label;
        // The nodes are never attached to the tree, so the loop below has to free each one.
        Node* node;
        bool removable;
    };
    Node* withChild = el(TagId::Span, {text("x")});
    // No helper builds comments, so the kind is set by hand on a new node. It has no children, yet
    // must not count as removable.
    Node* comment = newNode(doc().scanner);
    comment->kind = NodeKind::Comment;
    // clang-format off
    const Case cases[] = {
        {"span", el(TagId::Span), true},
        {"span with class", el(TagId::Span, {}, {{"class", "c"}}), true},
        {"div", el(TagId::Div), true},
        {"div with class", el(TagId::Div, {}, {{"class", "c"}}), false},
        {"a", el(TagId::A), true},
        {"a with href", el(TagId::A, {}, {{"href", "x"}}), false},
        {"p", el(TagId::P), true},
        {"td", el(TagId::Td), false},
        {"th", el(TagId::Th), false},
        {"br", el(TagId::Br), false},
        {"img", el(TagId::Img), false},
        {"applet", el(TagId::Applet), false},
        {"object", el(TagId::Object), false},
        {"script", el(TagId::Script), true},
        {"script with src", el(TagId::Script, {}, {{"src", "a.js"}}), false},
        {"title", el(TagId::Title), false},
        {"iframe", el(TagId::Iframe), false},
        {"textarea", el(TagId::Textarea), false},
        {"span with id", el(TagId::Span, {}, {{"id", "k"}}), false},
        {"span with name", el(TagId::Span, {}, {{"name", "n"}}), false},
        {"span with datafld", el(TagId::Span, {}, {{"datafld", "f"}}), false},
        {"body", el(TagId::Body), false},
        {"colgroup", el(TagId::Colgroup), false},
        {"element with a child", withChild, false},
        {"empty text", text(""), true},
        {"text with content", text(" "), false},
        {"comment", comment, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(isRemovableEmpty(doc(), c.node), c.removable) << c.label;
        freeNode(doc(), c.node);
    }
    // Null is valid input and is not removable, so callers need no check of their own.
    EXPECT_FALSE(isRemovableEmpty(doc(), nullptr));
}

// The option alone makes the difference: the same bare <p> is removable in the test above, where
// the option is left at its default.
TEST_F(BuiltTree, EmptyParagraphKeptWithoutDropEmptyParas) {
    storeOptionInt(doc(), OptionId::DropEmptyParas, 0);
    Node* p = el(TagId::P);
    EXPECT_FALSE(isRemovableEmpty(doc(), p));
    freeNode(doc(), p);
}

// The return value lets a caller go on along the siblings after a node has been removed. The
// expected pointers are taken while the tree is being built, so no link of a removed node has to
// be read.
TEST_F(BuiltTree, DropEmptyElementReturnsTheFormerNextSibling) {
    Node* kept = el(TagId::Td);
    Node* last = el(TagId::B, {text("x")});
    Node* gone = el(TagId::Span);
    Node* emptyText = text("");
    top({kept, gone, emptyText, last});
    // An empty cell is not removable, so it stays in place, but the call still returns the next
    // sibling. The walk goes on in the same way whether or not something was dropped.
    EXPECT_EQ(dropEmptyElement(doc(), kept), gone);
    EXPECT_EQ(dropEmptyElement(doc(), gone), emptyText);
    EXPECT_EQ(dropEmptyElement(doc(), emptyText), last);
    EXPECT_EQ(dropEmptyElement(doc(), nullptr), nullptr);
    EXPECT_EQ(tree(), lines({"<td>", "<b>", "  \"x\""}));
    // The text goes without a message.
    EXPECT_EQ(parsed.reportLines(),
              std::vector<std::string>{"line 1 column 1 - Warning: trimming empty <span>"});
    EXPECT_TRUE(checkTreeIntegrity(doc()));
}

// Starting at the root covers the top-level siblings as well, and the root itself stays. The
// <span> becomes removable only once its <b> is gone, which fixes the order <b>, <span>, <em>; the
// <div> stays because its <p> has text.
TEST_F(BuiltTree, DropEmptyElementsFromTheRoot) {
    top({el(TagId::Div, {el(TagId::Span, {el(TagId::B)}), text(""), el(TagId::P, {text("x")})}),
         el(TagId::Em)});
    dropEmptyElements(doc(), &doc().root);
    EXPECT_EQ(tree(), lines({"<div>", "  <p>", "    \"x\""}));
    EXPECT_EQ(parsed.reportLines(),
              (std::vector<std::string>{"line 1 column 1 - Warning: trimming empty <b>",
                                        "line 1 column 1 - Warning: trimming empty <span>",
                                        "line 1 column 1 - Warning: trimming empty <em>"}));
    EXPECT_TRUE(checkTreeIntegrity(doc()));
}

// The <div> becomes empty when its <span> goes, and <b> and <i> were empty from the start, yet all
// three stay: the pass must not climb to the parent of its starting node or move on to that
// parent's siblings. The single message confirms it.
TEST_F(BuiltTree, PassesStartedInsideATreeStayInsideIt) {
    Node* inner = el(TagId::Span);
    Node* div = el(TagId::Div, {inner});
    top({el(TagId::B), div, el(TagId::I)});
    dropEmptyElements(doc(), inner);
    EXPECT_EQ(tree(), lines({"<b>", "<div>", "<i>"}));
    EXPECT_EQ(parsed.reportLines().size(), 1u);
}

TEST_F(BuiltTree, WrappedRunLosesItsEdgeSpacesOutsidePreformattedContent) {
    // Both blockquotes start with a loose text followed by a block, so each gets a <p>. They
    // differ only in the <pre> around the second one, which is why " a " becomes "a" while " b "
    // keeps its spaces.
    top({el(TagId::Blockquote, {text(" a "), el(TagId::Div)}),
         el(TagId::Pre, {el(TagId::Blockquote, {text(" b "), el(TagId::Div)})})});
    // The pass is called directly and wraps although the test sets no option; in whole documents
    // the wrapping rows turn on EncloseBlockText.
    wrapBlockTextInParagraphs(doc(), doc().root.firstChild);
    EXPECT_EQ(tree(), lines({"<blockquote>", "  <p> implicit", "    \"a\"", "  <div>", "<pre>",
                             "  <blockquote>", "    <p> implicit", "      \" b \"", "    <div>"}));
    EXPECT_TRUE(checkTreeIntegrity(doc()));
}

// A million levels: every pass walks without a frame per level.
TEST_F(BuiltTree, PassesOverAMillionLevels) {
    constexpr int kDepth = 1000000;
    // Keeps the million trimming messages from being shown; they are still counted, which the last
    // check depends on.
    storeOptionInt(doc(), OptionId::ShowWarnings, 0);
    Node* outer = el(TagId::Div);
    top({outer});
    Node* node = outer;
    // The outer <div> is the first level, so counting from 1 gives exactly kDepth elements. The
    // last index, 999999, is odd and makes the innermost element a <span>, the inline element that
    // the check on the text below needs.
    for (int i = 1; i < kDepth; ++i) {
        Node* child = el(i % 2 == 0 ? TagId::Div : TagId::Span);
        appendChild(node, child);
        node = child;
    }
    appendChild(node, text(" deep "));

    // These calls must leave the elements as they are: none has attributes, is obsolete, or is of
    // a kind whose text gets wrapped. Only the text at the bottom changes.
    checkTreeAttributes(doc(), doc().root.firstChild);
    modernizeObsoleteElements(doc(), doc().root.firstChild);
    stripBlockEdgeSpace(doc(), doc().root.firstChild);
    wrapBlockTextInParagraphs(doc(), doc().root.firstChild);
    // The innermost span opens a block: its leading space goes, its trailing one stays.
    EXPECT_EQ(nodeText(doc(), node->firstChild).view(), "deep ");
    EXPECT_TRUE(checkTreeIntegrity(doc()));

    Node* deepText = node->firstChild;
    // Unlinked first and then freed, so that the innermost <span> does not keep a pointer to a
    // freed child. While the text is there, no level is empty and nothing could be trimmed.
    removeNode(deepText);
    freeNode(doc(), deepText);
    // Removing the innermost <span> empties its parent, and so on upwards, so this single call has
    // to take away the whole chain, including the node it started from.
    dropEmptyElements(doc(), doc().root.firstChild);
    EXPECT_EQ(doc().root.firstChild, nullptr);
    // One warning for each level trimmed, which also shows that the earlier passes gave none.
    EXPECT_EQ(warningCount(doc()), static_cast<unsigned>(kDepth));
}

}  // namespace
}  // namespace vorl
