// The XML parser: documents parsed with input-xml on, compared as tree dumps with every
// diagnostic they give; and the white-space preservation rule on single elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/parse/xml_builder.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"
#include "tests/support/case_names.h"
#include "tests/support/parse_support.h"

namespace vorl {
namespace {

using testing_support::ByLabel;
using testing_support::lines;
using testing_support::OptionSetting;
using testing_support::ParsedDocument;

// One row of the parameterised suites. The row is complete in both directions: an empty messages
// list asserts that the parse reports nothing at all. Rows are filled by position, so a new member
// belongs at the end with a default value, as options and preTags have, or the rows above it would
// shift.
struct XmlCase {
    const char* label;
    std::string input;
    std::string tree;
    std::vector<std::string> messages;
    std::vector<OptionSetting> options = {};
    const char* preTags = nullptr;  // new-pre-tags, when the case declares any
};

// clang-format off
const XmlCase kStructureCases[] = {
    {"elements nest as written and keep their case",
     "<Doc><Item n=\"1\">a</Item><item/></Doc>",
     lines({"<Doc>", "  <Item n=\"1\">", "    \"a\"", "  <item/>"}),
     {}},
    {"no HTML repairs: no implied html, body, rows or cells",
     "<table><td>x</td><p><p>y</p></p></table>",
     lines({"<table>", "  <td>", "    \"x\"", "  <p>", "    <p>", "      \"y\""}),
     {}},
    {"several top-level elements are all kept",
     "<a/>\n<b>t</b>\n<c></c>",
     lines({"<a/>", "<b>", "  \"t\"", "<c>"}),
     {}},
    {"comments, instructions and sections go where they stand",
     "<!--top--><a><!--in--><?pi data?><![CDATA[ <raw> ]]></a><!--end-->",
     lines({"<!--top-->", "<a>", "  <!--in-->", "  <? data>", "  <![CDATA[ <raw> ]]>", "<!--end-->"}),
     {}},
    {"the XML declaration goes first under the root",
     "<!--c--><?xml version=\"1.0\"?><a/>",
     lines({"<?xml version=\"1.0\"?>", "<!--c-->", "<a/>"}),
     {}},
    {"elements still open at the end of the input close silently",
     "<a>\n<b>\n<c>text",
     lines({"<a>", "  <b>", "    <c>", "      \"text\""}),
     {}},
    {"an end tag in another case does not close the element",
     "<a><b>x</B>y</b></a>",
     lines({"<a>", "  <b>", "    \"x\"", "    \"y\""}),
     {"line 1 column 8 - Error: unexpected </B> in <b>"}},
    {"an end tag of an outer element is dropped inside an inner one",
     "<a><b>x</a></b>\n</a>",
     lines({"<a>", "  <b>", "    \"x\""}),
     {"line 1 column 8 - Error: unexpected </a> in <b>"}},
    {"stray end tags at the top level",
     "</x><a/></a>",
     lines({"<a/>"}),
     {"line 1 column 1 - Warning: unexpected </x>", "line 1 column 9 - Warning: unexpected </a>"}},
    {"a second document type declaration is discarded",
     "<!DOCTYPE a>\n<a/>\n<!DOCTYPE b>",
     lines({"<!DOCTYPE a>", "<a/>"}),
     {"line 3 column 1 - Warning: discarding unexpected <!DOCTYPE>"}},
    {"text between top-level elements is discarded, white space alone is not reported",
     "lead<a/>\n  \n<b/>tail",
     lines({"<a/>", "<b/>"}),
     {"line 1 column 1 - Warning: discarding unexpected plain text",
      "line 3 column 5 - Warning: discarding unexpected plain text"}},
    {"an empty input gives an empty tree",
     "",
     "",
     {}},
};
// clang-format on

// clang-format off
const XmlCase kSpaceCases[] = {
    {"one space goes at each edge of an element's content",
     "<a> x <b> y </b> z </a>",
     lines({"<a>", "  \"x \"", "  <b>", "    \"y\"", "  \" z\""}),
     {}},
    {"text after a child keeps the space that separates it",
     "<p>one <b>two</b> three<br/> four<!--c--> five</p>",
     lines({"<p>", "  \"one \"", "  <b>", "    \"two\"", "  \" three\"", "  <br/>", "  \" four\"", "  <!--c-->",
            "  \" five\""}),
     {}},
    {"white space alone between children counts for nothing",
     "<list>\n  <item>a</item>\n  <item/>\n</list>",
     lines({"<list>", "  <item>", "    \"a\"", "  <item/>"}),
     {}},
    {"runs of white space collapse to one space",
     "<a>x  \n\n  y</a>",
     lines({"<a>", "  \"x y\""}),
     {}},
    {"xml:space preserve keeps every space and line break, also below",
     "<a xml:space=\"preserve\"> x <b> y </b>\n  z\n</a>",
     lines({"<a xml:space=\"preserve\">", "  \" x \"", "  <b>", "    \" y \"", "  \"\\n  z\\n\""}),
     {}},
    {"the xml:space value is compared without case",
     "<a xml:space=\"PreServe\">  x  </a>",
     lines({"<a xml:space=\"PreServe\">", "  \"  x  \""}),
     {}},
    {"a preserving ancestor keeps a nested xml:space default preformatted",
     "<a xml:space=\"preserve\"><b xml:space=\"default\">  y  </b></a>",
     lines({"<a xml:space=\"preserve\">", "  <b xml:space=\"default\">", "    \"  y  \""}),
     {}},
    {"preservation ends with the preserving element",
     "<r><a xml:space=\"preserve\"> x </a><b> y </b></r>",
     lines({"<r>", "  <a xml:space=\"preserve\">", "    \" x \"", "  <b>", "    \"y\""}),
     {}},
    {"any other xml:space value does not preserve, even on pre",
     "<pre xml:space=\"default\"> x  y </pre>",
     lines({"<pre xml:space=\"default\">", "  \"x y\""}),
     {}},
    {"an element named pre preserves",
     "<pre>  a\n  b  </pre>",
     lines({"<pre>", "  \"  a\\n  b  \""}),
     {}},
    {"xsl:text preserves in any case",
     "<xsl:text> a </xsl:text><XSL:TEXT> b </XSL:TEXT>",
     lines({"<xsl:text>", "  \" a \"", "<XSL:TEXT>", "  \" b \""}),
     {}},
    {"a declared pre tag preserves by its name",
     "<verbatim>  a  </verbatim><Verbatim>  b  </Verbatim>",
     lines({"<verbatim>", "  \"  a  \"", "<Verbatim>", "  \"b\""}),
     {},
     {},
     "verbatim"},
    {"a text left empty by the trim goes",
     "<a> <b/> </a>",
     lines({"<a>", "  <b/>"}),
     {}},
};
// clang-format on

// clang-format off
const XmlCase kDeclarationCases[] = {
    {"add-xml-decl gives a document without a declaration one",
     "<a/>",
     lines({"<?xml version=\"1.0\"?>", "<a/>"}),
     {},
     {{OptionId::AddXmlDecl, 1}, {OptionId::OutputEncoding, 4}}},
    {"add-xml-decl completes the declaration there is",
     "<?xml version=\"1.1\"?><a/>",
     lines({"<?xml version=\"1.1\" encoding=\"us-ascii\"?>", "<a/>"}),
     {},
     {{OptionId::AddXmlDecl, 1}}},
    {"without add-xml-decl nothing is added",
     "<a/>",
     lines({"<a/>"}),
     {}},
};
// clang-format on

class XmlDocuments : public ::testing::TestWithParam<XmlCase> {};

TEST_P(XmlDocuments, TreeAndMessages) {
    const XmlCase& c = GetParam();
    ParsedDocument parsed;
    // The tables leave input-xml out because it is set here for all rows. The row's own options
    // follow, and both must be in place before the parse reads them.
    parsed.setOptions({{OptionId::InputXml, 1}});
    parsed.setOptions(c.options);
    if (c.preTags != nullptr) {
        // The declaration has to be known before the parser meets the element. ASSERT ends the row
        // if the value is refused, since the tree comparison would then only show a follow-on
        // failure.
        ASSERT_EQ(setOptionFromText(*parsed.doc, OptionId::NewPreTags, c.preTags), 1);
    }
    parsed.parse(c.input);
    EXPECT_EQ(parsed.tree(), c.tree);
    // The whole list is compared, in order and with positions. In "<a><b>x</a></b>" the three
    // pieces before </a> take columns 1 to 7, so its message must say column 8, and the later </b>
    // and </a> must add none.
    EXPECT_EQ(parsed.reportLines(), c.messages);
    EXPECT_TRUE(checkTreeIntegrity(*parsed.doc));
    // The option must still read as on once the parse is over, so a parse that switched it off
    // along the way would fail here.
    EXPECT_TRUE(getOptionBool(*parsed.doc, OptionId::InputXml));
}

// The three tables share one test body, and the prefix tells which table a failing row comes from.
// GoogleTest wants unique names within one instantiation, so the labels of a table must differ.
INSTANTIATE_TEST_SUITE_P(Structure, XmlDocuments, ::testing::ValuesIn(kStructureCases), ByLabel());
INSTANTIATE_TEST_SUITE_P(WhiteSpace, XmlDocuments, ::testing::ValuesIn(kSpaceCases), ByLabel());
INSTANTIATE_TEST_SUITE_P(Declaration, XmlDocuments, ::testing::ValuesIn(kDeclarationCases), ByLabel());

// The returned status follows the gravest message. A stray end tag at the top level is only a
// warning, while </b> inside the open <a> is an error. This plain TEST can share the name
// XmlDocuments because the parameterised rows are registered under a prefix, such as
// Structure/XmlDocuments.
TEST(XmlDocuments, StatusFollowsTheMessages) {
    ParsedDocument warned;
    warned.setOptions({{OptionId::InputXml, 1}});
    EXPECT_EQ(warned.parse("</x><a/>"), kStatusWarnings);
    ParsedDocument failed;
    failed.setOptions({{OptionId::InputXml, 1}});
    EXPECT_EQ(failed.parse("<a></b></a>"), kStatusErrors);
}

// A million levels, closed and unclosed: the walk keeps no frame per level.
TEST(XmlDocuments, MillionNestedLevels) {
    // At three bytes per start tag and four per end tag, the unclosed input is 3,000,001 bytes
    // long and the closed one 7,000,001. Code that recursed once per level would be likely to run
    // out of stack.
    constexpr int kDepth = 1000000;
    std::string open;
    std::string close;
    for (int i = 0; i < kDepth; ++i) {
        open += "<e>";
        close += "</e>";
    }
    // Both inputs must give the same tree without a message, since elements still open at the end
    // of the input close silently.
    for (const std::string& input : {open + "x", open + "x" + close}) {
        ParsedDocument parsed;
        parsed.setOptions({{OptionId::InputXml, 1}});
        parsed.parse(input);
        EXPECT_TRUE(parsed.reportLines().empty());
        // The tree is walked in a loop instead of being compared as a dump: with two spaces of
        // indent per level, the indentation alone would come to about a million million
        // characters.
        const Node* node = parsed.doc->root.firstChild;
        int depth = 0;
        while (node != nullptr && node->kind == NodeKind::StartTag) {
            ++depth;
            node = node->firstChild;
        }
        EXPECT_EQ(depth, kDepth);
        // The next check reads the node, so a null one has to end the test here. The walk stops at
        // the first node that is not a start tag, which should be the text.
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(nodeText(*parsed.doc, node).view(), "x");
        EXPECT_TRUE(checkTreeIntegrity(*parsed.doc));
    }
}

// --- preservesSpace on single elements -------------------------------------------

class PreservesSpace : public ::testing::Test {
  protected:
    // No input is parsed in these tests. The scanner is created only because newNode takes it when
    // an element is built by hand.
    void SetUp() override {
        doc = createDocument();
        newScanner(*doc);
    }
    void TearDown() override {
        // The nodes go before the document, because freeNode still takes the document as an
        // argument.
        for (Node* node : made) freeNode(*doc, node);
        releaseDocument(doc);
    }
    Node* html(TagId id) { return keep(inferElement(*doc, id)); }
    // Builds an element as XML input would give it: the name keeps its spelling and the tag is the
    // same xmlTag whatever the name, so only the name can tell two such elements apart.
    Node* named(const char* name) {
        Node* node = keep(newNode(doc->scanner));
        node->kind = NodeKind::StartTag;
        node->elementName = duplicateString(name);
        node->tag = doc->tagState.xmlTag;
        return node;
    }
    // Registers the node for TearDown and hands it back, so that a test can build an element
    // inside an expression. A node made without it would not be freed by the fixture.
    Node* keep(Node* node) {
        made.push_back(node);
        return node;
    }

