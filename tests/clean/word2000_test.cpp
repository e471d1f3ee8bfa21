// The Word 2000 reduction: whole pages through the parse and repair stages with
// `word-2000` on, the body (or head) after the repair and every message of the repair.
#include "lib/clean/word2000.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/scan/node.h"
#include "tests/clean/clean_fixture.h"

namespace vorl {
namespace {

using testing_support::ByLabel;
using testing_support::CleanCase;
using testing_support::CleanTest;
using testing_support::lines;

// A page that names Word through its Office namespace; content starts on line 2.
std::string wordPage(const std::string& content) {
    return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"
           "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"><head><title>t</title></head><body>\n" +
           content + "</body></html>\n";
}

// --- Recognition -------------------------------------------------------------------

struct RecognitionCase {
    const char* label;
    std::string page;
    bool word;
};

// CleanTest already brings the GoogleTest fixture base, so the parameter is added with
// WithParamInterface; TestWithParam would bring in a second Test base.
class WordRecognition : public CleanTest, public ::testing::WithParamInterface<RecognitionCase> {};

// Stops after the parse and sets no option, so the answer has to come from the page itself and not
// from word-2000 being on.
TEST_P(WordRecognition, IsWordGenerated) {
    parsed.parse(GetParam().page);
    EXPECT_EQ(isWordGenerated(*parsed.doc), GetParam().word);
}

// Two signs count: an xmlns:o attribute on html, even with a value like "urn:x", or a meta whose
// name is generator and whose content names Microsoft, both in any letter case. The negative cases
// each come close to one sign: the wrong program, the wrong meta name, the wrong prefix.
const RecognitionCase kRecognitionCases[] = {
    {"office namespace on html", "<html xmlns:o=\"urn:x\"><title>t</title><p>x</p></html>", true},
    {"generator meta naming Microsoft in any case",
     "<html><head><meta name=\"Generator\" content=\"MICROSOFT Word 9\"><title>t</title></head></html>",
     true},
    {"generator meta of another program",
     "<html><head><meta name=\"generator\" content=\"Vorl\"><title>t</title></head></html>", false},
    {"Microsoft in a meta that is no generator",
     "<html><head><meta name=\"author\" content=\"Microsoft\"><title>t</title></head></html>", false},
    {"another namespace prefix", "<html xmlns:w=\"urn:x\"><title>t</title></html>", false},
    {"a plain page", "<title>t</title><p>x</p>", false},
};
INSTANTIATE_TEST_SUITE_P(Word2000, WordRecognition, ::testing::ValuesIn(kRecognitionCases), ByLabel{});

// --- The reduction ---------------------------------------------------------------------

class WordCleanup : public CleanTest, public ::testing::WithParamInterface<CleanCase> {};

// The option is added to a copy of the case's own options. Messages are compared as a whole list,
// so a case with an empty list demands that the repair says nothing.
TEST_P(WordCleanup, BodyAndMessages) {
    const CleanCase& c = GetParam();
    std::vector<testing_support::OptionSetting> options = c.options;
    options.push_back({OptionId::Word2000, 1});
    repair(wordPage(c.input), options);
    EXPECT_EQ(body(), c.dump);
    EXPECT_EQ(repairMessages(), c.messages);
}

// Nesting is counted: in "a[if x]b[if y]c[endif]d[endif]e" the first endif closes only the inner
// block, so d goes too and just a and e stay. Without an endif the removal ends with the siblings,
// so the next paragraph survives. The position 2:9 is the second paragraph, after the eight
// characters of the first.
const CleanCase kSectionCases[] = {
    {"the content of an if !vml section stays without its markers",
     "<p>a<![if !vml]><img src=\"a.gif\" alt=\"a\"><![endif]>b</p>",
     lines({"<p>", "  \"a\"", "  <img src=\"a.gif\" alt=\"a\">", "  \"b\""}),
     {}},
    {"any other if section goes up to its endif",
     "<p>a<![if !supportLists]><span>x</span><![endif]>b</p>",
     lines({"<p>", "  \"a\"", "  \"b\""}),
     {}},
    {"a nested block goes whole and its outer endif still closes the outer block",
     "<p>a<![if x]>b<![if y]>c<![endif]>d<![endif]>e</p>",
     lines({"<p>", "  \"a\"", "  \"e\""}),
     {}},
    {"an if section without endif takes the rest of its chain",
     "<p>a<![if x]>b<b>c</b></p><p>d</p>",
     lines({"<p>", "  \"a\"", "<p>", "  \"d\""}),
     {}},
    {"the empty-paragraph block leaves a no-break space in a cell",
     "<table summary=\"s\"><tr><td><![if !supportEmptyParas]>&nbsp;<![endif]></td></tr></table>",
     lines({"<table summary=\"s\">", "  <tr>", "    <td>", "      \"\xC2\xA0\""}),
     {}},
    {"and nothing in a paragraph, which is then trimmed",
     "<p>a</p><p><![if !supportEmptyParas]>&nbsp;<![endif]></p>",
     lines({"<p>", "  \"a\""}),
     {"2:9 Warning: trimming empty <p>"}},
};
// The four tables of this suite are instantiated under different prefixes, which GoogleTest needs
// to tell them apart; a label therefore has to be unique only within its own table.
INSTANTIATE_TEST_SUITE_P(ConditionalSections, WordCleanup, ::testing::ValuesIn(kSectionCases), ByLabel{});

// One message is due for each paragraph turned into an item, at that paragraph's own position: in
// the span case the first paragraph takes 30 characters and the span 13, so the second starts at
// 2:44. Line breaks between items do not end a list, but a paragraph with text does, and so does a
// change from bullet to number.
const CleanCase kListCases[] = {
    {"bullet paragraphs become one list, a number paragraph starts an ordered one",
     "<p class=\"MsoListBullet\">a</p>\n<p class=\"MsoListBullet\">b</p>\n<p class=\"MsoListBullet\">c</p>\n"
     "<p class=\"MsoListNumber\">d</p>\n",
     lines({"<ul> implicit", "  <li> implicit", "    \"a\"", "  <li> implicit", "    \"b\"",
            "  <li> implicit", "    \"c\"", "<ol> implicit", "  <li> implicit", "    \"d\""}),
     {"2:1 Warning: replacing unexpected <p> by <li>", "3:1 Warning: replacing unexpected <p> by <li>",
      "4:1 Warning: replacing unexpected <p> by <li>", "5:1 Warning: replacing unexpected <p> by <li>"}},
    {"a paragraph with a list style is a bullet item, its bullet section gone",
     "<p class=\"MsoNormal\" style=\"mso-list:l0 level1 lfo1\"><![if !supportLists]>"
     "<span>&middot;<span>&nbsp;</span></span><![endif]>one</p>",
     lines({"<ul> implicit", "  <li> implicit", "    \"one\""}),
     {"2:1 Warning: replacing unexpected <p> by <li>"}},
    {"a stripped span between two items keeps them in one list",
     "<p class=\"MsoListBullet\">a</p><span></span><p class=\"MsoListBullet\">b</p>",
     lines({"<ul> implicit", "  <li> implicit", "    \"a\"", "  <li> implicit", "    \"b\""}),
     {"2:1 Warning: replacing unexpected <p> by <li>", "2:44 Warning: replacing unexpected <p> by <li>"}},
    {"other content between two items starts a new list",
     "<p class=\"MsoListBullet\">a</p><p>x</p><p class=\"MsoListBullet\">b</p>",
     lines({"<ul> implicit", "  <li> implicit", "    \"a\"", "<p>", "  \"x\"", "<ul> implicit",
            "  <li> implicit", "    \"b\""}),
     {"2:1 Warning: replacing unexpected <p> by <li>", "2:39 Warning: replacing unexpected <p> by <li>"}},
};
INSTANTIATE_TEST_SUITE_P(ListParagraphs, WordCleanup, ::testing::ValuesIn(kListCases), ByLabel{});

// The two kinds differ in detail. Paragraphs without margins give one message, for the first of
// them, and get a line break only between lines; a paragraph without the style ends the pre. Code
// paragraphs give no message, and each one, the last included, is followed by a line break.
const CleanCase kPreCases[] = {
    {"paragraphs without margins become one pre, one line each",
     "<p style=\"margin-top: 0; margin-bottom: 0\">one</p>\n<p style=\"MARGIN-TOP: 0; margin-bottom: "
     "0in\">two</p>\n"
     "<p>three</p>",
     lines({"<pre> implicit", "  \"one\"", "  \"\\n\"", "  \"two\"", "<p>", "  \"three\""}),
     {"2:1 Warning: replacing unexpected <p> by <pre>"}},
    {"code paragraphs collect in one pre with their no-break spaces as spaces",
     "<p class=\"Code\">int&nbsp;x;</p>\n<p class=\"code\"><span>return&nbsp;x;</span></p>\n",
     lines({"<pre> implicit", "  \"int x;\"", "  \"\\n\"", "  \"return x;\"", "  \"\\n\""}),
     {}},
};
INSTANTIATE_TEST_SUITE_P(Preformatted, WordCleanup, ::testing::ValuesIn(kPreCases), ByLabel{});

// What stays matters as much as what goes: the class "mine", the class Code on a div, the title,
// and the widths of table and img are kept, while the width of a td and the height of a tr are
// dropped. An id keeps an empty paragraph from being trimmed.
const CleanCase kMarkupCases[] = {
    {"span and font go and their content stays",
     "<p>a <span class=\"x\">b</span> <font color=\"red\">c</font></p>",
     lines({"<p>", "  \"a \"", "  \"b\"", "  \" \"", "  \"c\""}),
     {}},
    {"an o:p leaves its no-break space, and an empty one nothing",
     "<p>a<o:p>&nbsp;</o:p></p><p>b<o:p></o:p></p>",
     lines({"<p>", "  \"a\"", "  \"\xC2\xA0\"", "<p>", "  \"b\""}),
     {}},
    {"a div holding only a no-break space is replaced by it; a cell keeps it",
     "<div>&nbsp;</div><table summary=\"s\"><tr><td>&nbsp;</td></tr></table>",
     lines({"\"\xC2\xA0\"", "<table summary=\"s\">", "  <tr>", "    <td>", "      \"\xC2\xA0\""}),
     {}},
    {"Word's classes, every style and lang, cell sizes and spreadsheet attributes go",
     "<div class=\"MsoNormal\" style=\"x\" lang=\"EN\" title=\"t\"><p class=\"mine\">a</p>"
     "<p class=\"MsoBodyText\">b</p></div><div class=\"Code\">c</div>"
     "<table summary=\"s\" width=\"5\"><tr height=\"1\"><td width=\"2\" x:num=\"3\">"
     "<img src=\"i.gif\" alt=\"i\" width=\"4\"></td></tr></table>",
     lines({"<div title=\"t\">", "  <p class=\"mine\">", "    \"a\"", "  <p>", "    \"b\"",
            "<div class=\"Code\">", "  \"c\"", "<table summary=\"s\" width=\"5\">", "  <tr>", "    <td>",
            "      <img src=\"i.gif\" alt=\"i\" width=\"4\">"}),
     {}},
    {"an empty paragraph that only had Word's attributes is trimmed",
     "<p>a</p><p class=\"MsoNormal\" style=\"margin: 0\"></p><p id=\"k\" class=\"MsoNormal\"></p>",
     lines({"<p>", "  \"a\"", "<p id=\"k\">"}),
     {"2:9 Warning: trimming empty <p>"}},
    {"comments go", "<p>a<!-- note -->b</p>", lines({"<p>", "  \"a\"", "  \"b\""}), {}},
};
INSTANTIATE_TEST_SUITE_P(Markup, WordCleanup, ::testing::ValuesIn(kMarkupCases), ByLabel{});

// --- Pages that only say so in their head -------------------------------------------------

class WordGeneratorOnly : public CleanTest {
  protected:
    // Dumps from html and not from the body, because the attributes of html and the meta in the
    // head are part of what these tests compare.
    std::string html() { return testing_support::dumpSubtree(*parsed.doc, findHtml(*parsed.doc)); }
    // The page has the generator meta but no xmlns:o. Bare is set explicitly both ways and the
    // other options are the same, so any difference between the two tests comes from Bare.
    void repairPage(bool bare) {
        repair(
            "<html lang=\"en\"><head><meta name=\"generator\" content=\"Microsoft Word "
            "9\"><title>t</title></head>"
            "<body><p class=\"MsoNormal\">a<![if x]>b<![endif]><span>c</span></p><p></p></body></html>",
            {{OptionId::Word2000, 1}, {OptionId::Bare, bare ? 1u : 0u}, {OptionId::VorlMark, 0}});
    }
};

// Recognition by the meta alone leaves lang, the Mso class and the span in place. The conditional
// section is gone even so, its "b" included.
TEST_F(WordGeneratorOnly, WalkStopsAtHtmlWithoutOfficeNamespace) {
    repairPage(false);
    EXPECT_EQ(html(), lines({"<html lang=\"en\">", "  <head>",
                             "    <meta name=\"generator\" content=\"Microsoft Word 9\">", "    <title>",
                             "      \"t\"", "  <body>", "    <p class=\"MsoNormal\">", "      \"a\"",
                             "      <span>", "        \"c\""}));
    // Silence is expected although the empty paragraph at the end of the body no longer shows in
    // the dump.
    EXPECT_EQ(repairMessages(), std::vector<std::string>{});
}

TEST_F(WordGeneratorOnly, BareWalksThrough) {
    repairPage(true);
    // Compared with the run without Bare, lang, the generator meta, the class and the span are
    // gone too, and "c" moves up into the paragraph. The result no longer carries either sign by
    // which a page is recognised.
    EXPECT_EQ(html(), lines({"<html>", "  <head>", "    <title>", "      \"t\"", "  <body>", "    <p>",
                             "      \"a\"", "      \"c\""}));
    EXPECT_EQ(repairMessages(), std::vector<std::string>{});
}

// The page is full of Word's markup but has neither sign of recognition, so the option alone must
// change nothing.
TEST(Word2000, NotRecognisedPageIsLeftAlone) {
    testing_support::ParsedDocument parsed;
    parsed.setOptions({{OptionId::Word2000, 1}});
    parsed.parse("<title>t</title><p class=\"MsoNormal\" style=\"mso-list: x\">a<![if x]>b<![endif]></p>");
    // Taken after the parse, so that changes made by the parser do not count against
    // cleanWord2000, which is called directly to keep the rest of the repair out of the
    // comparison.
    const std::string before = parsed.tree();
    cleanWord2000(*parsed.doc);
    EXPECT_EQ(parsed.tree(), before);
}

// --- Depth -------------------------------------------------------------------------------

TEST(Word2000, DeepNestingIsWalkedWithoutRecursion) {
    testing_support::ParsedDocument parsed;
    parsed.setOptions({{OptionId::Word2000, 1}});
    // Deep enough that a walk with a stack frame per level would be expected to run out of an
    // ordinary stack.
    const int depth = 200000;
    std::string page = "<html xmlns:o=\"urn:x\"><title>t</title><body>";
    // No span is closed, so each round nests one level deeper. Every section goes with its "a" and
    // every span is unwrapped, which leaves the single "b" directly in the body.
    for (int i = 0; i < depth; ++i) page += "<span><![if x]>a<![endif]>";
    page += "b";
    parsed.parse(page);
    // The repair runs on an ordinary thread stack.
    cleanWord2000(*parsed.doc);
    ASSERT_TRUE(checkTreeIntegrity(*parsed.doc));
    EXPECT_EQ(testing_support::dumpChildren(*parsed.doc, findBody(*parsed.doc)), "\"b\"\n");
}

// --- What the end-to-end Word pages come out as ---------------------------------------

// The reviewed outputs of the Word page fixtures keep nothing of Word's private markup,
// so a change that lets some of it through fails here as well as in the fixture diff.
TEST(Word2000, FixtureOutputsHoldNoOfficeMarkup) {
    const char* source = std::getenv("VORL_SOURCE_DIR");
    // Without the variable there is no way to find the fixtures, so the test is skipped and does
    // not fail.
    if (source == nullptr) GTEST_SKIP() << "VORL_SOURCE_DIR is not set";
    const std::filesystem::path cases = std::filesystem::path(source) / "tests" / "cli";
    int checked = 0;
    for (const char* name : {"word-2000", "word-2000-xhtml", "word-2000-clean", "word-2000-clean-xhtml"}) {
        std::ifstream in(cases / name / "expected.out", std::ios::binary);
        // A file that cannot be opened has to stop the test here: its text would be empty, hold no
        // residue and pass every check below.
        ASSERT_TRUE(in) << name;
        std::ostringstream text;
        text << in.rdbuf();
        const std::string out = text.str();
        // The search is for plain substrings with letter case respected, so "lang=" also catches
        // xml:lang= in the XHTML outputs. EXPECT lets one run report every residue in every file.
        for (const char* residue : {"mso-", "Mso", "o:p", "xmlns:", "<![if", "<![endif", "lang=", "style="})
            EXPECT_EQ(out.find(residue), std::string::npos) << name << " holds " << residue;
        ++checked;
    }
    // Has to change together with the list of names above.
    EXPECT_EQ(checked, 4);
}

}  // namespace
}  // namespace vorl
