/*
 * Drives the markup printer from the smallest unit upward: characters, text nodes, attribute
 * values, attributes, whole tags, and the question whether white space precedes an element. Trees
 * are built by hand through the fixture, so no parser takes part. Results show in two places: the
 * pending line holds what was printed but not yet ended, and the output holds the bytes of ended
 * lines. A test of breaks therefore reads both or flushes first. Options are stored before the
 * printing call whose decisions they change, and a test that prints several times empties the line
 * or restarts in between.
 */
#include "lib/print/markup_printer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "lib/dict/tags.h"
#include "lib/dict/versions.h"
#include "lib/document/options.h"
#include "lib/print/line_buffer.h"
#include "tests/print/markup_fixture.h"
#include "tests/support/case_names.h"

namespace vorl {
namespace {

using testing_print::OptionSetting;
using testing_print::PrintTest;
using testing_support::ByName;
using Settings = std::vector<OptionSetting>;

// --- Characters --------------------------------------------------------------

struct CharCase {
    const char* name;
    CharEncoding encoding;
    Settings options;
    // Modes combine as bits. No-wrap alone turns a space into an entity, while no-wrap together
    // with preformatted keeps it as a space.
    PrintMode mode;
    std::u32string input;
    // Compared before the output stream encodes anything. An entry equal to its input therefore
    // means that the printer left the character to the stream, not that the stream wrote it in
    // some particular form.
    std::u32string expected;
    // An index into the printed characters, with 0 for no wrap point. A break before the space of
    // "ab c" is 2; a break after the full stop that follows "ab" is 3.
    std::uint32_t wrapPoint = 0;
    bool html4 = false;  // the document's versions allow HTML 4 names such as euro
};
void PrintTo(const CharCase& c, std::ostream* os) { *os << c.name; }

constexpr auto U8 = CharEncoding::Utf8;
constexpr auto Ascii = CharEncoding::Ascii;
constexpr auto Latin1 = CharEncoding::Latin1;

// clang-format off
const CharCase kCharCases[] = {
    {"markup characters", U8, {}, ModeNormal, U"<a>&", U"&lt;a&gt;&amp;"},
    {"ampersand kept without quote-ampersand", U8, {{OptionId::QuoteAmpersand, 0}}, ModeNormal, U"a&b", U"a&b"},
    {"quote marks kept by default", U8, {}, ModeNormal, U"\"'", U"\"'"},
    {"quote marks escaped with quote-marks", U8, {{OptionId::QuoteMarks, 1}}, ModeNormal, U"\"'", U"&quot;&#39;"},
    {"no-break space named", U8, {}, ModeNormal, U"\u00A0", U"&nbsp;"},
    {"no-break space numeric", U8, {{OptionId::NumericEntities, 1}}, ModeNormal, U"\u00A0", U"&#160;"},
    {"no-break space numeric for xml input", U8, {{OptionId::InputXml, 1}}, ModeNormal, U"\u00A0", U"&#160;"},
    {"no-break space kept without quote-nbsp", U8, {{OptionId::QuoteNbsp, 0}}, ModeNormal, U"\u00A0", U"\u00A0"},
    {"raw output keeps the no-break space", CharEncoding::Raw, {{OptionId::InputEncoding, 0}}, ModeNormal, U"\u00A0",
     U"\u00A0"},
    // Without quote-nbsp the character meets the encoding rules, and ascii cannot carry it.
    {"ascii without quote-nbsp still references it", Ascii, {{OptionId::QuoteNbsp, 0}}, ModeNormal, U"\u00A0",
     U"&nbsp;"},
    {"space sets a wrap point before itself", U8, {}, ModeNormal, U"ab c", U"ab c", 2},
    {"no-wrap space becomes a no-break entity", U8, {}, ModeNoWrap, U"a b", U"a&nbsp;b"},
    {"no-wrap space numeric", U8, {{OptionId::NumericEntities, 1}}, ModeNoWrap, U"a b", U"a&#160;b"},
    {"preformatted no-wrap space stays", U8, {}, ModePreformatted | ModeNoWrap, U"a b", U"a b"},
    {"attribute value space sets no wrap point", U8, {}, ModeAttrValue, U"ab c", U"ab c"},
    {"comment copied as it is", Latin1, {{OptionId::QuoteMarks, 1}}, ModeComment, U"<&\u00E9 \"\u00A0",
     U"<&\u00E9 \"\u00A0"},
    {"cdata copied as it is", Latin1, {}, ModeCdata, U"a<b && c>d \u00E9", U"a<b && c>d \u00E9"},
    // Cut to its low byte, a closing curly quote would be byte 0x1D.
    {"comment references what the output cannot carry", Ascii, {}, ModeComment, U"\u00E9\u201D",
     U"&#233;&#8221;"},
    {"cdata references what the output cannot carry", Latin1, {}, ModeCdata, U"a\u201Db", U"a&#8221;b"},
    {"ascii named reference", Ascii, {}, ModeNormal, U"caf\u00E9", U"caf&eacute;"},
    {"ascii numeric reference with numeric-entities", Ascii, {{OptionId::NumericEntities, 1}}, ModeNormal,
     U"\u00E9", U"&#233;"},
    {"ascii for xml input: numeric above 127 only", Ascii, {{OptionId::InputXml, 1}}, ModeNormal,
     U"\u00E9\u007F\u0001", U"&#233;\u007F\u0001"},
    {"ascii controls and delete", Ascii, {}, ModeNormal, U"\u0001\t\u007F", U"&#1;&#9;&#127;"},
    // The input turns its own tabs into spaces: a tab in the tree came from a reference.
    {"a tab is referenced in every encoding", U8, {}, ModeNormal, U"a\tb", U"a&#9;b"},
    {"a tab is referenced in preformatted text", Latin1, {}, ModePreformatted, U"\t", U"&#9;"},
    {"ascii name unknown to the version", Ascii, {}, ModeNormal, U"\u2019", U"&#8217;"},
    {"ascii name known to the version", Ascii, {}, ModeNormal, U"\u2019", U"&rsquo;", 0, true},
    {"latin1 carries latin1", Latin1, {}, ModeNormal, U"\u00E9\u00FF\u00A9", U"\u00E9\u00FF\u00A9"},
    {"latin1 control range numeric", Latin1, {}, ModeNormal, U"\u007F\u0080\u009F", U"&#127;&#128;&#159;"},
    {"latin1 euro named in html 4", Latin1, {}, ModeNormal, U"\u20AC", U"&euro;", 0, true},
    {"latin1 euro numeric in html 3.2", Latin1, {}, ModeNormal, U"\u20AC", U"&#8364;"},
    {"latin1 euro numeric with numeric-entities", Latin1, {{OptionId::NumericEntities, 1}}, ModeNormal,
     U"\u20AC", U"&#8364;", 0, true},
    {"latin1 character without a name", Latin1, {}, ModeNormal, U"\u0101", U"&#257;", 0, true},
    {"utf8 carries everything", U8, {}, ModeNormal, U"\u00E9\u20AC\U0001F600", U"\u00E9\u20AC\U0001F600"},
    {"win1252 left to the stream", CharEncoding::Win1252, {}, ModeNormal, U"\u20AC\u00E9", U"\u20AC\u00E9"},
    {"mac left to the stream", CharEncoding::Mac, {}, ModeNormal, U"\u20AC\u00E9", U"\u20AC\u00E9"},
    {"latin0 left to the stream", CharEncoding::Latin0, {}, ModeNormal, U"\u20AC\u0080", U"\u20AC\u0080"},
    {"ibm858 left to the stream", CharEncoding::Ibm858, {}, ModeNormal, U"\u20AC\u2591", U"\u20AC\u2591"},
    {"iso2022 passed through", CharEncoding::Iso2022, {{OptionId::InputEncoding, 5}}, ModeNormal, U"\u001B$B\u0080",
     U"\u001B$B\u0080"},
    {"shift_jis passed through", CharEncoding::ShiftJis, {{OptionId::InputEncoding, 13}}, ModeNormal, U"\u8140\u00A0",
     U"\u8140&nbsp;"},
    // What an encoding cannot carry becomes a reference, in every encoding: cut to a low
    // byte, U+213C would be a "<" and U+2122 a double quote; dropped, a dash would vanish.
    {"raw references above its bytes", CharEncoding::Raw, {{OptionId::InputEncoding, 0}}, ModeNormal,
     U"\u00E9\u213C", U"\u00E9&#8508;"},
    {"iso2022 references above its bytes", CharEncoding::Iso2022, {{OptionId::InputEncoding, 5}}, ModeNormal,
     U"\u213C\u203A", U"&#8508;&#8250;"},
    {"big5 references what is no code", CharEncoding::Big5, {{OptionId::InputEncoding, 12}}, ModeNormal,
     U"\uA440\u213C\uA43C", U"\uA440&#8508;&#42044;"},
    {"shift_jis references what is no code", CharEncoding::ShiftJis, {{OptionId::InputEncoding, 13}}, ModeNormal,
     U"\u213C", U"&#8508;"},
    {"latin0 references what it lacks", CharEncoding::Latin0, {}, ModeNormal, U"\u2122\u00A4\u0141",
     U"&#8482;&#164;&#321;"},
    {"win1252 references what it lacks", CharEncoding::Win1252, {}, ModeNormal, U"\u0080\u0100", U"&#128;&#256;"},
    {"mac references what it lacks", CharEncoding::Mac, {}, ModeNormal, U"\u00A4\u0100", U"&#164;&#256;"},
    {"ibm858 references what it lacks", CharEncoding::Ibm858, {}, ModeNormal, U"\u2013\u201C\u201D",
     U"&#8211;&#8220;&#8221;"},
    {"utf8 references noncharacters", U8, {}, ModeNormal, U"\uFFFE\uFFFF", U"&#65534;&#65535;"},
    {"utf16 references noncharacters beyond the first plane", CharEncoding::Utf16, {}, ModeNormal,
     U"\U0002FFFE\uFFFE", U"&#196606;\uFFFE"},
    // Decoded input written in an encoding that passes bytes undecoded: no character above
    // 127 is one of the output's bytes or codes.
    {"latin1 input into raw output", CharEncoding::Raw, {}, ModeNormal, U"\u00E9", U"&#233;"},
    {"utf8 input into big5 output", CharEncoding::Big5, {{OptionId::InputEncoding, 4}}, ModeNormal,
     U"\u00E9\u4E00", U"&#233;&#19968;"},
    {"latin1 input into shift_jis output", CharEncoding::ShiftJis, {}, ModeNormal, U"\u00E9", U"&#233;"},
    {"latin1 input into iso2022 output", CharEncoding::Iso2022, {}, ModeNormal, U"\u00BC", U"&#188;"},
    {"break after an ideographic full stop", U8, {{OptionId::PunctuationWrap, 1}}, ModeNormal, U"ab\u3002",
     U"ab\u3002", 3},
    {"break before a left corner bracket", U8, {{OptionId::PunctuationWrap, 1}}, ModeNormal, U"ab\u300C",
     U"ab\u300C", 2},
    {"no break at an ascii comma", U8, {{OptionId::PunctuationWrap, 1}}, ModeNormal, U"ab,", U"ab,"},
    {"no punctuation break without the option", U8, {}, ModeNormal, U"ab\u3002", U"ab\u3002"},
    {"no punctuation break in preformatted text", U8, {{OptionId::PunctuationWrap, 1}}, ModePreformatted,
     U"ab\u3002", U"ab\u3002"},
    {"punctuation break in utf16le", CharEncoding::Utf16le, {{OptionId::PunctuationWrap, 1}}, ModeNormal,
     U"ab\u3002", U"ab\u3002", 3},
    {"punctuation break in utf16be", CharEncoding::Utf16be, {{OptionId::PunctuationWrap, 1}}, ModeNormal,
     U"ab\u300C", U"ab\u300C", 2},
    {"punctuation break in utf16", CharEncoding::Utf16, {{OptionId::PunctuationWrap, 1}}, ModeNormal,
     U"ab\u3002", U"ab\u3002", 3},
    {"punctuation break in big5 before", CharEncoding::Big5,
     {{OptionId::PunctuationWrap, 1}, {OptionId::InputEncoding, 12}}, ModeNormal,
     U"ab\uA15D", U"ab\uA15D", 2},
    {"punctuation break in big5 after", CharEncoding::Big5,
     {{OptionId::PunctuationWrap, 1}, {OptionId::InputEncoding, 12}}, ModeNormal,
     U"ab\uA15E", U"ab\uA15E", 3},
    {"no punctuation break in latin1", Latin1, {{OptionId::PunctuationWrap, 1}}, ModeNormal, U"ab\u3002",
     U"ab&#12290;"},
};
// clang-format on

class CharPrinting : public PrintTest, public testing::WithParamInterface<CharCase> {};

TEST_P(CharPrinting, PendingLine) {
    const CharCase& c = GetParam();
    // This replaces the stream together with the option, so both agree on the encoding. The case's
    // options come afterwards and add the input encoding where the case depends on it.
    useEncoding(c.encoding);
    setAll(c.options);
    // The versions decide which entity names may be used: the right single quote prints as &rsquo;
    // with them and as &#8217; without them in the same ascii output.
    if (c.html4) scanner->versions = VersionsFromHtml40;
    for (Char ch : c.input) printChar(*doc, ch, c.mode);
    EXPECT_EQ(pendingChars(), c.expected);
    EXPECT_EQ(line().wrapPoint, c.wrapPoint);
    // Printing characters only records where the line could break. Nothing is written in these
    // cases, so the whole result is in the pending line.
    EXPECT_EQ(output(), "");
}

INSTANTIATE_TEST_SUITE_P(MarkupPrinter, CharPrinting, testing::ValuesIn(kCharCases), ByName());

// --- Text --------------------------------------------------------------------

struct TextCase {
    const char* name;
    PrintMode mode;
    // Serves twice in the copied modes. Up to this many blanks are skipped at the start of a line,
    // and the line after a line feed is indented by it. With 2, six blanks before "deeper" lose
    // two and gain two, while the four before "deep" on the first line become two.
    std::uint32_t indent;
    const char* text;
    // Matters besides the mode: under the same ModeCdata a text node loses the blanks after its
    // last line feed, but a comment node keeps them.
    NodeKind kind;
    const char* expected;  // after a final flushLineIfPending(0)
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const TextCase kTextCases[] = {
    {"line feeds end lines at the given indentation", ModeNormal, 2, "one\ntwo", NodeKind::Text, "one\n  two\n"},
    {"copied text drops the blanks after its last line feed and its first indentation", ModeCdata, 2,
     "\n  line1\n  line2\n  ", NodeKind::Text, "\n  line1\n  line2\n"},
    {"copied text skips no more than the indentation", ModeCdata, 2, "    deep\n      deeper", NodeKind::Text,
     "  deep\n      deeper\n"},
    {"tabs and carriage returns count as blanks", ModeComment, 1, "\tx\r\n\t\ty\n\t ", NodeKind::Text,
     "x\r\n \ty\n"},
    {"trailing blanks stay without a final line feed", ModeCdata, 0, "a  ", NodeKind::Text, "a  \n"},
    {"ordinary text keeps its blanks", ModeNormal, 2, "\n  x\n  ", NodeKind::Text, "\n    x\n    \n"},
    {"only text nodes lose their layout blanks", ModeCdata, 2, "\n  x\n  ", NodeKind::Comment,
     "\n    x\n    \n"},
    {"multibyte characters decoded", ModeNormal, 0, "\xC3\xA9\xE2\x82\xAC<", NodeKind::Text,
     "\xC3\xA9\xE2\x82\xAC&lt;\n"},
};
// clang-format on

class TextPrinting : public PrintTest, public testing::WithParamInterface<TextCase> {};

TEST_P(TextPrinting, ExactBytes) {
    const TextCase& c = GetParam();
    Node* node = text(c.text, nullptr, c.kind);
    printText(*doc, c.mode, c.indent, node);
    // The conditional flush is needed because copied text may end with its line already written.
    // An unconditional one would add a blank line to the expected bytes there.
    flushLineIfPending(*doc, 0);
    EXPECT_EQ(output(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(MarkupPrinter, TextPrinting, testing::ValuesIn(kTextCases), ByName());

using MarkupPrinterTest = PrintTest;

TEST_F(MarkupPrinterTest, TextWrapsAtSpacesAtTheMargin) {
    set(OptionId::Wrap, 14);
    addAscii(*doc, "<p>");
    // Ends the line of the tag and leaves 4 as the indentation of the next. There "aaa bbb" takes
    // 4 + 7 columns and fits the margin of 14, while "aaa bbb ccc" would take 4 + 11.
    flushLine(*doc, 4);
    printText(*doc, ModeNormal, 4, text("aaa bbb ccc ddd"));
    EXPECT_EQ(flushed(), "<p>\n    aaa bbb\n    ccc ddd\n");
}

TEST_F(MarkupPrinterTest, WordLongerThanTheMarginStaysWhole) {
    set(OptionId::Wrap, 10);
    // The first word fills 20 columns without offering a wrap point, so the line runs past the
    // margin of 10 and ends at the first space it meets.
    printText(*doc, ModeNormal, 0, text("aaaaaaaaaaaaaaaaaaaa bb"));
    EXPECT_EQ(flushed(), "aaaaaaaaaaaaaaaaaaaa\nbb\n");
}

TEST_F(MarkupPrinterTest, NoWrapTextNeverBreaks) {
    set(OptionId::Wrap, 10);
    // The spaces leave as entities and set no wrap point, so the 21 printed characters have no
    // place to break at margin 10.
    printText(*doc, ModeNoWrap, 0, text("aaa bbb ccc"));
    EXPECT_EQ(flushed(), "aaa&nbsp;bbb&nbsp;ccc\n");
}

TEST_F(MarkupPrinterTest, PunctuationBreaksWrapUnicodeText) {
    set({{OptionId::Wrap, 6}, {OptionId::PunctuationWrap, 1}});
    // A full stop allows a break after it, a corner bracket one before it.
    printText(*doc, ModeNormal, 0,
              text("\xE4\xB8\x80\xE4\xB8\x80\xE3\x80\x82\xE3\x80\x8C\xE4\xB8\x80\xE4\xB8\x80"
                   "\xE4\xB8\x80\xE4\xB8\x80"));
    // The text has 8 characters against a margin of 6. The break after the full stop and the one
    // before the bracket fall on the same index 3, so the line is cut once, into 3 and 5
    // characters.
    EXPECT_EQ(flushed(),
              "\xE4\xB8\x80\xE4\xB8\x80\xE3\x80\x82\n\xE3\x80\x8C\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80"
              "\xE4\xB8\x80\n");
}

// --- Attribute values ------------------------------------------------------

struct ValueCase {
    const char* name;
    Settings options;
    // Null stands for an attribute without a value. At this level it still prints as two quotes;
    // leaving the value out altogether is decided by printAttribute.
    const char* value;
    // The quote that the value is wrapped in, with 0 meaning the double quote. It also decides
    // which quote must be escaped inside the value: "it's" keeps its apostrophe in double quotes
    // but not in single ones.
    int quote;
    // Begins with the equals sign, which printAttrValue writes along with the quotes. The
    // attribute name is up to the caller.
    const char* expected;
};
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const ValueCase kValueCases[] = {
    {"quote 0 is the double quote", {}, "x", 0, "=\"x\""},
    {"single quote kept", {}, "x", '\'', "='x'"},
    {"own double quote escaped", {}, "a\"b", '"', "=\"a&quot;b\""},
    {"own single quote escaped", {}, "it's", '\'', "='it&#39;s'"},
    {"the other quote kept", {}, "it's \"so\"", '"', "=\"it's &quot;so&quot;\""},
    {"double quote kept in single quotes", {}, "say \"hi\"", '\'', "='say \"hi\"'"},
    {"the other quote escaped with quote-marks", {{OptionId::QuoteMarks, 1}}, "it's", '"', "=\"it&#39;s\""},
    {"markup characters escaped", {}, "a<b>&c", '"', "=\"a&lt;b&gt;&amp;c\""},
    {"ampersand kept without quote-ampersand", {{OptionId::QuoteAmpersand, 0}}, "a&b", '"', "=\"a&b\""},
    {"asp code copied unescaped", {}, "<%= a<b & c %>", '"', "=\"<%= a<b & c %>\""},
    {"asp directive copied unescaped", {}, "<@ a<b>", '"', "=\"<@ a<b>\""},
    {"php code copied unescaped", {}, "<?php echo $a<1 ?>", '"', "=\"<?php echo $a<1 ?>\""},
    {"only lower-case php is code", {}, "<?PHP 1<2 ?>", '"', "=\"&lt;?PHP 1&lt;2 ?&gt;\""},
    {"server code still escapes its quote", {}, "<% \"x\" %>", '"', "=\"<% &quot;x&quot; %>\""},
    {"no value prints two quotes", {}, nullptr, '"', "=\"\""},
    {"no-break space in a value", {}, "a\xC2\xA0 b", '"', "=\"a&nbsp; b\""},
    {"value in ascii output", {{OptionId::OutputEncoding, 1}}, "caf\xC3\xA9", '"', "=\"caf&eacute;\""},
};
// clang-format on

class ValuePrinting : public PrintTest, public testing::WithParamInterface<ValueCase> {};

TEST_P(ValuePrinting, PendingLine) {
    const ValueCase& c = GetParam();
    // The case with ascii output changes the option alone and leaves the stream in UTF-8. That is
    // enough here, because the printer reads the option and the pending line is compared before
    // the stream is involved.
    setAll(c.options);
    // With both flags off the value may not break between its words and is not treated as script,
    // so the cases show escaping alone.
    printAttrValue(*doc, 0, c.value, c.quote, false, false);
    EXPECT_EQ(pending(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(MarkupPrinter, ValuePrinting, testing::ValuesIn(kValueCases), ByName());

// --- References kept as written ----------------------------------------------

// Undecoded input keeps its references to characters above 127 as written, with a mark
// in place of the "&"; the same bytes follow in text and in attribute values.
struct KeptCase {
    const char* name;
    Settings options;
    const char* text;  // "@" stands for the mark
    const char* expected;
};
void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

constexpr std::uint64_t kRaw = static_cast<std::uint64_t>(CharEncoding::Raw);
constexpr std::uint64_t kBig5 = static_cast<std::uint64_t>(CharEncoding::Big5);
constexpr std::uint64_t kUtf8 = static_cast<std::uint64_t>(CharEncoding::Utf8);

// clang-format off
const KeptCase kKeptCases[] = {
    {"a name as written", {{OptionId::InputEncoding, kRaw}}, "a@copy;b", "a&copy;b"},
    {"a number as written", {{OptionId::InputEncoding, kBig5}, {OptionId::OutputEncoding, kBig5}}, "@#xA9;@#169;",
     "&#xA9;&#169;"},
    {"escaping leaves the kept ampersand alone", {{OptionId::InputEncoding, kRaw}}, "&@eacute;<",
     "&amp;&eacute;&lt;"},
    {"a name by number with numeric-entities", {{OptionId::InputEncoding, kRaw}, {OptionId::NumericEntities, 1}},
     "@copy;@#xA9;", "&#169;&#xA9;"},
    // Without a document type XHTML output defines no HTML names.
    {"a name by number in XHTML output", {{OptionId::InputEncoding, kRaw}, {OptionId::OutputXhtml, 1},
     {OptionId::OutputXml, 1}}, "@mdash;", "&#8212;"},
    {"the mark means nothing in decoded input", {{OptionId::InputEncoding, kUtf8}, {OptionId::OutputEncoding, kUtf8}},
     "@copy;", "\xF4\x8F\xBF\xBD" "copy;"},
};
// clang-format on

std::string withMark(const char* text) {
    // Replaces each "@" with the four bytes that UTF-8 uses for one character, the mark. A case
    // can therefore not contain a literal "@", and the other bytes pass through unchanged.
    std::string bytes;
    for (const char* at = text; *at != 0; ++at) {
        if (*at == '@')
            bytes += "\xF4\x8F\xBF\xBD";
        else
            bytes += *at;
    }
    return bytes;
}

class KeptReferences : public PrintTest, public testing::WithParamInterface<KeptCase> {};

TEST_P(KeptReferences, InText) {
    const KeptCase& c = GetParam();
    setAll(c.options);
    const std::string bytes = withMark(c.text);
    // To the text node the mark is a character like others. Whether it becomes an ampersand is
    // settled while printing, from the input encoding; with UTF-8 input the last case gets its
    // four bytes back.
    printText(*doc, ModeNormal, 0, text(bytes.c_str()));
    EXPECT_EQ(pending(), c.expected);
}

// Runs the same table through the attribute path. Apart from the equals sign and the quotes around
// it, the result must be the same as in text.
TEST_P(KeptReferences, InAttributeValues) {
    const KeptCase& c = GetParam();
    setAll(c.options);
    const std::string bytes = withMark(c.text);
    printAttrValue(*doc, 0, bytes.c_str(), '"', false, false);
    EXPECT_EQ(pending(), std::string("=\"") + c.expected + "\"");
}

INSTANTIATE_TEST_SUITE_P(MarkupPrinter, KeptReferences, testing::ValuesIn(kKeptCases), ByName());

TEST_F(MarkupPrinterTest, LineFeedInValueEndsTheLine) {
    setWrapPoint(*doc, 0);  // the line's indentation
    addAscii(*doc, "<x t");
    // The value may not wrap, yet its line feed still ends the line, and the 3 given here becomes
    // the indentation of the rest.
    printAttrValue(*doc, 3, "one\ntwo", '"', false, false);
    EXPECT_EQ(flushed(), "<x t=\"one\n   two\"\n");
}

// A value broken between two words: the broken line ends with a space and the carried
// text keeps its own, so the words stay apart. The line holding the value's start is
// written unindented unless indent-attributes is on; the line after the value's end is
// indented again.
TEST_F(MarkupPrinterTest, WrappableValueBreaksBetweenWords) {
    for (bool indentAttributes : {false, true}) {
        SCOPED_TRACE(indentAttributes ? "indent-attributes" : "no indent-attributes");
        // Both rounds share one document, so the earlier output has to be dropped before the next
        // exact comparison.
        restart();
        set({{OptionId::Wrap, 14}, {OptionId::IndentAttributes, indentAttributes}});
        setWrapPoint(*doc, 2);  // the line's indentation
        addAscii(*doc, "<x t");
        // The three spaces before bbbb are the indentation 2 and the value's own space. The space
        // after aaaa is added at the break.
        printAttrValue(*doc, 2, "aaaa bbbb cc", '"', true, false);
        EXPECT_EQ(flushed(),
                  indentAttributes ? "  <x t=\"aaaa \n   bbbb cc\"\n" : "<x t=\"aaaa \n   bbbb cc\"\n");
    }
}

// The quoted value alone takes 17 columns and stays whole on the second line, past the margin of
// 14, because its spaces offer no break.
TEST_F(MarkupPrinterTest, UnwrappableValueDoesNotBreak) {
    set(OptionId::Wrap, 14);
    addAscii(*doc, "<x t");
    printAttrValue(*doc, 0, "aaaa bbbb cc dd", '"', false, false);
    // Only the break before the quote is left.
    EXPECT_EQ(flushed(), "<x t=\n\"aaaa bbbb cc dd\"\n");
}

// Breaks inside event-handler values with wrap-script-literals: inside a string literal
// the line ends with a backslash; outside one it ends with a space.
TEST_F(MarkupPrinterTest, ScriptValueBreaksInsideAndOutsideStringLiterals) {
    set({{OptionId::WrapScriptLiterals, 1}, {OptionId::Wrap, 22}});
    setWrapPoint(*doc, 2);
    addAscii(*doc, "<a onclick");
    // JavaScript continues a string literal over a line end only if a backslash stands before it,
    // so a bare break at this space would damage the script. The value is in single quotes, which
    // lets the double quotes of the literal print unescaped.
    printAttrValue(*doc, 2, "f(\"aa bb cc\")", '\'', true, true);
    EXPECT_EQ(flushed(), "<a onclick='f(\"aa\\\n   bb cc\")'\n");

    restart();
    set(OptionId::Wrap, 20);
    setWrapPoint(*doc, 2);
    addAscii(*doc, "<a onclick");
    // Here the spaces lie between statements, where a backslash would itself be a syntax error, so
    // the same option breaks the line with a plain space.
    printAttrValue(*doc, 2, "go(); stop(); x()", '\'', true, true);
    EXPECT_EQ(flushed(), "<a onclick='go(); \n   stop(); x()'\n");
}

// A break inside a literal that is still pending when the value ends is not taken by the
// ordinary wrap after the tag, which would break the literal without its backslash.
TEST_F(MarkupPrinterTest, PendingBreakInsideLiteralDoesNotOutliveTheValue) {
    set({{OptionId::WrapScriptLiterals, 1}, {OptionId::Wrap, 24}});
    addAscii(*doc, "<a onclick");
    printAttrValue(*doc, 0, "f(1); g(\"a b\")", '\'', true, true);
    addAscii(*doc, ">tail");
    // With ">tail" the line has 32 characters against a margin of 24. It must end at the space
    // before g, an ordinary break that drops that space, and not at the one between a and b.
    wrapLineIfFull(*doc, 0);
    EXPECT_EQ(flushed(), "<a onclick='f(1);\ng(\"a b\")'>tail\n");
}

// --- Attributes ------------------------------------------------------------

struct AttributeCase {
    const char* name;
    Settings options;
    // The element decides what a missing value turns into. In HTML output href prints with an
    // empty value on a, but bare on mytag, which the test declares, and on zork, which is an
    // unknown element.
    const char* element;
    const char* attribute;
    const char* value;
    // Includes the bracket and the element name, which the test puts into the line itself;
    // printAttribute adds the part from the space onward.
    const char* expected;
};
void PrintTo(const AttributeCase& c, std::ostream* os) { *os << c.name; }

// Must stay above the tables that copy it: globals in one source file are initialized in the order
// of their definitions, and a table placed earlier would copy a vector that is not yet
// constructed. Both options are named because the fixture stores each setting as given and derives
// nothing from it.
const Settings kXhtml = {{OptionId::OutputXml, 1}, {OptionId::OutputXhtml, 1}};
const Settings kXml = {{OptionId::OutputXml, 1}};

// clang-format off
const AttributeCase kAttributeCases[] = {
    {"valueless boolean keeps its bare name", {}, "input", "checked", nullptr, "<input checked"},
    {"valueless other attribute gets an empty value", {}, "a", "href", nullptr, "<a href=\"\""},
    {"valueless attribute of a declared tag stays bare", {}, "mytag", "href", nullptr, "<mytag href"},
    {"valueless attribute of an unknown element stays bare", {}, "zork", "href", nullptr, "<zork href"},
    {"xhtml boolean takes its own name", kXhtml, "input", "checked", nullptr, "<input checked=\"checked\""},
    {"xhtml other attribute gets an empty value", kXhtml, "a", "href", nullptr, "<a href=\"\""},
    {"xml boolean takes its own name", kXml, "option", "selected", nullptr, "<option selected=\"selected\""},
    {"xml attribute of an unknown element gets an empty value", kXml, "zork", "href", nullptr,
     "<zork href=\"\""},
    {"boolean with a value keeps it", {}, "input", "checked", "checked", "<input checked=\"checked\""},
    {"uppercase attributes", {{OptionId::UppercaseAttributes, 1}}, "p", "xml:lang", "en", "<p XML:LANG=\"en\""},
};
// clang-format on

class AttributePrinting : public PrintTest, public testing::WithParamInterface<AttributeCase> {};

TEST_P(AttributePrinting, PendingLine) {
    const AttributeCase& c = GetParam();
    setAll(c.options);
    // Has to come before element(), which looks up the dictionary entry while it builds the node.
    // Declared later, mytag would be built without its entry and be tested as an unknown element.
    declareTag(*doc, UserTagKind::Inline, "mytag");
    Node* node = element(c.element);
    AttrValue* attribute = attr(node, c.attribute, c.value);
    addChar(*doc, '<');
    addAscii(*doc, c.element);
    printAttribute(*doc, 0, node, attribute);
    EXPECT_EQ(pending(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(MarkupPrinter, AttributePrinting, testing::ValuesIn(kAttributeCases), ByName());

TEST_F(MarkupPrinterTest, NeverWrappedAttributesStayWhole) {
    set({{OptionId::Wrap, 20}, {OptionId::WrapAttributes, 1}});
    Node* alt = element("img");
    attr(alt, "alt", "one two three four five six");
    // Wrapping of attribute values is on, but alt is exempt from it. The line can end before the
    // quote and nowhere inside the value, although the value is longer than the margin of 20.
    printTag(*doc, ModeNormal, 0, alt);
    EXPECT_EQ(flushed(), "<img alt=\n\"one two three four five six\">\n");

    // The same value under an attribute that may wrap breaks at its spaces.
    restart();
    Node* title = element("img");
    attr(title, "title", "one two three four five six");
    printTag(*doc, ModeNormal, 0, title);
    // Shows two kinds of break. The one after "two" is made inside the value, so a space is added
    // at the line end and the next line keeps its own. The one before "six" is an ordinary wrap,
    // which drops the space.
    EXPECT_EQ(flushed(), "<img title=\"one two \n three four five\nsix\">\n");
}

TEST_F(MarkupPrinterTest, NoValueBreaksInXhtmlOrXml) {
    for (const Settings* output : {&kXhtml, &kXml}) {
        restart();
        setAll(*output);
        set({{OptionId::Wrap, 20}, {OptionId::WrapAttributes, 1}, {OptionId::WrapScriptLiterals, 1}});
        Node* node = element("img");
        attr(node, "title", "one two three four five six");
        attr(node, "onclick", "go(); stop(); again()");
        printTag(*doc, ModeNormal, 0, node);
        std::string out = flushed();
        // Searches for the quoted value instead of comparing the whole output, because the line
        // may still break before a quote. What matters is that no line end falls between the
        // quotes.
        EXPECT_NE(out.find("\"one two three four five six\""), std::string::npos) << out;
        EXPECT_NE(out.find("\"go(); stop(); again()\""), std::string::npos) << out;
    }
}

// With indent-attributes every attribute after the first starts a line of its own,
// indented by the element's indentation plus its name and two.
TEST_F(MarkupPrinterTest, IndentAttributesPutsEachOnItsOwnLine) {
    set(OptionId::IndentAttributes, 1);
    setWrapPoint(*doc, 2);
    Node* node = element("div");
    attr(node, "id", "a");
    attr(node, "class", "b");
    attr(node, "title", "c");
    printTag(*doc, ModeNormal, 2, node);
    // The later attributes start in column 7: indentation 2, three letters of the name, and two
    // for the bracket and the space after the name. That places them exactly under the first
    // attribute.
    EXPECT_EQ(flushed(), "  <div id=\"a\"\n       class=\"b\"\n       title=\"c\">\n");
}

TEST_F(MarkupPrinterTest, AttributeIndentWidth) {
    Node* div = element("div");
    Node* span = element("span", div);
    Node* nameless = element("x");
    // The name is a copy that the fixture allocated for this node. It has to be released before
    // the pointer is cleared, or nothing would refer to it any more.
    release(nameless->elementName);
    nameless->elementName = nullptr;
    set(OptionId::IndentSpaces, 3);

    set(OptionId::Indent, No);
    EXPECT_EQ(attrIndentWidth(*doc, div), 5u);
    EXPECT_EQ(attrIndentWidth(*doc, span), 6u);  // its own name: the parent is not indented
    // Without a name there is no length to count, so the width falls back to indent-spaces, set to
    // 3 above. With a name it is the length plus two: 5 for div and 6 for span.
    EXPECT_EQ(attrIndentWidth(*doc, nameless), 3u);
    set(OptionId::Indent, Yes);
    EXPECT_EQ(attrIndentWidth(*doc, span), 5u);  // the block it stands in
}

TEST_F(MarkupPrinterTest, AddXmlSpaceMarksElementsThatPreserveSpace) {
    struct Case {
        const char* name;
        Settings options;
        const char* element;
        const char* xmlSpace;  // an xml:space value already present, or none
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {"pre in xml output", {{OptionId::OutputXml, 1}, {OptionId::AddXmlSpace, 1}}, "pre", nullptr,
         "<pre xml:space=\"preserve\">"},
        {"xsl:text in xml output", {{OptionId::OutputXml, 1}, {OptionId::AddXmlSpace, 1}}, "xsl:text", nullptr,
         "<xsl:text xml:space=\"preserve\">"},
        {"an existing xml:space stays alone", {{OptionId::OutputXml, 1}, {OptionId::AddXmlSpace, 1}}, "pre",
         "default", "<pre xml:space=\"default\">"},
        {"div does not preserve", {{OptionId::OutputXml, 1}, {OptionId::AddXmlSpace, 1}}, "div", nullptr,
         "<div>"},
        {"html output adds nothing", {{OptionId::AddXmlSpace, 1}}, "pre", nullptr, "<pre>"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one document, so an option left from the case before, such as XML
        // output, would change the result of the last one, which expects HTML.
        restoreAllOptionDefaults(*doc);
        setAll(c.options);
        Node* node = element(c.element);
        if (c.xmlSpace != nullptr) attr(node, "xml:space", c.xmlSpace);
        // Preformatted mode keeps the printer from deciding on a break after the tag, so the tag
        // is still in the pending line when it is compared.
        printTag(*doc, ModePreformatted, 0, node);
        EXPECT_EQ(pending(), c.expected);
        // The added attribute stays in the tree.
        AttrValue* added = findAttributeByName(node, "xml:space");
        // The expected text doubles as the expected state of the tree: an xml:space in the printed
        // tag must also be an attribute of the node, whether it was added or was there before.
        EXPECT_EQ(added != nullptr, std::string_view(c.expected).find("xml:space") != std::string_view::npos);
        // Empties the line without writing it, so the next tag starts at the beginning of the
        // buffer.
        line().length = 0;
    }
}

TEST_F(MarkupPrinterTest, ServerBlocksInAttributePosition) {
    Node* node = element("a");
    attr(node, "href", "x");
    for (bool php : {false, true}) {
        // This attribute carries a node in place of a name and a value. Once appended to the
        // element it is printed in its turn among the ordinary attributes.
        AttrValue* holder = newAttribute();
        Node* block = newNode(nullptr);
        block->kind = php ? NodeKind::PhpBlock : NodeKind::AspBlock;
        // The fixture stores the bytes as the text of a helper node under the root, and the block
        // then takes over the same byte range. The helper is not printed, since printTag writes
        // the element's tag and not the rest of the tree.
        Node* content = text(php ? "php echo 1 " : " if a<b ");
        block->textStart = content->textStart;
        block->textEnd = content->textEnd;
        (php ? holder->phpNode : holder->aspNode) = block;
        appendAttribute(node, holder);
    }
    printTag(*doc, ModeNormal, 0, node);
    // The printer supplies the delimiters, which the stored text lacks: "php echo 1 " appears
    // between "<?" and "?>". The "<" in a<b stays as it is, because server code is not escaped.
    EXPECT_EQ(pending(), "<a href=\"x\" <% if a<b %> <?php echo 1 ?>>");
}

// --- Tags --------------------------------------------------------------------

struct TagCase {
    const char* name;
    Settings options;
    // A function and not a finished node, because the table exists before a test has a document to
    // build in. It works through the fixture's public helpers and returns the node to print.
    Node* (*build)(PrintTest&);
    const char* expected;
};
void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const TagCase kTagCases[] = {
    {"attributes in order with their quotes", {},
     [](PrintTest& t) {
         Node* a = t.element("a");
         t.attr(a, "href", "x", '\'');
         t.attr(a, "title", "y", '"');
         t.attr(a, "name", "z", 0);
         return a;
     },
     "<a href='x' title=\"y\" name=\"z\">"},
    {"end tag", {}, [](PrintTest& t) { return t.element("p", nullptr, NodeKind::EndTag); }, "</p>"},
    {"html empty element", {}, [](PrintTest& t) { return t.element("br"); }, "<br>"},
    {"xhtml empty element", kXhtml, [](PrintTest& t) { return t.element("br"); }, "<br />"},
    {"xhtml empty element with attributes", kXhtml,
     [](PrintTest& t) {
         Node* img = t.element("img");
         t.attr(img, "src", "a.png");
         return img;
     },
     "<img src=\"a.png\" />"},
    {"xml self-closed element", kXml,
     [](PrintTest& t) { return t.element("item", nullptr, NodeKind::EmptyElementTag); }, "<item />"},
    {"html self-closed element", {},
     [](PrintTest& t) { return t.element("item", nullptr, NodeKind::EmptyElementTag); }, "<item>"},
    {"uppercase tags", {{OptionId::UppercaseTags, 1}},
     [](PrintTest& t) {
         Node* p = t.element("p");
         t.attr(p, "class", "x");
         return p;
     },
     "<P class=\"x\">"},
    {"uppercase tags change ascii letters only", {{OptionId::UppercaseTags, 1}},
     [](PrintTest& t) { return t.element("x\xC3\xA9y"); }, "<X\xC3\xA9Y>"},
};
// clang-format on

class TagPrinting : public PrintTest, public testing::WithParamInterface<TagCase> {};

TEST_P(TagPrinting, PendingLine) {
    setAll(GetParam().options);
    // The tree is built inside the call, after the options are stored, and goes under the root of
    // the fixture's document, which releases it at the end of the test.
    printTag(*doc, ModeNormal, 0, GetParam().build(*this));
    EXPECT_EQ(pending(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(MarkupPrinter, TagPrinting, testing::ValuesIn(kTagCases), ByName());

TEST_F(MarkupPrinterTest, EndTagNames) {
    Node* node = element("Td");
    // The name prints in the case stored in the node. The second round prints the same node with
    // uppercase-tags and gets "</TD>", so case is changed on the way out and not by looking up a
    // name.
    printEndTag(*doc, node);
    EXPECT_EQ(pending(), "</Td>");
    line().length = 0;
    set(OptionId::UppercaseTags, 1);
    printEndTag(*doc, node);
    EXPECT_EQ(pending(), "</TD>");
}

// Where the line may break after a start tag, and when a full line ends there.
struct BreakCase {
    const char* name;
    std::uint64_t wrap;
    PrintMode mode;
    // Whether it ends in a space matters as much as its length: at margin 10 a full line ends
    // after <b> when "text text " comes before it, but runs on after "text texty".
    const char* before;  // text of the previous sibling, already in the pending line; null: none
    const char* tag;
    // Empty when the tag ended the line, in which case the line has moved to the output. Otherwise
    // the output is empty and the whole line is still here.
    const char* pending;
    // For a break after the tag this equals the length of the pending line, such as 9 for "text
    // <br>". With 0 the next text cannot be separated from the tag.
    std::uint32_t wrapPoint;
    const char* output;
};
void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const BreakCase kBreakCases[] = {
    {"block tag allows a break after itself", 68, ModeNormal, nullptr, "div", "<div>", 5, ""},
    {"inline tag allows none", 68, ModeNormal, "text ", "b", "text <b>", 0, ""},
    {"br after a space allows a break", 68, ModeNormal, "text ", "br", "text <br>", 9, ""},
    {"br after a word allows none", 68, ModeNormal, "text", "br", "text<br>", 0, ""},
    {"no-wrap mode allows none after a block tag", 68, ModeNoWrap, nullptr, "div", "<div>", 0, ""},
    {"full line ends after an inline tag that follows a space", 10, ModeNormal, "text text ", "b", "", 0,
     "text text <b>\n"},
    {"full line runs on after an inline tag that follows a word", 10, ModeNormal, "text texty", "b",
     "text texty<b>", 0, ""},
    {"full line ends after a br", 10, ModeNormal, "texttextte", "br", "", 0, "texttextte<br>\n"},
    {"full line ends in no-wrap mode", 10, ModeNoWrap, "text texty", "b", "", 0, "text texty<b>\n"},
    {"preformatted mode decides nothing", 10, ModePreformatted, "0123456789", "div", "0123456789<div>", 0, ""},
};
// clang-format on

class TagBreaks : public PrintTest, public testing::WithParamInterface<BreakCase> {};

TEST_P(TagBreaks, AfterTheTag) {
    const BreakCase& c = GetParam();
    set(OptionId::Wrap, c.wrap);
    Node* p = element("p");
    if (c.before != nullptr) {
        text(c.before, p);
        // The same text goes in twice because the printer draws on both: the tree tells whether
        // white space stands before the tag, and the pending line tells how full it is. The
        // enclosing p is never printed and adds no width.
        addAscii(*doc, c.before);
    }
    printTag(*doc, c.mode, 0, element(c.tag, p));
    EXPECT_EQ(pending(), c.pending);
    EXPECT_EQ(line().wrapPoint, c.wrapPoint);
    // The line is written whole, tag included, even where it is longer than the margin: "text text
    // <b>" has 13 characters at margin 10, as the test set no earlier wrap point.
    EXPECT_EQ(output(), c.output);
}

INSTANTIATE_TEST_SUITE_P(MarkupPrinter, TagBreaks, testing::ValuesIn(kBreakCases), ByName());

TEST_F(MarkupPrinterTest, SelfClosedElementInXmlDecidesNothing) {
    set({{OptionId::OutputXml, 1}, {OptionId::Wrap, 5}});
    Node* p = element("p");
    text("text ", p);
    addAscii(*doc, "text ");
    // The line grows to 13 characters against a margin of 5 and follows a space, which would end
    // it after an inline HTML tag. A self-closed XML element leaves it pending.
    printTag(*doc, ModeNormal, 0, element("item", p, NodeKind::EmptyElementTag));
    EXPECT_EQ(pending(), "text <item />");
    EXPECT_EQ(output(), "");
}

// --- Whether white space precedes an element ------------------------------

struct FollowsCase {
    const char* name;
    Node* (*build)(PrintTest&);  // returns the element asked about
    bool expected;
};
void PrintTo(const FollowsCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const FollowsCase kFollowsCases[] = {
    {"block element", [](PrintTest& t) { return t.element("div", t.element("body")); }, true},
    {"after text ending in a space",
     [](PrintTest& t) {
         Node* p = t.element("p");
         t.text("a ", p);
         return t.element("b", p);
     },
     true},
    {"after text ending in a line feed",
     [](PrintTest& t) {
         Node* p = t.element("p");
         t.text("a\n", p);
         return t.element("b", p);
     },
     true},
    {"after a word",
     [](PrintTest& t) {
         Node* p = t.element("p");
         t.text("a", p);
         return t.element("b", p);
     },
     false},
    {"after empty text",
     [](PrintTest& t) {
         Node* p = t.element("p");
         t.text("", p);
         return t.element("b", p);
     },
     false},
    {"after a br",
     [](PrintTest& t) {
         Node* p = t.element("p");
         t.element("br", p);
         return t.element("b", p);
     },
     true},
    {"after another element",
     [](PrintTest& t) {
         Node* p = t.element("p");
         t.element("i", p);
         return t.element("b", p);
     },
     false},
    {"first in a block", [](PrintTest& t) { return t.element("b", t.element("p")); }, true},
    {"first in an inline element after a word",
     [](PrintTest& t) {
         Node* p = t.element("p");
         t.text("a", p);
         return t.element("b", t.element("i", p));
     },
     false},
    {"first in an inline element after a space",
     [](PrintTest& t) {
         Node* p = t.element("p");
         t.text("a ", p);
         return t.element("b", t.element("i", p));
     },
     true},
    {"empty element first in a block", [](PrintTest& t) { return t.element("img", t.element("p")); }, false},
    {"empty element first in an inline element first in a block",
     [](PrintTest& t) { return t.element("img", t.element("i", t.element("p"))); }, false},
    {"empty element first in an inline element after a space",
     [](PrintTest& t) {
         Node* p = t.element("p");
         t.text("a ", p);
         return t.element("img", t.element("i", p));
     },
     true},
    {"inline element at the top", [](PrintTest& t) { return t.element("b"); }, true},
};
// clang-format on

class FollowsSpace : public PrintTest, public testing::WithParamInterface<FollowsCase> {};

// A previous sibling settles the answer: text by its last character, a br as a space, another
// inline element as none. A first child takes the question to its parent, and a block reached this
// way answers yes. For an empty element such as img it answers no, but a space before the
// enclosing inline element still counts.
TEST_P(FollowsSpace, Answer) { EXPECT_EQ(followsSpace(*doc, GetParam().build(*this)), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(MarkupPrinter, FollowsSpace, testing::ValuesIn(kFollowsCases), ByName());

// In print order a deep chain of first children is answered from the answer one level
// up; the result must equal a fresh walk, also when the chain ends in an empty element,
// whose own answer differs from that of its parent.
TEST_F(MarkupPrinterTest, DeepInlineChainsAnswerAsAFreshWalkWould) {
    struct Chain {
        const char* before;  // text before the chain in its paragraph
        bool expected;
    };
    // The chains start after a word, after a space and first in the paragraph. Their paragraphs
    // are siblings in one document, so answers from an earlier chain exist while the next is asked
    // and must not leak into it.
    for (const Chain& chain : {Chain{"x", false}, Chain{"x ", true}, Chain{nullptr, true}}) {
        SCOPED_TRACE(chain.before != nullptr ? chain.before : "(first in the paragraph)");
        Node* p = element("p");
        if (chain.before != nullptr) text(chain.before, p);
        Node* at = p;
        std::vector<Node*> spans;
        // Each new span becomes the parent of the next, which makes 1000 levels where every span
        // is the first child of the one above. The list keeps them from the outermost inward.
        for (int i = 0; i < 1000; ++i) spans.push_back(at = element("span", at));
        Node* img = element("img", at);
        // Asks from the outside in, the order in which a printer reaches the elements. The
        // assertion stops at the first wrong level, so one mistake does not produce a thousand
        // messages.
        for (Node* span : spans) ASSERT_EQ(followsSpace(*doc, span), chain.expected);
        // An empty element first in an inline element goes on up, but one first in a
        // block answers no, whatever its ancestors answered.
        EXPECT_EQ(followsSpace(*doc, img), chain.before != nullptr && chain.expected);
        // element() appends at the end of the paragraph, so the image is unlinked and put back as
        // the first child, ahead of the text and the chain. The answer there must be no even for
        // the chain after "x ", whose spans have all just answered yes.
        Node* firstImg = element("img", p);
        removeNode(firstImg);
        insertFirstChild(p, firstImg);
        EXPECT_FALSE(followsSpace(*doc, firstImg));
    }
}

}  // namespace
}  // namespace vorl
