// Attribute lists of start tags and character references in text and attribute values:
// what is read, what is repaired, what stays in the input, and every message.
#include "lib/scan/attribute_scan.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "lib/dict/attributes.h"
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

// --- Attribute lists ---------------------------------------------------------

struct AttributeCase {
    // Becomes part of the test name through ByLabel, so labels must stay distinct within the
    // table: googletest rejects duplicate parameter names.
    const char* label;
    std::string input;  // a start tag from its "<"
    // The list as describeAttributes writes it: the name, then the value between the quote marks
    // it is kept with, or the name alone if there is no value. An empty value that keeps its quote
    // shows as alt('), and a server block shows as its own markup.
    std::string attributes;
    // True only if the slash closes the tag. In "<br clear=all/>" it does, in "<a href=/x/>" it is
    // part of the URI, and in "<br / >" the space after it makes it a faulty attribute instead.
    bool selfClosing;
    // Normally empty, since the list ends with the ">" that it consumes. A "<" that cuts the tag
    // short is left in place: "<p class=a<b>" leaves "<b>".
    std::string rest;  // what the tokenizer reads next
    // Compared whole and in order, so an empty list demands that the input is read without a
    // message.
    std::vector<std::string> messages;
    // Has a default so that rows which need no option can stop after the messages.
    std::vector<OptionSetting> options = {};
};
// googletest finds this by argument-dependent lookup and then shows the label in a failure instead
// of a dump of the bytes, so it must stay in the namespace of the struct.
void PrintTo(const AttributeCase& c, std::ostream* os) { *os << c.label; }

// Ten line feeds in a quoted value that also holds a ">" are just enough to report a missing
// closing quote; nine are not. Must be defined before kAttributeCases, whose rows are built from
// it: objects in one source file are initialised in the order of their definitions.
const std::string kTenLines(10, '\n');

