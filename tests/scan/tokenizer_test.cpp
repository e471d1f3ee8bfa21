// The tokenizer: input text and token mode in, the token stream (kind, name, text,
// attributes, flags, position) and every message out.
#include "lib/scan/tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/dict/tags.h"
#include "lib/dict/versions.h"
#include "lib/io/char_class.h"
#include "lib/parse/inline_stack.h"
#include "tests/scan/token_fixture.h"
#include "tests/support/case_names.h"

namespace vorl {
namespace {

using testing_support::ByLabel;
using testing_support::OptionSetting;
using testing_support::TokenizerTest;

// Feeds short pieces of markup to the tokenizer and compares the tokens it returns, and the
// messages it reports, with expected strings. Each row of the tables becomes one parameterized
// test: options are set, the input is fed, the stream is read to its end, and the messages are
// read last because reading the tokens produces them. Raw text has its own row type, since the
// scanner must be told between two calls which element is open. The fixture tests after the tables
// cover state that lasts across calls, which they reach through the shared doc and scanner. The
// XML character classes are tested without a fixture.
constexpr TokenMode kTrim = TokenMode::TrimLeading;
// Unlike kTrim, this mode keeps one space of a leading run, and it keeps a trailing space before
// an end tag: "a b </p>" gives 'a b ' here but 'a b' in kTrim. Before a start tag kTrim keeps the
// space too.
constexpr TokenMode kCollapse = TokenMode::Collapse;
// Spaces and line ends stay as they are, but the text is still changed in two ways: references are
// resolved, and a no-break space, typed or referenced, becomes a plain space.
constexpr TokenMode kPre = TokenMode::Preformatted;
// References stay unresolved and only an end tag stops the text. In "a<b>&lt;<!--c--></p>" the
// first 16 characters are one text token and the end tag follows at column 17.
constexpr TokenMode kLiteral = TokenMode::Literal;

// One row of the tables below. The last two members have defaults so that most rows can leave them
// out; as the rows are filled by position, a row that names an encoding must also give its
// options, if only as {}.
struct TokenCase {
    // Passed to ByLabel() to name the case. GoogleTest wants distinct names within one
    // instantiation, so a label must not be repeated in the same table.
    const char* label;
    // Rows fill this from a string literal, so the input would stop at an embedded NUL. A literal
    // is split where a letter after a hex escape would be read as part of it: "\xA0" "b" is two
    // characters, while "\xA0b" would be one escape.
    std::string input;
    TokenMode mode;
    // One string per token: kind, name, quoted text, attributes in braces, flags such as closed or
    // newline, then @line:column. The texts are UTF-8 whatever the input encoding, so the Latin-1
    // byte A0 is expected as C2 A0. An empty list means that the input must give no token, as for
    // "<?target data" with its end cut off.
    std::vector<std::string> tokens;
    // The complete list in the order of reporting. An empty list is a check as well: the row fails
    // if the tokenizer reports anything.
    std::vector<std::string> messages;
    std::vector<OptionSetting> options = {};
    // Decides how bytes beyond ASCII are read. The bytes C3 A9 are one letter in UTF-8 but two
    // characters in Latin-1, so rows with UTF-8 input have to say so.
    CharEncoding encoding = CharEncoding::Latin1;
};

// TokenizerTest is already a GoogleTest fixture, so only the parameter interface is added;
// deriving from TestWithParam as well would bring in a second Test base. GoogleTest builds a new
// fixture object for each row, so rows do not depend on their order.
class Tokens : public TokenizerTest, public ::testing::WithParamInterface<TokenCase> {};

// Runs one row from input to messages. For "  &amp;  x" in kTrim the two leading spaces are
// dropped, the reference ends the trimming, and the two spaces after it collapse to one, which
// gives the single token 'x' preceded by '& ' at column 3, with no message.
TEST_P(Tokens, StreamAndMessages) {
    const TokenCase& c = GetParam();
    setOptions(c.options);
    feed(c.input, c.encoding);
    // Reads up to the end of the stream, so a surplus token fails the row just as a missing one
    // does. This has to come before the messages are compared, because they arise while the tokens
    // are read.
    EXPECT_EQ(allTokens(c.mode), c.tokens);
    // EXPECT rather than ASSERT above lets this comparison run even when the tokens differ, so one
    // failing run shows both lists.
    EXPECT_EQ(reportLines(), c.messages);
}

// --- Text and white space -------------------------------------------------------

// clang-format off
const TokenCase kTextCases[] = {
    {"trim leading drops leading space and collapses runs", "   a  b", kTrim, {"Text 'a b' @1:4"}, {}},
    {"collapse keeps one leading space", " a  b", kCollapse, {"Text ' a b' @1:1"}, {}},
    {"preformatted keeps every space", " a  b", kPre, {"Text ' a  b' @1:1"}, {}},
    {"literal keeps every space", " a \n\n b", kLiteral, {"Text ' a \n\n b' @1:1"}, {}},
    {"collapse turns line ends into spaces", "a\nb\n\n\fc", kCollapse, {"Text 'a b c' @1:1"}, {}},
    {"trim leading turns line ends into spaces", "a\n\nb", kTrim, {"Text 'a b' @1:1"}, {}},
    {"preformatted keeps line ends", "a\n\nb", kPre, {"Text 'a\n\nb' @1:1"}, {}},
    {"a form feed counts as white space", "a\f b", kCollapse, {"Text 'a b' @1:1"}, {}},
    {"a tab arrives as spaces", "a\tb", kCollapse, {"Text 'a b' @1:1"}, {}},
    {"a tab arrives as spaces kept in preformatted text", "a\tb", kPre, {"Text 'a       b' @1:1"}, {}},
    {"trimmed leading lines move the token", "\n\n  x y", kTrim, {"Text 'x y' @3:3"}, {}},
    {"collapsed text keeps the position of its first character", "ab\n  cd", kCollapse,
     {"Text 'ab cd' @1:1"}, {}},
    {"white space only in trim leading gives nothing", "  \n ", kTrim, {}, {}},
    {"white space only in collapse gives one space", "  \n ", kCollapse, {"Text ' ' @1:1"}, {}},
    {"trim leading drops one trailing space at the end", "a ", kTrim, {"Text 'a' @1:1"}, {}},
    {"collapse keeps the trailing space at the end", "a ", kCollapse, {"Text 'a ' @1:1"}, {}},
    {"trim leading drops one trailing space before an end tag", "a b </p>", kTrim,
     {"Text 'a b' @1:1", "End p @1:5"}, {}},
    {"collapse keeps the trailing space before an end tag", "a b </p>", kCollapse,
     {"Text 'a b ' @1:1", "End p @1:5"}, {}},
    {"trim leading keeps the trailing space before a start tag", "a <b>", kTrim,
     {"Text 'a ' @1:1", "Start b @1:3"}, {}},
    {"no-break space becomes a space in preformatted text", "a\xA0" "b", kPre, {"Text 'a b' @1:1"}, {}},
    {"no-break space stays in other text", "a\xA0" "b", kCollapse, {"Text 'a\xC2\xA0" "b' @1:1"}, {}},
    {"a referenced no-break space becomes a space in preformatted text", "a&nbsp;b", kPre,
     {"Text 'a b' @1:1"}, {}},
    {"references are resolved", "a&amp;b&lt;&#65;", kCollapse, {"Text 'a&b<A' @1:1"}, {}},
    {"references are not resolved in literal text", "a&lt;b", kLiteral, {"Text 'a&lt;b' @1:1"}, {}},
    {"reference warnings stand at the ampersand", "ab &foo; c", kCollapse, {"Text 'ab &foo; c' @1:1"},
     {"line 1 column 4 - Warning: unescaped & or unknown entity \"&foo\""}},
    {"a reference ends leading white space trimming", "  &amp;  x", kTrim, {"Text '& x' @1:3"}, {}},
    {"UTF-8 text goes into the buffer as it is", "\xC3\xA9t\xC3\xA9  x", kCollapse,
     {"Text '\xC3\xA9t\xC3\xA9 x' @1:1"}, {}, {}, CharEncoding::Utf8},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Text, Tokens, ::testing::ValuesIn(kTextCases), ByLabel());

// --- What follows a "<" -----------------------------------------------------------

// clang-format off
const TokenCase kLessThanCases[] = {
    {"less-than and a digit is text", "x<3", kCollapse, {"Text 'x<3' @1:1"}, {}},
    {"less-than and a letter opens a tag", "x<y", kCollapse, {"Text 'x' @1:1", "Start y @1:2"},
     {"line 1 column 2 - Error: <y> is not recognized!"}},
    {"end tag opener and a digit is text", "x</3", kCollapse, {"Text 'x</3' @1:1"}, {}},
    {"less-than before a reference", "a<&amp;", kCollapse, {"Text 'a<&' @1:1"}, {}},
    {"less-than and white space", "a <  b", kCollapse, {"Text 'a < b' @1:1"}, {}},
    {"less-than before a line end collapses it", "a<\nb", kCollapse, {"Text 'a< b' @1:1"}, {}},
    {"less-than ending the input is text", "a<", kCollapse, {"Text 'a<' @1:1"}, {}},
    {"end tag opener ending the input is text", "a</", kCollapse, {"Text 'a</' @1:1"}, {}},
    {"a second less-than may open a tag", "x<<b>y", kCollapse, {"Text 'x<' @1:1", "Start b @1:3", "Text 'y' @1:6"},
     {}},
    {"a less-than after an end tag opener may open a tag", "x</<b>", kCollapse,
     {"Text 'x</' @1:1", "Start b @1:4"}, {}},
    {"literal text only knows end tags", "a<b>&lt;<!--c--></p>", kLiteral,
     {"Text 'a<b>&lt;<!--c-->' @1:1", "End p @1:17"}, {}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(LessThan, Tokens, ::testing::ValuesIn(kLessThanCases), ByLabel());

// --- Start and end tags -----------------------------------------------------------

// clang-format off
const TokenCase kTagCases[] = {
    {"names are lower-cased in HTML", "<P ALIGN=center>", kCollapse, {"Start p {align=\"center\"} @1:1"}, {}},
    {"names keep their case in XML", "<P ALIGN=center>", kCollapse, {"Start P {ALIGN=\"center\"} @1:1"}, {},
     {{OptionId::InputXml, 1}}},
    {"XML names take letters beyond ASCII", "<a\xC3\xA9" "b>", kCollapse, {"Start a\xC3\xA9" "b @1:1"}, {},
     {{OptionId::InputXml, 1}}, CharEncoding::Utf8},
    {"HTML names stop at letters beyond ASCII", "<a\xC3\xA9" "b>", kCollapse, {"Start a {b} @1:1"}, {},
     {}, CharEncoding::Utf8},
    {"attributes keep their quotes", "<a href=\"x\" title='y' name=z>", kCollapse,
     {"Start a {href=\"x\" title='y' name=\"z\"} @1:1"}, {}},
    {"self-closing tag", "<br/>", kCollapse, {"Empty br @1:1"}, {}},
    {"self-closing tag with attributes", "<img src=\"a\" />", kCollapse, {"Empty img {src=\"a\"} @1:1"}, {}},
    {"a line end after a tag that needs an end tag is eaten", "<p>\nx", kCollapse,
     {"Start p @1:1", "Text 'x' @2:1"}, {}},
    {"a line end after br is eaten", "<br>\nx", kPre, {"Start br @1:1", "Text 'x' @2:1"}, {}},
    {"a line end after hr is eaten in preformatted text too", "<hr>\nx", kPre, {"Start hr @1:1", "Text 'x' @2:1"},
     {}},
    {"a line end after b stays in preformatted text", "<b>\nx", kPre, {"Start b @1:1", "Text '\nx' @1:4"}, {}},
    {"a line end after an empty element stays", "<img>\nx", kCollapse, {"Start img @1:1", "Text ' x' @1:6"}, {}},
    {"only one line end is eaten", "<p>\n\nx", kPre, {"Start p @1:1", "Text '\n\nx' @1:4"}, {}},
    {"other white space after a tag is text", "<p> x", kCollapse, {"Start p @1:1", "Text ' x' @1:4"}, {}},
    {"text before a tag comes first", "ab<p>c", kCollapse, {"Text 'ab' @1:1", "Start p @1:3", "Text 'c' @1:6"}, {}},
    {"text before an end tag comes first", "ab</p>c", kCollapse,
     {"Text 'ab' @1:1", "End p @1:3", "Text 'c' @1:7"}, {}},
    {"end tags are lower-cased and ignore what follows the name", "</P class=x>y", kCollapse,
     {"End p @1:1", "Text 'y' @1:13"}, {}},
    {"end tag names keep their case in XML", "</Foo>", kCollapse, {"End Foo @1:1"}, {}, {{OptionId::InputXml, 1}}},
    {"end tag cut off by the end of the input gives nothing", "a</p", kCollapse, {"Text 'a' @1:1"}, {}},
    {"end tag cut off inside what follows the name", "</p x", kCollapse, {}, {}},
    {"start tag cut off by the end of the input", "<b", kCollapse, {"Start b @1:1"}, {}},
    {"tags on later lines", "a\n<p>\n</p>", kCollapse, {"Text 'a ' @1:1", "Start p @2:1", "End p @3:1"}, {}},
    {"unknown element", "<foo>x", kCollapse, {"Start foo @1:1", "Text 'x' @1:6"},
     {"line 1 column 1 - Error: <foo> is not recognized!"}},
    {"every element is known in XML", "<foo>", kCollapse, {"Start foo @1:1"}, {}, {{OptionId::InputXml, 1}}},
    {"proprietary element", "x <blink>", kCollapse, {"Text 'x ' @1:1", "Start blink @1:3"},
     {"line 1 column 3 - Warning: <blink> is not approved by W3C"}},
    {"nobr is proprietary", "<nobr>", kCollapse, {"Start nobr @1:1"},
     {"line 1 column 1 - Warning: <nobr> is not approved by W3C"}},
    {"nobr and wbr pass quietly when cleaning", "<nobr><wbr>", kCollapse, {"Start nobr @1:1", "Start wbr @1:7"}, {},
     {{OptionId::Clean, 1}}},
    {"other proprietary elements warn when cleaning too", "<blink>", kCollapse, {"Start blink @1:1"},
     {"line 1 column 1 - Warning: <blink> is not approved by W3C"}, {{OptionId::Clean, 1}}},
    {"proprietary elements pass in XML", "<blink>", kCollapse, {"Start blink @1:1"}, {}, {{OptionId::InputXml, 1}}},
    {"repeated attributes are repaired in known elements", "<p id=a id=b>", kCollapse, {"Start p {id=\"b\"} @1:1"},
     {"line 1 column 1 - Warning: <p> dropping value \"a\" for repeated attribute \"id\""}},
    {"repeated attributes are repaired in proprietary elements", "<blink id=a id=b>", kCollapse,
     {"Start blink {id=\"b\"} @1:1"},
     {"line 1 column 1 - Warning: <blink> is not approved by W3C",
      "line 1 column 1 - Warning: <blink> dropping value \"a\" for repeated attribute \"id\""}},
    {"repeated attributes stay in unknown elements", "<foo id=a id=b>", kCollapse,
     {"Start foo {id=\"a\" id=\"b\"} @1:1"}, {"line 1 column 1 - Error: <foo> is not recognized!"}},
    {"repeated attributes stay in XML", "<p id=a id=b>", kCollapse, {"Start p {id=\"a\" id=\"b\"} @1:1"}, {},
     {{OptionId::InputXml, 1}}},
    {"attribute warnings name the tag being read", "<p>x<b =y>", kCollapse,
     {"Start p @1:1", "Text 'x' @1:4", "Start b {y} @1:5"},
     {"line 1 column 5 - Warning: <b> unexpected '=', expected attribute name"}},
    {"a tag cut short by a less-than", "<b class=x<i>", kCollapse, {"Start b {class=\"x\"} @1:1", "Start i @1:11"},
     {"line 1 column 1 - Warning: <b> missing '>' for end of tag"}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Tags, Tokens, ::testing::ValuesIn(kTagCases), ByLabel());

// --- Comments -----------------------------------------------------------------------

// clang-format off
const TokenCase kCommentCases[] = {
    {"comment", "<!--x y-->", kCollapse, {"Comment 'x y' @1:1"}, {}},
    {"empty comment", "<!---->", kCollapse, {"Comment '' @1:1"}, {}},
    {"comment keeps its line ends", "<!--a\n\nb-->", kCollapse, {"Comment 'a\n\nb' @1:1"}, {}},
    {"a line feed after a comment is eaten", "<!--x-->\ny", kCollapse, {"Comment 'x' newline @1:1", "Text 'y' @2:1"},
     {}},
    {"anything else after a comment stays", "<!--x--> y", kCollapse, {"Comment 'x' @1:1", "Text ' y' @1:9"}, {}},
    {"single hyphens inside", "<!--a-b- -->", kCollapse, {"Comment 'a-b- ' @1:1"}, {}},
    {"interior double hyphen is repaired", "<!--a--b-->", kCollapse, {"Comment 'a==b' @1:6"},
     {"line 1 column 6 - Warning: adjacent hyphens within comment"}},
    {"interior double hyphen without repair", "<!--a--b-->", kCollapse, {"Comment 'a-=b' @1:6"},
     {"line 1 column 6 - Warning: adjacent hyphens within comment"}, {{OptionId::FixBadComments, 0}}},
    {"a run of hyphens inside", "<!--a---b-->", kCollapse, {"Comment 'a===b' @1:6"},
     {"line 1 column 6 - Warning: adjacent hyphens within comment"}},
    {"a run of hyphens inside without repair", "<!--a---b-->", kCollapse, {"Comment 'a--=b' @1:6"},
     {"line 1 column 6 - Warning: adjacent hyphens within comment"}, {{OptionId::FixBadComments, 0}}},
    {"one warning for several interior pairs", "<!--a--b--c-->", kCollapse, {"Comment 'a==b==c' @1:6"},
     {"line 1 column 6 - Warning: adjacent hyphens within comment"}},
    {"an interior pair before a line end", "<!--a--\nb-->", kCollapse, {"Comment 'a==\nb' @1:6"},
     {"line 1 column 6 - Warning: adjacent hyphens within comment"}},
    {"the comment after pending text starts after its opener", "ab<!--c-->", kCollapse,
     {"Text 'ab' @1:1", "Comment 'c' @1:7"}, {}},
    {"comment cut off by the end of the input", "<!--abc-", kCollapse, {"Comment 'abc-' @1:1"},
     {"line 1 column 1 - Warning: adjacent hyphens within comment"}},
    {"comment cut off after a double hyphen", "<!--abc--", kCollapse, {"Comment 'abc--' @1:1"},
     {"line 1 column 1 - Warning: adjacent hyphens within comment"}},
    {"a single hyphen after the exclamation mark", "a<!-b>c", kCollapse, {"Text 'ac' @1:1"},
     {"line 1 column 1 - Warning: adjacent hyphens within comment"}},
    {"a single hyphen before the greater-than", "a<!->b", kCollapse, {"Text 'ab' @1:1"},
     {"line 1 column 1 - Warning: adjacent hyphens within comment"}},
    {"a single hyphen skips to the end of the input", "<!-b", kCollapse, {},
     {"line 1 column 1 - Warning: adjacent hyphens within comment"}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Comments, Tokens, ::testing::ValuesIn(kCommentCases), ByLabel());

// --- Declarations, sections and server-page blocks -----------------------------------

// clang-format off
const TokenCase kDeclarationCases[] = {
    {"CDATA section", "<![CDATA[x<y]]>", kCollapse, {"Cdata 'x<y' @1:1"}, {}},
    {"CDATA section with brackets inside", "<![CDATA[a]b]]c]]]>", kCollapse, {"Cdata 'a]b]]c]' @1:1"}, {}},
    {"CDATA section cut off by the end of the input", "<![CDATA[x]]", kCollapse, {}, {}},
    {"marked section", "<![if IE]>", kCollapse, {"Section 'if IE' @1:1"}, {}},
    {"marked section cut off by the end of the input", "<![if IE]", kCollapse, {}, {}},
    {"text before a section comes first", "a <![if x]>b", kCollapse,
     {"Text 'a ' @1:1", "Section 'if x' @1:6", "Text 'b' @1:12"}, {}},
    {"other declarations are skipped", "a<!ELEMENT x>b", kCollapse, {"Text 'ab' @1:1"}, {}},
    {"an empty declaration is skipped", "a<!>b", kCollapse, {"Text 'ab' @1:1"}, {}},
    {"doctype", "<!DOCTYPE html>", kCollapse, {"Doctype html 'html' @1:1"}, {}},
    {"doctype keyword in lower case", "<!doctype html>x", kCollapse, {"Doctype html 'html' @1:1", "Text 'x' @1:16"},
     {}},
    {"doctype with a public identifier", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", kCollapse,
     {"Doctype HTML 'HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"' {PUBLIC=\"-//W3C//DTD HTML 4.01//EN\"} @1:1"}, {}},
    {"malformed doctype is dropped and the text goes on", "<!DOCTYPE>x", kCollapse, {"Text 'x' @1:11"},
     {"line 1 column 1 - Warning: discarding malformed <!DOCTYPE>"}},
    {"doctype cut off after its keyword gives nothing", "<!DOCTYPE  ", kCollapse, {}, {}},
    {"doctype cut off after its root name", "<!DOCTYPE html", kCollapse, {},
     {"line 1 column 1 - Warning: discarding malformed <!DOCTYPE>"}},
    {"processing instruction", "<?target data>", kCollapse, {"PI target ' data' @1:1"}, {}},
    {"processing instruction ended by a question mark", "<?target data?>", kCollapse,
     {"PI target ' data' closed @1:1"}, {}},
    {"processing instruction that is only a target", "<?foo?>", kCollapse, {"PI foo '' closed @1:1"}, {}},
    {"empty processing instruction", "<?>", kCollapse, {"PI '' @1:1"}, {}},
    {"processing instruction without a target", "<? x>", kCollapse, {"PI ' x' @1:1"}, {}},
    {"processing instruction cut off by the end of the input", "<?target data", kCollapse, {}, {}},
    {"XML style instruction runs to the question mark", "<?a b>c?>", kCollapse, {"PI a ' b>c' closed @1:1"}, {},
     {{OptionId::AssumeXmlProcins, 1}}},
    {"XML style instruction with doubled question marks", "<?a b?" "?>", kCollapse, {"PI a ' b?' closed @1:1"}, {},
     {{OptionId::AssumeXmlProcins, 1}}},
    {"XML style instruction cut off after a question mark", "<?a b?", kCollapse, {},
     {"line 1 column 1 - Warning: unexpected end of file "}, {{OptionId::AssumeXmlProcins, 1}}},
    {"XML style instruction cut off elsewhere", "<?a b", kCollapse, {}, {}, {{OptionId::AssumeXmlProcins, 1}}},
    {"PHP block", "<?php echo 1; ?>", kCollapse, {"Php 'php echo 1; ' @1:1"}, {}},
    {"PHP block keeps a lone question mark", "<?php a?b ?>", kCollapse, {"Php 'php a?b ' @1:1"}, {}},
    {"PHP block cut off by the end of the input", "<?php x", kCollapse, {}, {}},
    {"ASP block", "<%= x %>", kCollapse, {"Asp '= x ' @1:1"}, {}},
    {"ASP block keeps a lone percent sign", "<%a%b%%>", kCollapse, {"Asp 'a%b%' @1:1"}, {}},
    {"ASP block cut off by the end of the input", "<%x%", kCollapse, {}, {}},
    {"JSTE block", "<#x#y#>", kCollapse, {"Jste 'x#y' @1:1"}, {}},
    {"JSTE block cut off by the end of the input", "<#x", kCollapse, {}, {}},
    {"server block after text", "a<%x%>b", kCollapse, {"Text 'a' @1:1", "Asp 'x' @1:4", "Text 'b' @1:7"}, {}},
    {"XML declaration", "<?xml version='1.0' encoding='UTF-8'?>", kCollapse,
     {"XmlDecl {version='1.0' encoding='utf-8'} @1:1"}, {}},
    {"XML declaration ended by a plain greater-than", "<?xml version=\"1.0\">x", kCollapse,
     {"XmlDecl {version=\"1.0\"} @1:1", "Text 'x' @1:21"}, {}},
    {"XML declaration cut off by the end of the input", "<?xml version='1.0'", kCollapse, {}, {}},
    {"xml as the start of another target", "<?xml-stylesheet href='a'?>", kCollapse,
     {"PI xml-stylesheet ' href='a'' closed @1:1"}, {}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Declarations, Tokens, ::testing::ValuesIn(kDeclarationCases), ByLabel());

// --- Raw text of script and style ------------------------------------------------------

struct RawCase {
    const char* label;
    // The first token must be the element's start tag, because the test uses the first token it
    // reads as the raw text element.
    std::string input;                // from the element's start tag
    // The second entry is the result of the raw text call even when that call returns nothing.
    // "<script src=\"a.js\"><b>" therefore expects "none" in second place and the start tag of b
    // after it, while the end of the stream adds no entry.
    std::vector<std::string> tokens;  // the start tag, the raw text, then what follows
    // The warning for a stray end tag stands one column before the last letter of its name. In
    // "<script>s = '</p>';" the p is at column 16 and the warning at 15; in "ab</div>" the v is at
    // 7 and the warning at 6. The backslash added to the output text does not shift the positions
    // that follow.
    std::vector<std::string> messages;
};

// clang-format off
const RawCase kRawCases[] = {
    {"script", "<script>if (a < b) x();</script>y",
     {"Start script @1:1", "Text 'if (a < b) x();' @1:9", "End script @1:24", "Text 'y' @1:33"}, {}},
    {"end tag in another case", "<style>p {}</STYLE>", {"Start style @1:1", "Text 'p {}' @1:8", "End style @1:12"},
     {}},
    {"stray end tag in a script is escaped", "<script>s = '</p>';</script>",
     {"Start script @1:1", "Text 's = '<\\/p>';' @1:9", "End script @1:20"},
     {"line 1 column 15 - Warning: '<' + '/' + letter not allowed here"}},
    {"stray end tag in a script that is not JavaScript", "<script language=vbscript>a</p>b</script>",
     {"Start script {language=\"vbscript\"} @1:1", "Text 'a</p>b' @1:27", "End script @1:33"},
     {"line 1 column 29 - Warning: '<' + '/' + letter not allowed here"}},
    {"stray end tag in a script typed as JavaScript", "<script type=\"text/javascript\">a</p></script>",
     {"Start script {type=\"text/javascript\"} @1:1", "Text 'a<\\/p>' @1:32", "End script @1:37"},
     {"line 1 column 34 - Warning: '<' + '/' + letter not allowed here"}},
    {"stray end tag on a later line", "<script>\nab</div>\n</script>",
     {"Start script @1:1", "Text 'ab<\\/div>\n' @2:1", "End script @3:1"},
     {"line 2 column 6 - Warning: '<' + '/' + letter not allowed here"}},
    {"an escaped end tag passes quietly", "<script>a<\\/p>b</script>",
     {"Start script @1:1", "Text 'a<\\/p>b' @1:9", "End script @1:16"}, {}},
    {"an escaped end tag of the element itself does not end it", "<script>w('<\\/script>')</script>",
     {"Start script @1:1", "Text 'w('<\\/script>')' @1:9", "End script @1:24"}, {}},
    {"a nested start tag holds off its end tag", "<script>w('<script>x</script>')</script>",
     {"Start script @1:1", "Text 'w('<script>x<\\/script>')' @1:9", "End script @1:32"},
     {"line 1 column 27 - Warning: '<' + '/' + letter not allowed here"}},
    {"only white space before a stray end tag gives empty text", "<style>  </p>",
     {"Start style @1:1", "Text '' @1:8", "End p @1:10"}, {}},
    {"script with a source and its end tag", "<script src=\"a.js\"></script>",
     {"Start script {src=\"a.js\"} @1:1", "Text '' @1:20", "End script @1:20"}, {}},
    {"script with a source followed by markup", "<script src=\"a.js\"><b>",
     {"Start script {src=\"a.js\"} @1:1", "none", "Start b @1:20"}, {}},
    {"script without a source keeps a tag at its start", "<script><b></script>",
     {"Start script @1:1", "Text '<b>' @1:9", "End script @1:12"}, {}},
    {"cut off by the end of the input", "<style>\na{}",
     {"Start style @1:1", "Text 'a{}' @2:1"}, {"line 1 column 1 - Warning: missing </style>"}},
    {"only white space up to the end of the input", "<style> \n",
     {"Start style @1:1", "Text '' @1:8"}, {"line 1 column 1 - Warning: missing </style>"}},
    {"end tag cut off by the end of the input", "<script>x</script",
     {"Start script @1:1", "Text 'x' @1:9"}, {}},
};
// clang-format on

class RawText : public TokenizerTest, public ::testing::WithParamInterface<RawCase> {};

// Plays the part of the parser around a script or style element: it reads the start tag, names it
// to the scanner, reads the raw text, withdraws the name and reads the rest as ordinary markup.
TEST_P(RawText, StreamAndMessages) {
    const RawCase& c = GetParam();
    feed(c.input);
    std::vector<std::string> tokens{next(TokenMode::Collapse)};
    // RawText needs to know which element is open, since only that element's end tag may end the
    // text and the treatment of stray end tags depends on its attributes: "</p>" becomes "<\\/p>"
    // in a plain script but stays as it is with language=vbscript. So this is set before the next
    // call.
    scanner->rawTextElement = lastToken();
    // Added without a look at the result, so that "none" is recorded as the outcome of this one
    // call.
    tokens.push_back(next(TokenMode::RawText));
    // The element matters for one call only. The tokens read from here on, beginning with the end
    // tag where there is one, are not raw text.
    scanner->rawTextElement = nullptr;
    // Here "none" means the end of the stream and is not added, unlike the one from the raw text
    // call.
    for (std::string token; (token = next(TokenMode::TrimLeading)) != "none";) tokens.push_back(token);
    EXPECT_EQ(tokens, c.tokens);
    EXPECT_EQ(reportLines(), c.messages);
}

// Instantiates the rows under the prefix Tokenizer, with ByLabel() supplying the names in place of
// GoogleTest's running numbers.
INSTANTIATE_TEST_SUITE_P(Tokenizer, RawText, ::testing::ValuesIn(kRawCases), ByLabel());

// --- Across calls ------------------------------------------------------------------

TEST_F(TokenizerTest, HandedBackTokenIsReturnedAgain) {
    // The text ends where the start tag opens at column 2. Reading the text must not lose that
    // tag, even when the text is handed back and read a second time in between.
    feed("a<p>");
    Node* text = getToken(*doc, TokenMode::Collapse);
    // ASSERT ends the test here, so a null token is neither kept nor compared below.
    ASSERT_NE(text, nullptr);
    // Recorded once although the token is returned twice, since both calls must give the same
    // node.
    kept.push_back(text);
    ungetToken(*doc);
    // Compares pointers, not descriptions: a new token with equal content would fail.
    EXPECT_EQ(getToken(*doc, TokenMode::Collapse), text);
    EXPECT_EQ(next(TokenMode::Collapse), "Start p @1:2");
    EXPECT_EQ(next(TokenMode::Collapse), "none");
}

// Sets two sources of tokens against each other: a text that was handed back and an inline element
// that is to be opened again. The copy of b must come first, then the old text, and only then new
// input, so that the text ends up inside the reopened element.
TEST_F(TokenizerTest, ReopenedInlinesComeBeforeAHandedBackText) {
    feed("<b>x<p>");
    EXPECT_EQ(next(TokenMode::Collapse), "Start b @1:1");
    // Puts b on record as an open inline. Without this reopenInlines would have nothing to open
    // and would not return 1.
    rememberInline(*doc, lastToken());
    EXPECT_EQ(next(TokenMode::Collapse), "Text 'x' @1:4");
    ungetToken(*doc);
    // No token is passed here, because the text already waits after being handed back. The result
    // is the number of inlines that will be reopened.
    ASSERT_EQ(reopenInlines(*doc, nullptr), 1u);
    Node* copy = getToken(*doc, TokenMode::Collapse);
    ASSERT_NE(copy, nullptr);
    kept.push_back(copy);
    EXPECT_EQ(copy->kind, NodeKind::StartTag);
    EXPECT_STREQ(copy->elementName, "b");
    // Marks the start tag as supplied by the program rather than read from the input, where b
    // stands only once.
    EXPECT_TRUE(copy->implicit);
    EXPECT_EQ(next(TokenMode::Collapse), "Text 'x' @1:4");
    EXPECT_EQ(next(TokenMode::Collapse), "Start p @1:5");
}

// Differs from the test before in how the token is put back: p is given to reopenInlines instead
// of being handed back with ungetToken. The order must be the same, first the copy of i and then
// p.
TEST_F(TokenizerTest, ReopenedInlinesComeBeforeTheWaitingToken) {
    feed("<i><p>");
    EXPECT_EQ(next(TokenMode::Collapse), "Start i @1:1");
    rememberInline(*doc, lastToken());
    Node* p = getToken(*doc, TokenMode::Collapse);
    ASSERT_NE(p, nullptr);
    kept.push_back(p);
    // Passing p makes it wait behind the copies, so no call of ungetToken is needed.
    ASSERT_EQ(reopenInlines(*doc, p), 1u);
    Node* copy = getToken(*doc, TokenMode::Collapse);
    ASSERT_NE(copy, nullptr);
    kept.push_back(copy);
    EXPECT_STREQ(copy->elementName, "i");
    EXPECT_TRUE(copy->implicit);
    // The very same node must return after the copy, which is why it was kept above and is not
    // kept again here.
    EXPECT_EQ(getToken(*doc, TokenMode::Collapse), p);
    EXPECT_EQ(next(TokenMode::Collapse), "none");
}

// The caller picks the mode for each call, as it must when it enters and leaves pre. The same
// double spaces are treated by the mode of the call that reads them: trimmed and collapsed before
// pre, kept inside it, and collapsed to one after it.
TEST_F(TokenizerTest, ModeMayChangeBetweenCalls) {
    feed("  a  <pre>  b  </pre>  c");
    // The text starts at column 3 after the trimmed spaces. The two spaces after it become one,
    // which stays because a start tag follows and not an end tag.
    EXPECT_EQ(next(TokenMode::TrimLeading), "Text 'a ' @1:3");
    EXPECT_EQ(next(TokenMode::TrimLeading), "Start pre @1:6");
    EXPECT_EQ(next(TokenMode::Preformatted), "Text '  b  ' @1:11");
    EXPECT_EQ(next(TokenMode::Preformatted), "End pre @1:16");
    // One space is left of the two at columns 22 and 23, and the token has the position of the
    // first.
    EXPECT_EQ(next(TokenMode::Collapse), "Text ' c' @1:22");
}

// A set owedSpace puts one space before the next text. The space has no place in the input, so the
// token keeps the position of x at column 5.
TEST_F(TokenizerTest, OwedSpaceComesBeforeTheNextText) {
    feed("</b>x");
    EXPECT_EQ(next(TokenMode::Collapse), "End b @1:1");
    scanner->owedSpace = true;
    EXPECT_EQ(next(TokenMode::Collapse), "Text ' x' @1:5");
    // The space is paid once; if the flag stayed set, later texts would get a space too.
    EXPECT_FALSE(scanner->owedSpace);
}

// A comment between the flag and the next text must neither take the space nor clear the flag. The
// space then appears in front of c at column 10.
TEST_F(TokenizerTest, OwedSpaceStaysOutOfMarkup) {
    feed("a<!--b-->c");
    EXPECT_EQ(next(TokenMode::Collapse), "Text 'a' @1:1");
    scanner->owedSpace = true;
    // The position is 6 and not 2, because a comment that follows pending text starts after its
    // four-character opener.
    EXPECT_EQ(next(TokenMode::Collapse), "Comment 'b' @1:6");
    EXPECT_EQ(next(TokenMode::Collapse), "Text ' c' @1:10");
}

// A comment cut off by the end of the input still gives its text and one warning. Later calls must
// keep returning nothing and must not report again, hence the second "none" before the messages
// are compared.
TEST_F(TokenizerTest, EndOfInputIsReportedOnceAndStays) {
    feed("<!--x");
    EXPECT_EQ(next(TokenMode::Collapse), "Comment 'x' @1:1");
    EXPECT_EQ(next(TokenMode::Collapse), "none");
    EXPECT_EQ(next(TokenMode::Collapse), "none");
    EXPECT_EQ(reportLines(),
              std::vector<std::string>{"line 1 column 1 - Warning: adjacent hyphens within comment"});
}

// --- Versions, advice and the document type -----------------------------------------

TEST_F(TokenizerTest, StartTagsNarrowTheVersions) {
    // Each known HTML start tag limits the set of versions the document can still conform to. The
    // set is checked after both tags, so it must hold what center and u have in common.
    feed("<center><u>");
    allTokens(TokenMode::Collapse);
    const TagDef* center = lookupTag(doc->tagState, "center");
    const TagDef* u = lookupTag(doc->tagState, "u");
    ASSERT_NE(center, nullptr);
    ASSERT_NE(u, nullptr);
    // The proprietary bits are added outside the intersection because narrowing never removes
    // them, even when a tag's own versions lack them.
    EXPECT_EQ(scanner->versions, (center->versions & u->versions) | VersionsProprietary);
}

// In HTML the same tag would narrow the set, as the test before shows. With XML input the full
// starting set must remain.
TEST_F(TokenizerTest, XmlInputKeepsTheVersions) {
    setOptions({{OptionId::InputXml, 1}});
    feed("<center>");
    allTokens(TokenMode::Collapse);
    EXPECT_EQ(scanner->versions, VersionsAllHtml);
}

struct AdviceCase {
    const char* tag;
    // The exact value expected in doc->layoutAdvice, not just a bit that must be set; 0 means that
    // the tag gives no advice.
    unsigned layoutAdvice;
    bool clean;
};

// Three proprietary tags have a value of their own: 1, 2 and 4. For nobr it depends on the Clean
// option, being 4 without it and 0 with it, while blink gives none though it is proprietary too.
TEST_F(TokenizerTest, ProprietaryLayoutTagsSetTheirAdvice) {
    // clang-format off
    const AdviceCase cases[] = {
        {"<spacer>", 1, false}, {"<layer>", 2, false}, {"<nobr>", 4, false},
        {"<nobr>", 0, true},    {"<blink>", 0, false},
    };
    // clang-format on
    for (const AdviceCase& c : cases) {
        SCOPED_TRACE(c.tag);
        // GoogleTest calls these two only around the whole test, so the loop renews the document
        // itself. The advice is stored there, and the 4 from the first nobr case could otherwise
        // remain when the next case expects 0. Tearing down first keeps the calls paired.
        TearDown();
        SetUp();
        // Set to 0 or 1 in every case, so the result does not rest on the default of the option.
        setOptions({{OptionId::Clean, c.clean ? 1u : 0u}});
        feed(c.tag);
        // The tokens are not compared; reading them is what sets the advice.
        allTokens(TokenMode::Collapse);
        EXPECT_EQ(doc->layoutAdvice, c.layoutAdvice);
    }
}

// The public identifier is recognized whatever its case. Two declarations for different versions
// follow each other, so the test also shows that a later one does not replace the first.
TEST_F(TokenizerTest, DoctypeDeclaresTheVersion) {
    feed(
        "<!DOCTYPE HTML PUBLIC \"-//w3c//dtd html 4.01//en\"><!DOCTYPE html PUBLIC \"-//W3C//DTD HTML "
        "3.2//EN\">");
    // The token's text keeps the identifier as it was typed, while the PUBLIC attribute holds it
    // in its standard spelling.
    EXPECT_EQ(next(TokenMode::Collapse),
              "Doctype HTML 'HTML PUBLIC \"-//w3c//dtd html 4.01//en\"' {PUBLIC=\"-//W3C//DTD HTML "
              "4.01//EN\"} @1:1");
    EXPECT_EQ(scanner->declaredVersion, VersionHtml401Strict);
    // Only the first declaration counts.
    next(TokenMode::Collapse);
    EXPECT_EQ(scanner->declaredVersion, VersionHtml401Strict);
}

// The same identifier declares HTML 4.01 Strict in HTML input, but with InputXml set no version is
// recorded and the field stays 0.
TEST_F(TokenizerTest, DoctypeInXmlDeclaresNothing) {
    setOptions({{OptionId::InputXml, 1}});
    feed("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">");
    next(TokenMode::Collapse);
    EXPECT_EQ(scanner->declaredVersion, 0u);
}

// An instruction normally ends at the first greater-than sign, which here would leave only a space
// as its text. Once xhtmlSeen is set it runs on to the question mark and greater-than pair, so '
// >b' is kept and the token is marked closed, without the AssumeXmlProcins option.
TEST_F(TokenizerTest, XhtmlEvidenceMakesInstructionsEndAtQuestionMark) {
    feed("<?a >b?>");
    scanner->xhtmlSeen = true;
    EXPECT_EQ(next(TokenMode::Collapse), "PI a ' >b' closed @1:1");
}

// --- XML name characters -------------------------------------------------------------

struct XmlCharCase {
    // A code point, not a byte; the table reaches beyond 16 bits to check that large values are
    // refused.
    std::uint32_t c;
    bool letter;
    // True in every row where letter is true, since a letter may stand anywhere in a name. The
    // reverse does not hold: digits, the hyphen and combining marks such as 0x0300 are name
    // characters only.
    bool nameChar;
};

// Most rows stand at the edges of ranges, where an off-by-one error would show: 0x9FA5 is a letter
// and 0x9FA6 is not, and the same goes for 0xD7A3 and 0xD7A4. 0x00D7 and 0x00F7 are gaps inside
// the Latin letters. The underscore and colon do not count as letters, so code that lets a name
// begin with them has to check for them separately.
TEST(XmlNameClasses, LettersAndNameCharacters) {
    // clang-format off
    const XmlCharCase cases[] = {
        {'A', true, true},     {'z', true, true},     {'0', false, true},    {'-', false, true},
        {'.', false, true},    {':', false, true},    {'_', false, true},    {' ', false, false},
        {'<', false, false},   {0x00C0, true, true},  {0x00D7, false, false}, {0x00F7, false, false},
        {0x00FF, true, true},  {0x0131, true, true},  {0x0132, false, false}, {0x0134, true, true},
        {0x00B7, false, true}, {0x0300, false, true}, {0x0345, false, true},  {0x0346, false, false},
        {0x0386, true, true},  {0x0387, false, true}, {0x0660, false, true},  {0x0E46, false, true},
        {0x3007, true, true},  {0x3021, true, true},  {0x4E00, true, true},   {0x9FA5, true, true},
        {0x9FA6, false, false}, {0xAC00, true, true}, {0xD7A3, true, true},   {0xD7A4, false, false},
        {0x30FE, false, true}, {0xFFFF, false, false}, {0x10000, false, false}, {0xFFFFFFFF, false, false},
    };
    // clang-format on
    for (const XmlCharCase& c : cases) {
        // The hex code point in the failure message tells which row failed, as the loop sets no
        // trace.
        EXPECT_EQ(isXmlLetter(c.c), c.letter) << std::hex << c.c;
        EXPECT_EQ(isXmlNameChar(c.c), c.nameChar) << std::hex << c.c;
    }
}

}  // namespace
}  // namespace vorl
