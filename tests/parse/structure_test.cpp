// The document driver and the structure builders: implied html, head, title and body,
// head content met in the body, frames and noframes, stray declarations and end tags,
// and the shared helpers that trim edge spaces and place misplaced markup.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/parse/parser.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"
#include "tests/support/case_names.h"
#include "tests/support/parse_support.h"

namespace vorl {
namespace {

using testing_support::ByName;
using testing_support::OptionSetting;
using testing_support::ParsedDocument;

// The document type and title most cases start with, on lines of their own, so that the
// case's own markup begins on line 3 and the messages about a missing document type or
// title stay out of the way.
constexpr const char* kPrologue =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<title>t</title>\n";
// The document type alone, with no newline and no title, for cases that test the title itself or
// put something before it. They append "\n" and their own markup, so that markup starts at 2:1: in
// kDoctypeLine + "\n<title>one</title><title>two</title>" the first title takes 18 columns and the
// second is reported at 2:19.
constexpr const char* kDoctypeLine = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">";

// One row of the tables below, filled in member order by aggregate initialization. The strings are
// built at run time by withPrologue(), prologueTree() and their relatives, so the tables cannot be
// constexpr and are filled during static initialization. They read kPrologueTree while that
// happens, which works because objects of one source file are initialized in the order of their
// definition; keep the string above the tables.
struct StructureCase {
    // A sentence that describes the case; the test body never reads it. GoogleTest wants the names
    // given to the parameters of one instantiation to be unique, so keep the sentences distinct
    // within a table.
    const char* name;
    // The complete text handed to the parser, prologue included. The line:column pairs in the
    // messages count from 1 over this whole text, not over the fragment written in the case.
    std::string input;
    // Two spaces of indent stand for one level, text stands in quotes, and elements the parser had
    // to infer carry "implicit" behind their tag. The dump is compared as one string, so a missing
    // final newline or one stray node fails the case.
    std::string tree;                   // the whole dump, root's children down
    // The order is that of reporting, not of position: a container that was never closed is
    // reported late but at its own start, so 3:1 can follow 3:38. An empty list demands that the
    // input gives no message at all.
    std::vector<std::string> messages;  // every diagnostic, in order
    // Applied before the parse. The default lets most rows leave the member out; it has to stay
    // last for that. A pair of rows can share one input and differ only here, as the two cases for
    // "x</p>y" do: with DropEmptyParas at 0 the empty paragraph stays, without the setting it is
    // trimmed with a second message.
    std::vector<OptionSetting> options = {};
};

std::string withPrologue(const char* content) { return std::string(kPrologue) + content; }

// The same with an explicit body start tag ending line 2, for cases about body content:
// messages placed at the body show 2:17.
std::string inBody(const char* content) {
    // The length argument cuts off the prologue's last character, its newline, so that the body
    // tag follows the title directly: "<title>t</title>" fills columns 1 to 16 and the tag begins
    // at 2:17. The newline behind the tag puts content at 3:1. This holds only while kPrologue
    // ends in exactly one newline; without it the cut would take the ">" of the title's end tag.
    return std::string(kPrologue, std::strlen(kPrologue) - 1) + "<body>\n" + content;
}

// The dump lines of the prologue's document type, html and head with its title.
const std::string kPrologueTree = std::string("<!DOCTYPE ") +
                                  "HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n" +
                                  "<html> implicit\n"
                                  "  <head> implicit\n"
                                  "    <title>\n"
                                  "      \"t\"\n";

// Plain concatenation, so rest brings its own indent, and the indent decides where it belongs.
// Lines starting with four spaces continue the head right behind the title, as in the meta and
// base cases; lines starting with two spaces are children of html, such as an implied body or a
// frameset.
std::string prologueTree(const char* rest) { return kPrologueTree + rest; }
// The counterpart of inBody(): the body tag is in the input, so its line has no "implicit", and
// content starts at four spaces. A case whose markup also adds to the head cannot use it, since
// the extra head lines must come before the body line; such cases spell the body out through
// prologueTree().
std::string bodyTree(const char* content) { return kPrologueTree + "  <body>\n" + content; }

// clang-format off
const StructureCase kDocumentCases[] = {
    {"empty input implies html head title and body",
     "",
     "<html> implicit\n"
     "  <head> implicit\n"
     "    <title> implicit\n"
     "  <body> implicit\n",
     {"1:1 Warning: inserting missing 'title' element"}},

    {"text before any tag lands in an implied body",
     "hello",
     "<html> implicit\n"
     "  <head> implicit\n"
     "    <title> implicit\n"
     "  <body> implicit\n"
     "    \"hello\"\n",
     {"1:1 Warning: missing <!DOCTYPE> declaration",
      "1:1 Warning: plain text isn't allowed in <head> elements",
      "1:1 Warning: inserting missing 'title' element"}},

    {"only comments and end tags",
     "<!--a--></p>",
     "<!--a-->\n"
     "<html> implicit\n"
     "  <head> implicit\n"
     "    <title> implicit\n"
     "  <body> implicit\n",
     {"1:9 Warning: discarding unexpected </p>",
      "1:13 Warning: inserting missing 'title' element"}},

    {"comments stay where they stand",
     "<!--a--><html><!--b--><head><!--c--></head><!--d--><body><!--e-->x</body></html><!--f-->",
     "<!--a-->\n"
     "<html>\n"
     "  <!--b-->\n"
     "  <head>\n"
     "    <!--c-->\n"
     "    <title> implicit\n"
     "  <!--d-->\n"
     "  <body>\n"
     "    <!--e-->\n"
     "    \"x\"\n"
     "    <!--f-->\n",
     {"1:9 Warning: missing <!DOCTYPE> declaration",
      "1:23 Warning: inserting missing 'title' element"}},

    {"a document type after html moves before it",
     "<html>\n<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><p>x",
     "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
     "<html>\n"
     "  <head> implicit\n"
     "    <title> implicit\n"
     "  <body> implicit\n"
     "    <p>\n"
     "      \"x\"\n",
     {"1:1 Warning: missing <!DOCTYPE> declaration",
      "2:1 Warning: <!DOCTYPE> isn't allowed after elements",
      "2:1 Warning: inserting missing 'title' element"}},

    {"a second document type is discarded",
     withPrologue("<p>x</p>\n<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">y"),
     prologueTree("  <body> implicit\n"
                  "    <p>\n"
                  "      \"x\"\n"
                  "    \"y\"\n"),
     {"4:1 Warning: discarding unexpected <!DOCTYPE>"}},

    {"end tags before the document are discarded",
     std::string(kDoctypeLine) + "\n</b></html><title>t</title>x",
     prologueTree("  <body> implicit\n"
                  "    \"x\"\n"),
     {"2:1 Warning: discarding unexpected </b>", "2:5 Warning: discarding unexpected </html>",
      "2:12 Warning: plain text isn't allowed in <head> elements"}},

    {"an XML declaration after white space",
     "\n<?xml version=\"1.0\"?><?xml version=\"1.0\"?>\n<title>t</title>",
     "<?xml version=\"1.0\"?>\n"
     "<html> implicit\n"
     "  <head> implicit\n"
     "    <title>\n"
     "      \"t\"\n"
     "  <body> implicit\n",
     {"2:1 Warning: removing whitespace preceding XML Declaration",
      "2:22 Warning: discarding unexpected XML declaration",
      "3:1 Warning: missing <!DOCTYPE> declaration"}},
};
// clang-format on

// clang-format off
const StructureCase kHeadCases[] = {
    {"a second title is kept with a warning",
     std::string(kDoctypeLine) + "\n<title>one</title><title>two</title>",
     "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
     "<html> implicit\n"
     "  <head> implicit\n"
     "    <title>\n"
     "      \"one\"\n"
     "    <title>\n"
     "      \"two\"\n"
     "  <body> implicit\n",
     {"2:19 Warning: too many title elements in <head>"}},

    {"a second base is kept with a warning",
     withPrologue("<base href=\"a/\"><base href=\"b/\">"),
     prologueTree("    <base href=\"a/\">\n"
                  "    <base href=\"b/\">\n"
                  "  <body> implicit\n"),
     {"3:17 Warning: too many base elements in <head>"}},

    {"a repeated title start tag ends the title",
     std::string(kDoctypeLine) + "\n<title>a<title>b</title>",
     "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
     "<html> implicit\n"
     "  <head> implicit\n"
     "    <title>\n"
     "      \"a\"\n"
     "  <body> implicit\n"
     "    \"b\"\n",
     {"2:1 Warning: <title> is probably intended as </title>",
      "2:1 Warning: plain text isn't allowed in <head> elements",
      "2:17 Warning: discarding unexpected </title>"}},

    {"a tag ends an open title",
     std::string(kDoctypeLine) + "\n<title> a b <p>x",
     "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
     "<html> implicit\n"
     "  <head> implicit\n"
     "    <title>\n"
     "      \"a b\"\n"
     "  <body> implicit\n"
     "    <p>\n"
     "      \"x\"\n",
     {"2:1 Warning: missing </title> before <p>"}},

    {"a title open at the end of input",
     std::string(kDoctypeLine) + "\n<title>a",
     "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
     "<html> implicit\n"
     "  <head> implicit\n"
     "    <title>\n"
     "      \"a\"\n"
     "  <body> implicit\n",
     {"2:1 Warning: missing </title>"}},

    {"head and html start tags inside head are discarded",
     std::string(kDoctypeLine) + "\n<head><head><html><title>t</title></head>",
     "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
     "<html> implicit\n"
     "  <head>\n"
     "    <title>\n"
     "      \"t\"\n"
     "  <body> implicit\n",
     {"2:7 Warning: discarding unexpected <head>", "2:13 Warning: discarding unexpected <html>"}},

    {"a body element ends the head without a message",
     withPrologue("<link rel=a href=b><p>x"),
     prologueTree("    <link rel=\"a\" href=\"b\">\n"
                  "  <body> implicit\n"
                  "    <p>\n"
                  "      \"x\"\n"),
     {}},

    {"an element unknown to the dictionary is discarded in head",
     withPrologue("<head><blah></head>"),
     "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
     "<html> implicit\n"
     "  <head> implicit\n"
     "    <title>\n"
     "      \"t\"\n"
     "  <body> implicit\n",
     {"3:1 Warning: discarding unexpected <head>", "3:7 Error: <blah> is not recognized!",
      "3:7 Warning: discarding unexpected <blah>"}},

    {"an xml-stylesheet instruction moves before html",
     std::string(kDoctypeLine) + "\n<head><?xml-stylesheet href=\"s.css\"?><title>t</title></head>",
     "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
     "<? href=\"s.css\">\n"
     "<html> implicit\n"
     "  <head>\n"
     "    <title>\n"
     "      \"t\"\n"
     "  <body> implicit\n",
     {"2:1 Warning: xml-stylesheet isn't allowed in <head> elements"}},

    {"an object with content moves from head to the start of body",
     withPrologue("<object data=a>fallback</object><object data=b><param name=p value=v> </object><body>x"),
     prologueTree("    <object data=\"b\">\n"
                  "      <param name=\"p\" value=\"v\">\n"
                  "  <body>\n"
                  "    <object data=\"a\">\n"
                  "      \"fallback\"\n"
                  "    \"x\"\n"),
     {}},
};
// clang-format on

// clang-format off
const StructureCase kBodyCases[] = {
    {"after the body end tag text is added silently and elements with a message",
     withPrologue("<body>a</body>b<p>c</p>"),
     prologueTree("  <body>\n"
                  "    \"a\"\n"
                  "    \"b\"\n"
                  "    <p>\n"
                  "      \"c\"\n"),
     {"3:1 Warning: content occurs after end of body"}},

    {"a meta element in the body moves into head",
     inBody("x<meta name=a content=b>y"),
     prologueTree("    <meta name=\"a\" content=\"b\">\n"
                  "  <body>\n"
                  "    \"x\"\n"
                  "    \"y\"\n"),
     {"2:17 Warning: <meta> isn't allowed in <body> elements"}},

    {"head end tags in the body are discarded",
     inBody("x</title></head>y"),
     bodyTree("    \"x\"\n"
              "    \"y\"\n"),
     {"3:2 Warning: discarding unexpected </title>", "2:17 Warning: </head> isn't allowed in <body> elements"}},

    {"a repeated body or html start tag is discarded",
     inBody("x<body><html>y"),
     bodyTree("    \"x\"\n"
              "    \"y\"\n"),
     {"3:2 Warning: discarding unexpected <body>", "3:8 Warning: discarding unexpected <html>"}},

    {"the first html end tag in the body is silent, the second is not",
     inBody("x</html></html>y"),
     bodyTree("    \"x\"\n"
              "    \"y\"\n"),
     {"3:9 Warning: discarding unexpected </html>"}},

    {"a list item in the body implies a list that a block ends",
     inBody("<li>x</li><p>y"),
     bodyTree("    <ul> implicit\n"
              "      <li>\n"
              "        \"x\"\n"
              "    <p>\n"
              "      \"y\"\n"),
     {"2:17 Warning: <li> isn't allowed in <body> elements", "3:1 Warning: inserting implicit <ul>",
      "3:1 Warning: missing </ul> before <p>"}},

    {"an implied list gets a style when asked",
     inBody("<li>x"),
     bodyTree("    <ul style=\"padding-left: 2ex; margin-left: 0ex; margin-top: 0ex; margin-bottom: 0ex\"> implicit\n"
              "      <li>\n"
              "        \"x\"\n"),
     {"2:17 Warning: <li> isn't allowed in <body> elements", "3:1 Warning: inserting implicit <ul>",
      "3:1 Warning: missing </ul>"},
     {{OptionId::DecorateInferredUl, 1}}},

    {"a definition term in the body implies a definition list",
     inBody("<dt>x"),
     bodyTree("    <dl> implicit\n"
              "      <dt>\n"
              "        \"x\"\n"),
     {"2:17 Warning: <dt> isn't allowed in <body> elements", "3:1 Warning: inserting implicit <dl>",
      "3:1 Warning: missing </dl>"}},

    {"a cell in the body implies a table",
     inBody("<td>x</td>"),
     bodyTree("    <table> implicit\n"
              "      <tr> implicit\n"
              "        <td>\n"
              "          \"x\"\n"),
     {"2:17 Warning: <td> isn't allowed in <body> elements", "3:1 Warning: inserting implicit <table>",
      "3:1 Warning: missing <tr>", "3:1 Warning: missing </table>", "3:1 Warning: <table> lacks \"summary\" attribute"}},

    {"an input in the body implies a form",
     inBody("<input name=a>"),
     bodyTree("    <form> implicit\n"
              "      <input name=\"a\">\n"),
     {"2:17 Warning: <input> isn't allowed in <body> elements", "3:1 Warning: inserting implicit <form>",
      "3:1 Warning: missing </form>", "3:1 Warning: <form> lacks \"action\" attribute"}},

    {"an option in the body is discarded",
     inBody("x<option>y"),
     bodyTree("    \"x\"\n"
              "    \"y\"\n"),
     {"2:17 Warning: <option> isn't allowed in <body> elements"}},

    // The frame is dropped and the reading goes on; handing it back from a body that is
    // not inside noframes would leave the rest of the input unread.
    {"a frame in a body outside noframes is dropped and the body goes on",
     inBody("x<frame src=a>y"),
     bodyTree("    \"x\"\n"
              "    \"y\"\n"),
     {"2:17 Warning: <frame> isn't allowed in <body> elements"}},

    // A stray end tag has no content to put into an implied container.
    {"stray end tags of list items and table parts imply nothing",
     inBody("x</li></tr>y"),
     bodyTree("    \"x\"\n"
              "    \"y\"\n"),
     {"2:17 Warning: </li> isn't allowed in <body> elements", "2:17 Warning: </tr> isn't allowed in <body> elements"}},

    {"a paragraph end tag without a paragraph gives an empty paragraph",
     inBody("x</p>y"),
     bodyTree("    \"x\"\n"
              "    <p/> implicit\n"
              "    \"y\"\n"),
     {"3:2 Warning: inserting implicit <p>"},
     {{OptionId::DropEmptyParas, 0}}},

    {"the empty paragraph is trimmed by default",
     inBody("x</p>y"),
     bodyTree("    \"x\"\n"
              "    \"y\"\n"),
     {"3:2 Warning: inserting implicit <p>", "3:2 Warning: trimming empty <p>"}},

    {"a br end tag becomes a line break",
     inBody("x</br>y"),
     bodyTree("    \"x\"\n"
              "    <br>\n"
              "    \"y\"\n"),
     {}},

    {"an inline end tag in the body is discarded",
     inBody("x</em>y"),
     bodyTree("    \"x\"\n"
              "    \"y\"\n"),
     {"3:2 Warning: discarding unexpected </em>"}},

    {"a noframes element in the body is built as a block",
     inBody("<noframes>x</noframes>y"),
     bodyTree("    <noframes>\n"
              "      \"x\"\n"
              "    \"y\"\n"),
     {}},

    {"a param in the body is discarded",
     inBody("x<param name=a>"),
     bodyTree("    \"x\"\n"),
     {"3:2 Warning: discarding unexpected <param>"}},

    {"a leading space moves out of an inline element, a trailing one is owed behind it",
     inBody("<p>a<b> x</b>y<i>z </i>w</p>"),
     bodyTree("    <p>\n"
              "      \"a \"\n"
              "      <b>\n"
              "        \"x\"\n"
              "      \"y\"\n"
              "      <i>\n"
              "        \"z\"\n"
              "      \" w\"\n"),
     {}},

    {"a moved space is not doubled and needs no text before it",
     inBody("<p>a <b> x</b><i> y</i></p>"),
     bodyTree("    <p>\n"
              "      \"a \"\n"
              "      <b>\n"
              "        \"x\"\n"
              "      \" \"\n"
              "      <i>\n"
              "        \"y\"\n"),
     {}},

    {"spaces at the edges of preformatted content stay",
     inBody("<pre><b> x </b></pre>"),
     bodyTree("    <pre>\n"
              "      <b>\n"
              "        \" x \"\n"),
     {}},
};
// clang-format on

// clang-format off
const StructureCase kFrameCases[] = {
    {"a frameset document",
     std::string(kDoctypeLine) + "\n<title>t</title><frameset rows=\"*,*\"><frame src=a><frame src=b></frameset>",
     "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
     "<html> implicit\n"
     "  <head> implicit\n"
     "    <title>\n"
     "      \"t\"\n"
     "  <frameset rows=\"*,*\">\n"
     "    <frame src=\"a\">\n"
     "    <frame src=\"b\">\n",
     {}},

    {"text after the frameset gets an implied noframes and body",
     withPrologue("<frameset><frame src=a></frameset>text"),
     prologueTree("  <frameset>\n"
                  "    <frame src=\"a\">\n"
                  "    <noframes> implicit\n"
                  "      <body> implicit\n"
                  "        \"text\"\n"),
     {"3:35 Warning: missing </noframes>"}},

    {"the implied body in noframes is reported for XML output",
     withPrologue("<frameset><frame src=a></frameset>text"),
     prologueTree("  <frameset>\n"
                  "    <frame src=\"a\">\n"
                  "    <noframes> implicit\n"
                  "      <body> implicit\n"
                  "        \"text\"\n"),
     {"3:35 Warning: inserting implicit <body>", "3:35 Warning: missing </noframes>"},
     {{OptionId::OutputXml, 1}}},

    {"a body after the frameset goes into an implied noframes",
     withPrologue("<frameset><frame src=a></frameset><body>x"),
     prologueTree("  <frameset>\n"
                  "    <frame src=\"a\">\n"
                  "    <noframes> implicit\n"
                  "      <body>\n"
                  "        \"x\"\n"),
     {"3:35 Warning: inserting implicit <noframes>", "3:35 Warning: missing </noframes>"}},

    {"with accessibility checks the body after the frameset is the document's body",
     withPrologue("<frameset><frame src=a></frameset><body>x"),
     prologueTree("  <frameset>\n"
                  "    <frame src=\"a\">\n"
                  "  <body>\n"
                  "    \"x\"\n"),
     {},
     {{OptionId::AccessibilityCheck, 1}}},

    {"noframes inside the frameset gets an implied body",
     withPrologue("<frameset><frame src=a><noframes><p>x</p></noframes></frameset>"),
     prologueTree("  <frameset>\n"
                  "    <frame src=\"a\">\n"
                  "    <noframes>\n"
                  "      <body> implicit\n"
                  "        <p>\n"
                  "          \"x\"\n"),
     {}},

    {"content after a closed noframes is reported and joins its body",
     withPrologue("<frameset><frame src=a><noframes>n</noframes></frameset>text"),
     prologueTree("  <frameset>\n"
                  "    <frame src=\"a\">\n"
                  "    <noframes>\n"
                  "      <body> implicit\n"
                  "        \"n\"\n"
                  "        <p> implicit\n"
                  "          \"text\"\n"),
     {"3:57 Warning: plain text not inside 'noframes' element", "3:24 Warning: content occurs after end of body",
      "3:24 Warning: missing </noframes>"}},

    {"a second body in noframes after the body end becomes a div in the body",
     withPrologue("<frameset><frame src=a></frameset><noframes><body>a</body><body>b</body></noframes>"),
     prologueTree("  <frameset>\n"
                  "    <frame src=\"a\">\n"
                  "    <noframes>\n"
                  "      <body>\n"
                  "        \"a\"\n"
                  "        <div> implicit\n"
                  "          \"b\"\n"),
     {"3:59 Warning: content occurs after end of body", "3:59 Warning: replacing <body> by <div>"}},

    // The implied noframes ends at the frameset end tag and discards it, so the frameset
    // stays open to the end.
    {"a body inside the frameset gets an implied noframes",
     withPrologue("<frameset><frame src=a><body>x</body></frameset>"),
     prologueTree("  <frameset>\n"
                  "    <frame src=\"a\">\n"
                  "    <noframes> implicit\n"
                  "      <body>\n"
                  "        \"x\"\n"),
     {"3:24 Warning: inserting implicit <noframes>", "3:38 Warning: discarding unexpected </frameset>",
      "3:1 Warning: missing </frameset>"}},

    {"a frame ends noframes and is then discarded",
     withPrologue("<frameset><frame src=a></frameset><noframes>x<frame src=b>"),
     prologueTree("  <frameset>\n"
                  "    <frame src=\"a\">\n"
                  "    <noframes>\n"
                  "      <body> implicit\n"
                  "        \"x\"\n"),
     {"3:35 Warning: missing </noframes> before <frame>", "3:46 Warning: discarding unexpected <frame>"}},

    {"a second frameset is an error",
     withPrologue("<frameset><frame src=a></frameset><frameset><frame src=b></frameset>"),
     prologueTree("  <frameset>\n"
                  "    <frame src=\"a\">\n"
                  "  <frameset>\n"
                  "    <frame src=\"b\">\n"),
     {"2:1 Error: repeated FRAMESET element"}},

    {"a frameset open at the end of input",
     withPrologue("<frameset><frame src=a>"),
     prologueTree("  <frameset>\n"
                  "    <frame src=\"a\">\n"),
     {"3:1 Warning: missing </frameset>"}},

    {"text inside a frameset is discarded",
     withPrologue("<frameset>text<frame src=a></frameset>"),
     prologueTree("  <frameset>\n"
                  "    <frame src=\"a\">\n"),
     {"3:11 Warning: discarding unexpected plain text"}},

    {"a frame after the frameset is discarded",
     withPrologue("<frameset><frame src=a></frameset><frame src=b>"),
     prologueTree("  <frameset>\n"
                  "    <frame src=\"a\">\n"),
     {"3:35 Warning: discarding unexpected <frame>"}},

    {"noframes without a frameset is discarded and its content goes to the body",
     withPrologue("<noframes>x"),
     prologueTree("  <body> implicit\n"
                  "    \"x\"\n"),
     {"3:1 Warning: discarding unexpected <noframes>"}},
};
// clang-format on

class Structure : public ::testing::TestWithParam<StructureCase> {};

// Runs once for each row of the four tables instantiated below. Every run has its own
// ParsedDocument, so options and messages of one case cannot reach the next.
TEST_P(Structure, TreeAndMessages) {
    const StructureCase& c = GetParam();
    ParsedDocument parsed;
    // This must come before parse(), because some options change what gets built and reported:
    // DecorateInferredUl adds a style attribute to the implied list, and AccessibilityCheck
    // decides whether a body after a frameset goes into an implied noframes.
    parsed.setOptions(c.options);
    parsed.parse(c.input);
    // EXPECT rather than ASSERT, so that a failing case shows the tree, the messages and the
    // integrity result together; a change in repair often alters the first two at once.
    EXPECT_EQ(parsed.tree(), c.tree);
    // Vector equality covers the number and the order of the messages as well as their text, so
    // one extra message fails the case.
    EXPECT_EQ(parsed.shortMessages(), c.messages);
    // A check of the tree itself next to the comparison of its dump. It matters most for the cases
    // that move nodes after they were read, such as a meta taken from body to head, a document
    // type put before html, or an object carried from head to body.
    EXPECT_TRUE(checkTreeIntegrity(*parsed.doc));
}

// The first argument becomes a prefix, giving names like Document/Structure.TreeAndMessages/...,
// and must differ between the instantiations of one suite. A new table runs only once it has such
// a line of its own. These cases mostly lack the prologue. Input with no start tag or text, such
// as "" or "<!--a--></p>", gets no message about the document type, only the one about the title,
// placed at the end of the input: the comment takes 8 columns and the end tag 4, hence 1:13.
INSTANTIATE_TEST_SUITE_P(Document, Structure, ::testing::ValuesIn(kDocumentCases), ByName());
// The two objects in the last case show what lets an object stay in the head: the one holding only
// a param and a space stays, while the one with "fallback" inside moves to the start of the body,
// ahead of the text "x". The title cases differ in how the title is closed: another title tag is
// taken for its end tag, while <p> or the end of input closes it with a message placed at the
// title.
INSTANTIATE_TEST_SUITE_P(Head, Structure, ::testing::ValuesIn(kHeadCases), ByName());
// Most inputs come from inBody(), so the position tells which node a message was placed at. For
// "<li>x" the complaint that a list item isn't allowed stands at the body, 2:17, while the implied
// list is reported where the item stands, 3:1. Likewise a stray </li> behind "x" is reported at
// 2:17, but a stray </em> in the same spot at its own 3:2.
INSTANTIATE_TEST_SUITE_P(Body, Structure, ::testing::ValuesIn(kBodyCases), ByName());
// Positions follow from one common opening: "<frameset><frame src=a></frameset>" takes 10, 13 and
// 11 columns, so whatever comes behind it starts at 3:35, and a noframes placed directly after the
// frame starts at 3:24. Text, a body or noframes behind the frameset ends up inside the frameset's
// noframes, except where the accessibility option leaves the body as a child of html.
INSTANTIATE_TEST_SUITE_P(Frames, Structure, ::testing::ValuesIn(kFrameCases), ByName());

// The XHTML namespace on html switches the output to XHTML unless HTML output is asked
// for; the switch also drops upper-case names.
struct NamespaceCase {
    // Needs to be distinct within the table, as in StructureCase.
    const char* name;
    // Carries no document type, so parsing it would report one missing; the test leaves the
    // messages alone and looks only at the scanner flag and the options.
    const char* input;
    // A setting made before the parse, unlike the three members after it, which are expected
    // results.
    std::uint64_t outputHtml;
    // Expected to tell whether the namespace was met, not which output was chosen: in the "html
    // output wins" row it is true although the switch does not happen.
    bool xhtmlSeen;
    // The expected value for both OutputXhtml and OutputXml; in every row the two end up equal.
    std::uint64_t outputXhtml;
    // The value expected after the parse. The test starts it at 1, so 0 means that the switch to
    // XHTML cleared it and 1 that it was left alone.
    std::uint64_t uppercaseTags;
};

// clang-format off
const NamespaceCase kNamespaceCases[] = {
    {"xhtml namespace", "<html xmlns=\"http://www.w3.org/1999/xhtml\"><title>t</title>", 0, true, 1, 0},
    {"namespace case is ignored", "<html xmlns=\"HTTP://WWW.W3.ORG/1999/XHTML\"><title>t</title>", 0, true, 1, 0},
    {"html output wins", "<html xmlns=\"http://www.w3.org/1999/xhtml\"><title>t</title>", 1, true, 0, 1},
    {"another namespace", "<html xmlns=\"http://example.org/\"><title>t</title>", 0, false, 0, 1},
    {"no namespace", "<html><title>t</title>", 0, false, 0, 1},
};
// clang-format on

class Namespace : public ::testing::TestWithParam<NamespaceCase> {};

// Parsing writes to the document's own options here, so the test reads them back afterwards
// instead of comparing a tree.
TEST_P(Namespace, SwitchesOutput) {
    const NamespaceCase& c = GetParam();
    ParsedDocument parsed;
    // UppercaseTags has to start at 1: from 0 the last option check could not tell a switch that
    // clears the option from one that never happened.
    parsed.setOptions({{OptionId::OutputHtml, c.outputHtml}, {OptionId::UppercaseTags, 1}});
    parsed.parse(c.input);
    // Checked apart from the options because the two can differ. With OutputHtml at 1 and the
    // XHTML namespace present the flag is true while OutputXhtml stays 0.
    EXPECT_EQ(parsed.doc->scanner->xhtmlSeen, c.xhtmlSeen);
    EXPECT_EQ(optionInt(*parsed.doc, OptionId::OutputXhtml), c.outputXhtml);
    // Compared with the XHTML expectation on purpose: switching to XHTML has to turn on XML output
    // too, and without the switch neither may be on.
    EXPECT_EQ(optionInt(*parsed.doc, OptionId::OutputXml), c.outputXhtml);
    EXPECT_EQ(optionInt(*parsed.doc, OptionId::UppercaseTags), c.uppercaseTags);
    EXPECT_TRUE(checkTreeIntegrity(*parsed.doc));
}

INSTANTIATE_TEST_SUITE_P(Html, Namespace, ::testing::ValuesIn(kNamespaceCases), ByName());

// A plain TEST, so it does not use the Namespace fixture class above. The parameterized cases are
// registered as Html/Namespace, which keeps the two from clashing over the suite name.
TEST(Namespace, XhtmlEvidenceMakesBodyContentInHeadAMessage) {
    ParsedDocument parsed;
    // The html tag takes 43 columns, so head starts at 1:44 and the paragraph at 1:66. The
    // expected message stands at 1:44: it is placed at the head, not at the paragraph that ended
    // it. Without the namespace the same kind of ending is silent, as the head case with a link
    // and a paragraph shows.
    parsed.parse("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title><p>x</p>");
    // The parentheses around the vector are needed, since the preprocessor would otherwise take
    // the comma between the two strings inside the braces as a separator of macro arguments.
    EXPECT_EQ(parsed.shortMessages(),
              (std::vector<std::string>{"1:1 Warning: missing <!DOCTYPE> declaration",
                                        "1:44 Warning: <p> isn't allowed in <head> elements"}));
}

// Parses the same frameset twice, once with default options and once with accessibility checks, so
// that the option is the only difference behind the two results.
TEST(Frames, AdviceBitsWithoutAccessibilityChecks) {
    ParsedDocument parsed;
    parsed.parse(withPrologue("<frameset><frame src=a><noframes>x</noframes></frameset>"));
    // Masking and then comparing with the whole mask asks for both bits: 0x31 would pass, because
    // 0x31 & 0x30 is 0x30, while 0x10 alone would fail. Bits outside the mask are ignored.
    EXPECT_EQ(parsed.doc->accessAdvice & 0x30u, 0x30u);

    // A second document instead of a second parse, so that bits set by the first run cannot show
    // up in this one.
    ParsedDocument checked;
    checked.setOptions({{OptionId::AccessibilityCheck, 1}});
    checked.parse(withPrologue("<frameset><frame src=a><noframes>x</noframes></frameset>"));
    // Neither bit may be set: a single one left over, say 0x20, already makes the masked value
    // differ from 0.
    EXPECT_EQ(checked.doc->accessAdvice & 0x30u, 0u);
}

// A head end tag met before any head start tag stands in for the head element itself.
TEST(Head, EndTagBeforeStartTagIsTheHead) {
    ParsedDocument parsed;
    // The html tag takes 6 columns, so the end tag stands at 2:7, and the message about the text
    // "x" is placed there, at the node serving as the head.
    parsed.parse(std::string(kDoctypeLine) + "\n<html></head><title>t</title>x");
    // The title is a child of the end tag node, and no implied head appears beside it. The head's
    // line has no "implicit" because the node comes from the input.
    EXPECT_EQ(parsed.tree(),
              "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
              "<html>\n"
              "  </head>\n"
              "    <title>\n"
              "      \"t\"\n"
              "  <body> implicit\n"
              "    \"x\"\n");
    EXPECT_EQ(parsed.shortMessages(),
              (std::vector<std::string>{"2:7 Warning: plain text isn't allowed in <head> elements"}));
    // Worth its own check here, because an end tag node holds children, which the other trees in
    // these cases never show.
    EXPECT_TRUE(checkTreeIntegrity(*parsed.doc));
}

// A declared empty tag is accepted in the head as well as inside a paragraph. Compare the head
// case with <blah>, where an undeclared element is reported as unrecognized and discarded.
TEST(Placement, UserDeclaredEmptyTagStandsAnywhere) {
    ParsedDocument parsed;
    // ASSERT, because without the declaration the parser would not know the element and the
    // failures that followed would say nothing about placement. The declaration has to be made
    // before parse() reads the first tag.
    ASSERT_NE(setOptionFromText(*parsed.doc, OptionId::NewEmptyTags, "marker"), 0);
    // "<marker>" fills columns 1 to 8, "<p>" 9 to 11 and "x" column 12, so the second marker is
    // reported at 3:13.
    parsed.parse(withPrologue("<marker><p>x<marker></p>"));
    // The first marker does not end the head: it stays behind the title, and only the paragraph
    // brings the implied body. Being empty, it takes in nothing of what follows it.
    EXPECT_EQ(parsed.tree(), prologueTree("    <marker>\n"
                                          "  <body> implicit\n"
                                          "    <p>\n"
                                          "      \"x\"\n"
                                          "      <marker>\n"));
    // The proprietary versions of a declared tag are reported where it stands.
    EXPECT_EQ(parsed.shortMessages(),
              (std::vector<std::string>{"3:1 Warning: <marker> is not approved by W3C",
                                        "3:13 Warning: <marker> is not approved by W3C"}));
}

}  // namespace
}  // namespace vorl