// clang-format off
const AttributeCase kAttributeCases[] = {
    // Values and their quotes.
    {"unquoted", "<td width=100>", "width=\"100\"", false, "", {}},
    {"single quoted", "<p align='left'>", "align='left'", false, "", {}},
    {"double quoted", "<p class=\"a b\">", "class=\"a b\"", false, "", {}},
    {"spaces around the equals sign", "<p class = \"x\" >z", "class=\"x\"", false, "z", {}},
    {"no value", "<option selected>", "selected", false, "", {}},
    {"empty double quoted value", "<img title=\"\">", "title", false, "", {}},
    {"empty single quoted value keeps its quote", "<img alt=''>", "alt(')", false, "", {}},
    {"several in document order", "<p id=a class='b' hidden title=\"c\">",
     "id=\"a\" class='b' hidden title=\"c\"", false, "", {}},
    {"names are lower-cased, values are not", "<P ALIGN=Center>", "align=\"Center\"", false, "", {}},
    {"names keep their case in XML", "<P ALIGN=Center>", "ALIGN=\"Center\"", false, "",
     {}, {{OptionId::InputXml, 1}}},
    {"XML names may start with an underscore", "<x _a='1'>", "_a='1'", false, "", {}, {{OptionId::InputXml, 1}}},
    {"quote inside a name", "<p class\"x\">", "", false, "",
     {"line 1 column 1 - Warning: <p> attribute with missing trailing quote mark"}},
    {"a quote as the equals sign", "<p class \"x\">", "class=\"x\"\"", false, "",
     {"line 1 column 1 - Warning: <p> unexpected or duplicate quote mark"}},
    {"quote right after a hyphen ends the name", "<p a-\"b\">", "a=\"b\"\"", false, "",
     {"line 1 column 1 - Warning: <p> unexpected or duplicate quote mark"}},

    // Self-closing tags.
    {"slash and greater-than", "<br/>", "", true, "", {}},
    {"slash after an unquoted value", "<br clear=all/>", "clear=\"all\"", true, "", {}},
    {"slash belongs to a URI value", "<a href=/x/>", "href=\"/x/\"", false, "", {}},
    {"slash right after a name", "<input checked/>", "checked", true, "", {}},
    {"slash and space", "<br / >", "", false, "",
     {"line 1 column 1 - Warning: <br> attribute \"/\" lacks value"}},

    // Stray characters where a name should be.
    {"stray equals sign", "<p =x>", "x", false, "",
     {"line 1 column 1 - Warning: <p> unexpected '=', expected attribute name"}},
    {"stray quote", "<p \"class=x>", "class=\"x\"", false, "",
     {"line 1 column 1 - Warning: <p> unexpected or duplicate quote mark"}},
    {"invalid name with a value", "<p 1a=x>", "", false, "",
     {"line 1 column 1 - Warning: <p> attribute name \"1a\" (value=\"x\") is invalid"}},
    {"invalid name without a value", "<p 1a>", "", false, "",
     {"line 1 column 1 - Warning: <p> attribute \"1a\" lacks value"}},
    {"underscore is no HTML name", "<x _a='1'>", "", false, "",
     {"line 1 column 1 - Warning: <x> attribute name \"_a\" (value=\"1\") is invalid"}},

    // Quotes and angle brackets inside unquoted values.
    {"quote inside an unquoted value", "<p class=a\"b>", "class=\"a\"b\"", false, "",
     {"line 1 column 1 - Warning: <p> unexpected or duplicate quote mark"}},
    {"quote ending an unquoted value", "<p class=a'>", "class=\"a'\"", false, "",
     {"line 1 column 1 - Warning: <p> unexpected or duplicate quote mark"}},
    {"less-than ends an unquoted value and the tag", "<p class=a<b>", "class=\"a\"", false, "<b>",
     {"line 1 column 1 - Warning: <p> missing '>' for end of tag"}},
    {"less-than where a name should be", "<p class=\"x\" <b>", "class=\"x\"", false, "<b>",
     {"line 1 column 1 - Warning: <p> missing '>' for end of tag"}},

    // The end of the input.
    {"end of input in a quoted value", "<p class=\"x", "class=\"x\"", false, "",
     {"line 1 column 12 - Warning: <p> end of file while parsing attributes"}},
    {"end of input after an equals sign", "<p title=", "title", false, "",
     {"line 1 column 10 - Warning: <p> end of file while parsing attributes"}},
    {"end of input where a name should be", "<p =", "", false, "",
     {"line 1 column 1 - Warning: <p> unexpected '=', expected attribute name",
      "line 1 column 5 - Warning: <p> end of file while parsing attributes"}},
    {"end of input after a name", "<p class", "class", false, "", {}},

    // White space inside quoted values.
    {"outer spaces are trimmed, inner runs collapse", "<p class=\" a   b \">", "class=\"a b\"", false, "", {}},
    {"title keeps its outer spaces", "<p title=\" a  b \">", "title=\" a b \"", false, "", {}},
    {"a value of only spaces is none", "<p class=\"   \">", "class", false, "", {}},
    {"line feeds become spaces", "<p title=\"a\nb\">", "title=\"a b\"", false, "", {}},
    {"line feed in a URI is dropped", "<a href=\"x\ny\">", "href=\"xy\"", false, "",
     {"line 1 column 1 - Warning: <a> discarding newline in URI reference"}},
    {"literal attributes keep white space", "<p class=\" a\n  b \">", "class=\" a\n  b \"", false, "", {},
     {{OptionId::LiteralAttributes, 1}}},
    {"backslash and line feed are a space", "<p class=\"a\\\nb\">", "class=\"a b\"", false, "", {}},
    {"backslash and line feed end an unquoted value", "<p class=a\\\nb>", "class=\"a\" b", false, "", {}},
    {"other backslashes are kept", "<p class=a\\b>", "class=\"a\\b\"", false, "", {}},

    // References in values.
    {"named reference in a value", "<a href=\"?a=1&amp;b=2\">", "href=\"?a=1&b=2\"", false, "", {}},
    {"numeric line feed becomes a space", "<p title=\"&#10;x\">", "title=\" x\"", false, "", {}},
    {"code point zero in a value is the replacement character", "<p title=\"a&#0;b\">", "title=\"a\xEF\xBF\xBD" "b\"",
     false, "",
     {"line 1 column 12 - Warning: numeric character reference \"&#0\" names a character that HTML and XML do not allow: replacing it by U+FFFD"}},
    {"a kept reference in a value of undecoded input", "<p title=\"a&copy;b\">",
     "title=\"a\xF4\x8F\xBF\xBD" "copy;b\"", false, "", {},
     {{OptionId::InputEncoding, static_cast<std::uint64_t>(CharEncoding::Raw)}}},
    {"unknown entity in a value", "<p title=\"a\n&foo;b\">", "title=\"a &foo;b\"", false, "",
     {"line 2 column 1 - Warning: unescaped & or unknown entity \"&foo\""}},

    // A closing quote that never came.
    {"value running into the markup", "<p title=\"x>" + kTenLines + "y\">", "title=\"x> y\"", false, "",
     {"line 1 column 1 - Error: missing quote mark for attribute value"}},
    {"ten are not enough", "<p title=\"x>" + std::string(9, '\n') + "y\">", "title=\"x> y\"", false, "", {}},
    {"no greater-than, no error", "<p title=\"x<" + kTenLines + "y\">", "title=\"x< y\"", false, "", {}},
    {"script attributes may hold markup", "<p onclick=\"x>" + kTenLines + "y\">", "onclick=\"x> y\"",
     false, "", {}},
    {"javascript URIs may hold markup", "<a href=\"javascript:x>" + std::string(11, '<') + "\">",
     "href=\"javascript:x><<<<<<<<<<<\"", false, "", {}},
    {"data islands may hold markup", "<p title=\"<xml >" + kTenLines + "\">", "title=\"<xml > \"", false, "",
     {}},
    {"literal attributes are never judged", "<p title=\"x>" + kTenLines + "y\">",
     "title=\"x>" + kTenLines + "y\"", false, "", {}, {{OptionId::LiteralAttributes, 1}}},

    // Values that start with "<".
    {"server expression as a value", "<a href=<%= url %>>", "href=\"<%= url %>\"", false, "", {}},
    {"angle value ends at white space", "<p title=<b c>", "title=\"<b\" c", false, "", {}},
    {"angle value ends before the tag end", "<p title=<b>>", "title=\"<b\"", false, ">", {}},
    {"angle value with a double-quoted string", "<p title=<b\"x\">>", "title='<b\"x\"'", false, ">", {}},
    {"angle value with a single-quoted string", "<p title=<b'x'>", "title=\"<b'x'\"", false, "", {}},
    {"greater-than inside an angle value string", "<p title=<b\"x>", "title=<b\"x", false, "",
     {"line 1 column 1 - Warning: <p> missing '>' for end of tag"}},
    {"end of input inside an angle value string", "<p title=<b\"x", "title=<b\"x", false, "",
     {"line 1 column 14 - Warning: <p> end of file while parsing attributes"}},

    // Server-page blocks in place of attributes.
    {"ASP block", "<p <%= x %> class=y>", "<%= x %> class=\"y\"", false, "", {}},
    {"PHP block", "<p <?php echo 1 ?>>", "<?php echo 1 ?>", false, "", {}},
    {"empty ASP block ends the list", "<p <%%> class=y>", "", false, " class=y>", {}},
    {"ASP block cut off by the end of input", "<p <% x", "<% x%>", false, "", {}},
};
// clang-format on

