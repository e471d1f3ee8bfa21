// The document type declaration: reading it, the versions it declares and the content
// shows, the fix-ups for HTML and XHTML output, the XML declaration and the generator
// meta element.
#include "lib/scan/doctype.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "lib/dict/attributes.h"
#include "lib/dict/entities.h"
#include "lib/dict/tags.h"
#include "lib/dict/versions.h"
#include "lib/io/char_class.h"
#include "tests/scan/reader_fixture.h"
#include "tests/support/case_names.h"

namespace vorl {
namespace {

using testing_support::ByLabel;
using testing_support::describeAttributes;
using testing_support::OptionSetting;
using testing_support::ReaderTest;

// --- Reading ------------------------------------------------------------------

struct ReadCase {
    const char* label;
    std::string input;  // from "<!"
    // When false, the reader must return null, and the test stops before it looks at name, text,
    // attributes or subset, so those stay empty in such rows. The unread input and the messages
    // are compared in both outcomes.
    bool kept;
    std::string name;
    // The node's own text, from the root name up to but not including the closing ">". Runs of
    // white space shrink to one space, so "html  >" leaves "html ", but an internal subset keeps
    // its line breaks and indentation as written.
    std::string text;
    // Written in the form of describeAttributes. The names are upper case whatever the input used,
    // and each value keeps the quote character of its literal: system "x.dtd" becomes
    // SYSTEM="x.dtd", while SYSTEM 'note.dtd' keeps single quotes.
    std::string attributes;
    const char* subset;  // the Text child, or null for none
    // What is left in the input after the call. The closing ">" must be consumed and nothing
    // beyond it, also when the declaration is discarded: "<!DOCTYPE>rest" leaves "rest". A ">"
    // inside a literal or the internal subset does not end the declaration.
    std::string rest;
    std::vector<std::string> messages;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ReadCase. Without it, a failing case would be shown as a dump of the struct's bytes instead
// of its label.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }

// clang-format off
const ReadCase kReadCases[] = {
    {"public identifier", "<!DOCTYPE HTML PUBLIC \"-//w3c//dtd html 4.01//en\">", true, "HTML",
     "HTML PUBLIC \"-//w3c//dtd html 4.01//en\"", "PUBLIC=\"-//w3c//dtd html 4.01//en\"", nullptr, "", {}},
    {"public and system identifiers, white space collapsed",
     "<!DOCTYPE html  PUBLIC \"-//W3C//DTD HTML 4.01//EN\"\n    \"http://www.w3.org/TR/html4/strict.dtd\">x", true,
     "html", "html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\"",
     "PUBLIC=\"-//W3C//DTD HTML 4.01//EN\" SYSTEM=\"http://www.w3.org/TR/html4/strict.dtd\"", nullptr, "x", {}},
    {"system keyword with single quotes", "<!DOCTYPE note SYSTEM 'note.dtd'>", true, "note",
     "note SYSTEM 'note.dtd'", "SYSTEM='note.dtd'", nullptr, "", {}},
    {"keywords in any case", "<!doctype html system \"x.dtd\">", true, "html", "html system \"x.dtd\"",
     "SYSTEM=\"x.dtd\"", nullptr, "", {}},
    {"two literals without keywords", "<!DOCTYPE html \"a\" 'b'>", true, "html", "html \"a\" 'b'",
     "PUBLIC=\"a\" SYSTEM='b'", nullptr, "", {}},
    {"other keywords name a public identifier", "<!DOCTYPE html STRICT \"a\">", true, "html", "html STRICT \"a\"",
     "PUBLIC=\"a\"", nullptr, "", {}},
    {"other words are ignored", "<!DOCTYPE html FOO \"a\">", true, "html", "html FOO \"a\"", "PUBLIC=\"a\"", nullptr,
     "", {}},
    {"white space inside a literal collapses", "<!DOCTYPE html PUBLIC \"a\n   b\">", true, "html",
     "html PUBLIC \"a b\"", "PUBLIC=\"a b\"", nullptr, "", {}},
    {"greater-than inside a literal", "<!DOCTYPE html PUBLIC \"a>b\">", true, "html", "html PUBLIC \"a>b\"",
     "PUBLIC=\"a>b\"", nullptr, "", {}},
    {"empty literal", "<!DOCTYPE html PUBLIC \"\">", true, "html", "html PUBLIC \"\"", "PUBLIC=\"\"", nullptr, "", {}},
    {"root name only", "<!DOCTYPE html>after", true, "html", "html", "", nullptr, "after", {}},
    {"space before the end", "<!DOCTYPE html  >", true, "html", "html ", "", nullptr, "", {}},
    {"XML root name", "<!DOCTYPE svg:svg>", true, "svg:svg", "svg:svg", "", nullptr, "", {}},
    {"internal subset kept as written", "<!DOCTYPE root [\n  <!ENTITY x \"y\">\n]>", true, "root",
     "root [\n  <!ENTITY x \"y\">\n]", "", "\n  <!ENTITY x \"y\">\n", "", {}},
    {"internal subset right after the name", "<!DOCTYPE root[<!ENTITY a 'b'>] >", true, "root",
     "root[<!ENTITY a 'b'>] ", "", "<!ENTITY a 'b'>", "", {}},
    {"system identifier with a backslash", "<!DOCTYPE html SYSTEM \"dtd\\strict.dtd\">", true, "html",
     "html SYSTEM \"dtd\\strict.dtd\"", "SYSTEM=\"dtd/strict.dtd\"", nullptr, "",
     {"line 1 column 1 - Warning: <!DOCTYPE> converting backslash in URI to slash"}},

    {"no root name", "<!DOCTYPE>rest", false, "", "", "", nullptr, "rest",
     {"line 1 column 1 - Warning: discarding malformed <!DOCTYPE>"}},
    {"root name that is no XML name", "<!DOCTYPE 1html PUBLIC \"a\">x", false, "", "", "", nullptr, "x",
     {"line 1 column 1 - Warning: discarding malformed <!DOCTYPE>"}},
    {"cut off in a literal", "<!DOCTYPE html PUBLIC \"-//W3C", false, "", "", "", nullptr, "",
     {"line 1 column 1 - Warning: discarding malformed <!DOCTYPE>"}},
    {"cut off in the internal subset", "<!DOCTYPE root [<!ENTITY", false, "", "", "", nullptr, "",
     {"line 1 column 1 - Warning: discarding malformed <!DOCTYPE>"}},
    {"cut off in the root name", "<!DOCTYPE ht", false, "", "", "", nullptr, "",
     {"line 1 column 1 - Warning: discarding malformed <!DOCTYPE>"}},
};
// clang-format on

class DoctypeRead : public ReaderTest, public ::testing::WithParamInterface<ReadCase> {};

// Plays the tokenizer up to the point where the declaration reader takes over, calls the reader,
// then compares the remaining input, the messages, the node and the text buffer with the row.
TEST_P(DoctypeRead, BuildsTheNode) {
    const ReadCase& c = GetParam();
    feed(c.input);
    // The tokenizer's part: "<!", the keyword and the white space after it.
    ASSERT_EQ(readChar(*input), static_cast<Char>('<'));
    ASSERT_EQ(readChar(*input), static_cast<Char>('!'));
    // Skips the keyword without checking its spelling, so "<!doctype" and "<!DOCTYPE" reach the
    // reader alike. The loop also stops at ">", which matters for "<!DOCTYPE>rest": there the
    // reader must meet the ">" at once and find no root name.
    Char k = readChar(*input);
    while (k != EndOfInput && k != '>' && !isWhite(k)) k = readChar(*input);
    while (isWhite(k)) k = readChar(*input);
    // The loops have read one character too many, the first of the root name. It goes back so that
    // the reader sees "html" and not "tml".
    ungetChar(k, *input);
    addCharToText(*scanner, 'p');  // text of an earlier token, which must survive
    // An empty token range placed just behind the "p", so that whatever the reader stores starts
    // after the earlier token's text.
    scanner->textStart = scanner->textEnd = scanner->textLength;
    doc->scanPosition = {1, 1};

    Node* node = readDoctypeDeclaration(*doc);

    EXPECT_EQ(rest(), c.rest);
    EXPECT_EQ(reportLines(), c.messages);
    if (!c.kept) {
        EXPECT_EQ(node, nullptr);
        // A discarded declaration must also take back the text it had begun to store. For the
        // input cut off after "-//W3C, part of a literal has been read by then, yet the buffer may
        // hold nothing but the earlier "p".
        EXPECT_EQ(bufferText(), "p");
        return;
    }
    // This has to be an ASSERT, since the lines below dereference the node and a null pointer
    // would crash the whole test program instead of failing one case.
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->kind, NodeKind::Doctype);
    EXPECT_EQ(node->line, 1);
    EXPECT_EQ(node->column, 1);
    EXPECT_STREQ(node->elementName, c.name.c_str());
    EXPECT_EQ(std::string(nodeText(*doc, node).view()), c.text);
    // The text and the attributes may differ on purpose. For SYSTEM "dtd\strict.dtd" the text
    // keeps the backslash, while the attribute value holds "dtd/strict.dtd" and a warning is
    // reported.
    EXPECT_EQ(describeAttributes(*doc, node->attributes), c.attributes);
    if (c.subset == nullptr) {
        EXPECT_EQ(node->firstChild, nullptr);
    } else {
        ASSERT_NE(node->firstChild, nullptr);
        // First and last child being the same node shows that the subset became one Text node and
        // was not split up, even when it holds a whole declaration such as <!ENTITY a 'b'>.
        EXPECT_EQ(node->firstChild, node->lastChild);
        EXPECT_EQ(node->firstChild->kind, NodeKind::Text);
        EXPECT_EQ(node->firstChild->parent, node);
        EXPECT_EQ(std::string(nodeText(*doc, node->firstChild).view()), c.subset);
    }
    EXPECT_EQ(bufferText(0).substr(0, 1), "p");
    // The node was returned detached and the test never puts it into the tree, so it is freed by
    // hand here.
    freeNode(*doc, node);
}

INSTANTIATE_TEST_SUITE_P(Doctype, DoctypeRead, ::testing::ValuesIn(kReadCases), ByLabel());

// --- Versions -------------------------------------------------------------------

// A document with a scanner and a tree of html, head (with title) and body, to which a
// case adds a declaration.
class DoctypeTree : public ReaderTest {
  protected:
    // The base SetUp must run first, because inferElement and the tree need the document it
    // prepares. The title matters to the generator tests: it shows whether a meta was placed
    // before or after existing content.
    void SetUp() override {
        ReaderTest::SetUp();
        html = inferElement(*doc, TagId::Html);
        head = inferElement(*doc, TagId::Head);
        appendChild(html, head);
        appendChild(head, inferElement(*doc, TagId::Title));
        appendChild(html, inferElement(*doc, TagId::Body));
        appendChild(&doc->root, html);
    }