    Document* doc = nullptr;
    std::vector<Node*> made;
};

TEST_F(PreservesSpace, HtmlElementsByTagAndBuilder) {
    // These preserve by their tag alone, without any attribute. The second list holds Textarea on
    // purpose: it counts as ordinary content for this rule.
    for (TagId id : {TagId::Pre, TagId::Script, TagId::Style, TagId::Listing, TagId::Xmp, TagId::Plaintext})
        EXPECT_TRUE(preservesSpace(*doc, html(id))) << tagById(id)->name;
    for (TagId id : {TagId::P, TagId::Div, TagId::Textarea, TagId::B})
        EXPECT_FALSE(preservesSpace(*doc, html(id))) << tagById(id)->name;
}

// An xml:space attribute overrides what the element would do by itself, in both directions:
// "default" switches pre off and "preserve" switches para on. The elements stand alone here; that
// a preserving ancestor wins over a nested "default" is covered by the white-space table.
TEST_F(PreservesSpace, XmlSpaceAttributeDecides) {
    struct Case {
        // Null stands for an attribute without a value, which still counts as present and so stops
        // pre from preserving, just as an empty value does.
        const char* value;
        bool preserves;
    };
    const Case cases[] = {
        {"preserve", true}, {"PRESERVE", true}, {"default", false}, {"", false}, {nullptr, false}};
    for (const Case& c : cases) {
        Node* pre = html(TagId::Pre);
        addAttribute(*doc, pre, "xml:space", c.value);
        Node* plain = named("para");
        addAttribute(*doc, plain, "xml:space", c.value);
        const char* shown = c.value != nullptr ? c.value : "(no value)";
        EXPECT_EQ(preservesSpace(*doc, pre), c.preserves) << shown;
        EXPECT_EQ(preservesSpace(*doc, plain), c.preserves) << shown;
    }
}

TEST_F(PreservesSpace, XmlElementsByName) {
    EXPECT_TRUE(preservesSpace(*doc, named("pre")));
    // Unlike pre, this name is matched without regard to case.
    EXPECT_TRUE(preservesSpace(*doc, named("Xsl:Text")));
    // The dictionary knows names in lower case only; script is not built as preformatted.
    EXPECT_FALSE(preservesSpace(*doc, named("PRE")));
    EXPECT_FALSE(preservesSpace(*doc, named("script")));
    // The whole name has to match; beginning with xsl:text is not enough.
    EXPECT_FALSE(preservesSpace(*doc, named("xsl:textual")));
    // This node gets a kind but no name, and the last call gets no node at all. Both must answer
    // false without failing.
    Node* nameless = keep(newNode(doc->scanner));
    nameless->kind = NodeKind::StartTag;
    EXPECT_FALSE(preservesSpace(*doc, nameless));
    EXPECT_FALSE(preservesSpace(*doc, nullptr));
}

}  // namespace
}  // namespace vorl