// Reads a start tag up to its attributes as the tokenizer does: the "<" and the name,
// the white space after it, then the token at the "<" becomes the tag being read.
class AttributeTest : public ReaderTest {
  protected:
    // The scanner's pointer is cleared before the node is freed, so it never refers to a dead
    // node. Both steps come before the base class teardown because they still use the scanner and
    // the document.
    void TearDown() override {
        scanner->token = nullptr;
        freeNode(*doc, token);
        ReaderTest::TearDown();
    }

    // Returns nothing because the fatal assertion in it needs a void function. The input must
    // stand at a "<" when this is called, and readList may only follow it, since that one writes
    // into the token made here.
    void readTagStart() {
        ASSERT_EQ(readChar(*input), static_cast<Char>('<'));
        // The tag name is gathered in the scanner's text buffer between textStart and textEnd.
        // Both ends must be set before newTagNode, which is given no name of its own.
        scanner->textStart = scanner->textLength;
        Char t = readChar(*input);
        while (isNameChar(t)) {
            // Tag names lose their capitals unless the input is XML, so the input "<P
            // ALIGN=Center>" is read as a p tag, the same as the small-letter form.
            addCharToText(*scanner, getOptionBool(*doc, OptionId::InputXml) ? t : toLower(t));
            t = readChar(*input);
        }
        // Only one white space character is used up. Anything else that ended the name goes back,
        // because readAttributes must see it: the ">" of "<td>" or the "/" of "<br/>" decides how
        // the list ends.
        if (!isWhite(t)) ungetChar(t, *input);
        scanner->textEnd = scanner->textLength;
        token = newTagNode(*doc, NodeKind::StartTag);
        // The scanner and the fixture now share one node. Messages about attributes name this tag,
        // as in "<p> unexpected or duplicate quote mark".
        scanner->token = token;
    }

    // Reads the attributes into the token, which owns them from then on.
    bool readList() {
        // Starts out false and is passed by reference, so a list without a closing slash reports
        // false even if readAttributes leaves it alone.
        bool selfClosing = false;
        token->attributes = readAttributes(*doc, selfClosing);
        return selfClosing;
    }

    // Null until readTagStart has made the node. The fixture frees it in TearDown, together with
    // the attributes that readList hung on it.
    Node* token = nullptr;
};