    // Puts a declaration directly before html. A null identifier leaves its attribute out
    // altogether, which is not the same as an empty value. PUBLIC is added before SYSTEM, and the
    // expected strings rely on that order.
    Node* addDoctype(const char* name, const char* publicId, const char* systemId) {
        Node* doctype = newNode(scanner);
        doctype->kind = NodeKind::Doctype;
        doctype->elementName = duplicateString(name);
        if (publicId != nullptr) addAttribute(*doc, doctype, "PUBLIC", publicId);
        if (systemId != nullptr) addAttribute(*doc, doctype, "SYSTEM", systemId);
        insertBefore(html, doctype);
        return doctype;
    }

    // The root's children: declarations written out, elements by name.
    std::string topLevel() {
        // Flattens the root's children into one string, separated by single spaces, so one
        // comparison catches a wrong order, a duplicate, or a declaration left behind. A document
        // without a declaration gives just "html".
        std::string out;
        for (const Node* node = doc->root.firstChild; node != nullptr; node = node->next) {
            if (!out.empty()) out += ' ';
            const std::string attributes = describeAttributes(*doc, node->attributes);
            if (node->kind == NodeKind::Doctype) {
                // The fallback "(none)" is needed because a declaration may have no name, as
                // newDoctypeBeforeHtml shows, and building a std::string from a null pointer is
                // undefined.
                out += "<!DOCTYPE " + std::string(node->elementName ? node->elementName : "(none)") +
                       (attributes.empty() ? "" : " " + attributes) + ">";
            } else if (node->kind == NodeKind::XmlDeclaration) {
                out += "<?xml " + attributes + "?>";
            } else {
                out += node->elementName ? node->elementName : "#";
            }
        }
        return out;
    }

