// The HTML and XHTML tree walker: hand-built trees printed to exact bytes, for every node
// kind and the line, blank-line and indentation rules of each content model.
#include "lib/print/tree_printer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/document/deep_stack.h"
#include "tests/print/markup_fixture.h"
#include "tests/support/case_names.h"

namespace vorl::testing_print {
namespace {

using testing_support::ByName;

// A case sets options on the document, adds nodes by hand and then calls printDocument, so no
// parser takes part and the tree is just what the case built. The helpers and the three node
// pointers are public because the free build functions below reach them through a TreePrinterTest
// reference.
class TreePrinterTest : public PrintTest {
  public:
    // The page every case starts from: html, head with a title, and an empty body.
    void SetUp() override {
        PrintTest::SetUp();
        // Without a parent argument the element goes directly under the document root, which is
        // why later cases find this node as doc->root.firstChild. The title text "T" is what shows
        // up as <title>T</title> in every whole-page expectation.
        html = element("html");
        head = element("head", html);
        text("T", element("title", head));
        body = element("body", html);
    }

    // A node of a kind that carries text (comment, sections, blocks) under `parent`.
    Node* textual(NodeKind kind, const char* content, Node* parent) { return text(content, parent, kind); }

    // A node that is neither text nor element, with a name (doctype, instruction) and no tag.
    Node* named(NodeKind kind, const char* name, Node* parent = nullptr) {
        Node* node = element(name, parent, kind);
        // Clearing the tag keeps a doctype called "html" from carrying the tag of the html
        // element, so the walker has only the node kind to go by.
        node->tag = nullptr;
        return node;
    }

    // What the save stage does: the option adjustments of the parse, the walker over the
    // whole document (or over the body's content), then the final line end.
    std::string printDocument(bool bodyOnly = false) {
        // This changes options on the document, so a case has to make its settings before it
        // prints.
        deriveDependentOptions(*doc);
        if (bodyOnly)
            printBodyContent(*doc);
        else
            printTree(*doc, ModeNormal, 0, &doc->root);
        // The flush adds a line end even when nothing is pending. Body content that has already
        // ended its own line therefore closes with an empty one, as in "<p>Why</p>" followed by
        // two line feeds, and a page without a body prints as a single line feed.
        return flushed();
    }