// Joins the start tag helpers with one row of the table as the parameter; each row runs as a test
// of its own with a new fixture.
class AttributeList : public AttributeTest, public ::testing::WithParamInterface<AttributeCase> {};

// Checks five results of one read: the list, the slash flag, what is left of the input, the
// messages and the dictionary entry of each named attribute.
TEST_P(AttributeList, ReadsRepairsAndReports) {
    const AttributeCase& c = GetParam();
    // Options come first because reading depends on them from the start: InputXml already decides
    // the case of the tag name in readTagStart, and InputEncoding concerns the input itself.
    setOptions(c.options);
    feed(c.input);
    readTagStart();
    const bool selfClosing = readList();

    EXPECT_EQ(describeAttributes(*doc, token->attributes), c.attributes);
    EXPECT_EQ(selfClosing, c.selfClosing);
    EXPECT_EQ(rest(), c.rest);
    EXPECT_EQ(reportLines(), c.messages);
    for (const AttrValue* a = token->attributes; a != nullptr; a = a->next) {
        // An entry may stand in the list without a name, and there is nothing to look up for it
        // then.
        if (a->name != nullptr) {
            // Every named entry must carry exactly what the dictionary returns for its final name,
            // after any lower-casing and repair. The two results are compared as they are,
            // whatever the lookup gives for a name it does not know.
            EXPECT_EQ(a->def, lookupAttribute(a->name)) << a->name;
        }
    }
}

// Without this the TEST_P body above would not run for any row. ByLabel turns the row's label into
// the last part of the test name.
INSTANTIATE_TEST_SUITE_P(AttributeScan, AttributeList, ::testing::ValuesIn(kAttributeCases), ByLabel());

// A tag cut off by the end of the input: the token being read now stands where the input
// ended (so do the warning and what the parser makes before the next token), while the
// tag keeps its own position.
TEST_F(AttributeTest, EndOfInputMovesTheScanPositionToTheEnd) {
    feed("<p\n  title=");
    readTagStart();
    readList();
    EXPECT_EQ(
        reportLines(),
        (std::vector<std::string>{"line 2 column 9 - Warning: <p> end of file while parsing attributes"}));
    EXPECT_EQ(doc->scanPosition.line, 2);
    EXPECT_EQ(doc->scanPosition.column, 9);
    EXPECT_EQ(token->line, 1);
    EXPECT_EQ(token->column, 1);
}

// A tag that a stray "<" cuts short must leave the next tag at the column of its "<",
// although two characters were given back.
struct CutShortCase {
    const char* label;
    // Must hold exactly two "<", the second being the one that cuts the tag short, because the
    // test finds the expected column from the last "<" in the string.
    const char* input;
};
// Shows the label in failure output, as for AttributeCase.
void PrintTo(const CutShortCase& c, std::ostream* os) { *os << c.label; }
// clang-format off
const CutShortCase kCutShortCases[] = {
    {"in an unquoted value", "<p class=a<b>"},
    {"where a name should be", "<p class=\"x\" <b>"},
};
// clang-format on

class TagCutShort : public AttributeTest, public ::testing::WithParamInterface<CutShortCase> {};

// Checks the column right after the list was read and again after two more characters, so that a
// wrong count is noticed whether it arises in giving characters back or in reading them again.
TEST_P(TagCutShort, NextTagKeepsItsColumn) {
    feed(GetParam().input);
    readTagStart();
    readList();
    // The lines are fetched but not compared here; the AttributeList table holds the same two
    // inputs and checks their warning.
    reportLines();
    // The next tag, from its "<".
    const auto lessThanColumn = static_cast<std::int32_t>(std::string_view(GetParam().input).rfind('<') + 1);
    // Columns count from 1 and name the character to be read next. In "<p class=a<b>" the last "<"
    // has index 10, so the column is 11; in the other row it has index 13, which gives 14.
    EXPECT_EQ(input->column, lessThanColumn);
    EXPECT_EQ(readChar(*input), static_cast<Char>('<'));
    EXPECT_EQ(readChar(*input), static_cast<Char>('b'));
    // The "<" and the "b" move the column on by one each, so for the first row it goes from 11 to
    // 13.
    EXPECT_EQ(input->column, lessThanColumn + 2);
}

// Runs TagCutShort once for each of the two inputs.
INSTANTIATE_TEST_SUITE_P(AttributeScan, TagCutShort, ::testing::ValuesIn(kCutShortCases), ByLabel());

