// The value checkers, the colour table and value lists they judge by, the name
// predicates, anchors as the id and name checks use them, and the element verifiers.
#include "lib/dict/checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/dict/attributes.h"
#include "lib/dict/tags.h"
#include "lib/dict/versions.h"
#include "tests/dict/attr_fixture.h"
#include "tests/support/case_names.h"

namespace vorl {
namespace {

using testing_support::AttrFixture;
using testing_support::ByLabel;

// Conditions a case runs under.
enum Flags : unsigned {
    // The values are separate bits, so a case can combine them: Xhtml | NoLowerLiterals is 3, and
    // apply tests every bit on its own. A new flag needs the next power of two and its own branch
    // in apply, or it is silently ignored.
    Xhtml = 1,            // the scanner has seen XHTML evidence
    // This flag switches an option off because the cases without flags expect lowering: "CHECKED"
    // becomes "checked" with 0 and stays as written with this bit.
    NoLowerLiterals = 2,  // lower-literals off
    // With this bit "#ff0000" ends as "red", without it as "#FF0000". A code with no name, such as
    // "#123abc", is only upper-cased either way.
    ReplaceColor = 4,
    // The value "a b" then keeps its space and draws the "improperly escaped" message in place of
    // the "escaping" one.
    NoFixUri = 8,
    NoFixBackslash = 16,
    // Two checks depend on this: the name token test for name on <a>, and the value "1" that a
    // bare border on <table> receives.
    OutputXml = 32,
    // Several findings disappear under this bit, such as the missing alt, summary and lang
    // reports, and the matching accessAdvice bits stay clear too.
    Accessibility = 64,  // accessibility-check 1
    AltText = 128,       // alt-text "picture"
};

// A marker told apart by its address, not its text: the test compares c.result with this pointer.
// It is needed because null already means "no value", and repeating the input in every unchanged
// row would invite slips.
const char* const kSame = "\x01";  // the value is left as written

// Adds option setup to the document, element and report helpers inherited from AttrFixture. Both
// parameterized suites and the plain Checks tests derive from it, so a flag means the same in all
// of them.
class CheckFixture : public AttrFixture {
  protected:
    // Call this after SetUp, since it writes through doc, and before the check under test. It only
    // moves options away from their defaults and never puts one back, so two flag sets must not be
    // applied to the same document one after the other.
    void apply(unsigned flags) {
        // Unlike the options below, this is assigned on every call, so a case without the Xhtml
        // bit clears it. The bit is 1, so the masked result is exactly 0 or 1.
        doc->scanner->xhtmlSeen = flags & Xhtml;
        if (flags & NoLowerLiterals) setInt(OptionId::LowerLiterals, 0);
        if (flags & ReplaceColor) setInt(OptionId::ReplaceColor, 1);
        if (flags & NoFixUri) setInt(OptionId::FixUri, 0);
        if (flags & NoFixBackslash) setInt(OptionId::FixBackslash, 0);
        if (flags & OutputXml) setInt(OptionId::OutputXml, 1);
        if (flags & Accessibility) setInt(OptionId::AccessibilityCheck, 1);
        if (flags & AltText) setText(OptionId::AltText, "picture");
    }
};

// --- Value checkers -----------------------------------------------------------------

struct CheckCase {
    // The suite takes its test names from ByLabel, and GoogleTest requires those names to be
    // unique within a suite, so give each row its own label.
    const char* label;
    TagId tag;
    // Must name an attribute whose definition has a checker. The test asserts both before it makes
    // the call, so a misspelt name fails the case and does not crash it.
    const char* name;
    // Null and "" are different inputs: for id, null gives "lacks value" while "" gives "has
    // invalid value".
    const char* value;  // null: written without a value
    unsigned flags;
    const char* result;                      // the value afterwards; kSame: as written; null: none
    // An empty string demands that nothing is reported. Order counts: for "a\b c" the backslash
    // message comes before the escaping one, because that is the order in which validateUri
    // reports them.
    const char* messages;                    // message texts, one per line, all at the element
    // Most rows leave this out and so require that the check does not narrow the mask. The two
    // "absmiddle" rows set it, as that value leaves only VersionsProprietary.
    VersionMask versions = VersionsAllHtml;  // the running mask afterwards
};

// clang-format off
const CheckCase kCheckCases[] = {
    // validateUri
    {"uri plain", TagId::A, "href", "http://x.org/a?b=c#d%20", 0, kSame, ""},
    {"uri missing", TagId::A, "href", nullptr, 0, nullptr, "<a> attribute \"href\" lacks value"},
    {"uri space escaped", TagId::A, "href", "a b", 0, "a%20b", "<a> escaping malformed URI reference"},
    {"uri bytes escaped", TagId::A, "href", "<\x7F>\x01", 0, "%3C%7F%3E%01", "<a> escaping malformed URI reference"},
    {"uri non ascii escaped", TagId::A, "href", "caf\xC3\xA9", 0, "caf%C3%A9",
     "<a> escaping malformed URI reference"},
    {"uri unescaped kept", TagId::A, "href", "a b", NoFixUri, kSame, "<a> improperly escaped URI reference"},
    {"uri backslash", TagId::A, "href", "a\\b\\c", 0, "a/b/c", "<a> converting backslash in URI to slash"},
    {"uri backslash kept", TagId::A, "href", "a\\b", NoFixBackslash, kSame,
     "<a> URI reference contains backslash. Typo?"},
    {"uri backslash and space", TagId::Img, "src", "a\\b c", 0, "a/b%20c",
     "<img> converting backslash in URI to slash\n<img> escaping malformed URI reference"},
    // validateAction
    {"action missing", TagId::Form, "action", nullptr, 0, nullptr, ""},
    {"action escaped", TagId::Form, "action", "a b", 0, "a%20b", "<form> escaping malformed URI reference"},
    // validateScript
    {"script anything", TagId::Body, "onload", "f(\"X\") < 1", Xhtml, kSame, ""},
    {"script missing", TagId::Body, "onload", nullptr, 0, nullptr, ""},
    // validateBoolean
    {"boolean bare", TagId::Input, "checked", nullptr, 0, nullptr, ""},
    {"boolean lowered quietly", TagId::Input, "checked", "CHECKED", 0, "checked", ""},
    {"boolean kept", TagId::Input, "checked", "CHECKED", NoLowerLiterals, kSame, ""},
    {"boolean xhtml", TagId::Input, "checked", "Checked", Xhtml, "checked",
     "<input> attribute value \"Checked\" must be lower case for XHTML"},
    {"boolean xhtml without lower literals", TagId::Input, "checked", "Checked", Xhtml | NoLowerLiterals, "checked",
     "<input> attribute value \"Checked\" must be lower case for XHTML"},
    // validateId
    {"id plain", TagId::Div, "id", "a-1.b:c_D", 0, kSame, ""},
    {"id missing", TagId::Div, "id", nullptr, 0, nullptr, "<div> attribute \"id\" lacks value"},
    {"id digit first", TagId::Div, "id", "1a", 0, kSame, "<div> attribute \"id\" has invalid value \"1a\""},
    {"id empty", TagId::Div, "id", "", 0, kSame, "<div> attribute \"id\" has invalid value \"\""},
    {"id xml form", TagId::Div, "id", "_a", Xhtml, kSame, "<div> ID \"_a\" uses XML ID syntax"},
    {"id xml form in html", TagId::Div, "id", "_a", 0, kSame, "<div> attribute \"id\" has invalid value \"_a\""},
    {"id no name at all", TagId::Div, "id", "a b", Xhtml, kSame, "<div> attribute \"id\" has invalid value \"a b\""},
    // validateName
    {"name missing", TagId::A, "name", nullptr, 0, nullptr, "<a> attribute \"name\" lacks value"},
    {"name missing on meta", TagId::Meta, "name", nullptr, 0, nullptr, "<meta> attribute \"name\" lacks value"},
    {"name free text on input", TagId::Input, "name", "a b", OutputXml, kSame, ""},
    {"name not a name token", TagId::A, "name", "a b", OutputXml, kSame,
     "<a> attribute \"name\" has invalid value \"a b\""},
    {"name token", TagId::A, "name", "1.a-b", OutputXml, kSame, ""},
    {"name in html output", TagId::A, "name", "a b", 0, kSame, ""},
    // validateValign
    {"valign", TagId::Td, "valign", "baseline", 0, kSame, ""},
    {"valign missing", TagId::Td, "valign", nullptr, 0, nullptr, "<td> attribute \"valign\" lacks value"},
    {"valign side on cell", TagId::Td, "valign", "left", 0, kSame, "<td> attribute \"valign\" has invalid value \"left\""},
    {"valign image value", TagId::Td, "valign", "absmiddle", 0, kSame,
     "<td> proprietary attribute value \"absmiddle\"", VersionsProprietary},
    {"valign xhtml", TagId::Td, "valign", "TOP", Xhtml, "top",
     "<td> attribute value \"TOP\" must be lower case for XHTML"},
    {"valign unknown", TagId::Td, "valign", "centre", 0, kSame, "<td> attribute \"valign\" has invalid value \"centre\""},
    // validateAlign
    {"align side on img", TagId::Img, "align", "Left", 0, "left", ""},
    {"align vertical on img", TagId::Img, "align", "middle", 0, kSame, ""},
    {"align image value on img", TagId::Img, "align", "absmiddle", 0, kSame,
     "<img> proprietary attribute value \"absmiddle\"", VersionsProprietary},
    {"align horizontal on img", TagId::Img, "align", "center", 0, kSame,
     "<img> attribute \"align\" has invalid value \"center\""},
    {"align missing on input", TagId::Input, "align", nullptr, 0, nullptr, "<input> attribute \"align\" lacks value"},
    {"align on div", TagId::Div, "align", "justify", 0, kSame, ""},
    {"align vertical on div", TagId::Div, "align", "top", 0, kSame, "<div> attribute \"align\" has invalid value \"top\""},
    {"align char on div", TagId::Div, "align", "char", 0, kSame, "<div> attribute \"align\" has invalid value \"char\""},
    {"align char on cell", TagId::Td, "align", "char", 0, kSame, ""},
    {"align char on table part", TagId::Tbody, "align", "CHAR", 0, "char", ""},
    {"align any on caption", TagId::Caption, "align", "Middle", 0, "middle", ""},
    {"align missing", TagId::P, "align", nullptr, 0, nullptr, "<p> attribute \"align\" lacks value"},
    {"align xhtml", TagId::P, "align", "Right", Xhtml, "right",
     "<p> attribute value \"Right\" must be lower case for XHTML"},
    // validateLength
    {"length number", TagId::Td, "width", "50", 0, kSame, ""},
    {"length percent", TagId::Td, "width", "50%", 0, kSame, ""},
    {"length unit", TagId::Td, "width", "50px", 0, kSame, "<td> attribute \"width\" has invalid value \"50px\""},
    {"length percent alone", TagId::Td, "width", "%", 0, kSame, "<td> attribute \"width\" has invalid value \"%\""},
    {"length empty", TagId::Td, "width", "", 0, kSame, "<td> attribute \"width\" has invalid value \"\""},
    {"length missing", TagId::Td, "width", nullptr, 0, nullptr, "<td> attribute \"width\" lacks value"},
    {"length relative on col", TagId::Col, "width", "0*", 0, kSame, ""},
    {"length relative on colgroup", TagId::Colgroup, "width", "3*", 0, kSame, ""},
    {"length relative on td", TagId::Td, "width", "0*", 0, kSame, "<td> attribute \"width\" has invalid value \"0*\""},
    {"length charoff on col", TagId::Col, "charoff", "0*", 0, kSame, "<col> attribute \"charoff\" has invalid value \"0*\""},
    // validateNumber
    {"number", TagId::Td, "colspan", "12", 0, kSame, ""},
    {"number empty", TagId::Td, "colspan", "", 0, kSame, ""},
    {"number letters", TagId::Td, "colspan", "2a", 0, kSame, "<td> attribute \"colspan\" has invalid value \"2a\""},
    {"number sign", TagId::Td, "colspan", "-1", 0, kSame, "<td> attribute \"colspan\" has invalid value \"-1\""},
    {"number missing", TagId::Td, "colspan", nullptr, 0, nullptr, "<td> attribute \"colspan\" lacks value"},
    {"number font plus", TagId::Font, "size", "+1", 0, kSame, ""},
    {"number font minus", TagId::Font, "size", "-2", 0, kSame, ""},
    {"number font sign alone", TagId::Font, "size", "+", 0, kSame, ""},
    {"number font two signs", TagId::Font, "size", "++1", 0, kSame, "<font> attribute \"size\" has invalid value \"++1\""},
    {"number frameset rows", TagId::Frameset, "rows", "20%,*", 0, kSame, ""},
    {"number textarea rows", TagId::Textarea, "rows", "20%", 0, kSame,
     "<textarea> attribute \"rows\" has invalid value \"20%\""},
    // validateColor
    {"color hex upper cased", TagId::Body, "bgcolor", "#ff0000", 0, "#FF0000", ""},
    {"color hash added", TagId::Body, "bgcolor", "ff0000", 0, "#FF0000",
     "<body> attribute \"bgcolor\" had invalid value \"ff0000\" and has been replaced"},
    {"color hex named", TagId::Body, "bgcolor", "#ff0000", ReplaceColor, "red", ""},
    {"color bare hex named", TagId::Body, "bgcolor", "ff0000", ReplaceColor, "red",
     "<body> attribute \"bgcolor\" had invalid value \"ff0000\" and has been replaced"},
    {"color silver named", TagId::Body, "link", "#c0c0c0", ReplaceColor, "silver", ""},
    {"color hex without name", TagId::Body, "bgcolor", "#123abc", ReplaceColor, "#123ABC", ""},
    {"color name lowered", TagId::Font, "color", "Navy", 0, "navy", ""},
    {"color name lowered even without lower literals", TagId::Font, "color", "Navy", NoLowerLiterals, "navy", ""},
    {"color unknown name", TagId::Font, "color", "navyblue", 0, kSame,
     "<font> attribute \"color\" has invalid value \"navyblue\""},
    {"color short hex", TagId::Body, "bgcolor", "#fff", 0, kSame, "<body> attribute \"bgcolor\" has invalid value \"#fff\""},
    {"color bad digit", TagId::Body, "bgcolor", "#abcdeg", 0, kSame,
     "<body> attribute \"bgcolor\" has invalid value \"#abcdeg\""},
    {"color seven digits", TagId::Body, "bgcolor", "1234567", 0, kSame,
     "<body> attribute \"bgcolor\" has invalid value \"1234567\""},
    {"color hash alone", TagId::Body, "bgcolor", "#", 0, kSame, "<body> attribute \"bgcolor\" has invalid value \"#\""},
    {"color missing", TagId::Body, "text", nullptr, 0, nullptr, "<body> attribute \"text\" lacks value"},
    // validateTarget
    {"target frame name", TagId::A, "target", "Main", Xhtml, kSame, ""},
    {"target reserved", TagId::A, "target", "_blank", 0, kSame, ""},
    {"target reserved upper", TagId::A, "target", "_TOP", Xhtml, kSame, ""},
    {"target unknown reserved", TagId::A, "target", "_new", 0, kSame, "<a> attribute \"target\" has invalid value \"_new\""},
    {"target digit", TagId::A, "target", "1", 0, kSame, "<a> attribute \"target\" has invalid value \"1\""},
    {"target missing", TagId::A, "target", nullptr, 0, nullptr, "<a> attribute \"target\" lacks value"},
    // validateFormMethod
    {"method", TagId::Form, "method", "post", 0, kSame, ""},
    {"method lowered", TagId::Form, "method", "GET", 0, "get", ""},
    {"method xhtml", TagId::Form, "method", "Post", Xhtml, "post",
     "<form> attribute value \"Post\" must be lower case for XHTML"},
    {"method bad", TagId::Form, "method", "put", 0, kSame, "<form> attribute \"method\" has invalid value \"put\""},
    {"method bad kept", TagId::Form, "method", "PUT", NoLowerLiterals, kSame,
     "<form> attribute \"method\" has invalid value \"PUT\""},
    {"method missing", TagId::Form, "method", nullptr, 0, nullptr, "<form> attribute \"method\" lacks value"},
    // validateClear
    {"clear missing", TagId::Br, "clear", nullptr, 0, "none", "<br> attribute \"clear\" lacks value"},
    {"clear all", TagId::Br, "clear", "All", 0, "all", ""},
    {"clear both", TagId::Br, "clear", "both", 0, kSame, "<br> attribute \"clear\" has invalid value \"both\""},
    // validateShape, validateScope, validateValueType, validateScrolling, validateDir
    {"shape", TagId::Area, "shape", "poly", 0, kSame, ""},
    {"shape bad", TagId::Area, "shape", "square", 0, kSame, "<area> attribute \"shape\" has invalid value \"square\""},
    {"shape missing", TagId::A, "shape", nullptr, 0, nullptr, "<a> attribute \"shape\" lacks value"},
    {"scope", TagId::Th, "scope", "colgroup", 0, kSame, ""},
    {"scope bad", TagId::Th, "scope", "cols", 0, kSame, "<th> attribute \"scope\" has invalid value \"cols\""},
    {"value type", TagId::Param, "valuetype", "REF", 0, "ref", ""},
    {"value type bad", TagId::Param, "valuetype", "url", 0, kSame,
     "<param> attribute \"valuetype\" has invalid value \"url\""},
    {"scrolling", TagId::Iframe, "scrolling", "auto", 0, kSame, ""},
    {"scrolling bad", TagId::Iframe, "scrolling", "maybe", 0, kSame,
     "<iframe> attribute \"scrolling\" has invalid value \"maybe\""},
    {"scrolling missing", TagId::Frame, "scrolling", nullptr, 0, nullptr, "<frame> attribute \"scrolling\" lacks value"},
    {"dir", TagId::P, "dir", "ltr", 0, kSame, ""},
    {"dir xhtml", TagId::P, "dir", "RTL", Xhtml, "rtl", "<p> attribute value \"RTL\" must be lower case for XHTML"},
    {"dir bad", TagId::P, "dir", "up", 0, kSame, "<p> attribute \"dir\" has invalid value \"up\""},
    {"dir missing", TagId::P, "dir", nullptr, 0, nullptr, "<p> attribute \"dir\" lacks value"},
    // validateLang
    {"lang any value", TagId::P, "lang", "EN-gb", Xhtml, kSame, ""},
    {"lang missing", TagId::P, "lang", nullptr, 0, nullptr, "<p> attribute \"lang\" lacks value"},
    {"lang missing with accessibility", TagId::P, "lang", nullptr, Accessibility, nullptr, ""},
    {"hreflang missing", TagId::A, "hreflang", nullptr, 0, nullptr, "<a> attribute \"hreflang\" lacks value"},
    {"xml lang missing", TagId::Html, "xml:lang", nullptr, 0, nullptr, ""},
    // validateType
    {"type input", TagId::Input, "type", "Checkbox", 0, "checkbox", ""},
    {"type input xhtml", TagId::Input, "type", "TEXT", Xhtml, "text",
     "<input> attribute value \"TEXT\" must be lower case for XHTML"},
    {"type input bad", TagId::Input, "type", "texts", 0, kSame, "<input> attribute \"type\" has invalid value \"texts\""},
    {"type input missing", TagId::Input, "type", nullptr, 0, nullptr, "<input> attribute \"type\" lacks value"},
    {"type button", TagId::Button, "type", "reset", 0, kSame, ""},
    {"type button text", TagId::Button, "type", "text", 0, kSame,
     "<button> attribute \"type\" has invalid value \"text\""},
    {"type ul", TagId::Ul, "type", "Square", 0, "square", ""},
    {"type ul numbering", TagId::Ul, "type", "1", 0, kSame, "<ul> attribute \"type\" has invalid value \"1\""},
    {"type ol keeps case", TagId::Ol, "type", "A", Xhtml, kSame, ""},
    {"type ol bullet", TagId::Ol, "type", "disc", 0, kSame, "<ol> attribute \"type\" has invalid value \"disc\""},
    {"type ol missing", TagId::Ol, "type", nullptr, 0, nullptr, "<ol> attribute \"type\" lacks value"},
    {"type li bullet", TagId::Li, "type", "Circle", 0, "circle", ""},
    {"type li bullet xhtml", TagId::Li, "type", "DISC", Xhtml, "disc",
     "<li> attribute value \"DISC\" must be lower case for XHTML"},
    {"type li numbering keeps case", TagId::Li, "type", "I", Xhtml, kSame, ""},
    {"type li bad", TagId::Li, "type", "x", 0, kSame, "<li> attribute \"type\" has invalid value \"x\""},
    {"type li missing", TagId::Li, "type", nullptr, 0, nullptr, "<li> attribute \"type\" lacks value"},
    {"type on script unchecked", TagId::Script, "type", "Text/JavaScript", Xhtml, kSame, ""},
    {"type on a missing", TagId::A, "type", nullptr, 0, nullptr, ""},
};
// clang-format on

class Checker : public CheckFixture, public ::testing::WithParamInterface<CheckCase> {};

// Reaches the checker through the attribute's definition and not by function name, so a row also
// proves that the dictionary ties this attribute name to the right checker. A row listed under the
// wrong heading would still pass, as the headings are only for readers.
TEST_P(Checker, ValueAndMessages) {
    const CheckCase& c = GetParam();
    // Options go in before the checker runs because it reads them from the document during the
    // call.
    apply(c.flags);
    // No position is given here or to warningsAt below, so both rely on the fixture's defaults
    // agreeing.
    Node* node = element(c.tag);
    AttrValue* a = attribute(node, c.name, c.value);
    // These two use ASSERT and not EXPECT, because the test has to stop before a null definition
    // or checker is followed.
    ASSERT_NE(a->def, nullptr);
    ASSERT_NE(a->def->checker, nullptr);
    // Only the checker runs, on one attribute, without the rest of verifyAttributes, so every
    // message compared below comes from this single call.
    a->def->checker(*doc, node, a);
    // The pointer comparison is intended. For "uri unescaped kept" the marker selects the input "a
    // b"; for "clear missing" the input is null but the expected value is "none"; for "id missing"
    // the result is null and stays null.
    const char* expected = c.result == kSame ? c.value : c.result;
    // A null expectation means the attribute still has no value at all, which an empty string must
    // not satisfy.
    if (expected == nullptr)
        EXPECT_EQ(a->value, nullptr);
    else
        EXPECT_STREQ(a->value, expected);
    // The whole report is compared, so an unexpected extra message fails the case just as a
    // missing one does.
    EXPECT_EQ(reports(), warningsAt(c.messages));
    EXPECT_EQ(doc->scanner->versions, c.versions);
    // Together with the next check this pins the list to the one attribute it started with: a
    // checker may rewrite the value but must not remove the attribute or put another before it.
    EXPECT_EQ(node->attributes, a);
    // Rules out an attribute appended behind the checked one.
    EXPECT_EQ(a->next, nullptr);
}

// Each row runs as a test of its own with a new fixture object, so options, reports and anchors
// left by one case cannot reach the next.
INSTANTIATE_TEST_SUITE_P(Checks, Checker, ::testing::ValuesIn(kCheckCases), ByLabel());

using Checks = CheckFixture;

// The URI advice is asked for whenever a reference needed escaping, fixed or not.
TEST_F(Checks, UriAdvice) {
    // The cast gives both list elements the type unsigned. With 0u beside a bare Flags value the
    // element type of the braced list could not be deduced.
    for (unsigned flags : {0u, unsigned(NoFixUri)}) {
        // GoogleTest has already called SetUp on entry, so each pass first takes that state down
        // and then builds a new one. This clears charAdvice and the options from the previous
        // pass, and it leaves exactly one SetUp for the closing TearDown to match.
        TearDown();
        SetUp();
        apply(flags);
        Node* a = element(TagId::A);
        // A backslash is the counterexample: fix-backslash is on in both passes, the value becomes
        // "a/b", and nothing in it needs escaping, so no advice may be recorded.
        validateUri(*doc, a, attribute(a, "href", "a\\b"));
        EXPECT_EQ(doc->charAdvice, 0u);
        // The space is what needs escaping. In the first pass it turns into %20, in the second it
        // stays, and the advice is expected both times.
        validateUri(*doc, a, attribute(a, "href", "a b"));
        // Compared for equality and not masked, so no other advice bit may have been set by either
        // call.
        EXPECT_EQ(doc->charAdvice, 0x20u);
    }
}

// --- Anchors through the id and name checks ---------------------------------------------

TEST_F(Checks, AnchorsClashAcrossElementsOnly) {
    // Every element gets its own position, so an expected message also shows which of the two
    // clashing elements is blamed.
    Node* div = element(TagId::Div, 4, 2);
    attribute(div, "id", "Top");
    Node* p = element(TagId::P, 5, 3);
    // Differs from the div's "Top" only in case and must still clash, as anchors are compared
    // without regard to case.
    attribute(p, "id", "TOP");
    Node* a = element(TagId::A, 6, 1);
    attribute(a, "id", "x");
    // The same anchor twice on one element, once as id and once as name, is no clash, because the
    // earlier entry belongs to this same node.
    attribute(a, "name", "X");
    Node* input = element(TagId::Input, 7, 1);
    // A name on <input> must not become an anchor. If it did, the "n" on <img> further down would
    // be reported as already defined.
    attribute(input, "name", "n");
    Node* meta = element(TagId::Meta, 8, 1);
    // The same "n" again, on another element whose name is not an anchor.
    attribute(meta, "name", "n");
    attribute(meta, "content", "c");
    Node* img = element(TagId::Img, 9, 1);
    // The first "n" that does count, so it is registered without a message.
    attribute(img, "name", "n");
    Node* map = element(TagId::Map, 10, 1);
    // Clashes with the <a> above, which holds "x" through its id. This shows that id and name
    // values share one set of anchors across elements.
    attribute(map, "name", "x");
    // The order decides the outcome: the first element verified keeps the anchor and a later one
    // is reported. With div and p swapped, the message would name the div at 4, 2.
    for (Node* node : {div, p, a, input, meta, img, map}) verifyAttributes(*doc, node);
    // Exactly two reports, in the order the elements were verified. Nothing is expected for the
    // doubled "x" on <a> or for the three uses of "n".
    EXPECT_EQ(reports(), warningsAt("<p> anchor \"TOP\" already defined", 5, 3) +
                             warningsAt("<map> anchor \"x\" already defined", 10, 1));
    // The rejected duplicate on <p> does not replace the entry, so a lookup still gives the div
    // that came first.
    EXPECT_EQ(findAnchor(*doc, "top"), div);
    // Finding the img, and not the earlier input or meta, confirms that those two were passed over
    // and not merely left unreported.
    EXPECT_EQ(findAnchor(*doc, "N"), img);
    EXPECT_EQ(findAnchor(*doc, "x"), a);
}

// --- Colours, lists and predicates ---------------------------------------------------------

TEST(Colors, Table) {
    // clang-format off
    const char* const rows[][2] = {
        {"black", "#000000"},  {"green", "#008000"}, {"silver", "#C0C0C0"}, {"lime", "#00FF00"},
        {"gray", "#808080"},   {"olive", "#808000"}, {"white", "#FFFFFF"},  {"yellow", "#FFFF00"},
        {"maroon", "#800000"}, {"navy", "#000080"},  {"red", "#FF0000"},    {"blue", "#0000FF"},
        {"purple", "#800080"}, {"teal", "#008080"},  {"fuchsia", "#FF00FF"}, {"aqua", "#00FFFF"},
    };
    // clang-format on
    for (const auto& row : rows) {
        // Checks both directions for every row, which works because no name and no code occurs
        // twice in the table.
        EXPECT_STREQ(colorCodeForName(row[0]), row[1]);
        EXPECT_STREQ(colorNameForCode(row[1]), row[0]);
    }
    // Lookup by name ignores case, and the next line shows the same for the hex letters of a code.
    EXPECT_STREQ(colorCodeForName("FuChSiA"), "#FF00FF");
    EXPECT_STREQ(colorNameForCode("#c0c0c0"), "silver");
    // Only the spelling "gray" is in the table, so "grey" counts as an unknown colour.
    EXPECT_EQ(colorCodeForName("grey"), nullptr);
    EXPECT_EQ(colorNameForCode("#123456"), nullptr);
    // The code of silver without its hash is not found. A bare value such as "ff0000" therefore
    // has to gain the "#" before it is looked up by code.
    EXPECT_EQ(colorNameForCode("C0C0C0"), nullptr);
    // A null name is accepted and answered with null, so callers may pass on a missing value.
    EXPECT_EQ(colorCodeForName(nullptr), nullptr);
}

// Puts the same text to four predicates. In every row an HTML id is also an XML id, and an XML id
// is also a name token; the colour test is independent of these, as "0a9F5e" and "ABCDEF" show.
// Keep that nesting in mind when adding rows.
TEST(Predicates, NamesAndCodes) {
    struct Case {
        // Text beyond ASCII is spelt as UTF-8 bytes. A hex escape takes in every hex digit that
        // follows, so "\xCC\x80" is kept in a separate literal from the "a" after it; joined, the
        // last escape would read as 80a.
        const char* text;
        // Listed in the order of the four expectations below.
        bool htmlId, xmlId, nameToken, colorCode;
    };
    // clang-format off
    const Case cases[] = {
        {"a", true, true, true, false},
        {"a-1.b:c_d", true, true, true, false},
        {"1a", false, false, true, false},
        {"_a", false, true, true, false},
        {":a", false, true, true, false},
        {"-a", false, false, true, false},
        {"a b", false, false, false, false},
        {"a/b", false, false, false, false},
        {"", false, false, true, false},
        {"\xC3\xA9t\xC3\xA9", false, true, true, false},  // XML letters beyond ASCII
        {"a\xC3\xA9", false, true, true, false},
        {"\xE2\x82\xAC", false, false, false, false},  // the euro sign is no name character
        {"a\xCC\x80", false, true, true, false},      // a combining accent may follow a letter
        {"\xCC\x80" "a", false, false, true, false},  // but not start a name
        {"\xC3", false, false, false, false},          // a cut-off sequence
        {"0a9F5e", false, false, true, true},
        {"ABCDEF", true, true, true, true},
        {"abcdeg", true, true, true, false},
        {"12345", false, false, true, false},
        {"1234567", false, false, true, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The strictest form: an ASCII letter first, then also digits and the marks - . : and _.
        // One accented letter anywhere rules it out. The text is streamed so that a failure shows
        // which row it came from.
        EXPECT_EQ(hasHtmlIdForm(c.text), c.htmlId) << c.text;
        // Wider at the start than the HTML form, as "_a", ":a" and an accented first letter pass,
        // but a digit, a hyphen or a combining accent still cannot begin an id.
        EXPECT_EQ(hasXmlIdForm(c.text), c.xmlId) << c.text;
        // Has no special rule for the first character, so "1a" and "-a" pass. The empty string
        // passes as well, so a caller that needs a non-empty token must check for that itself.
        EXPECT_EQ(isXmlNameToken(c.text), c.nameToken) << c.text;
        // Needs exactly six hex digits in either case and no hash: "12345" is too short, "1234567"
        // too long, and "abcdeg" fails on its last letter.
        EXPECT_EQ(isColorCode(c.text), c.colorCode) << c.text;
    }
}

// Pins the exact contents of each list, so adding, dropping or reordering a value has to be
// repeated here.
TEST(Predicates, ValueLists) {
    struct Case {
        ValueList list;
        // The list's values in order, joined by single spaces. That is unambiguous because none of
        // the values contains a space.
        const char* values;
    };
    // clang-format off
    const Case cases[] = {
        {kVerticalAlignments, "top middle bottom baseline"},
        {kSideAlignments, "left right"},
        {kImageAlignments, "texttop absmiddle absbottom textbottom"},
        {kHorizontalAlignments, "left right center justify"},
        {kFrameTargets, "_blank _self _parent _top"},
        {kFormMethods, "get post"},
        {kClearValues, "none left right all"},
        {kShapes, "rect default circle poly"},
        {kScopes, "row rowgroup col colgroup"},
        {kValueTypes, "data object ref"},
        {kScrollingValues, "no auto yes"},
        {kDirections, "rtl ltr"},
        {kInputTypes, "text password checkbox radio submit reset file hidden image button"},
        {kButtonTypes, "button submit reset"},
        {kBulletStyles, "disc square circle"},
        {kNumberingStyles, "1 a i"},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::string joined;
        // The separator goes before every value except the first: "rtl", then "rtl ltr". Wrapping
        // v in std::string makes the plus a string concatenation and not an addition of pointers.
        for (const char* v : c.list) joined += (joined.empty() ? "" : " ") + std::string(v);
        EXPECT_EQ(joined, c.values);
    }
    AttrValue upper;
    // A writable buffer in place of a literal, because data() on a non-const string yields the
    // char pointer stored below. The string must outlive the uses of upper, which points into it.
    std::string text = "BaseLine";
    upper.value = text.data();
    // "BaseLine" matches "baseline", so membership ignores case; the next line shows that the
    // match still depends on the list given.
    EXPECT_TRUE(valueIsAmong(kVerticalAlignments, &upper));
    EXPECT_FALSE(valueIsAmong(kSideAlignments, &upper));
    // Never given a value, so it stands for an attribute written bare. It must match nothing and
    // must not cause a crash.
    AttrValue none;
    EXPECT_FALSE(valueIsAmong(kVerticalAlignments, &none));
}

// --- Element verifiers -------------------------------------------------------------------------

struct VerifyCase {
    const char* label;
    TagId tag;
    // Split at single spaces, so a value here cannot contain one. "type=" gives an empty value and
    // "type" none at all; the style cases use both.
    const char* attributes;  // name=value or bare name, space-separated
    unsigned flags;
    // The attributes as attributesOf writes them, in list order. Order shows how a value was
    // supplied: an inserted type stands last, after media, while an empty type that was already
    // there is filled in where it stands.
    const char* result;
    const char* messages;
    // The exact bits expected, so a row that leaves this out requires that no advice was recorded.
    unsigned accessAdvice = 0;
    // The caption rows show the narrowing: an invalid "middle" leaves 0x06DA, "bottom" leaves
    // 0x06D8, and "left" only 0x0248, each together with VersionsProprietary.
    VersionMask versions = 0;  // the running mask afterwards; 0: not looked at
};

// clang-format off
const VerifyCase kVerifyCases[] = {
    // verifyImg
    {"img complete", TagId::Img, "src=a.png alt=A", 0, "src=\"a.png\" alt=\"A\"", ""},
    {"img bare", TagId::Img, "", 0, "", "<img> lacks \"alt\" attribute\n<img> lacks \"src\" attribute", 1},
    {"img alt text added", TagId::Img, "src=a.png", AltText, "src=\"a.png\" alt=\"picture\"",
     "<img> lacks \"alt\" attribute", 1},
    {"img alt text with accessibility", TagId::Img, "src=a.png", Accessibility | AltText,
     "src=\"a.png\" alt=\"picture\"", ""},
    {"img server map", TagId::Img, "src=a alt=b ismap", 0, "src=\"a\" alt=\"b\" ismap",
     "<img> should use client-side image map", 8},
    {"img client map", TagId::Img, "src=a alt=b ismap usemap=#m", 0, "src=\"a\" alt=\"b\" ismap usemap=\"#m\"", ""},
    {"img server map with accessibility", TagId::Img, "src=a alt=b ismap", Accessibility, "src=\"a\" alt=\"b\" ismap",
     ""},
    {"img data binding", TagId::Img, "datafld=x alt=b", 0, "datafld=\"x\" alt=\"b\"",
     "<img> proprietary attribute \"datafld\"", 0, VersionsProprietary},
    // verifyArea
    {"area complete", TagId::Area, "alt=x href=y", 0, "alt=\"x\" href=\"y\"", ""},
    {"area bare", TagId::Area, "", 0, "", "<area> lacks \"alt\" attribute\n<area> lacks \"href\" attribute", 2},
    {"area nohref", TagId::Area, "alt=x nohref", 0, "alt=\"x\" nohref", ""},
    {"area with accessibility", TagId::Area, "href=y", Accessibility, "href=\"y\"", ""},
    // verifyCaption
    {"caption left", TagId::Caption, "align=left", 0, "align=\"left\"", "", 0, 0x0248 | VersionsProprietary},
    {"caption bottom", TagId::Caption, "align=Bottom", 0, "align=\"bottom\"", "", 0, 0x06D8 | VersionsProprietary},
    {"caption middle", TagId::Caption, "align=middle", 0, "align=\"middle\"",
     "<caption> attribute \"align\" has invalid value \"middle\"", 0, 0x06DA | VersionsProprietary},
    {"caption bare align", TagId::Caption, "align", 0, "align", "<caption> attribute \"align\" lacks value", 0,
     0x06DA | VersionsProprietary},
    // verifyTable
    {"table summary", TagId::Table, "summary=s", 0, "summary=\"s\"", ""},
    {"table no summary", TagId::Table, "", 0, "", "<table> lacks \"summary\" attribute", 4},
    {"table no summary with accessibility", TagId::Table, "", Accessibility, "", ""},
    {"table border in xml", TagId::Table, "summary=s border", OutputXml, "summary=\"s\" border=\"1\"", ""},
    {"table border in html", TagId::Table, "summary=s border", 0, "summary=\"s\" border", ""},
    // verifyScript
    {"script javascript", TagId::Script, "language=JavaScript1.2", 0,
     "language=\"JavaScript1.2\" type=\"text/javascript\"", "<script> inserting \"type\" attribute"},
    {"script jscript", TagId::Script, "language=JScript", 0, "language=\"JScript\" type=\"text/javascript\"",
     "<script> inserting \"type\" attribute"},
    {"script vbscript", TagId::Script, "language=VBScript", 0, "language=\"VBScript\" type=\"text/vbscript\"",
     "<script> inserting \"type\" attribute"},
    {"script no language", TagId::Script, "src=a.js", 0, "src=\"a.js\" type=\"text/javascript\"",
     "<script> inserting \"type\" attribute"},
    {"script other language", TagId::Script, "language=perl", 0, "language=\"perl\"",
     "<script> lacks \"type\" attribute"},
    {"script typed", TagId::Script, "type=text/tcl language=perl", 0, "type=\"text/tcl\" language=\"perl\"", ""},
    // verifyStyle
    {"style untyped", TagId::Style, "media=all", 0, "media=\"all\" type=\"text/css\"",
     "<style> inserting \"type\" attribute"},
    {"style empty type", TagId::Style, "type= media=all", 0, "type=\"text/css\" media=\"all\"",
     "<style> inserting \"type\" attribute"},
    {"style bare type", TagId::Style, "type", 0, "type=\"text/css\"", "<style> inserting \"type\" attribute"},
    {"style typed", TagId::Style, "type=text/x", 0, "type=\"text/x\"", ""},
    // verifyLink
    {"link style sheet", TagId::Link, "rel=StyleSheet href=a.css", 0,
     "rel=\"StyleSheet\" href=\"a.css\" type=\"text/css\"", "<link> inserting \"type\" attribute"},
    {"link typed style sheet", TagId::Link, "rel=stylesheet type=text/xsl href=a", 0,
     "rel=\"stylesheet\" type=\"text/xsl\" href=\"a\"", ""},
    {"link other", TagId::Link, "rel=next href=b", 0, "rel=\"next\" href=\"b\"", ""},
    // verifyForm, verifyMeta, verifyHtml, and an element with no verifier
    {"form without action", TagId::Form, "method=get", 0, "method=\"get\"", "<form> lacks \"action\" attribute"},
    {"form with action", TagId::Form, "action", 0, "action", ""},
    {"meta without content", TagId::Meta, "name=x", 0, "name=\"x\"", "<meta> lacks \"content\" attribute"},
    {"meta with content", TagId::Meta, "content=x", 0, "content=\"x\"", ""},
    {"html", TagId::Html, "lang=en width=1", 0, "lang=\"en\" width=\"1\"", "<html> proprietary attribute \"width\""},
    {"no verifier", TagId::P, "align=center width=1", 0, "align=\"center\" width=\"1\"",
     "<p> proprietary attribute \"width\""},
};
// clang-format on

class Verifier : public CheckFixture, public ::testing::WithParamInterface<VerifyCase> {};

// Builds an element from the row's attribute text, sends it through runVerifier, and compares what
// can change: the attributes, the messages, the advice bits and, on request, the version mask.
TEST_P(Verifier, Findings) {
    const VerifyCase& c = GetParam();
    apply(c.flags);
    Node* node = element(c.tag);
    std::string layout = c.attributes;
    // The header has no step because start moves at the end of the body. An empty layout skips the
    // loop, which gives the "bare" rows an element without attributes.
    for (std::size_t start = 0; start < layout.size();) {
        std::size_t end = layout.find(' ', start);
        // The last item has no space after it. Left at npos, end + 1 would wrap round to 0 and the
        // loop would start again from the first item without end.
        if (end == std::string::npos) end = layout.size();
        // For "src=a.png alt=A" the first pass has start 0 and end 9, giving "src=a.png"; the
        // second has start 10 and end 15, giving "alt=A"; start is then 16 and the loop ends.
        std::string item = layout.substr(start, end - start);
        // Only the first equals sign splits, so a later one would stay in the value. For "type="
        // eq is 4 and substr(5) starts right at the end of the string, which is allowed and gives
        // "".
        std::size_t eq = item.find('=');
        if (eq == std::string::npos)
            attribute(node, item.c_str(), nullptr);
        else
            attribute(node, item.substr(0, eq).c_str(), item.substr(eq + 1).c_str());
        // Steps over one space only. Two in a row would produce an empty item and add an attribute
        // with no name.
        start = end + 1;
    }
    // Goes through the dispatch by tag, not to a verifier by name. The plain attribute check is
    // part of the run: the <p> row has no verifier of its own and still gets its width reported.
    runVerifier(*doc, node);
    EXPECT_EQ(attributesOf(node), c.result);
    EXPECT_EQ(reports(), warningsAt(c.messages));
    // Checked in every row, so advice recorded without being expected fails too.
    EXPECT_EQ(doc->accessAdvice, c.accessAdvice);
    // Rows that leave versions at 0 say nothing about the mask, so a narrowing in one of them goes
    // unnoticed here.
    if (c.versions != 0) {
        EXPECT_EQ(doc->scanner->versions, c.versions);
    }
}

// Shares the prefix "Checks" with the Checker suite. The full names stay distinct because the
// suite class is part of them.
INSTANTIATE_TEST_SUITE_P(Checks, Verifier, ::testing::ValuesIn(kVerifyCases), ByLabel());

// Every tag's verifier identity reaches a verifier: the ten named ones add findings
// that the plain attribute check does not.
TEST_F(Checks, VerifierIdentities) {
    // Pairs a tag with the identity its dictionary entry must carry. A tag that gains a verifier
    // needs a row here and a higher count below.
    struct Row {
        TagId tag;
        VerifierId verifier;
    };
    // clang-format off
    const Row rows[] = {
        {TagId::Area, VerifierId::Area},     {TagId::Caption, VerifierId::Caption}, {TagId::Form, VerifierId::Form},
        {TagId::Html, VerifierId::Html},     {TagId::Img, VerifierId::Img},         {TagId::Link, VerifierId::Link},
        {TagId::Meta, VerifierId::Meta},     {TagId::Script, VerifierId::Script},   {TagId::Style, VerifierId::Style},
        {TagId::Table, VerifierId::Table},
    };
    // clang-format on
    int named = 0;
    // Tag ids are walked from 1 up to and including kBuiltinTagCount, so id 0 is left out and the
    // bound must be <=.
    for (int id = 1; id <= kBuiltinTagCount; ++id)
        if (tagById(id)->verifier != VerifierId::None) ++named;
    // The count and the rows work together: ten different tags are each shown to have a verifier,
    // and the total is ten, so no other built-in tag can have one.
    EXPECT_EQ(named, 10);
    for (const Row& r : rows) EXPECT_EQ(tagById(r.tag)->verifier, r.verifier);
}

}  // namespace
}  // namespace vorl
