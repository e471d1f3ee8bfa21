// Block, inline and text content: body content in, the body's tree and every diagnostic
// out. Covers misnested and unclosed inline elements, blocks inside inline elements,
// stray end tags, headings split by blocks, preformatted, raw-text and empty elements.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "lib/document/document.h"
#include "lib/document/options.h"
#include "tests/parse/builder_fixture.h"

namespace vorl {
namespace {

using testing_support::BuildCase;
using testing_support::BuildCases;
using testing_support::BuilderTest;
using testing_support::ByLabel;
using testing_support::lines;
using testing_support::ParsedDocument;

// Each case runs in a fresh fixture, so no parser state passes from one to the next. Messages are
// compared as a whole list, so their number and order count too, and the order need not follow the
// columns. In `<b>x<p>y</b>` the b is reported at 2:1, where it was opened, and its re-opened copy
// at 2:8, where the y after `<p>` begins. A new case must give its columns by that rule.
class Inline : public BuildCases {};
// The body lives in check(), so the case classes below differ just in name and table. The fatal
// tree check inside parseContent returns from that helper alone: after an unsound tree check()
// still goes on to compare the dump and the messages.
TEST_P(Inline, TreeAndMessages) { check(); }

// clang-format off
const BuildCase kInlineCases[] = {
    {"unclosed b is closed at a paragraph and re-opened inside it",
     "<b>x<p>y</b>",
     lines({"<b>", "  \"x\"", "<p>", "  <b> implicit", "    \"y\""}),
     {"2:1 Warning: missing </b> before <p>", "2:8 Warning: inserting implicit <b>"}},
    {"the attributes of the open element are copied onto the re-opened one",
     "<font color=\"red\">x<p>y</font>",
     lines({"<font color=\"red\">", "  \"x\"", "<p>", "  <font color=\"red\"> implicit", "    \"y\""}),
     {"2:1 Warning: missing </font> before <p>", "2:23 Warning: inserting implicit <font>"}},
    {"a bare b start tag inside b after text is read as its end tag",
     "<b>x<b>y",
     lines({"<b>", "  \"x\"", "\"y\""}),
     {"2:1 Warning: <b> is probably intended as </b>"}},
    {"a b start tag at the start of b nests, as emphasis",
     "<b><b>y</b></b>",
     lines({"<b>", "  <b>", "    \"y\""}),
     {"2:1 Warning: nested emphasis <b>"}},
    {"a re-opened b that holds text reads a bare b start tag as its end tag, as b itself does",
     "<b>x<p>y<b>z</b>w",
     lines({"<b>", "  \"x\"", "<p>", "  <b> implicit", "    \"y\"", "  \"z\"", "  \"w\""}),
     {"2:1 Warning: missing </b> before <p>", "2:8 Warning: inserting implicit <b>",
      "2:8 Warning: <b> is probably intended as </b>", "2:13 Warning: discarding unexpected </b>"}},
    {"a b start tag at the start of a re-opened b nests, as emphasis",
     "<b>x<p><b>z</b>w",
     lines({"<b>", "  \"x\"", "<p>", "  <b> implicit", "    <b>", "      \"z\"", "    \"w\""}),
     {"2:1 Warning: missing </b> before <p>", "2:8 Warning: inserting implicit <b>",
      "2:8 Warning: nested emphasis <b>", "2:8 Warning: missing </b>"}},
    {"b elements that both carry attributes nest without a message",
     "<b class=\"a\">x<b class=\"b\">y</b>z</b>",
     lines({"<b class=\"a\">", "  \"x\"", "  <b class=\"b\">", "    \"y\"", "  \"z\""}),
     {}},
    {"a span inside a span is plain nesting",
     "<span>x<span>y</span>z</span>",
     lines({"<span>", "  \"x\"", "  <span>", "    \"y\"", "  \"z\""}),
     {}},
    {"a q inside a q is reported",
     "<q>a<q>b</q>c</q>",
     lines({"<q>", "  \"a\"", "  <q>", "    \"b\"", "  \"c\""}),
     {"2:1 Warning: nested q elements, possible typo."}},
    {"a misnested pair is switched and the inner element re-opened after the outer end tag",
     "<b><i>x</b>y</i>",
     lines({"<b>", "  <i>", "    \"x\"", "<i> implicit", "  \"y\""}),
     {"2:4 Warning: replacing unexpected b by </b>", "2:12 Warning: inserting implicit <i>"}},
    {"three misnested elements: the middle one takes the outer end tag",
     "<b><i><u>x</b>y</u>z</i>w",
     lines({"<b>", "  <i>", "    <u>", "      \"x\"", "  <u> implicit", "    <i> implicit", "      \"y\"", "  <i> implicit",
            "    \"z\"", "  \"w\""}),
     {"2:7 Warning: replacing unexpected b by </b>", "2:4 Warning: replacing unexpected b by </b>",
      "2:15 Warning: inserting implicit <u>", "2:15 Warning: inserting implicit <i>",
      "2:15 Warning: replacing unexpected u by </u>", "2:20 Warning: inserting implicit <i>",
      "2:1 Warning: missing </b>"}},
    {"an end tag of an element that is not open ends the inline element",
     "<b>x</i>y",
     lines({"<b>", "  \"x\"", "\"y\""}),
     {"2:1 Warning: replacing unexpected i by </i>"}},
    {"a stray end tag inside an anchor is dropped and the anchor goes on",
     "<a href=\"#x\">x</i>y</a>",
     lines({"<a href=\"#x\">", "  \"x\"", "  \"y\""}),
     {"2:15 Warning: discarding unexpected </i>"}},
    {"an anchor start tag without attributes inside an anchor is read as its end tag",
     "<a href=\"#1\">x<a>y",
     lines({"<a href=\"#1\">", "  \"x\"", "\"y\""}),
     {"2:1 Warning: <a> is probably intended as </a>"}},
    {"an anchor start tag with attributes ends the open anchor",
     "<a href=\"#1\">x<a href=\"#2\">y</a>",
     lines({"<a href=\"#1\">", "  \"x\"", "<a href=\"#2\">", "  \"y\""}),
     {"2:1 Warning: missing </a> before <a>"}},
    {"a p end tag without a paragraph becomes two line breaks",
     "<b>x</p>y</b>",
     lines({"<b>", "  \"x\"", "  <br> implicit", "  <br> implicit", "  \"y\""}),
     {"2:5 Warning: replacing </p> by <br>"}},
    {"a br end tag is a line break",
     "<b>x</br>y</b>",
     lines({"<b>", "  \"x\"", "  <br>", "  \"y\""}),
     {}},
    {"a font holding only an anchor changes places with it",
     "<font color=\"red\"><a href=\"#x\">x</a></font>",
     lines({"<a href=\"#x\">", "  <font color=\"red\">", "    \"x\""}),
     {}},
    {"the end tag of an enclosing element ends the inline element, which is re-opened after",
     "<p><b>a</p>b</b>",
     lines({"<p>", "  <b>", "    \"a\"", "<b> implicit", "  \"b\""}),
     {"2:4 Warning: missing </b> before </p>", "2:12 Warning: inserting implicit <b>"}},
    {"a block inside an inline element ends it and receives a copy",
     "<b>a<div>b</div>",
     lines({"<b>", "  \"a\"", "<div>", "  <b> implicit", "    \"b\""}),
     {"2:1 Warning: missing </b> before <div>", "2:10 Warning: inserting implicit <b>"}},
    {"an inline element that may hold blocks keeps them, and is re-opened inside them",
     "<ins><p>a</p></ins>",
     lines({"<ins>", "  <p>", "    <ins> implicit", "      \"a\""}),
     {"2:9 Warning: inserting implicit <ins>"}},
    {"a p start tag inside a p ends the first paragraph silently",
     "<p>a<p>b",
     lines({"<p>", "  \"a\"", "<p>", "  \"b\""}),
     {}},
    {"a p inside address is kept as a paragraph",
     "<address>a<p>b</address>",
     lines({"<address>", "  \"a\"", "  <p>", "    \"b\""}),
     {}},
    {"param, html and unknown elements are dropped from inline content",
     "<b>a<param name=\"x\"><html><zz>b</b>",
     lines({"<b>", "  \"a\"", "  \"b\""}),
     {"2:5 Warning: discarding unexpected <param>", "2:21 Warning: discarding unexpected <html>",
      "2:27 Error: <zz> is not recognized!", "2:27 Warning: discarding unexpected <zz>"}},
    {"the end of input leaves an element without its end tag reported",
     "<b>a",
     lines({"<b>", "  \"a\""}),
     {"2:1 Warning: missing </b>"}},
    {"the end of input after a paragraph needs no message",
     "<p>a",
     lines({"<p>", "  \"a\""}),
     {}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Builders, Inline, ::testing::ValuesIn(kInlineCases), ByLabel());

// A block that does not fit is reported at the heading's position, not at its own: in
// `<h1>a<div>b</div>c</h1>` the div starts at column 6 but the warning stands at 2:1. The second
// h1 lies inside the div, so the `</div>` at 2:12 finds its element hidden behind an open heading,
// is dropped, and c joins b. When the heading is still empty at the split, no empty heading is
// left before the block.
class Headings : public BuildCases {};
TEST_P(Headings, TreeAndMessages) { check(); }

// clang-format off
const BuildCase kHeadingCases[] = {
    {"a div after text in a heading splits the heading around it",
     "<h1>a<div>b</div>c</h1>",
     lines({"<h1>", "  \"a\"", "<div>", "  <h1>", "    \"b\"", "    \"c\""}),
     {"2:1 Warning: <div> isn't allowed in <h1> elements", "2:12 Warning: discarding unexpected </div>"}},
    {"a center at the start of a heading takes the heading inside it",
     "<h2><center>x</h2>",
     lines({"<center>", "  <h2>", "    \"x\""}),
     {"2:1 Warning: <center> isn't allowed in <h2> elements"}},
    {"an hr after text splits the heading",
     "<h3>a<hr>b</h3>",
     lines({"<h3>", "  \"a\"", "<hr>", "<h3>", "  \"b\""}),
     {"2:1 Warning: <hr> isn't allowed in <h3> elements"}},
    {"an hr at the start of a heading goes before it",
     "<h3><hr>b</h3>",
     lines({"<hr>", "<h3>", "  \"b\""}),
     {"2:1 Warning: <hr> isn't allowed in <h3> elements"}},
    {"another heading ends the heading",
     "<h1>a<h2>b</h2>",
     lines({"<h1>", "  \"a\"", "<h2>", "  \"b\""}),
     {"2:1 Warning: missing </h1> before <h2>"}},
    {"a repeated heading start tag ends the heading",
     "<h1>a<h1>b",
     lines({"<h1>", "  \"a\"", "\"b\""}),
     {"2:1 Warning: replacing unexpected h1 by </h1>"}},
    {"an empty anchor before a heading goes and is re-opened inside it",
     "<a name=\"top\"><h1>x</h1>",
     lines({"<h1>", "  <a name=\"top\"> implicit", "    \"x\""}),
     {"2:1 Warning: missing </a> before <h1>", "2:19 Warning: inserting implicit <a>"}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Builders, Headings, ::testing::ValuesIn(kHeadingCases), ByLabel());

// Both hr cases give the same message at 2:5, so the tree is what tells them apart: with text
// before the hr the first dt stays and a second one follows the implied dd, while a dt that is
// still empty must not be left behind in front of it.
class DefinitionTerms : public BuildCases {};
TEST_P(DefinitionTerms, TreeAndMessages) { check(); }

// clang-format off
const BuildCase kTermCases[] = {
    {"an hr after text in a dt goes into an implied dd and the term goes on",
     "<dl><dt>a<hr>b</dl>",
     lines({"<dl>", "  <dt>", "    \"a\"", "  <dd> implicit", "    <hr>", "  <dt>", "    \"b\""}),
     {"2:5 Warning: <hr> isn't allowed in <dt> elements"}},
    {"an hr at the start of a dt goes into an implied dd before it",
     "<dl><dt><hr>b</dl>",
     lines({"<dl>", "  <dd> implicit", "    <hr>", "  <dt>", "    \"b\""}),
     {"2:5 Warning: <hr> isn't allowed in <dt> elements"}},
    {"a p inside a dt only breaks the line",
     "<dl><dt>a<p>b</dl>",
     lines({"<dl>", "  <dt>", "    \"a\"", "    <br>", "    \"b\""}),
     {}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Builders, DefinitionTerms, ::testing::ValuesIn(kTermCases), ByLabel());

// The first case sets DropEmptyParas to 0 so that the implied empty paragraph remains in the tree
// to be compared. The two cases on stray end tags belong together: a stray `</span>` is a Warning
// in one and an Error in the other, because a stray `</form>` came before it. That effect lasts
// for the rest of the document, so the order of the tags in the input matters.
class Blocks : public BuildCases {};
TEST_P(Blocks, TreeAndMessages) { check(); }

// clang-format off
const BuildCase kBlockCases[] = {
    {"a p end tag in a div stands for an empty paragraph",
     "<div>x</p>y</div>",
     lines({"<div>", "  \"x\"", "  <p/> implicit", "  \"y\""}),
     {"2:7 Warning: inserting implicit <p>"},
     {{OptionId::DropEmptyParas, 0}}},
    {"a br end tag in a div is a line break",
     "<div>a</br>b</div>",
     lines({"<div>", "  \"a\"", "  <br>", "  \"b\""}),
     {}},
    {"stray end tags in a div are dropped; an inline one also closes the top inline entry",
     "<div>a</span>b</td>c</div>",
     lines({"<div>", "  \"a\"", "  \"b\"", "  \"c\""}),
     {"2:7 Warning: discarding unexpected </span>", "2:15 Warning: discarding unexpected </td>"}},
    {"after a stray form end tag every discarded tag is an error",
     "<div>a</form>b</span></div>",
     lines({"<div>", "  \"a\"", "  \"b\""}),
     {"2:7 Error: discarding unexpected </form>", "2:15 Error: discarding unexpected </span>"}},
    {"an li in a div gets an implied list inside the div, and the div goes on",
     "<div><li>a</div>",
     lines({"<div>", "  <ul> implicit", "    <li>", "      \"a\""}),
     {"2:1 Warning: missing </div> before <li>", "2:6 Warning: inserting implicit <ul>",
      "2:6 Warning: missing </ul> before </div>"}},
    {"a dd in a div gets an implied definition list",
     "<div><dd>a</dd></div>",
     lines({"<div>", "  <dl> implicit", "    <dd>", "      \"a\""}),
     {"2:1 Warning: missing </div> before <dd>", "2:6 Warning: inserting implicit <dl>",
      "2:6 Warning: missing </dl> before </div>"}},
    {"a td in a div gets an implied table",
     "<div><td>a</td></table></div>",
     lines({"<div>", "  <table> implicit", "    <tr> implicit", "      <td>", "        \"a\""}),
     {"2:1 Warning: missing </div> before <td>", "2:6 Warning: inserting implicit <table>",
      "2:6 Warning: missing <tr>", "2:6 Warning: <table> lacks \"summary\" attribute"}},
    {"a form inside a form is reported",
     "<form action=\"a\"><form action=\"b\">x</form></form>",
     lines({"<form action=\"a\">", "  <form action=\"b\">", "    \"x\""}),
     {"2:18 Warning: <form> shouldn't be nested"}},
    {"an object starts a fresh inline context",
     "<b>a<object data=\"x\"><param name=\"p\" value=\"1\">b<p>c</p></object>d</b>",
     lines({"<b>", "  \"a\"", "  <object data=\"x\">", "    <param name=\"p\" value=\"1\">", "    \"b\"", "    <p>",
            "      \"c\"", "  \"d\""}),
     {}},
    {"an area is kept only in a map, a param only in an element that holds params",
     "<map name=\"m\"><area href=\"#a\" alt=\"a\"></map><div><area href=\"#b\" alt=\"b\"><param name=\"p\">x</div>",
     lines({"<map name=\"m\">", "  <area href=\"#a\" alt=\"a\">", "<div>", "  \"x\""}),
     {"2:50 Warning: discarding unexpected <area>", "2:74 Warning: discarding unexpected <param>"}},
    {"html, head and body tags inside a block are dropped",
     "<div>a<body><head></html>b</div>",
     lines({"<div>", "  \"a\"", "  \"b\""}),
     {"2:7 Warning: discarding unexpected <body>", "2:13 Warning: discarding unexpected <head>"}},
    {"a missing end tag is reported at the end of input",
     "<div>a",
     lines({"<div>", "  \"a\""}),
     {"2:1 Warning: missing </div>"}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Builders, Blocks, ::testing::ValuesIn(kBlockCases), ByLabel());

// The dump quotes each text exactly, so two spaces or a line break that got lost would show; a
// line break appears as a backslash and an n, hence the doubled backslash in the expected strings.
// A dropped end tag still separates the texts around it: `a</body>b</i>c` gives three text nodes,
// not one.
class Preformatted : public BuildCases {};
TEST_P(Preformatted, TreeAndMessages) { check(); }

// clang-format off
const BuildCase kPreCases[] = {
    {"white space in pre and in inline elements inside it is kept",
     "<pre> a  <b> b  c </b>\n d</pre>",
     lines({"<pre>", "  \" a  \"", "  <b>", "    \" b  c \"", "  \"\\n d\""}),
     {}},
    {"a p start tag in pre becomes a br and loses its attributes",
     "<pre>a<p class=\"x\">b</pre>",
     lines({"<pre>", "  \"a\"", "  <br> implicit", "  \"b\""}),
     {"2:7 Warning: using <br> in place of <p>", "2:7 Warning: replacing <p> by <br>"}},
    {"a block in pre ends it and a new pre goes on after the block",
     "<pre>a<div>b</div>c</pre>",
     lines({"<pre>", "  \"a\"", "<div>", "  \"b\"", "<pre> implicit", "  \"c\""}),
     {"2:1 Warning: missing </pre> before <div>", "2:13 Warning: inserting implicit <pre>"}},
    {"the end tag of an enclosing element ends the pre",
     "<div><pre>a</div>b",
     lines({"<div>", "  <pre>", "    \"a\"", "\"b\""}),
     {"2:6 Warning: missing </pre> before </div>"}},
    {"body and html end tags do not end a pre; stray end tags are dropped",
     "<pre>a</body>b</i>c</pre>",
     lines({"<pre>", "  \"a\"", "  \"b\"", "  \"c\""}),
     {"2:7 Warning: discarding unexpected </body>", "2:15 Warning: discarding unexpected </i>"}},
    {"inline elements left open before a pre are re-opened inside it",
     "<b>x<pre>y</pre>z</b>",
     lines({"<b>", "  \"x\"", "<pre>", "  <b> implicit", "    \"y\"", "<b> implicit", "  \"z\""}),
     {"2:1 Warning: missing </b> before <pre>", "2:17 Warning: inserting implicit <b>"}},
    {"a pre without its end tag is reported at the end of input",
     "<pre>a",
     lines({"<pre>", "  \"a\""}),
     {"2:1 Warning: missing </pre>"}},
    {"obsolete preformatted elements are read like pre",
     "<xmp>a <b>b</b></xmp>",
     lines({"<pre> implicit", "  \"a \"", "  <b>", "    \"b\""}),
     {"2:1 Warning: replacing obsolete element <xmp> by <pre>"}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Builders, Preformatted, ::testing::ValuesIn(kPreCases), ByLabel());

// The expected script text is escaped twice, once by the dump, which puts a backslash before a
// quote, and once for the C++ literal. The `<i>` in the first script must stay part of the text
// and not become an element. In the case cut off inside `</script` the partial end tag must not
// show up in the text, and its messages equal those of the script with no end tag at all.
class RawText : public BuildCases {};
TEST_P(RawText, TreeAndMessages) { check(); }

// clang-format off
const BuildCase kRawTextCases[] = {
    {"script content is kept as one text",
     "<div><script type=\"text/javascript\">if (a < b) { x(\"<i>\"); }</script></div>",
     lines({"<div>", "  <script type=\"text/javascript\">", "    \"if (a < b) { x(\\\"<i>\\\"); }\""}),
     {}},
    {"a script whose end tag is missing is reported once",
     "<div><script type=\"text/javascript\">x = 1;",
     lines({"<div>", "  <script type=\"text/javascript\">", "    \"x = 1;\""}),
     {"2:6 Warning: missing </script>", "2:1 Warning: missing </div>"}},
    {"a script cut off inside its end tag is reported",
     "<div><script type=\"text/javascript\">x = 1;</script",
     lines({"<div>", "  <script type=\"text/javascript\">", "    \"x = 1;\""}),
     {"2:6 Warning: missing </script>", "2:1 Warning: missing </div>"}},
    {"a script followed by another element gets it handed back",
     "<div><script type=\"text/javascript\" src=\"a.js\"><p>x</div>",
     lines({"<div>", "  <script type=\"text/javascript\" src=\"a.js\">", "  <p>", "    \"x\""}),
     {"2:6 Warning: missing </script>"}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Builders, RawText, ::testing::ValuesIn(kRawTextCases), ByLabel());

// The prologue ends after its title without opening a body, so the style still lands in the head,
// behind that title, and the `<p>` is what starts the body.
TEST_F(BuilderTest, StyleInHeadKeepsItsContent) {
    parseContent("<style type=\"text/css\">p > b { color: red }</style><p>x");
    // The `>` and the braces have to come through as plain text, which shows that the style
    // content is not scanned for tags.
    EXPECT_EQ(head(),
              lines({"<title>", "  \"t\"", "<style type=\"text/css\">", "  \"p > b { color: red }\""}));
    EXPECT_EQ(body(), lines({"<p>", "  \"x\""}));
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

// Empty elements read their end tag only in XHTML documents.
TEST_F(BuilderTest, EmptyElementsInXhtml) {
    parsed.parse(
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>\n"
        "<body><p>a<br>b<br></br>c</p></body></html>");
    // parseContent makes this check for the other tests. Being fatal here, it ends the test before
    // the dump walks a tree that is not sound.
    ASSERT_TRUE(checkTreeIntegrity(*parsed.doc));
    // `<br></br>` counts as one element here, so the input gives two br in all: the one after a
    // and the one after b.
    EXPECT_EQ(body(), lines({"<p>", "  \"a\"", "  <br>", "  \"b\"", "  <br>", "  \"c\""}));
    // The first br has no end tag and is reported at column 11, after `<body>`, `<p>` and a; the
    // second one is closed and stays silent. The parentheses around the vector keep the
    // preprocessor from splitting the macro arguments at the comma inside the braces.
    EXPECT_EQ(messages(), (std::vector<std::string>{"1:1 Warning: missing <!DOCTYPE> declaration",
                                                    "2:11 Warning: <br> element not empty or not closed"}));
}

// The counterpart of the XHTML test: in HTML the br does not take the `</br>` that follows it, so
// the end tag is handled as a line break of its own. The same `<br></br>` that gives one br there
// gives two here, with no message.
TEST_F(BuilderTest, EmptyElementsInHtmlReadNothing) {
    parseContent("<p>a<br></br>b</p>");
    EXPECT_EQ(body(), lines({"<p>", "  \"a\"", "  <br>", "  <br>", "  \"b\""}));
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(BuilderTest, FontAndNobrSetTheLayoutAdvice) {
    parseContent("<font color=\"red\">a</font>");
    // Masking out the bit of value 8 lets other bits of the advice be set without failing the
    // test. The advice is kept in the document and is not a diagnostic, so the message list below
    // stays empty.
    EXPECT_EQ(parsed.doc->layoutAdvice & 8u, 8u);
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

// Inline elements re-opened for an inferred list item or definition arrive behind the token
// that was handed back for it. Head content, script and style text and noframes never
// receive them, and nothing hands one back; the tree stays sound and every token is placed
// once. Only the trees are compared: the repairs are reported by the cases above.
struct ReopenCase {
    const char* label;
    std::string input;
    // Empty where nothing is left in the body: when the one piece of real content goes to the
    // head, the inline elements and the list opened before it must not leave empty shells behind.
    std::string body;
    // Begins with the title "t" from the prologue in each case; whatever the input adds to the
    // head follows it, even a second title.
    std::string head;
};

// Derives from BuilderTest and not from BuildCases, because the parameter type differs and check()
// would also compare the messages.
class ReopenedAroundHandedBack : public BuilderTest, public ::testing::WithParamInterface<ReopenCase> {};

// In `<b>x<ul><p>y` the ul takes no p directly, so an li is implied and the p handed back for it.
// The b that was open before the list must then appear inside the p, around y, and not between the
// li and the p. Comparing body and head together shows a token that went to the wrong one of the
// two, or to both.
TEST_P(ReopenedAroundHandedBack, Trees) {
    parseContent(GetParam().input);
    EXPECT_EQ(body(), GetParam().body);
    EXPECT_EQ(head(), GetParam().head);
}

// clang-format off
const ReopenCase kReopenCases[] = {
    {"style content in an inferred list item",
     "<sub class=\"c\"><em><ul><style>p {}</style>",
     "",
     lines({"<title>", "  \"t\"", "<style type=\"text/css\">", "  \"p {}\""})},
    {"a title in an inferred list item",
     "<ins><dir><title>t2</title>",
     "",
     lines({"<title>", "  \"t\"", "<title>", "  \"t2\""})},
    {"a title ended by a table part end tag in a list moved before a table",
     "<caption><font><ul><title>x</colgroup>",
     "",
     lines({"<title>", "  \"t\"", "<title>", "  \"x\""})},
    {"noframes in an inferred definition",
     "<object data=\"o\"><nobr><dt><noframes>z",
     lines({"<object data=\"o\">", "  <dl> implicit", "    <dd> implicit", "      <noframes>", "        <body> implicit",
            "          <nobr> implicit", "            \"z\""}),
     lines({"<title>", "  \"t\""})},
    {"a paragraph in an inferred list item takes the re-opened elements",
     "<b>x<ul><p>y</ul></b>",
     lines({"<b>", "  \"x\"", "<ul>", "  <li style=\"list-style: none\"> implicit", "    <p>", "      <b> implicit",
            "        \"y\""}),
     lines({"<title>", "  \"t\""})},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Builders, ReopenedAroundHandedBack, ::testing::ValuesIn(kReopenCases), ByLabel());

// Tag soup: documents made of random start, end and self-closing tags of the elements with
// the most repairs, with text between. Each must be built, without hanging, into a sound
// tree (and, under the sanitizers, without a token lost or freed twice).
TEST_F(BuilderTest, TagSoupAlwaysGivesASoundTree) {
    // clang-format off
    static const char* const kTags[] = {
        "a", "b", "i", "font", "p", "div", "ul", "li", "dl", "dt", "dd", "table", "tr", "td", "th", "tbody",
        "thead", "caption", "colgroup", "col", "form", "input", "select", "option", "optgroup", "textarea",
        "pre", "xmp", "h1", "h2", "hr", "br", "center", "span", "object", "param", "map", "area", "script",
        "style", "title", "meta", "head", "body", "html", "frameset", "frame", "noframes", "address", "q",
        "ins", "noscript", "button", "img", "nobr", "zz", "dir", "sub", "big", "em"};
    // A fixed seed gives the same 2000 documents on each run, so a failure can be repeated. It is
    // declared outside the loop and carried on from document to document; setting it again inside
    // would build the same document over and over.
    std::uint32_t seed = 12345;
    // Captures the seed by reference, since each call has to advance it. The bound must not be
    // zero, as it is used as a divisor.
    auto next = [&seed](std::uint32_t bound) {
        // Unsigned arithmetic wraps modulo 2^32 by definition; with a signed type the overflow
        // would be undefined.
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after very few steps, so eight of them are
        // shifted out before the remainder is taken. From 12345 the first step gives 3554416254,
        // shifted 13884438, and so next(150) returns 138: the first document has 138 units.
        return (seed >> 8) % bound;
    };
    // clang-format on
    for (int document = 0; document < 2000; ++document) {
        std::string input;
        // The length is drawn once, when the loop starts, and lies between 0 and 149; a length of
        // 0 gives an empty document, which must parse as well.
        for (std::uint32_t unit = next(150); unit > 0; --unit) {
            // Drawn for every unit, even one that turns out to be text. Moving or skipping a draw
            // changes every document after it.
            const char* tag = kTags[next(std::size(kTags))];
            // Ten equal chances set the mix: three for a plain start tag, one for a start tag with
            // an attribute, three for an end tag, one for a self-closing tag and two for text.
            switch (next(10)) {
                case 0:
                case 1:
                case 2: input += std::string("<") + tag + ">"; break;
                // The attribute matters to the repairs: a bare `<b>` after text in an open b is
                // read as its end tag, while b elements that both carry attributes nest.
                case 3: input += std::string("<") + tag + " class=\"c\">"; break;
                case 4:
                case 5:
                case 6: input += std::string("</") + tag + ">"; break;
                case 7: input += std::string("<") + tag + "/>"; break;
                // The space falls after the x or before the y, so white space turns up on either
                // side of a tag.
                default: input += next(2) != 0 ? "x " : " y"; break;
            }
        }
        // A new document for each input, instead of the fixture's member, so that nothing left by
        // one soup can influence the next.
        ParsedDocument soup;
        soup.setOptions({{OptionId::ShowWarnings, 0}, {OptionId::ShowErrors, 0}});
        // Parsed without the prologue, so the repairs for a missing document type, head and title
        // are exercised too.
        soup.parse(input);
        // Stops at the first unsound tree and prints its input, which is enough to repeat the case
        // alone.
        ASSERT_TRUE(checkTreeIntegrity(*soup.doc)) << input;
    }
}

// --- Deep input ------------------------------------------------------------------

// A million levels of nesting are built (on the deep stack of the parse stage), checked
// and freed. `depth` is the length of the first-child chain below body, `children` the
// number of body's children.
struct DeepCase {
    const char* label;
    const char* unit;
    int count;
    // Counts the final text as well: a million nested divs around the x give 1000001.
    int depth;
    int children;
    unsigned warnings;
};

// Turns each case into one long input and compares counts instead of a dump, which would be far
// too large to write down as an expected string.
class DeepContent : public BuilderTest, public ::testing::WithParamInterface<DeepCase> {};

// A loop, not a recursion, because it runs on the ordinary stack of the test, where a million
// calls could overflow. The node itself is not counted, and it must not be null.
int firstChildDepth(const Node* node) {
    int depth = 0;
    // Follows first children alone, so siblings further along do not add to the depth.
    for (const Node* child = node->firstChild; child != nullptr; child = child->firstChild) ++depth;
    return depth;
}

// Counts direct children, text nodes included; deeper levels do not matter.
int childCount(const Node* node) {
    int count = 0;
    for (const Node* child = node->firstChild; child != nullptr; child = child->next) ++count;
    return count;
}

TEST_P(DeepContent, IsBuiltWhole) {
    const DeepCase& c = GetParam();
    std::string input;
    for (int i = 0; i < c.count; ++i) input += c.unit;
    // One text at the very end gives the innermost element some content and adds one level to
    // nested input, or one more child of body where the units close themselves.
    input += "x";
    // The warnings are counted; writing two million of them out would only cost time.
    parseContent(input, {{OptionId::ShowWarnings, 0}});
    const Node* body = findBody(*parsed.doc);
    // Fatal, because both helpers below read through the pointer.
    ASSERT_NE(body, nullptr);
    // For the misnested pairs the chain is b, i and the text, so the depth stays 3 however many
    // units there are.
    EXPECT_EQ(firstChildDepth(body), c.depth);
    // Each misnested pair leaves two children, the b and the re-opened i, and the last x is one
    // more: 2 * 1000000 + 1.
    EXPECT_EQ(childCount(body), c.children);
    // For the unclosed b elements, 999999 nest as emphasis and 1000000 lack an end tag, which
    // makes 1999999. Each misnested pair gives two warnings, one for the switch and one for the
    // re-opened element.
    EXPECT_EQ(parsed.doc->warningCount, c.warnings);
    // A document cut off for its size or its nesting reports an Error, so zero errors confirms
    // that the whole input was read.
    EXPECT_EQ(parsed.doc->errorCount, 0u);
}

// Has to be a constant expression: the table puts this int into the unsigned warnings field inside
// braces, which the language allows just for constants that fit. Twice the value plus one is still
// well within int.
constexpr int kMillion = 1000000;

// Unclosed divs: each is missing its end tag. Unclosed b elements: each nests as emphasis
// (all but the first) and is missing its end tag. Misnested pairs: each is switched and its
// inner element re-opened, the x and the y that follows making the re-opened copy.
// clang-format off
const DeepCase kDeepCases[] = {
    {"a million unclosed divs", "<div>", kMillion, kMillion + 1, 1, kMillion},
    {"a million unclosed b elements", "<b>", kMillion, kMillion + 1, 1, 2u * kMillion - 1},
    {"a million misnested inline pairs", "<b><i>x</b>y</i>", kMillion, 3, 2 * kMillion + 1, 2u * kMillion},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Builders, DeepContent, ::testing::ValuesIn(kDeepCases), ByLabel());

}  // namespace
}  // namespace vorl