// The first character must be an ASCII letter; after it digits, colons, hyphens, underscores and
// dots may follow. Null and the empty string count as badly formed, so callers need not test for
// them first.
TEST(AttributeNames, WellFormed) {
    EXPECT_TRUE(isWellFormedAttributeName("a"));
    EXPECT_TRUE(isWellFormedAttributeName("xml:lang"));
    EXPECT_TRUE(isWellFormedAttributeName("data-x_1.2"));
    EXPECT_FALSE(isWellFormedAttributeName(""));
    EXPECT_FALSE(isWellFormedAttributeName(nullptr));
    EXPECT_FALSE(isWellFormedAttributeName("1a"));
    // This check knows nothing of the document's options and refuses the underscore, although the
    // XML row "_a='1'" in kAttributeCases is read without a message.
    EXPECT_FALSE(isWellFormedAttributeName("_a"));
    EXPECT_FALSE(isWellFormedAttributeName("a\""));
    EXPECT_FALSE(isWellFormedAttributeName("a/"));
    // Two accented letters in UTF-8 around a plain "t": bytes above 127 are no letters here.
    EXPECT_FALSE(isWellFormedAttributeName("\xC3\xA9t\xC3\xA9"));
}

// The XML declaration reads its values with ASCII capitals lower-cased.
TEST_F(ReaderTest, FoldedValueForTheXmlDeclaration) {
    // The input begins where the attributes of the declaration would, so the name and value
    // readers are called directly, without a start tag or a token.
    feed("version='1.0' encoding=\"UTF-8\"?>");
    std::vector<std::string> read;
    for (int i = 0; i < 2; ++i) {
        // These three are results of the readers and start afresh for each attribute.
        bool selfClosing = false;
        Node* asp = nullptr;
        Node* php = nullptr;
        char* name = readAttributeName(*doc, selfClosing, asp, php);
        // A null name would mean that the list has ended. The assertion stops the test there,
        // before the name is put into a string.
        ASSERT_NE(name, nullptr);
        // Receives the quote mark as a character code, which is why it is cast back to char when
        // the result is put together.
        int quote = 0;
        // The third argument asks for lower-casing: "UTF-8" comes back as "utf-8", while "1.0" has
        // no letters to change. The ordinary start tag path keeps the case of values.
        char* value = readAttributeValue(*doc, name, true, selfClosing, quote);
        // A missing value would be a null pointer, which must not be added to a std::string, so it
        // counts as empty.
        read.push_back(std::string(name) + "=" + static_cast<char>(quote) + (value ? value : "") +
                       static_cast<char>(quote));
        // The name and the value both belong to the caller, which gives them back once they have
        // been copied into the result.
        release(name);
        release(value);
    }
    EXPECT_EQ(read, (std::vector<std::string>{"version='1.0'", "encoding=\"utf-8\""}));
    // Reading stops before the end of the declaration: the "?" directly after the closing quote is
    // not used up.
    EXPECT_EQ(rest(), "?>");
    EXPECT_TRUE(reportLines().empty());
}

// --- References ---------------------------------------------------------------

struct ReferenceCase {
    const char* label;
    std::string input;  // text before the first "&" is read as plain text first
    // The bytes F4 8F BF BD seen in several rows are U+10FFFD in UTF-8, the mark for the "&" of a
    // kept reference. Where a letter from a to f follows, the literal is split in two, because a
    // hexadecimal escape would otherwise swallow the letter, as with the "c" of "copy;".
    std::string text;   // the text buffer afterwards
    // Shows where the reference was taken to end: "&lt<" leaves the second "<", and "&amp x"
    // leaves the space as well as the "x".
    std::string rest;
    std::vector<std::string> messages;
    // Matters for the no-break space: preformatted text gets an ordinary space, while the default
    // mode keeps U+00A0.
    TokenMode mode = TokenMode::Collapse;
    std::vector<OptionSetting> options = {};
    // Only a named reference that is resolved or kept changes the versions. Numeric ones, unknown
    // names and a name above 255 without its semicolon leave the mask as it was, hence the
    // default.
    VersionMask versions = VersionsAllHtml;
    // Becomes 64 for numeric codes from 128 to 159, whether they are replaced, like 150, or
    // dropped, like 129. Other forbidden characters turn into U+FFFD with a warning but set no
    // bit.
    unsigned charAdvice = 0;
};
// Shows the label in failure output instead of the bytes of the row.
void PrintTo(const ReferenceCase& c, std::ostream* os) { *os << c.label; }

