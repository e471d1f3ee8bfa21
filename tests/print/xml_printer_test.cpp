// The XML walker: hand-built trees of XML elements printed to exact bytes: element-only
// content on indented lines, text content inline with its tags, preserved white space,
// self-closed elements and the nodes around the document element.
#include "lib/print/xml_printer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/document/deep_stack.h"
#include "tests/print/markup_fixture.h"
#include "tests/support/case_names.h"

namespace vorl::testing_print {
namespace {

using testing_support::ByName;

// Shared by the table-driven cases and the deep-tree test: a test sets its options, builds nodes
// with xml(), text() and attr(), then calls printDocument() for the bytes.
class XmlPrinterTest : public PrintTest {
  public:
    void SetUp() override {
        PrintTest::SetUp();
        set(OptionId::InputXml, 1);
    }

    // An element as the XML parser leaves it: the generic XML dictionary entry.
    Node* xml(const char* name, Node* parent = nullptr, NodeKind kind = NodeKind::StartTag) {
        Node* node = element(name, parent, kind);
        // Replaces the entry that element() leaves, so a "pre" or "title" built here differs from
        // other elements in its name alone. The pre and XSL:Text cases depend on that.
        node->tag = doc->tagState.xmlTag;
        return node;
    }

    // The option adjustments of the parse, the walker from the root, the final line end.
    std::string printDocument() {
        // Works on the options as they stand at this call, so a test must have set its own by now.
        deriveDependentOptions(*doc);
        printXmlTree(*doc, ModeNormal, 0, &doc->root);
        return flushed();
    }
};

// The settings go on top of the InputXml that SetUp() turns on, so an empty list means XML input
// and otherwise the fixture's options.
struct XmlCase {
    const char* name;
    std::vector<OptionSetting> settings;
    void (*build)(XmlPrinterTest& t);
    const char* expected;
};

void nested(XmlPrinterTest& t) {
    Node* root = t.xml("doc");
    t.text("T", t.xml("title", root));
    // Both special characters must come out as entities, while cdata() below expects its <
    // untouched.
    t.text("x < y & z", t.xml("p", t.xml("body", root)));
}

// The em line begins at the indent of p, two columns and not four, and the space of "a " stays
// before the line break. The text " c" goes on directly after the end tag.
void textAroundElement(XmlPrinterTest& t) {
    Node* p = t.xml("p", t.xml("doc"));
    t.text("a ", p);
    t.text("b", t.xml("em", p));
    t.text(" c", p);
}

void preserved(XmlPrinterTest& t) {
    Node* code = t.xml("code", t.xml("doc"));
    t.attr(code, "xml:space", "preserve");
    // The two spaces before a and before b belong to the text. Any indent added by the printer
    // would widen them.
    t.text("  a\n  b", code);
}

void preservedBelow(XmlPrinterTest& t) {
    Node* block = t.xml("block", t.xml("doc"));
    t.attr(block, "xml:space", "preserve");
    // The item has no xml:space of its own, yet loses its indent because its parent preserves. Its
    // text still stays inline with its tags.
    t.text("x", t.xml("item", block));
}

void xslText(XmlPrinterTest& t) { t.text("x", t.xml("XSL:Text", t.xml("doc"))); }

void preByName(XmlPrinterTest& t) { t.text("x", t.xml("pre", t.xml("doc"))); }

// Together with preByName this fixes the precedence: an xml:space attribute outranks the name, so
// the text stays inline here.
void preWithDefaultSpace(XmlPrinterTest& t) {
    Node* pre = t.xml("pre", t.xml("doc"));
    t.attr(pre, "xml:space", "default");
    t.text("x", pre);
}

void selfClosed(XmlPrinterTest& t) {
    Node* root = t.xml("doc");
    t.attr(t.xml("item", root, NodeKind::EmptyElementTag), "id", "a");
    t.xml("item", root, NodeKind::EmptyElementTag);
}

void commentBetween(XmlPrinterTest& t) {
    Node* root = t.xml("doc");
    t.text("x", t.xml("a", root));
    // A comment doesn't count as text content: doc keeps its indented, element-only layout.
    t.text(" c ", root, NodeKind::Comment);
    t.text("y", t.xml("b", root));
}

void prolog(XmlPrinterTest& t) {
    Node* declaration = t.element("", nullptr, NodeKind::XmlDeclaration);
    t.attr(declaration, "version", "1.0");
    // Name and text are printed back to back, so the text brings the space that separates them.
    Node* pi = t.text(" href=\"s.css\"", nullptr, NodeKind::ProcessingInstruction);
    pi->elementName = duplicateString("xml-stylesheet");
    t.text("x", t.xml("doc"));
}

void longPreservedText(XmlPrinterTest& t) {
    Node* code = t.xml("code", t.xml("doc"));
    t.attr(code, "xml:space", "preserve");
    // Six words and five spaces make 29 columns, within the wrap of 30. A seventh word would reach
    // 34, so the space before gggg becomes the line break.
    t.text("aaaa bbbb cccc dddd eeee ffff gggg hhhh", code);
}

void cdata(XmlPrinterTest& t) { t.text("a < b", t.xml("doc"), NodeKind::CdataSection); }

// clang-format off
const XmlCase kXmlCases[] = {
    {"element content indented, text content inline", {{OptionId::Indent, Yes}}, nested,
     "<doc>\n  <title>T</title>\n  <body>\n    <p>x &lt; y &amp; z</p>\n  </body>\n</doc>\n"},
    {"indent-spaces sets the step", {{OptionId::Indent, Yes}, {OptionId::IndentSpaces, 3}}, nested,
     "<doc>\n   <title>T</title>\n   <body>\n      <p>x &lt; y &amp; z</p>\n   </body>\n</doc>\n"},
    {"without indent each element still has its line", {}, nested,
     "<doc>\n<title>T</title>\n<body>\n<p>x &lt; y &amp; z</p>\n</body>\n</doc>\n"},
    {"an element inside text starts a line", {{OptionId::Indent, Yes}}, textAroundElement,
     "<doc>\n  <p>a \n  <em>b</em> c</p>\n</doc>\n"},
    {"xml:space preserve content at column 0", {{OptionId::Indent, Yes}}, preserved,
     "<doc>\n  <code xml:space=\"preserve\">\n  a\n  b\n</code>\n</doc>\n"},
    {"preserved element's children are not indented", {{OptionId::Indent, Yes}}, preservedBelow,
     "<doc>\n  <block xml:space=\"preserve\">\n<item>x</item>\n</block>\n</doc>\n"},
    {"xsl:text in any case preserves", {{OptionId::Indent, Yes}}, xslText,
     "<doc>\n  <XSL:Text>\nx\n</XSL:Text>\n</doc>\n"},
    {"pre preserves by its name", {{OptionId::Indent, Yes}}, preByName, "<doc>\n  <pre>\nx\n</pre>\n</doc>\n"},
    {"another xml:space value keeps a pre from preserving", {{OptionId::Indent, Yes}}, preWithDefaultSpace,
     "<doc>\n  <pre xml:space=\"default\">x</pre>\n</doc>\n"},
    {"self-closed elements get no end tag", {{OptionId::Indent, Yes}}, selfClosed,
     "<doc>\n  <item id=\"a\" />\n  <item />\n</doc>\n"},
    {"a comment starts a line", {{OptionId::Indent, Yes}}, commentBetween,
     "<doc>\n  <a>x</a>\n  <!-- c -->\n  <b>y</b>\n</doc>\n"},
    {"declaration and instruction before the document element", {}, prolog,
     "<?xml version=\"1.0\"?>\n<?xml-stylesheet href=\"s.css\"?>\n<doc>x</doc>\n"},
    {"preserved text still wraps at spaces", {{OptionId::Wrap, 30}}, longPreservedText,
     "<doc>\n<code xml:space=\"preserve\">\naaaa bbbb cccc dddd eeee ffff\ngggg hhhh\n</code>\n</doc>\n"},
    {"cdata section copied", {}, cdata, "<doc>\n<![CDATA[a < b]]>\n</doc>\n"},
};
// clang-format on

class XmlPrinting : public XmlPrinterTest, public testing::WithParamInterface<XmlCase> {};

TEST_P(XmlPrinting, ExactBytes) {
    const XmlCase& c = GetParam();
    setAll(c.settings);
    c.build(*this);
    EXPECT_EQ(printDocument(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(XmlPrinter, XmlPrinting, testing::ValuesIn(kXmlCases), ByName());

TEST_F(XmlPrinterTest, MillionNestedLevels) {
    constexpr int kDepth = 1000000;
    Node* parent = &doc->root;
    // The tree is built in a loop, which needs no extra stack; only the printing below runs on the
    // deep one.
    for (int i = 0; i < kDepth; ++i) parent = xml("e", parent);
    std::string out;
    runWithDeepStack([&] { out = printDocument(); });
    const std::string open = "<e>\n", close = "</e>\n";
    // Each outer level gives 4 + 5 bytes and the empty innermost element one line of 8: 999999 * 9
    // + 8 = 8999999. This holds only with indent off. The check is fatal because on output shorter
    // than 10 bytes the subtraction below would wrap round and substr() would throw.
    ASSERT_EQ(out.size(), (kDepth - 1) * (open.size() + close.size()) + std::string("<e></e>\n").size());
    EXPECT_EQ(out.substr(0, 2 * open.size()), open + open);
    EXPECT_EQ(out.substr(out.size() - 2 * close.size()), close + close);
}

}  // namespace
}  // namespace vorl::testing_print