    // The head's children, each with its attributes.
    std::string headContent() {
        // Gives, for example, title meta(name="generator" content="GEN"), with the real text in
        // place of GEN. Names are appended without a null check, so the head may hold only named
        // elements, not text nodes.
        std::string out;
        for (const Node* node = head->firstChild; node != nullptr; node = node->next) {
            if (!out.empty()) out += ' ';
            out += node->elementName;
            if (node->attributes != nullptr) out += "(" + describeAttributes(*doc, node->attributes) + ")";
        }
        return out;
    }

    Node* html = nullptr;
    Node* head = nullptr;
};

struct DeclaredCase {
    const char* label;
    const char* publicId;  // null: no PUBLIC attribute
    // The version expected from the identifier, with 0 for an unknown identifier and for a missing
    // one.
    VersionMask version;
    // The PUBLIC value expected after the call, since looking up the version also normalizes the
    // attribute: "-//IETF//DTD HTML//EN" becomes "-//IETF//DTD HTML 2.0//EN". An unknown
    // identifier stays as it was, and null means that no PUBLIC attribute may appear.
    const char* rewritten;
    // One flag for three effects that go together: both output options, XML and XHTML, and the
    // scanner's xhtmlSeen are expected to be set, or none of them.
    bool switchesToXhtml;
};
void PrintTo(const DeclaredCase& c, std::ostream* os) { *os << c.label; }

// clang-format off
const DeclaredCase kDeclaredCases[] = {
    {"known identifier in lower case", "-//w3c//dtd html 4.01//en", VersionHtml401Strict, "-//W3C//DTD HTML 4.01//EN",
     false},
    {"unknown identifier", "-//ACME//DTD Mine//EN", 0, "-//ACME//DTD Mine//EN", false},
    {"XHTML identifier", "-//W3C//DTD XHTML 1.0 Strict//EN", VersionXhtml10Strict, "-//W3C//DTD XHTML 1.0 Strict//EN",
     true},
    {"other form of a version", "-//IETF//DTD HTML//EN", VersionHtml20, "-//IETF//DTD HTML 2.0//EN", false},
    {"no public identifier", nullptr, 0, nullptr, false},
};
// clang-format on

class DeclaredVersion : public DoctypeTree, public ::testing::WithParamInterface<DeclaredCase> {};

TEST_P(DeclaredVersion, FromThePublicIdentifier) {
    const DeclaredCase& c = GetParam();
    // Every row gets the same SYSTEM value, so the row without a public identifier shows that a
    // system identifier alone yields version 0.
    Node* doctype = addDoctype("HTML", c.publicId, "x.dtd");
    EXPECT_EQ(declaredVersionOf(*doc, doctype), c.version);
    // Looked up after declaredVersionOf, because that call may have rewritten the value.
    const AttrValue* publicId = findAttributeByName(doctype, "PUBLIC");
    if (c.rewritten == nullptr) {
        EXPECT_EQ(publicId, nullptr);
    } else {
        ASSERT_NE(publicId, nullptr);
        EXPECT_STREQ(publicId->value, c.rewritten);
    }
    EXPECT_EQ(getOptionBool(*doc, OptionId::OutputXml), c.switchesToXhtml);
    EXPECT_EQ(getOptionBool(*doc, OptionId::OutputXhtml), c.switchesToXhtml);
    EXPECT_EQ(scanner->xhtmlSeen, c.switchesToXhtml);
    EXPECT_TRUE(reportLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Doctype, DeclaredVersion, ::testing::ValuesIn(kDeclaredCases), ByLabel());

struct ContentCase {
    const char* label;
    // The version the document claimed, or 0 for none. It counts even when it is not the result:
    // with VersionsAllHtml, a declared HTML 4.0 Strict leads to HTML 4.01 Strict, while no
    // declaration leads to HTML 3.2.
    VersionMask declared;
    // Mask of the versions the content still fits. A declared XHTML 1.1 or Basic is returned only
    // while its bit is in this mask; with VersionsHtml40To10 a declared XHTML 1.1 gives way to
    // HTML 4.01 Strict.
    VersionMask versions;
    VersionMask expected;
};
void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.label; }

// clang-format off
const ContentCase kContentCases[] = {
    {"declared XHTML 1.1 that still fits", VersionXhtml11, VersionsAllHtml, VersionXhtml11},
    {"declared XHTML Basic that still fits", VersionXhtmlBasic, VersionXhtmlBasic | VersionXhtml11, VersionXhtmlBasic},
    {"declared XHTML 1.1 that no longer fits", VersionXhtml11, VersionsHtml40To10, VersionHtml401Strict},
    {"other declared versions give the best fit", VersionHtml40Strict, VersionsAllHtml, VersionHtml401Strict},
    {"nothing declared", 0, VersionsAllHtml, VersionHtml32},
    {"nothing fits", 0, VersionsProprietary, 0},
};
// clang-format on

class ContentVersion : public DoctypeTree, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(ContentVersion, OfTheScannedContent) {
    // Both inputs are written straight into the scanner, so no declaration node is needed and the
    // choice is tested apart from reading and tree building.
    scanner->declaredVersion = GetParam().declared;
    scanner->versions = GetParam().versions;
    EXPECT_EQ(contentVersion(*doc), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Doctype, ContentVersion, ::testing::ValuesIn(kContentCases), ByLabel());

// --- Fix-ups ----------------------------------------------------------------------

struct Given {
    const char* name = nullptr;  // null: the document has no declaration
    const char* publicId = nullptr;
    const char* systemId = nullptr;
};

struct FixCase {
    const char* label;
    // Selects the function under test: fixDoctypeForXhtml when true, fixDoctypeForHtml when false.
    // The same mode can give different results in the two, as the user, omit and strict rows show.
    bool forXhtml;
    DoctypeMode mode;
    Given given;
    VersionMask versions;
    // Set separately from the given declaration and not derived from it, so a row can have a
    // declaration node while the scanner records no declared version.
    VersionMask declared;
    std::string expected;  // the root's children afterwards
    // Expected chosenVersion, which is independent of whether a declaration is written: omit mode
    // for HTML leaves only "html" but still records HTML 3.2. It is 0 when nothing fits, and also
    // for HTML output in user mode or with XML output on.
    VersionMask chosen;
    std::vector<OptionSetting> options = {};
    // Evidence of XHTML in the source. With it, auto mode for HTML output keeps a fitting XHTML
    // declaration; without it, the same declaration is replaced by HTML 4.01 Strict.
    bool xhtmlSeen = false;
    // Null leaves the option unset. In user mode for XHTML output the text becomes the PUBLIC
    // value, with an empty SYSTEM beside it; without a text the given declaration stays. Being
    // last, it can be set only in rows that also spell out options and xhtmlSeen.
    const char* doctypeOption = nullptr;
};
void PrintTo(const FixCase& c, std::ostream* os) { *os << c.label; }

// The declaration as the fix-ups write it, with or without its system identifier.
std::string declaration(VersionMask version, bool withSystem = true) {
    // The version must have a public identifier, since a null pointer may not be appended to a
    // string. The table below calls this function during static initialization, before any SetUp
    // has run, so it can depend on nothing a fixture prepares.
    std::string out = std::string("<!DOCTYPE html PUBLIC=\"") + publicIdFor(version) + "\"";
    if (withSystem) {
        // A version without a system identifier gives a bare SYSTEM, the form of an attribute
        // without a value. This is what auto mode leaves when "x.dtd" was given and HTML 3.2 is
        // chosen.
        const char* system = systemIdFor(version);
        out += system != nullptr ? std::string(" SYSTEM=\"") + system + "\"" : std::string(" SYSTEM");
    }
    // The html element is part of the result because topLevel lists it after the declaration.
    return out + "> html";
}

// The upper-case root name is a marker: a declaration the fix-ups write has "html", so "HTML" in
// an expected string proves that the given declaration was left alone.
const Given kHtml401{"HTML", "-//W3C//DTD HTML 4.01//EN", "http://www.w3.org/TR/html4/strict.dtd"};
// For HTML output a rewritten declaration has a SYSTEM attribute only if the given one had it.
// This variant covers the side without one; for XHTML output the attribute is added.
const Given kHtml401NoSystem{"HTML", "-//W3C//DTD HTML 4.01//EN", nullptr};
const Given kXhtml10{"HTML", "-//W3C//DTD XHTML 1.0 Strict//EN",
                     "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd"};
const Given kNone{};
// Must stay above the table of cases, which copies it: objects in one source file are initialized
// in the order of their definitions, and a later vector would be copied before it exists.
const std::vector<OptionSetting> kXhtmlOutput = {{OptionId::OutputXml, 1}, {OptionId::OutputXhtml, 1}};

// clang-format off
const FixCase kFixCases[] = {
    // For XHTML output.
    {"xhtml omit", true, DoctypeOmit, kHtml401, VersionsAllHtml, 0, "html", VersionXhtml10Strict, kXhtmlOutput},
    {"xhtml user without a text", true, DoctypeUser, kHtml401NoSystem, VersionsAllHtml, 0,
     "<!DOCTYPE HTML PUBLIC=\"-//W3C//DTD HTML 4.01//EN\"> html", VersionXhtml10Strict, kXhtmlOutput},
    {"xhtml user text", true, DoctypeUser, kHtml401, VersionsAllHtml, 0,
     "<!DOCTYPE html PUBLIC=\"-//ACME//DTD X//EN\" SYSTEM=\"\"> html", VersionXhtml10Strict, kXhtmlOutput, false,
     "-//ACME//DTD X//EN"},
    {"xhtml strict", true, DoctypeStrict, kHtml401, VersionsAllHtml, 0, declaration(VersionXhtml10Strict),
     VersionXhtml10Strict, kXhtmlOutput},
    {"xhtml transitional made from nothing", true, DoctypeLoose, kNone, VersionsAllHtml, 0,
     declaration(VersionXhtml10Transitional), VersionXhtml10Transitional, kXhtmlOutput},
    {"xhtml auto for strict content", true, DoctypeAuto, kNone, VersionHtml401Strict | VersionXhtml10Strict, 0,
     declaration(VersionXhtml10Strict), VersionXhtml10Strict, kXhtmlOutput},
    {"xhtml auto keeps a declared 1.1 and adds its system identifier", true, DoctypeAuto,
     {"html", "-//W3C//DTD XHTML 1.1//EN", nullptr}, VersionsAllHtml, VersionXhtml11, declaration(VersionXhtml11),
     VersionXhtml11, kXhtmlOutput},
    {"xhtml auto keeps the system identifier of a declared 1.1", true, DoctypeAuto,
     {"html", "-//W3C//DTD XHTML 1.1//EN", "local.dtd"}, VersionsAllHtml, VersionXhtml11,
     "<!DOCTYPE html PUBLIC=\"-//W3C//DTD XHTML 1.1//EN\" SYSTEM=\"local.dtd\"> html", VersionXhtml11, kXhtmlOutput},
    {"xhtml auto for content that only 1.1 allows", true, DoctypeAuto, kHtml401, VersionXhtml11 | VersionsProprietary,
     0, declaration(VersionXhtml11), VersionXhtml11, kXhtmlOutput},
    {"xhtml auto keeps a declared Basic", true, DoctypeAuto, {"html", "-//W3C//DTD XHTML Basic 1.0//EN", nullptr},
     VersionXhtmlBasic, VersionXhtmlBasic, declaration(VersionXhtmlBasic), VersionXhtmlBasic, kXhtmlOutput},
    {"xhtml auto for frameset content", true, DoctypeAuto, kNone, VersionsFrameset, 0,
     declaration(VersionXhtml10Frameset), VersionXhtml10Frameset, kXhtmlOutput},
    {"xhtml auto for loose content", true, DoctypeAuto, kNone, VersionHtml32 | VersionHtml401Transitional, 0,
     declaration(VersionXhtml10Transitional), VersionXhtml10Transitional, kXhtmlOutput},
    {"xhtml auto for proprietary content", true, DoctypeAuto, kHtml401, VersionsProprietary, 0, "html", 0,
     kXhtmlOutput},

    // For HTML output.
    {"html auto keeps a declaration that fits", false, DoctypeAuto, kHtml401, VersionsAllHtml, VersionHtml401Strict,
     "<!DOCTYPE HTML PUBLIC=\"-//W3C//DTD HTML 4.01//EN\" SYSTEM=\"http://www.w3.org/TR/html4/strict.dtd\"> html",
     VersionHtml401Strict},
    {"html auto replaces a declaration that does not fit", false, DoctypeAuto, kHtml401NoSystem, VersionsLoose,
     VersionHtml401Strict, declaration(VersionHtml401Frameset, false), VersionHtml401Frameset},
    {"html auto replaces an XHTML declaration", false, DoctypeAuto, kXhtml10, VersionsAllHtml, VersionXhtml10Strict,
     declaration(VersionHtml401Strict), VersionHtml401Strict},
    {"html auto keeps an XHTML declaration after XHTML evidence", false, DoctypeAuto, kXhtml10, VersionsAllHtml,
     VersionXhtml10Strict,
     "<!DOCTYPE HTML PUBLIC=\"-//W3C//DTD XHTML 1.0 Strict//EN\" "
     "SYSTEM=\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\"> html",
     VersionXhtml10Strict, {}, true},
    {"html auto made from nothing", false, DoctypeAuto, kNone, VersionsAllHtml, 0, declaration(VersionHtml32, false),
     VersionHtml32},
    {"html auto leaves a system identifier without a value", false, DoctypeAuto, {"html", "x", "x.dtd"},
     VersionsAllHtml, 0, declaration(VersionHtml32), VersionHtml32},
    {"html auto when nothing fits", false, DoctypeAuto, kHtml401NoSystem, 0, 0,
     "<!DOCTYPE HTML PUBLIC=\"-//W3C//DTD HTML 4.01//EN\"> html", 0},
    {"html omit", false, DoctypeOmit, kHtml401, VersionsAllHtml, 0, "html", VersionHtml32},
    {"html for XML output", false, DoctypeStrict, kHtml401NoSystem, VersionsAllHtml, 0,
     "<!DOCTYPE HTML PUBLIC=\"-//W3C//DTD HTML 4.01//EN\"> html", 0, {{OptionId::OutputXml, 1}}},
    {"html strict keeps a system identifier", false, DoctypeStrict, {"html", "-//W3C//DTD HTML 3.2//EN", "x.dtd"},
     VersionsAllHtml, VersionHtml32, declaration(VersionHtml401Strict), VersionHtml401Strict},
    {"html strict without a system identifier", false, DoctypeStrict, kHtml401NoSystem, VersionsAllHtml, 0,
     declaration(VersionHtml401Strict, false), VersionHtml401Strict},
    {"html transitional made from nothing", false, DoctypeLoose, kNone, VersionsAllHtml, 0,
     declaration(VersionHtml401Transitional, false), VersionHtml401Transitional},
    {"html user", false, DoctypeUser, kHtml401NoSystem, VersionsAllHtml, 0,
     "<!DOCTYPE HTML PUBLIC=\"-//W3C//DTD HTML 4.01//EN\"> html", 0, {}, false, "-//ACME//DTD X//EN"},
};
// clang-format on

class DoctypeFix : public DoctypeTree, public ::testing::WithParamInterface<FixCase> {};

// Sets options, tree and scanner state as a finished scan would leave them, then runs one fix-up
// and checks the tree, the chosen version and that nothing was reported.
TEST_P(DoctypeFix, RewritesTheDeclaration) {
    const FixCase& c = GetParam();
    setOptions(c.options);
    // Stored after the row's own options, so the mode column decides even if a row were to list
    // DoctypeMode among its options.
    storeOptionInt(*doc, OptionId::DoctypeMode, c.mode);
    if (c.doctypeOption != nullptr) storeOptionText(*doc, OptionId::Doctype, c.doctypeOption);
    if (c.given.name != nullptr) addDoctype(c.given.name, c.given.publicId, c.given.systemId);
    scanner->versions = c.versions;
    scanner->declaredVersion = c.declared;
    scanner->xhtmlSeen = c.xhtmlSeen;

    if (c.forXhtml) {
        fixDoctypeForXhtml(*doc);
    } else {
        fixDoctypeForHtml(*doc);
    }

    EXPECT_EQ(topLevel(), c.expected);
    EXPECT_EQ(scanner->chosenVersion, c.chosen);
    EXPECT_TRUE(reportLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Doctype, DoctypeFix, ::testing::ValuesIn(kFixCases), ByLabel());

TEST_F(DoctypeTree, NewDeclarationGoesBeforeTheHtmlElement) {
    Node* comment = newNode(scanner);
    comment->kind = NodeKind::Comment;
    // With a comment in front, the test can tell "directly before html" from "first in the
    // document", which would look the same in the bare tree.
    insertBefore(html, comment);
    Node* doctype = newDoctypeBeforeHtml(*doc);
    ASSERT_NE(doctype, nullptr);
    EXPECT_EQ(doctype->kind, NodeKind::Doctype);
    // The new node comes without a name and attributes; filling them in is left to the caller.
    EXPECT_EQ(doctype->elementName, nullptr);
    EXPECT_EQ(doctype->attributes, nullptr);
    EXPECT_EQ(doc->root.firstChild, comment);
    EXPECT_EQ(comment->next, doctype);
    EXPECT_EQ(doctype->next, html);
    EXPECT_EQ(html->prev, doctype);
    EXPECT_EQ(doctype->parent, &doc->root);
}

// Uses the plain fixture, whose root has no html element. The function must return null and leave
// the root empty, so callers have to allow for null.
TEST_F(ReaderTest, NoDeclarationWithoutAnHtmlElement) {
    EXPECT_EQ(newDoctypeBeforeHtml(*doc), nullptr);
    EXPECT_EQ(doc->root.firstChild, nullptr);
}

// --- XML declaration ----------------------------------------------------------------

struct XmlDeclarationCase {
    const char* label;
    CharEncoding output;
    // The order of the pairs is the order of the attributes. Missing ones are appended behind
    // them, so a given version is followed by the added encoding, whereas a new declaration has
    // encoding first.
    std::vector<std::pair<const char*, const char*>> existing;  // attributes of a declaration already first
    std::string expected;
};
void PrintTo(const XmlDeclarationCase& c, std::ostream* os) { *os << c.label; }

// clang-format off
const XmlDeclarationCase kXmlDeclarationCases[] = {
    {"made for ASCII output", CharEncoding::Ascii, {}, "<?xml encoding=\"us-ascii\" version=\"1.0\"?> html"},
    {"UTF-8 needs no encoding", CharEncoding::Utf8, {}, "<?xml version=\"1.0\"?> html"},
    {"raw output has no character set name", CharEncoding::Raw, {}, "<?xml version=\"1.0\"?> html"},
    {"existing version kept, encoding added", CharEncoding::Latin1, {{"version", "1.1"}},
     "<?xml version=\"1.1\" encoding=\"iso-8859-1\"?> html"},
    {"complete declaration left alone", CharEncoding::Latin1, {{"encoding", "utf-8"}, {"version", "1.0"}},
     "<?xml encoding=\"utf-8\" version=\"1.0\"?> html"},
};
// clang-format on

class XmlDeclaration : public DoctypeTree, public ::testing::WithParamInterface<XmlDeclarationCase> {};

TEST_P(XmlDeclaration, StartsTheDocument) {
    const XmlDeclarationCase& c = GetParam();
    storeOptionInt(*doc, OptionId::OutputEncoding, static_cast<std::uint64_t>(c.output));
    // An empty list means no declaration node at all, not a declaration without attributes.
    if (!c.existing.empty()) {
        // This local variable hides the function declaration() from above within the block.
        Node* declaration = newNode(scanner);
        declaration->kind = NodeKind::XmlDeclaration;
        for (const auto& [name, value] : c.existing) addAttribute(*doc, declaration, name, value);
        insertFirstChild(&doc->root, declaration);
    }
    ensureXmlDeclaration(*doc);
    // Since topLevel writes out every child of the root, a second XML declaration placed beside
    // the existing one would show up here.
    EXPECT_EQ(topLevel(), c.expected);
    EXPECT_TRUE(reportLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Doctype, XmlDeclaration, ::testing::ValuesIn(kXmlDeclarationCases), ByLabel());

// --- Generator meta element -------------------------------------------------------

struct GeneratorCase {
    const char* label;
    // The meta is recognized without regard to case in both attributes: "Generator" with "html
    // vorl old" counts as an earlier mark. Only its content is replaced, so the spelling of the
    // name value survives.
    std::vector<std::pair<const char*, const char*>> existing;  // attributes of a meta after the title
    // A nonzero level stops a new meta from being added, but an earlier mark is still refreshed.
    int accessibilityCheck;
    std::string expected;  // the head's children; GEN stands for the generator text
};
void PrintTo(const GeneratorCase& c, std::ostream* os) { *os << c.label; }

// clang-format off
const GeneratorCase kGeneratorCases[] = {
    {"added first", {}, 0, "meta(name=\"generator\" content=\"GEN\") title"},
    {"earlier mark refreshed in place", {{"name", "Generator"}, {"content", "html vorl old"}}, 0,
     "title meta(name=\"Generator\" content=\"GEN\")"},
    {"another generator is kept", {{"name", "generator"}, {"content", "Other tool"}}, 0,
     "meta(name=\"generator\" content=\"GEN\") title meta(name=\"generator\" content=\"Other tool\")"},
    {"a meta of another name is kept", {{"name", "author"}, {"content", "HTML Vorl"}}, 0,
     "meta(name=\"generator\" content=\"GEN\") title meta(name=\"author\" content=\"HTML Vorl\")"},
    {"none added when checking accessibility", {}, 1, "title"},
    {"refreshed when checking accessibility", {{"name", "generator"}, {"content", "HTML Vorl"}}, 1,
     "title meta(name=\"generator\" content=\"GEN\")"},
};
// clang-format on

class GeneratorMeta : public DoctypeTree, public ::testing::WithParamInterface<GeneratorCase> {};

TEST_P(GeneratorMeta, MarksTheHead) {
    const GeneratorCase& c = GetParam();
    storeOptionInt(*doc, OptionId::AccessibilityCheck, static_cast<std::uint64_t>(c.accessibilityCheck));
    if (!c.existing.empty()) {
        Node* meta = inferElement(*doc, TagId::Meta);
        for (const auto& [name, value] : c.existing) addAttribute(*doc, meta, name, value);
        // Appended behind the title, so a refresh in place reads "title meta(...)" and an added
        // element, which goes first, reads "meta(...) title".
        appendChild(head, meta);
    }
    addGeneratorMeta(*doc);

    std::string expected = c.expected;
    const std::string generator =
        std::string("HTML Vorl for Windows (vers ") + releaseText() + "), see www.w3.org";
    // Each search starts again at the beginning, so the loop ends only because the inserted text
    // does not itself contain "GEN" in capitals. Keep that in mind when changing the generator
    // text or the placeholder.
    for (std::size_t at; (at = expected.find("GEN")) != std::string::npos;)
        expected.replace(at, 3, generator);
    EXPECT_EQ(headContent(), expected);
    EXPECT_TRUE(reportLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Doctype, GeneratorMeta, ::testing::ValuesIn(kGeneratorCases), ByLabel());

TEST_F(ReaderTest, NoGeneratorWithoutAHead) {
    Node* html = inferElement(*doc, TagId::Html);
    appendChild(&doc->root, html);
    addGeneratorMeta(*doc);
    // Without a head the call adds nothing: neither a meta nor a head to hold it.
    EXPECT_EQ(html->firstChild, nullptr);
}

}  // namespace
}  // namespace vorl