// clang-format off
const ReferenceCase kReferenceCases[] = {
    // Named references.
    {"named", "&amp;", "&", "", {}, TokenMode::Collapse, {}, 0x1FFF | VersionsProprietary},
    {"named without semicolon", "&amp x", "&", " x",
     {"line 1 column 1 - Warning: entity \"&amp\" doesn't end in ';'"}, TokenMode::Collapse, {},
     0x1FFF | VersionsProprietary},
    {"named above 255", "&hellip;", "\xE2\x80\xA6", "", {}, TokenMode::Collapse, {},
     VersionsFromHtml40 | VersionsProprietary},
    {"named above 255 without semicolon", "&hellip x", "&hellip", " x",
     {"line 1 column 1 - Warning: unescaped & or unknown entity \"&hellip\""}},
    {"unknown name", "&bogus;x", "&bogus;", "x",
     {"line 1 column 1 - Warning: unescaped & or unknown entity \"&bogus\""}},
    {"names are case-sensitive", "&AMP;", "&AMP;", "",
     {"line 1 column 1 - Warning: unescaped & or unknown entity \"&AMP\""}},
    {"ampersand alone", "& x", "&", " x",
     {"line 1 column 1 - Warning: unescaped & which should be written as &amp;"}},
    {"ampersand and semicolon", "&;x", "&;", "x",
     {"line 1 column 1 - Warning: unescaped & which should be written as &amp;"}},
    {"placed at the ampersand", "ab\n  &bogus", "ab\n  &bogus", "",
     {"line 2 column 3 - Warning: unescaped & or unknown entity \"&bogus\""}},
    {"ampersand kept in reference form", "&amp;", "&amp;", "", {}, TokenMode::Collapse,
     {{OptionId::QuoteAmpersand, 0}}, 0x1FFF | VersionsProprietary},
    {"other characters end the name", "&lt<", "<", "<",
     {"line 1 column 1 - Warning: entity \"&lt\" doesn't end in ';'"}, TokenMode::Collapse, {},
     0x1FFF | VersionsProprietary},

    // The no-break space.
    {"no-break space", "&nbsp;", "\xC2\xA0", "", {}, TokenMode::Collapse, {}, 0x1FFF | VersionsProprietary},
    {"no-break space in preformatted text", "&nbsp;", " ", "", {}, TokenMode::Preformatted, {},
     0x1FFF | VersionsProprietary},

    // &apos; belongs to XML and XHTML.
    {"apos in HTML", "&apos;", "'", "", {"line 1 column 1 - Warning: named entity &apos; only defined in XML/XHTML"},
     TokenMode::Collapse, {}, VersionsFromHtml40 | VersionsProprietary},
    {"apos for XHTML output", "&apos;", "'", "", {}, TokenMode::Collapse, {{OptionId::OutputXhtml, 1}},
     VersionsFromHtml40 | VersionsProprietary},
    {"apos for XML output", "&apos;", "'", "", {}, TokenMode::Collapse, {{OptionId::OutputXml, 1}},
     VersionsFromHtml40 | VersionsProprietary},

    // Numeric references.
    {"decimal", "&#65;", "A", "", {}},
    {"hexadecimal", "&#x41;", "A", "", {}},
    {"hexadecimal capital X", "&#X41;", "A", "", {}},
    {"capital X is no hexadecimal marker in XML", "&#X41;", "&#X41;", "",
     {"line 1 column 1 - Warning: unescaped & or unknown entity \"&#X41\""}, TokenMode::Collapse,
     {{OptionId::InputXml, 1}}},
    {"decimal without semicolon", "&#65 ", "A", " ",
     {"line 1 column 1 - Warning: entity \"&#65\" doesn't end in ';'"}},
    {"digits stop at a letter", "&#65x;", "A", "", {}},
    {"above 255", "&#8211;", "\xE2\x80\x93", "", {}},
    {"above 255 without semicolon", "&#8211 ", "&#8211", " ",
     {"line 1 column 1 - Warning: unescaped & or unknown entity \"&#8211\""}},
    {"beyond Unicode", "&#99999999999;", "\xEF\xBF\xBD", "",
     {"line 1 column 1 - Warning: numeric character reference \"&#99999999999\" names a character that HTML and XML do not allow: replacing it by U+FFFD"}},
    {"hash without digits", "&#;", "&#;", "",
     {"line 1 column 1 - Warning: unescaped & or unknown entity \"&#\""}},
    {"hexadecimal marker without digits", "&#x ", "&#x", " ",
     {"line 1 column 1 - Warning: unescaped & or unknown entity \"&#x\""}},
    // What no document may hold becomes the replacement character.
    {"code point zero", "&#0;", "\xEF\xBF\xBD", "", {"line 1 column 1 - Warning: numeric character reference \"&#0\" names a character that HTML and XML do not allow: replacing it by U+FFFD"}},
    {"a control character", "&#x1B;", "\xEF\xBF\xBD", "",
     {"line 1 column 1 - Warning: numeric character reference \"&#x1B\" names a character that HTML and XML do not allow: replacing it by U+FFFD"}},
    {"a surrogate", "&#xDFFF;", "\xEF\xBF\xBD", "",
     {"line 1 column 1 - Warning: numeric character reference \"&#xDFFF\" names a character that HTML and XML do not allow: replacing it by U+FFFD"}},
    {"U+FFFF", "&#65535;", "\xEF\xBF\xBD", "", {"line 1 column 1 - Warning: numeric character reference \"&#65535\" names a character that HTML and XML do not allow: replacing it by U+FFFD"}},
    {"a tab is a character", "&#9;", "\t", "", {}},
    {"a carriage return is a character", "&#13;", "\r", "", {}},

    // 128 to 159 are Windows-1252 codes, not characters.
    {"Windows-1252 code replaced", "&#150;", "\xE2\x80\x93", "",
     {"line 1 column 1 - Warning: replacing invalid numeric character reference 150"}, TokenMode::Collapse, {},
     VersionsAllHtml, 64},
    {"Windows-1252 code without semicolon", "&#x96 ", "\xE2\x80\x93", " ",
     {"line 1 column 1 - Warning: numeric character reference \"&#x96\" doesn't end in ';'",
      "line 1 column 1 - Warning: replacing invalid numeric character reference 150"},
     TokenMode::Collapse, {}, VersionsAllHtml, 64},
    {"code without a Windows-1252 character", "&#129;", "", "",
     {"line 1 column 1 - Warning: discarding invalid numeric character reference 129"}, TokenMode::Collapse, {},
     VersionsAllHtml, 64},

    // Numeric references that are not read at all.
    {"numeric references switched off", "&#65;", "&", "#65;", {}, TokenMode::Collapse, {{OptionId::Ncr, 0}}},
    // Undecoded input holds no characters above 127: references to them are kept as
    // written, behind the mark that stands for their "&".
    {"Big5 input resolves a reference below 128", "&#65;", "A", "", {}, TokenMode::Collapse,
     {{OptionId::InputEncoding, static_cast<std::uint64_t>(CharEncoding::Big5)}}},
    {"Shift_JIS input keeps a numeric reference", "&#169;", "\xF4\x8F\xBF\xBD#169;", "", {}, TokenMode::Collapse,
     {{OptionId::InputEncoding, static_cast<std::uint64_t>(CharEncoding::ShiftJis)}}},
    {"ISO-2022 input keeps a hexadecimal reference", "&#xA9;", "\xF4\x8F\xBF\xBD#xA9;", "", {}, TokenMode::Collapse,
     {{OptionId::InputEncoding, static_cast<std::uint64_t>(CharEncoding::Iso2022)}}},
    {"raw input keeps a named reference and its versions", "&hellip;", "\xF4\x8F\xBF\xBDhellip;", "", {},
     TokenMode::Collapse, {{OptionId::InputEncoding, static_cast<std::uint64_t>(CharEncoding::Raw)}},
     VersionsFromHtml40 | VersionsProprietary},
    {"a kept reference gets its semicolon", "&copy x", "\xF4\x8F\xBF\xBD" "copy;", " x",
     {"line 1 column 1 - Warning: entity \"&copy\" doesn't end in ';'"}, TokenMode::Collapse,
     {{OptionId::InputEncoding, static_cast<std::uint64_t>(CharEncoding::Raw)}}, 0x1FFF | VersionsProprietary},
    {"a kept number that letters follow is written in decimal", "&#xA9zz;", "\xF4\x8F\xBF\xBD#169;", "", {},
     TokenMode::Collapse, {{OptionId::InputEncoding, static_cast<std::uint64_t>(CharEncoding::Raw)}}},
    {"a Windows-1252 code is kept as a reference to its character", "&#150;", "\xF4\x8F\xBF\xBD#8211;", "",
     {"line 1 column 1 - Warning: replacing invalid numeric character reference 150"}, TokenMode::Collapse,
     {{OptionId::InputEncoding, static_cast<std::uint64_t>(CharEncoding::Big5)}}, VersionsAllHtml, 64},
    {"a forbidden character is kept as a reference to the replacement character", "&#1;",
     "\xF4\x8F\xBF\xBD#65533;", "", {"line 1 column 1 - Warning: numeric character reference \"&#1\" names a character that HTML and XML do not allow: replacing it by U+FFFD"},
     TokenMode::Collapse, {{OptionId::InputEncoding, static_cast<std::uint64_t>(CharEncoding::Raw)}}},
    {"a no-break space in preformatted undecoded text is a space", "&nbsp;", " ", "", {},
     TokenMode::Preformatted, {{OptionId::InputEncoding, static_cast<std::uint64_t>(CharEncoding::Raw)}},
     0x1FFF | VersionsProprietary},

    // The end of the input.
    {"end of input after the name", "&amp", "&", "", {"line 1 column 1 - Warning: entity \"&amp\" doesn't end in ';'"},
     TokenMode::Collapse, {}, 0x1FFF | VersionsProprietary},
    {"end of input after the ampersand", "&", "&", "",
     {"line 1 column 1 - Warning: unescaped & which should be written as &amp;"}},
    {"end of input after the hash", "&#", "&#", "",
     {"line 1 column 1 - Warning: unescaped & or unknown entity \"&#\""}},
};
// clang-format on