    // These point into the document's tree and own nothing. A case that frees the page or its body
    // must not use the matching pointers afterwards.
    Node* html = nullptr;
    Node* head = nullptr;
    Node* body = nullptr;
};

// One row of the table: options, page and exact output. The same build function can serve several
// rows, so two rows often differ in a single option and show its effect alone.
struct TreeCase {
    const char* name;
    // Applied in front of build; an empty list prints with the fixture's own option values.
    std::vector<OptionSetting> settings;
    bool bodyOnly;
    // A plain function pointer, so a builder captures nothing and works only through the fixture
    // it is handed, whose html, head and body are already in place.
    void (*build)(TreePrinterTest& t);
    const char* expected;
};

void paragraph(TreePrinterTest& t) { t.text("Hello world", t.element("p", t.body)); }

// Two equal siblings make the separator visible: with Indent set to Auto the blank line stands
// between them, and none follows the last one.
void twoParagraphs(TreePrinterTest& t) {
    t.text("One", t.element("p", t.body));
    t.text("Two", t.element("p", t.body));
}

// A list whose second item holds text and a nested list.
void nestedList(TreePrinterTest& t) {
    // With the step of 2 the levels trace as ul at column 0, its items at 2, the inner ul at 4 and
    // the inner item at 6. The second item opens with text, so that text stays on the start tag's
    // line while the list below it moves to a line of its own.
    Node* ul = t.element("ul", t.body);
    t.text("first", t.element("li", ul));
    Node* second = t.element("li", ul);
    t.text("second", second);
    t.text("inner", t.element("li", t.element("ul", second)));
}

void hiddenTags(TreePrinterTest& t) {
    // The attribute is what keeps the body start tag in the output: html and head have none and
    // lose theirs. Of the end tags, those of title and ul stay, while those of p, li, body and
    // html go.
    t.attr(t.body, "class", "x");
    t.text("One", t.element("p", t.body));
    Node* ul = t.element("ul", t.body);
    t.text("a", t.element("li", ul));
    t.text("b", t.element("li", ul));
}

void preAfterParagraph(TreePrinterTest& t) {
    t.text("before", t.element("p", t.body));
    // The line feed and the two leading blanks must come through unchanged, while the angle
    // brackets must still be escaped: preformatted content is not raw content.
    t.text("line one\n  line <two>", t.element("pre", t.body));
}

// The pre start tag is indented by 2 like any child of the div, but its content and end tag sit at
// column 0, because blanks added there would become part of the preformatted text.
void preInDiv(TreePrinterTest& t) { t.text("x", t.element("pre", t.element("div", t.body))); }

void textareaInForm(TreePrinterTest& t) { t.text("a  b", t.element("textarea", t.element("form", t.body))); }

void scriptInHead(TreePrinterTest& t) {
    Node* script = t.element("script", t.head);
    t.attr(script, "type", "text/javascript");
    // The content ends in a line feed and two blanks. Those blanks are dropped, so the end tag
    // stands at column 0, whereas the blanks that lead the first line are kept. The "<" and "&&"
    // would show up as entities if the script were escaped.
    t.text("  var a;\n  if (a < 1 && b) go();\n  ", script);
}

// A null type leaves the attribute out altogether, which differs from an unknown or empty value.
// In XHTML the type decides how the CDATA markers are commented: "//" for JavaScript, a single
// quote for VBScript, a comment pair for CSS and nothing without a type.
void scriptOfType(TreePrinterTest& t, const char* tag, const char* type, const char* content) {
    Node* script = t.element(tag, t.body);
    if (type != nullptr) t.attr(script, "type", type);
    t.text(content, script);
}

// The mixed case shows that the type is matched without regard to case, yet written back as it was
// given.
void javascript(TreePrinterTest& t) { scriptOfType(t, "script", "TEXT/JavaScript", "var a = 1;\n"); }
void vbscript(TreePrinterTest& t) { scriptOfType(t, "script", "text/vbscript", "a = 1\n"); }
void css(TreePrinterTest& t) { scriptOfType(t, "style", "text/css", "p { color: red }"); }
void untypedScript(TreePrinterTest& t) { scriptOfType(t, "script", nullptr, "go()\n"); }
void markedScript(TreePrinterTest& t) {
    // A CDATA section cannot nest, as the first "]]>" ends it. Content that already holds a
    // section must therefore not be wrapped in a second one.
    scriptOfType(t, "script", "text/javascript", "<!--//--><![CDATA[//><!--\ngo()\n//--><!]]>\n");
}
void emptyScript(TreePrinterTest& t) {
    // The script has no child at all. Its end tag still goes on a line of its own, and the
    // paragraph after it shows that the script ends its line.
    Node* script = t.element("script", t.body);
    t.attr(script, "src", "a.js");
    t.text("After", t.element("p", t.body));
}

// There are spaces on both sides of the nobr as well as inside it. With Clean only the inner one
// becomes &nbsp;, giving "a b c&nbsp;d e".
void nobr(TreePrinterTest& t) {
    Node* p = t.element("p", t.body);
    t.text("a b ", p);
    t.text("c d", t.element("nobr", p));
    t.text(" e", p);
}

// One br follows text and two stand in a row, because BreakBeforeBr adds a line end only when
// something is on the line already. The second br of the pair starts at column 0 anyway and must
// not get an empty line before it.
void breaks(TreePrinterTest& t) {
    Node* p = t.element("p", t.body);
    t.text("a", p);
    t.element("br", p);
    t.text("b", p);
    t.element("br", p);
    t.element("br", p);
    t.text("c", p);
}

void spacedBlocks(TreePrinterTest& t) {
    t.text("One", t.element("p", t.body));
    t.text("Two", t.element("p", t.body));
    // An element without content between paragraphs: it has to get a blank line on both sides just
    // as they do.
    t.element("hr", t.body);
    t.text("Three", t.element("p", t.body));
}

void emptyElements(TreePrinterTest& t) {
    Node* p = t.element("p", t.body);
    t.text("a", p);
    t.element("br", p);
    t.text("b", p);
    // The div is explicitly self-closed, whereas br and hr use the helper's default kind. In XHTML
    // the output is the reverse, "<div></div>" but "<br />" and "<hr />", so the node kind alone
    // doesn't choose the written form.
    t.element("div", t.body, NodeKind::EmptyElementTag);
    t.element("hr", t.body);
}

void comments(TreePrinterTest& t) {
    // No source is read here, so newlineAfter is set by hand to say that a line end followed the
    // comment. The comment " two " goes without it and is still followed by a line end, which
    // comes from the paragraph that starts after it.
    t.textual(NodeKind::Comment, " one ", t.body)->newlineAfter = true;
    Node* p = t.element("p", t.body);
    t.text("a", p);
    t.textual(NodeKind::Comment, "in", p)->newlineAfter = true;
    t.text("b", p);
    t.textual(NodeKind::Comment, " two ", t.body);
    t.text("y", t.element("p", t.body));
    t.textual(NodeKind::Comment, "last", t.body)->newlineAfter = true;
}

// Text stands on both sides of the block. The paragraph gets a line to itself, while "tail" shares
// its line with the div's end tag.
void textThenBlock(TreePrinterTest& t) {
    Node* div = t.element("div", t.body);
    t.text("intro", div);
    t.text("x", t.element("p", div));
    t.text("tail", div);
}

// Four levels at a step of 2: form at column 0, select at 2, option at 4 and the option's text at
// 6.
void selectInForm(TreePrinterTest& t) {
    Node* select = t.element("select", t.element("form", t.body));
    t.text("a", t.element("option", select));
    t.text("b", t.element("option", select));
}

void divWithParagraph(TreePrinterTest& t) { t.text("x", t.element("p", t.element("div", t.body))); }

void definitionList(TreePrinterTest& t) {
    Node* dl = t.element("dl", t.body);
    t.text("term", t.element("dt", dl));
    t.text("plain", t.element("dd", dl));
    // This dd holds a block where the one before holds plain text. Under Auto that alone decides
    // the layout: "plain" stays between its tags, and the paragraph goes on its own line at column
    // 4.
    t.text("para", t.element("p", t.element("dd", dl)));
}

void headingAndTable(TreePrinterTest& t) {
    t.text("Title", t.element("h1", t.body));
    // The row hangs directly under the table. The walker prints the tree as it stands and supplies
    // no tbody.
    Node* tr = t.element("tr", t.element("table", t.body));
    t.text("cell", t.element("td", tr));
    t.text("x", t.element("p", t.element("td", tr)));
}

void cdataInText(TreePrinterTest& t) {
    Node* div = t.element("div", t.body);
    t.text("a", div);
    // The line feed inside the section tells the two cdata cases apart. By default the section
    // starts at column 0 and so does the "b" after it; with IndentCdata the section, its second
    // line and "b" are all at column 2.
    t.textual(NodeKind::CdataSection, " x < y\nz ", div);
    t.text("b", div);
}

void instruction(TreePrinterTest& t) {
    // The target name and the data are separate fields and are written back to back, so the blank
    // between them has to come from the data itself.
    t.textual(NodeKind::ProcessingInstruction, " data", t.body)->elementName = duplicateString("target");
}

// clang-format off
const TreeCase kTreeCases[] = {
    {"default page", {}, false, paragraph,
     "<html>\n<head>\n<title>T</title>\n</head>\n<body>\n<p>Hello world</p>\n</body>\n</html>\n"},
    {"indent yes puts all content on lines of its own", {{OptionId::Indent, Yes}}, false, paragraph,
     "<html>\n"
     "  <head>\n"
     "    <title>\n"
     "      T\n"
     "    </title>\n"
     "  </head>\n"
     "  <body>\n"
     "    <p>\n"
     "      Hello world\n"
     "    </p>\n"
     "  </body>\n"
     "</html>\n"},
    {"indent auto keeps p and title inline and separates blocks", {{OptionId::Indent, Auto}}, false, twoParagraphs,
     "<html>\n"
     "<head>\n"
     "  <title>T</title>\n"
     "</head>\n"
     "\n"
     "<body>\n"
     "  <p>One</p>\n"
     "\n"
     "  <p>Two</p>\n"
     "</body>\n"
     "</html>\n"},
    {"indent-spaces sets the step", {{OptionId::Indent, Yes}, {OptionId::IndentSpaces, 4}}, true, divWithParagraph,
     "<div>\n    <p>\n        x\n    </p>\n</div>\n"},
    {"indent auto: item with text stays on its line, item with a list is indented", {{OptionId::Indent, Auto}}, true,
     nestedList,
     "<ul>\n"
     "  <li>first</li>\n"
     "\n"
     "  <li>second\n"
     "\n"
     "    <ul>\n"
     "      <li>inner</li>\n"
     "    </ul>\n"
     "  </li>\n"
     "</ul>\n"},
    {"indent yes always indents list items", {{OptionId::Indent, Yes}}, true, nestedList,
     "<ul>\n"
     "  <li>first\n"
     "  </li>\n"
     "  <li>second\n"
     "    <ul>\n"
     "      <li>inner\n"
     "      </li>\n"
     "    </ul>\n"
     "  </li>\n"
     "</ul>\n"},
    {"no indentation without the indent option", {}, true, nestedList,
     "<ul>\n<li>first</li>\n<li>second\n<ul>\n<li>inner</li>\n</ul>\n</li>\n</ul>\n\n"},
    {"indent auto: dd and td indented only around blocks, headings never", {{OptionId::Indent, Auto}}, true,
     headingAndTable,
     "<h1>Title</h1>\n"
     "\n"
     "<table>\n"
     "  <tr>\n"
     "    <td>cell</td>\n"
     "\n"
     "    <td>\n"
     "      <p>x</p>\n"
     "    </td>\n"
     "  </tr>\n"
     "</table>\n"},
    {"indent auto: definition list", {{OptionId::Indent, Auto}}, true, definitionList,
     "<dl>\n"
     "  <dt>term</dt>\n"
     "\n"
     "  <dd>plain</dd>\n"
     "\n"
     "  <dd>\n"
     "    <p>para</p>\n"
     "  </dd>\n"
     "</dl>\n"},
    {"hide-endtags drops bare optional start tags and optional end tags", {{OptionId::HideEndtags, 1}}, false,
     hiddenTags, "<title>T</title>\n<body class=\"x\">\n<p>One\n<ul>\n<li>a\n<li>b</ul>\n"},
    {"pre content starts on a new line and its end tag too", {}, true, preAfterParagraph,
     "<p>before</p>\n<pre>\nline one\n  line &lt;two&gt;\n</pre>\n"},
    {"pre under indentation is printed at column 0", {{OptionId::Indent, Yes}}, true, preInDiv,
     "<div>\n  <pre>\nx\n</pre>\n</div>\n"},
    // Form data: no line end is added before, inside or after it.
    {"textarea content is kept byte for byte", {}, true, textareaInForm, "<form><textarea>a  b</textarea></form>\n\n"},
    {"script in head keeps its lines, unescaped and unindented", {{OptionId::Indent, Yes}}, false, scriptInHead,
     "<html>\n"
     "  <head>\n"
     "    <title>\n"
     "      T\n"
     "    </title>\n"
     "<script type=\"text/javascript\">\n"
     "  var a;\n"
     "  if (a < 1 && b) go();\n"
     "</script>\n"
     "  </head>\n"
     "  <body>\n"
     "  </body>\n"
     "</html>\n"},
    {"script in head without indentation", {}, false, scriptInHead,
     "<html>\n<head>\n<title>T</title>\n\n<script type=\"text/javascript\">\n  var a;\n  if (a < 1 && b) go();\n"
     "</script>\n</head>\n<body>\n</body>\n</html>\n"},
    {"xhtml javascript content is a commented CDATA section", {{OptionId::OutputXhtml, 1}}, true, javascript,
     "<script type=\"TEXT/JavaScript\">\n//<![CDATA[\nvar a = 1;\n//]]>\n</script>\n"},
    {"xhtml vbscript comments with a quote", {{OptionId::OutputXhtml, 1}}, true, vbscript,
     "<script type=\"text/vbscript\">\n'<![CDATA[\na = 1\n']]>\n</script>\n"},
    {"xhtml style comments both ends", {{OptionId::OutputXhtml, 1}}, true, css,
     "<style type=\"text/css\">\n/*<![CDATA[*/\np { color: red }\n/*]]>*/\n</style>\n"},
    {"xhtml script without type gets bare markers", {{OptionId::OutputXhtml, 1}}, true, untypedScript,
     "<script>\n<![CDATA[\ngo()\n]]>\n</script>\n"},
    {"xhtml script that has its own CDATA gets none", {{OptionId::OutputXhtml, 1}}, true, markedScript,
     "<script type=\"text/javascript\">\n<!--//--><![CDATA[//><!--\ngo()\n//--><!]]>\n</script>\n"},
    {"html script is not marked", {}, true, javascript, "<script type=\"TEXT/JavaScript\">\nvar a = 1;\n</script>\n"},
    {"script without content", {{OptionId::OutputXhtml, 1}}, true, emptyScript,
     "<script src=\"a.js\">\n</script>\n<p>After</p>\n\n"},
    {"clean drops nobr and keeps its spaces unbroken", {{OptionId::Clean, 1}}, true, nobr,
     "<p>a b c&nbsp;d e</p>\n\n"},
    {"nobr without clean", {}, true, nobr, "<p>a b <nobr>c d</nobr> e</p>\n\n"},
    {"br ends its line", {}, true, breaks, "<p>a<br>\nb<br>\n<br>\nc</p>\n\n"},
    {"break-before-br starts a line before a br after text", {{OptionId::BreakBeforeBr, 1}}, true, breaks,
     "<p>a\n<br>\nb\n<br>\n<br>\nc</p>\n\n"},
    {"vertical-space puts blank lines between blocks", {{OptionId::VerticalSpace, 1}}, true, spacedBlocks,
     "<p>One</p>\n\n<p>Two</p>\n\n<hr>\n\n<p>Three</p>\n"},
    {"xhtml empty elements and self-closed elements", {{OptionId::OutputXhtml, 1}}, true, emptyElements,
     "<p>a<br />\nb</p>\n<div></div>\n<hr />\n"},
    // The start tag alone would open an element that the next reading stretches over
    // whatever follows.
    {"html self-closed element keeps its end tag", {}, true, emptyElements, "<p>a<br>\nb</p>\n<div></div>\n<hr>\n"},
    {"comments: a line end after one only where the source had it", {}, true, comments,
     "<!-- one -->\n<p>a<!--in-->\nb</p>\n<!-- two -->\n<p>y</p>\n<!--last-->\n"},
    {"without indentation a block after text starts a line", {}, true, textThenBlock,
     "<div>intro\n<p>x</p>\ntail</div>\n\n"},
    {"form fields indent their content", {{OptionId::Indent, Yes}}, true, selectInForm,
     "<form>\n"
     "  <select>\n"
     "    <option>\n"
     "      a\n"
     "    </option>\n"
     "    <option>\n"
     "      b\n"
     "    </option>\n"
     "  </select>\n"
     "</form>\n"},
    {"cdata section at column 0", {{OptionId::Indent, Yes}}, true, cdataInText,
     "<div>\n  a\n<![CDATA[ x < y\nz ]]>\nb\n</div>\n"},
    {"indent-cdata keeps the section indented", {{OptionId::Indent, Yes}, {OptionId::IndentCdata, 1}}, true,
     cdataInText, "<div>\n  a\n  <![CDATA[ x < y\n  z ]]>\n  b\n</div>\n"},
    {"html processing instruction", {}, true, instruction, "<?target data>\n\n"},
    {"xhtml processing instruction is closed", {{OptionId::OutputXhtml, 1}}, true, instruction, "<?target data?>\n\n"},
};
// clang-format on

class TreePrinting : public TreePrinterTest, public testing::WithParamInterface<TreeCase> {};

// The whole output is compared, so a stray blank or a missing empty line fails a row just as a
// wrong tag does.
TEST_P(TreePrinting, ExactBytes) {
    const TreeCase& c = GetParam();
    setAll(c.settings);
    c.build(*this);
    EXPECT_EQ(printDocument(c.bodyOnly), c.expected);
}

INSTANTIATE_TEST_SUITE_P(TreePrinter, TreePrinting, testing::ValuesIn(kTreeCases), ByName());

// An element that may have content has no self-closed form in XHTML: it is written with
// an end tag, and the tree is left as it was.
TEST_F(TreePrinterTest, SelfClosedElementIsWrittenWithAnEndTagInXhtml) {
    set(OptionId::OutputXhtml, 1);
    Node* div = element("div", body, NodeKind::EmptyElementTag);
    const std::string out = printDocument(true);
    EXPECT_NE(out.find("<div></div>"), std::string::npos) << out;
    EXPECT_EQ(out.find("<div />"), std::string::npos) << out;
    // Read after printing, so a walker that changed the kind to get the end tag written and did
    // not put it back would fail here.
    EXPECT_EQ(div->kind, NodeKind::EmptyElementTag);
}

TEST_F(TreePrinterTest, ProcessingInstructionClosedInSource) {
    Node* pi = textual(NodeKind::ProcessingInstruction, " x", body);
    pi->elementName = duplicateString("php");
    // The text has no question mark of its own, and plain HTML output would end with ">" alone, as
    // the "html processing instruction" row shows. The closed flag is what brings the "?" back.
    pi->closed = true;
    EXPECT_EQ(printDocument(true), "<?php x?>\n\n");
}

// --- Doctype ---------------------------------------------------------------

struct DoctypeCase {
    const char* name;
    std::uint64_t indentOption;
    std::uint64_t indentSpaces;
    // A null identifier means that no such attribute is added, not that an empty one is.
    const char* publicId;
    const char* systemId;
    // Used for both identifiers, and expected again around them in the output.
    int quote;
    // Becomes a text child of the doctype; null leaves the doctype without children.
    const char* subset;
    const char* expected;
};

// The lengths matter here. This identifier has 38 characters, so the line up to its closing quote
// has 22 + 40 = 62.
constexpr const char* kTransitionalPublic = "-//W3C//DTD XHTML 1.0 Transitional//EN";
// With its quotes this takes 57 characters, and the expected 4 blanks bring the second line to 61,
// one short of the public line. That lead is accepted with indent-spaces 2 and refused with 1. The
// HTML 4.01 row would need 49 - 39 - 1 = 9 blanks in the same way, too many for 2, so it starts at
// column 0.
constexpr const char* kTransitionalSystem = "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd";

// clang-format off
const DoctypeCase kDoctypeCases[] = {
    {"system identifier indented under the public one", Yes, 2, kTransitionalPublic, kTransitionalSystem, '"', nullptr,
     "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"\n"
     "    \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n\n"},
    {"indent-spaces 0 counts as 2", No, 2, kTransitionalPublic, kTransitionalSystem, '"', nullptr,
     "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"\n"
     "    \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n\n"},
    {"too deep for indent-spaces 1", Yes, 1, kTransitionalPublic, kTransitionalSystem, '"', nullptr,
     "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"\n"
     "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n\n"},
    {"short system identifier far inside the public line starts at column 0", Yes, 2, "-//W3C//DTD HTML 4.01//EN",
     "http://www.w3.org/TR/html4/strict.dtd", '"', nullptr,
     "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\"\n\"http://www.w3.org/TR/html4/strict.dtd\">\n\n"},
    {"public identifier only", No, 0, "-//W3C//DTD HTML 3.2 Final//EN", nullptr, '"', nullptr,
     "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\n\n"},
    {"system identifier only, single quotes", No, 0, nullptr, "about:legacy-compat", '\'', nullptr,
     "<!DOCTYPE html SYSTEM 'about:legacy-compat'>\n\n"},
    {"internal subset on its own line", No, 0, nullptr, nullptr, '"', "<!ENTITY x 'y'>",
     "<!DOCTYPE html\n[<!ENTITY x 'y'>]>\n\n"},
};
// clang-format on

class DoctypePrinting : public TreePrinterTest, public testing::WithParamInterface<DoctypeCase> {};

TEST_P(DoctypePrinting, ExactBytes) {
    const DoctypeCase& c = GetParam();
    set({{OptionId::Indent, c.indentOption}, {OptionId::IndentSpaces, c.indentSpaces}});
    // Only the declaration is printed: the page's elements would add their own lines.
    freeNode(*doc, doc->root.firstChild);
    // freeNode is given the node while it is still linked, so both ends of the child list are
    // cleared by hand. Otherwise the doctype added next would be linked to a freed sibling.
    doc->root.firstChild = doc->root.lastChild = nullptr;
    Node* doctype = named(NodeKind::Doctype, "html");
    if (c.publicId != nullptr) attr(doctype, "PUBLIC", c.publicId, c.quote);
    if (c.systemId != nullptr) attr(doctype, "SYSTEM", c.systemId, c.quote);
    if (c.subset != nullptr) text(c.subset, doctype);
    EXPECT_EQ(printDocument(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(TreePrinter, DoctypePrinting, testing::ValuesIn(kDoctypeCases), ByName());

TEST_F(TreePrinterTest, DoctypeStartsTheDocumentsFirstLine) {
    Node* doctype = named(NodeKind::Doctype, "html");
    // The helper added the doctype behind html. It has to be unlinked before it is inserted again,
    // or it would stand in the child list twice.
    removeNode(doctype);
    insertFirstChild(&doc->root, doctype);
    attr(doctype, "PUBLIC", "-//W3C//DTD HTML 4.01//EN");
    EXPECT_EQ(printDocument(),
              "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<html>\n<head>\n"
              "<title>T</title>\n</head>\n<body>\n</body>\n</html>\n");
}

// --- XML declaration ---------------------------------------------------------

class XmlDeclarationTest : public TreePrinterTest {
  public:
    // Replaces the standard page with an empty document, so that each declaration is the first
    // thing written. The inherited html, head and body pointers are not usable in these tests.
    void SetUp() override {
        TreePrinterTest::SetUp();
        freeNode(*doc, doc->root.firstChild);
        doc->root.firstChild = doc->root.lastChild = nullptr;
    }
};

TEST_F(XmlDeclarationTest, FixedAttributeOrderInLowerCase) {
    set(OptionId::UppercaseAttributes, 1);
    Node* declaration = named(NodeKind::XmlDeclaration, "");
    // Added in the reverse of the expected order, so output that merely followed the attribute
    // list would fail.
    attr(declaration, "standalone", "yes");
    attr(declaration, "encoding", "utf-8");
    attr(declaration, "version", "1.0");
    text("x", element("p"));
    EXPECT_EQ(printDocument(), "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n<p>x</p>\n\n");
    // The option is overridden only while the declaration is written; it has to read 1 again
    // afterwards for the elements that follow.
    EXPECT_EQ(optionInt(*doc, OptionId::UppercaseAttributes), 1u);
}

TEST_F(XmlDeclarationTest, OnlyTheClosingFlushBreaksIt) {
    // Wrapping is suspended while the declaration is built, so no attribute breaks it; the
    // flush that ends it runs with the margin back and breaks at the last wrap point.
    set(OptionId::Wrap, 10);
    Node* declaration = named(NodeKind::XmlDeclaration, "");
    attr(declaration, "version", "1.0");
    attr(declaration, "encoding", "iso-8859-1");
    // The first line has 29 characters, well past the margin of 10, and skips the earlier blank
    // after the version. A wrap at each attribute would have broken there; the single closing
    // flush takes the last wrap point, right after the equals sign.
    EXPECT_EQ(printDocument(), "<?xml version=\"1.0\" encoding=\n\"iso-8859-1\"?>\n\n");
    EXPECT_EQ(optionInt(*doc, OptionId::Wrap), 10u);
}

TEST_F(XmlDeclarationTest, QuestionMarkBeforeItsEmptyTextIsNotItsOwn) {
    // Text that ends in "?" just before the declaration in the text buffer must not take the
    // declaration's closing question mark away.
    text("Why?", element("p"));
    Node* declaration = named(NodeKind::XmlDeclaration, "");
    removeNode(declaration);
    insertFirstChild(&doc->root, declaration);
    // An empty range at the end of the buffer, so the byte just before it is the "?" of "Why?".
    // Looking at the last byte of the text without first checking for an empty range would find
    // that mark and write ">" alone.
    declaration->textStart = declaration->textEnd = scanner->textLength;
    attr(declaration, "version", "1.0");
    EXPECT_EQ(printDocument(), "<?xml version=\"1.0\"?>\n<p>Why?</p>\n\n");
}

TEST_F(XmlDeclarationTest, QuestionMarkOfItsOwnTextIsNotDoubled) {
    Node* declaration = textual(NodeKind::XmlDeclaration, "?", &doc->root);
    attr(declaration, "version", "1.0");
    EXPECT_EQ(printDocument(), "<?xml version=\"1.0\">\n\n");
}

// --- Server-page blocks and marked sections ------------------------------------

struct BlockCase {
    const char* name;
    NodeKind kind;
    // Applied on top of the margin of 20. With none the block wraps. The rows also pin which
    // switch governs which kind: an ASP block wraps only with both WrapAsp and WrapJste on, while
    // a JSTE block ignores WrapJste and follows WrapAsp.
    std::vector<OptionSetting> settings;
    const char* expected;
};

// At a margin of 20 the block's line feed flushes a line that overflows: where wrapping is
// in force the line breaks at the space before the block, where it is suspended it does not.
// clang-format off
const BlockCase kBlockCases[] = {
    {"php wraps", NodeKind::PhpBlock, {}, "<p>aaaa bbbb\n<? echo 1;\n echo 2; ?></p>\n\n"},
    {"php without wrap-php", NodeKind::PhpBlock, {{OptionId::WrapPhp, 0}},
     "<p>aaaa bbbb <? echo 1;\n echo 2; ?></p>\n\n"},
    {"asp wraps", NodeKind::AspBlock, {}, "<p>aaaa bbbb\n<% echo 1;\n echo 2; %></p>\n\n"},
    {"asp without wrap-jste", NodeKind::AspBlock, {{OptionId::WrapJste, 0}},
     "<p>aaaa bbbb <% echo 1;\n echo 2; %></p>\n\n"},
    {"asp without wrap-asp", NodeKind::AspBlock, {{OptionId::WrapAsp, 0}},
     "<p>aaaa bbbb <% echo 1;\n echo 2; %></p>\n\n"},
    {"jste wraps without wrap-jste", NodeKind::JsteBlock, {{OptionId::WrapJste, 0}},
     "<p>aaaa bbbb\n<# echo 1;\n echo 2; #></p>\n\n"},
    {"jste without wrap-asp", NodeKind::JsteBlock, {{OptionId::WrapAsp, 0}},
     "<p>aaaa bbbb <# echo 1;\n echo 2; #></p>\n\n"},
    {"marked section wraps", NodeKind::MarkedSection, {}, "<p>aaaa bbbb\n<![ echo 1;\n echo 2; ]></p>\n\n"},
    {"marked section without wrap-sections", NodeKind::MarkedSection, {{OptionId::WrapSections, 0}},
     "<p>aaaa bbbb <![ echo 1;\n echo 2; ]></p>\n\n"},
};
// clang-format on

class BlockPrinting : public TreePrinterTest, public testing::WithParamInterface<BlockCase> {};

TEST_P(BlockPrinting, ExactBytes) {
    const BlockCase& c = GetParam();
    set(OptionId::Wrap, 20);
    setAll(c.settings);
    Node* p = element("p", body);
    // The paragraph tag and this text take 13 characters, and the block's first line adds 10, such
    // as "<? echo 1;". That makes 23 against a margin of 20, so the line overflows just as the
    // block's line feed flushes it.
    text("aaaa bbbb ", p);
    textual(c.kind, " echo 1;\n echo 2; ", p);
    EXPECT_EQ(printDocument(true), c.expected);
    // Suspending the wrap works through the margin option itself, so the old value must be back
    // once the block is written.
    EXPECT_EQ(optionInt(*doc, OptionId::Wrap), 20u);
}

INSTANTIATE_TEST_SUITE_P(TreePrinter, BlockPrinting, testing::ValuesIn(kBlockCases), ByName());

TEST_F(TreePrinterTest, BlockContentIsCopiedUnescaped) {
    Node* p = element("p", body);
    text("a ", p);
    // The content starts with "=" right behind the delimiter, so a blank inserted there would
    // change the "<%=" form.
    textual(NodeKind::AspBlock, "= x < y & z ", p);
    text(" b", p);
    EXPECT_EQ(printDocument(true), "<p>a <%= x < y & z %> b</p>\n\n");
}

// --- Body content ------------------------------------------------------------

TEST_F(TreePrinterTest, BodyContentOnly) {
    text("x", element("p", body));
    element("hr", body);
    EXPECT_EQ(printDocument(true), "<p>x</p>\n<hr>\n");
}

TEST_F(TreePrinterTest, BodyContentOfAFramesetIsTheNoframesBody) {
    // Unlinked before it is freed, so that html keeps no pointer to it and the body inside
    // noframes is the only one left to find.
    removeNode(body);
    freeNode(*doc, body);
    Node* frameset = element("frameset", html);
    element("frame", frameset);
    text("No frames", element("p", element("body", element("noframes", frameset))));
    EXPECT_EQ(printDocument(true), "<p>No frames</p>\n\n");
}

TEST_F(TreePrinterTest, BodyContentWithoutBodyIsAnEmptyLine) {
    removeNode(body);
    freeNode(*doc, body);
    EXPECT_EQ(printDocument(true), "\n");
}

// --- Content indentation decisions --------------------------------------------

TEST_F(TreePrinterTest, WantsIndentedContentByIndentMode) {
    // The nodes cover different grounds for the answer: li and p hold only text, the div has
    // nothing in it, textarea keeps its content as it is, and em is inline. The map is empty too,
    // yet is expected to indent under Yes and Auto, so emptiness alone doesn't settle the matter.
    Node* li = element("li", body);
    text("x", li);
    Node* emptyDiv = element("div", body);
    Node* p = element("p", body);
    text("x", p);
    Node* textarea = element("textarea", body);
    text("x", textarea);
    Node* map = element("map", body);
    Node* em = element("em", body);
    text("x", em);

    struct Expectation {
        const Node* node;
        bool no, yes, autoMode;
    };
    // clang-format off
    const Expectation expectations[] = {
        {li, false, true, false},     {emptyDiv, false, false, false}, {p, false, true, false},
        {textarea, false, false, false}, {map, false, true, true},     {em, false, false, false},
    };
    // clang-format on
    for (const auto& e : expectations) {
        SCOPED_TRACE(e.node->elementName);
        set(OptionId::Indent, No);
        // The option is changed between calls on the same tree, so the answer has to be worked out
        // from its current value each time and not remembered on the node.
        EXPECT_EQ(wantsIndentedContent(*doc, e.node), e.no);
        set(OptionId::Indent, Yes);
        EXPECT_EQ(wantsIndentedContent(*doc, e.node), e.yes);
        set(OptionId::Indent, Auto);
        EXPECT_EQ(wantsIndentedContent(*doc, e.node), e.autoMode);
    }
}

// --- Depth ---------------------------------------------------------------------

TEST_F(TreePrinterTest, MillionNestedLevels) {
    constexpr int kDepth = 1000000;
    Node* parent = body;
    for (int i = 0; i < kDepth; ++i) parent = element("div", parent);
    std::string out;
    // Nesting this deep would exhaust an ordinary stack if each level took a call, hence the
    // helper. The result is captured by reference and read once the call returns.
    runWithDeepStack([&] { out = printDocument(true); });
    const std::string open = "<div>\n", close = "</div>\n";
    // The outermost block ends its own line, so the final line end adds an empty one.
    ASSERT_EQ(out.size(),
              (kDepth - 1) * (open.size() + close.size()) + std::string("<div></div>\n\n").size());
    // The size check above stops the test on a mismatch, so the substr positions below stay in
    // range. It expects 999,999 levels of 6 + 7 bytes plus 13 for the innermost element and the
    // final line ends, 13,000,000 in all. Comparing short pieces also keeps a failure message
    // readable.
    EXPECT_EQ(out.substr(0, 2 * open.size()), open + open);
    EXPECT_EQ(out.substr(out.size() - 2 * close.size() - 1), close + close + "\n");
    // The innermost div is empty and stays on one line, unlike the levels around it, which is why
    // the count above treats it separately.
    EXPECT_NE(out.find("<div>\n<div></div>\n</div>\n"), std::string::npos);
}

}  // namespace
}  // namespace vorl::testing_print
