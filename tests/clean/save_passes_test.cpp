// The rewrites of the save stage, each run by itself over a parsed page; a case compares
// the body afterwards.
#include "lib/clean/save_passes.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/clean/word2000.h"
#include "lib/document/document.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"
#include "tests/support/case_names.h"
#include "tests/support/parse_support.h"

namespace vorl {
namespace {

using testing_support::ByLabel;
using testing_support::lines;

using SavePass = void (*)(Document&, Node*);

// Adapts nbspToSpace, which takes the page's scanner rather than the document, to the SavePass
// signature, so that it can stand in kSaveCases beside the other passes.
void nbspToSpaceEverywhere(Document& doc, Node* first) { nbspToSpace(*doc.scanner, first); }

// The expected dump has one line per node, two blanks deeper per level, with text in quotes.
// Neighbouring text nodes stay on separate lines, so a case also fixes whether a pass joins the
// texts it brings together.
struct SaveCase {
    const char* label;
    SavePass pass;
    std::string content;  // body content
    std::string body;     // the body's dump after the pass
};

class SavePasses : public ::testing::TestWithParam<SaveCase> {};

// The pass gets the first top-level node and has to reach the body through siblings and children
// itself. The integrity check is an ASSERT so that a tree with broken links ends the case before
// the dump follows them.
TEST_P(SavePasses, Body) {
    const SaveCase& c = GetParam();
    testing_support::ParsedDocument parsed;
    parsed.parse("<title>t</title>" + c.content);
    c.pass(*parsed.doc, parsed.doc->root.firstChild);
    ASSERT_TRUE(checkTreeIntegrity(*parsed.doc));
    EXPECT_EQ(testing_support::dumpChildren(*parsed.doc, findBody(*parsed.doc)), c.body);
}

// For wbr the neighbours decide: in "a <wbr> b<wbr> c" the first text keeps its trailing blank and
// " b" loses its leading one, while the second wbr just goes because " c" already brings a blank.
// The literal "a\xC2\xA0" is split before "b" because a hex escape takes every hex digit that
// follows, and b is one.
const SaveCase kSaveCases[] = {
    {"a CDATA section becomes text", cdataToText, "<p>a<![CDATA[<b>]]></p>",
     lines({"<p>", "  \"a\"", "  \"<b>\""})},
    {"comments go at every depth, the first node of a chain included", removeComments,
     "<!--a--><p><!--b--><b>x<!--c--></b><!--d--></p>", lines({"<p>", "  <b>", "    \"x\""})},
    {"fonts go, nested ones with them, their text staying", removeFontElements,
     "<p><font color=\"red\">a<font size=\"2\">b</font></font>c<font></font></p>",
     lines({"<p>", "  \"a\"", "  \"b\"", "  \"c\""})},
    {"a font that is the last thing of its parent goes too", removeFontElements,
     "<p>a<b>b<font size=\"2\"></font></b><font>c</font></p>",
     lines({"<p>", "  \"a\"", "  <b>", "    \"b\"", "  \"c\""})},
    {"a wbr between words leaves one space; at the end of the line none", replaceWbrBySpace,
     "<p>long<wbr>word<wbr></p>", lines({"<p>", "  \"long\"", "  \" \"", "  \"word\""})},
    {"a wbr beside a space leaves no second one", replaceWbrBySpace, "<p>a <wbr> b<wbr> c</p>",
     lines({"<p>", "  \"a \"", "  \"b\"", "  \" c\""})},
    {"a wbr at the start of a line or after a br leaves nothing", replaceWbrBySpace,
     "<p><wbr>a<br><wbr> b</p>", lines({"<p>", "  \"a\"", "  <br>", "  \"b\""})},
    {"a space at the edge of an inline element stands outside it", replaceWbrBySpace,
     "<p>a<b><wbr>b<wbr></b>c</p>",
     lines({"<p>", "  \"a\"", "  \" \"", "  <b>", "    \"b\"", "  \" \"", "  \"c\""})},
    {"an element that held only the wbr goes with it", replaceWbrBySpace,
     "<p>a<i><b><wbr></b></i>b</p><p><wbr></p>", lines({"<p>", "  \"a\"", "  \" \"", "  \"b\""})},
    {"in preformatted content every wbr leaves its space", replaceWbrBySpace, "<pre><wbr>a <wbr></pre>",
     lines({"<pre>", "  \" \"", "  \"a \"", "  \" \""})},
    {"dashes and typographic quotation marks become ASCII", plainPunctuation,
     "<p>\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x93 it\xE2\x80\x99s \xE2\x80\x9A\xE2\x80\x9E\xE2\x80\x94 "
     "\xE2\x80\xA6</p>",
     lines({"<p>", "  \"\\\"quoted\\\" - it's '\\\"- \xE2\x80\xA6\""})},
    {"no-break spaces become spaces only in preformatted content", nbspToSpaceInPre,
     "<p>a&nbsp;b</p><pre>c&nbsp;<b>d&nbsp;</b></pre><listing>e&nbsp;f</listing>",
     lines({"<p>",
            "  \"a\xC2\xA0"
            "b\"",
            "<pre>", "  \"c \"", "  <b>", "    \"d \"", "<pre> implicit", "  \"e f\""})},
    {"or everywhere", nbspToSpaceEverywhere, "<p>a&nbsp;&nbsp;b<i>&nbsp;</i></p>",
     lines({"<p>", "  \"a  b\"", "  <i>", "    \" \""})},
};
// GoogleTest needs the names that ByLabel{} returns to be unique within the suite, so two cases
// must not share a label.
INSTANTIATE_TEST_SUITE_P(Save, SavePasses, ::testing::ValuesIn(kSaveCases), ByLabel{});

}  // namespace
}  // namespace vorl