class Reference : public ReaderTest, public ::testing::WithParamInterface<ReferenceCase> {};

// Starts each row in the state resolveReference expects, with the "&" already in the text buffer
// and the rest of the reference still unread.
TEST_P(Reference, ResolvesInTheBuffer) {
    const ReferenceCase& c = GetParam();
    setOptions(c.options);
    feed(c.input);
    // Reads up to and including the first "&": in "ab\n  &bogus" it has index 5, so six characters
    // go into the buffer. A row must contain an "&", since the count would otherwise wrap round to
    // 0.
    readIntoBuffer(c.input.find('&') + 1);
    // A position that no row's input reaches. A message placed at 7, 9 instead of at the "&" would
    // therefore show up, and so would a call that changed the position and did not put it back.
    doc->scanPosition = {7, 9};

    resolveReference(*doc, c.mode);

    // Compares the buffer from its beginning, so text before the "&" must have stayed untouched
    // when the reference was replaced.
    EXPECT_EQ(bufferText(), c.text);
    EXPECT_EQ(rest(), c.rest);
    EXPECT_EQ(reportLines(), c.messages);
    EXPECT_EQ(scanner->versions, c.versions);
    EXPECT_EQ(doc->charAdvice, c.charAdvice);
    // The token being read keeps its position.
    EXPECT_EQ(doc->scanPosition.line, 7);
    EXPECT_EQ(doc->scanPosition.column, 9);
}

// Turns each row of kReferenceCases into a test of its own, named by its label.
INSTANTIATE_TEST_SUITE_P(AttributeScan, Reference, ::testing::ValuesIn(kReferenceCases), ByLabel());

// The same input brings a warning in the row "apos in HTML". Here no output option is set; the
// flag alone is enough to silence it.
TEST_F(ReaderTest, ApostropheAfterXhtmlEvidence) {
    feed("&apos;");
    readIntoBuffer(1);
    // Set before the reference is resolved, since that call decides whether to warn.
    scanner->xhtmlSeen = true;
    resolveReference(*doc, TokenMode::Collapse);
    EXPECT_EQ(bufferText(), "'");
    EXPECT_TRUE(reportLines().empty());
}

// Checks the return value, which the table test ignores. One document holds three references in a
// row, so the buffer and the messages build up over the calls.
TEST_F(ReaderTest, ResolvedCharacterIsReturned) {
    feed("&#10;&bogus;&#129;");
    // Each call takes only the next "&". It relies on the previous resolveReference having read
    // its reference through to the semicolon.
    readIntoBuffer(1);
    EXPECT_EQ(resolveReference(*doc, TokenMode::Collapse), static_cast<Char>('\n'));
    readIntoBuffer(1);
    // EndOfInput here means that no character was resolved, not that the input is used up: a third
    // reference still follows.
    EXPECT_EQ(resolveReference(*doc, TokenMode::Collapse), EndOfInput);
    readIntoBuffer(1);
    // A discarded reference returns the same value as an unknown one. The buffer tells them apart,
    // since "&bogus;" stays as text and "&#129;" leaves nothing behind.
    EXPECT_EQ(resolveReference(*doc, TokenMode::Collapse), EndOfInput);
    EXPECT_EQ(bufferText(), "\n&bogus;");
    // "&#10;" fills columns 1 to 5 and "&bogus;" columns 6 to 12, which puts the last "&" at
    // column 13. The line feed that was resolved does not count as a new line of input.
    EXPECT_EQ(reportLines(),
              (std::vector<std::string>{
                  "line 1 column 6 - Warning: unescaped & or unknown entity \"&bogus\"",
                  "line 1 column 13 - Warning: discarding invalid numeric character reference 129"}));
}

}  // namespace
}  // namespace vorl
