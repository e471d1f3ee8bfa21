/*
 * Parses small pages, runs cleanPresentation alone over them and compares the resulting tree with
 * one written out as dump lines. One table leaves clean unset, so styling ends up in style
 * attributes; the other sets it, so styling moves into classes and a style element in the head.
 * Single tests look at font size names, layout advice, an inferred list and very deep or wide
 * pages. Every page has its own ParsedDocument, which takes its options first, is then parsed and
 * then cleaned, so pages share no state.
 */
#include "lib/clean/presentation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/dict/tags.h"
#include "lib/document/deep_stack.h"
#include "lib/document/options.h"
#include "lib/scan/node.h"
#include "tests/support/case_names.h"
#include "tests/support/parse_support.h"

namespace vorl {
namespace {

// The null checks come first because a caller passes the last child of the head, which is null for
// an empty head, and a node without a tag entry has no id to compare.
bool isStyleElement(const Node* node) {
    return node != nullptr && node->tag != nullptr && node->tag->id == TagId::Style;
}

using testing_support::ByLabel;
using testing_support::dumpChildren;
using testing_support::lines;
using testing_support::OptionSetting;
using testing_support::ParsedDocument;

struct RewriteCase {
    const char* label;
    // Goes in right behind a title, with no body tag of its own, so the parser has to open the
    // body for it.
    const char* body;  // the markup inside body
    std::vector<OptionSetting> options;
    std::string tree;  // the body's children afterwards
};

const std::vector<OptionSetting> kDropFonts = {{OptionId::DropFontTags, 1}};

// Which side wins a merge depends on the rewrite. A paragraph that takes a lone i keeps its own
// colour: red stays, blue is lost, italic and margin are added. In merged divs the inner one wins:
// title=o gives way to title=i, while lang=fr survives. With MergeDivs at 1 the id goes the other
// way, the outer o staying and the inner i lost; by default two divs that each have an id are not
// merged. Each dropped center leaves its own break, so two nested ones leave two.
const RewriteCase kRewriteCases[] = {
    {"center becomes a centred div",
     "<center>x</center>",
     {},
     lines({"<div style=\"text-align: center\">", "  \"x\""})},
    {"center dropped leaves a break after its content", "<center>x <b>y</b></center>z", kDropFonts,
     lines({"\"x \"", "<b>", "  \"y\"", "<br> implicit", "\"z\""})},
    {"nested centers dropped leave a break each", "<center><center>x</center></center>", kDropFonts,
     lines({"\"x\"", "<br> implicit", "<br> implicit"})},
    {"paragraph takes a lone b",
     "<p><b>x</b></p>",
     {},
     lines({"<p style=\"font-weight: bold\">", "  \"x\""})},
    {"paragraph takes a lone i with its class and style",
     "<p style=\"color: red\"><i class=k style=\"color: blue; margin: 0\">x</i></p>",
     {},
     lines({"<p class=\"k\" style=\"color: red; font-style: italic; margin: 0\">", "  \"x\""})},
    {"align moves into the style in lower case",
     "<p align=RIGHT>x</p>",
     {},
     lines({"<p style=\"text-align: right\">", "  \"x\""})},
    {"caption keeps its align",
     "<table summary=s><caption align=top>c</caption><tr><td>x</td></tr></table>",
     {},
     lines({"<table summary=\"s\">", "  <caption align=\"top\">", "    \"c\"", "  <tr>", "    <td>",
            "      \"x\""})},
    {"cell keeps a lone b",
     "<table summary=s><tr><td><b>x</b></td></tr></table>",
     {},
     lines({"<table summary=\"s\">", "  <tr>", "    <td>", "      <b>", "        \"x\""})},
    {"cell takes a lone b with logical emphasis",
     "<table summary=s><tr><td><b>x</b></td></tr></table>",
     {{OptionId::LogicalEmphasis, 1}},
     lines({"<table summary=\"s\">", "  <tr>", "    <td style=\"font-weight: bold\">", "      \"x\""})},
    {"font among other content becomes a span",
     "<p>a <font color=red size=+2 face=Arial>b</font></p>",
     {},
     lines({"<p>", "  \"a \"", "  <span style=\"color: red; font-family: Arial; font-size: 144%\">",
            "    \"b\""})},
    {"lone font is absorbed by the paragraph",
     "<p><font color=red>b</font></p>",
     {},
     lines({"<p style=\"color: red\">", "  \"b\""})},
    {"size 6 makes the paragraph a heading",
     "<p><font size=6 color=red>b</font></p>",
     {},
     lines({"<h1 style=\"color: red\">", "  \"b\""})},
    {"size 4 in a div is only a size",
     "<div><font size=4>b</font></div>",
     {},
     lines({"<div style=\"font-size: 120%\">", "  \"b\""})},
    {"nested fonts become nested spans",
     "<p>a <font color=red><font size=2>b</font></font></p>",
     {},
     lines({"<p>", "  \"a \"", "  <span style=\"color: red\">", "    <span style=\"font-size: 80%\">",
            "      \"b\""})},
    {"span keeps the id and class of the font",
     "<p>a <font id=f class=k color=red>b</font></p>",
     {},
     lines({"<p>", "  \"a \"", "  <span style=\"color: red\" id=\"f\" class=\"k\">", "    \"b\""})},
    {"fonts dropped", "<p>a <font color=red><font size=2>b</font></font> c</p>", kDropFonts,
     lines({"<p>", "  \"a \"", "  \"b\"", "  \" c\""})},
    {"dropped font leaves its b to the paragraph", "<p><font color=red><b>b</b></font></p>", kDropFonts,
     lines({"<p style=\"font-weight: bold\">", "  \"b\""})},
    {"nested divs merge by default",
     "<div class=a><div class=b style=\"x: y\">t</div></div>",
     {},
     lines({"<div style=\"x: y\" class=\"a b\">", "  \"t\""})},
    {"nested divs with an id each stay apart by default",
     "<div id=o><div id=i>t</div></div>",
     {},
     lines({"<div id=\"o\">", "  <div id=\"i\">", "    \"t\""})},
    {"inner attributes win on the merged div",
     "<div title=o lang=fr><div title=i id=i>t</div></div>",
     {},
     lines({"<div lang=\"fr\" title=\"i\" id=\"i\">", "  \"t\""})},
    {"merge-divs yes loses the inner id",
     "<div id=o><div id=i class=b>t</div></div>",
     {{OptionId::MergeDivs, 1}},
     lines({"<div class=\"b\" id=\"o\">", "  \"t\""})},
    {"merge-divs no keeps nested divs",
     "<div><div>t</div></div>",
     {{OptionId::MergeDivs, 0}},
     lines({"<div>", "  <div>", "    \"t\""})},
    {"three nested divs merge into one",
     "<div><div><div align=center>t</div></div></div>",
     {},
     lines({"<div style=\"text-align: center\">", "  \"t\""})},
    {"list of one inferred item becomes an indented div",
     "<ol>t</ol>",
     {},
     lines({"<div style=\"margin-left: 2em\">", "  \"t\""})},
    {"list holding only a list collapses",
     "<ul><li><ul><li>x</li></ul></li></ul>",
     {},
     lines({"<ul>", "  <li>", "    \"x\""})},
    {"collapsed list joins the list before it, and what follows is still cleaned",
     "<ul><li>a</li></ul><ul><li><ul><li>b</li></ul></li></ul><p>c <font color=red>d</font></p>",
     {},
     lines({"<ul>", "  <li>", "    \"a\"", "    <ul>", "      <li>", "        \"b\"", "<p>", "  \"c \"",
            "  <span style=\"color: red\">", "    \"d\""})},
    {"link takes a lone font only through its span",
     "<p><a href=u><font color=red>x</font></a> y</p>",
     {},
     lines({"<p>", "  <a href=\"u\">", "    <span style=\"color: red\">", "      \"x\"", "  \" y\""})},
};

class Rewrite : public testing::TestWithParam<RewriteCase> {};

TEST_P(Rewrite, Body) {
    ParsedDocument parsed;
    parsed.setOptions(GetParam().options);
    parsed.parse(std::string("<title>t</title>") + GetParam().body);
    // Taken after the parse and before the rewrites, so the parser's messages stand on both sides
    // of the comparison below and only one that cleanPresentation adds or changes makes a
    // difference.
    std::vector<std::string> before = parsed.reportLines();
    cleanPresentation(*parsed.doc);
    EXPECT_EQ(dumpChildren(*parsed.doc, findBody(*parsed.doc)), GetParam().tree);
    EXPECT_TRUE(checkTreeIntegrity(*parsed.doc));
    EXPECT_EQ(parsed.reportLines(), before) << "the rewrites report nothing";
}

// gtest wants the names ByLabel produces to be unique within one instantiation, so a new row needs
// a label of its own.
INSTANTIATE_TEST_SUITE_P(Presentation, Rewrite, testing::ValuesIn(kRewriteCases), ByLabel{});

TEST(Presentation, FontSizeNames) {
    struct Case {
        const char* value;
        const char* name;  // null: no size
    };
    // A sign makes the size relative: the percentages grow by a factor of 1.2 for each plus step
    // and shrink by 0.8 for each minus step, with the fraction cut off. So +2 is 1.2 x 1.2, or
    // 144%, +6 is 2.985, or 298%, and -6 is 0.262, or 26%. Without a sign, 12 gives the same 70%
    // as 1. Text with no digit still gets a name, smaller after a minus and otherwise larger; only
    // the empty value and 3 give null.
    const Case cases[] = {
        {"", nullptr},     {"0", "60%"},     {"1", "70%"},   {"3", nullptr}, {"6", "200%"},
        {"7", "larger"},   {"12", "70%"},    {"-0", "100%"}, {"-2", "64%"},  {"-6", "26%"},
        {"-9", "smaller"}, {"-", "smaller"}, {"+2", "144%"}, {"+6", "298%"}, {"+9", "larger"},
        {"x", "larger"},   {"+", "larger"},
    };
    for (const Case& c : cases) {
        const char* name = fontSizeName(c.value);
        // Names are compared as text with EXPECT_STREQ, since comparing the two pointers would
        // only compare addresses.
        if (c.name == nullptr)
            EXPECT_EQ(name, nullptr) << c.value;
        else
            EXPECT_STREQ(name, c.name) << c.value;
    }
}

// --- With clean: classes and the style element ---------------------------------------------

struct SheetCase {
    const char* label;
    // Includes the body tag, unlike the markup of the other table, so that a row can set colours
    // on the body itself.
    const char* markup;
    std::string body;
    std::string sheet;  // the text of the generated style element; empty: none
};

// A class stands for one pair of element name and style text. In the first row the font inside the
// center gets c1, the center c2 and the later paragraph c3, while the sheet runs from c3 down to
// c1. In the second row both paragraphs share c1, but the div needs c2 although its style is the
// same.
const SheetCase kSheetCases[] = {
    {"classes numbered innermost first, newest rule first",
     "<body><center>a <font color=red>b</font></center><p align=center><i>c</i></p>",
     lines({"<div class=\"c2\">", "  \"a \"", "  <span class=\"c1\">", "    \"b\"", "<p class=\"c3\">",
            "  \"c\""}),
     " p.c3 {font-style: italic; text-align: center}\n div.c2 {text-align: center}\n span.c1 {color: red}\n"},
    {"same style same class, other element other class",
     "<body><p style=\"color: red\">a</p><p style=\"color: red\">b</p><div style=\"color: red\">c</div>",
     lines({"<p class=\"c1\">", "  \"a\"", "<p class=\"c1\">", "  \"b\"", "<div class=\"c2\">", "  \"c\""}),
     " div.c2 {color: red}\n p.c1 {color: red}\n"},
    {"an existing class gets the generated one after it", "<body><p class=a style=\"x: y\">t</p>",
     lines({"<p class=\"a c1\">", "  \"t\""}), " p.c1 {x: y}\n"},
    {"body colours become rules",
     "<body background=\"bg.png\" bgcolor=white text=black link=blue vlink=purple alink=red id=b>t",
     lines({"\"t\""}),
     " body {\n  background-image: url(bg.png);\n  background-color: white;\n  color: black;\n }\n"
     " :link { color: blue }\n :visited { color: purple }\n :active { color: red }\n"},
    {"link colour alone", "<body link=red>t", lines({"\"t\""}), " :link { color: red }\n"},
    {"no colours and no styles, no style element", "<body><p>t</p>", lines({"<p>", "  \"t\""}), ""},
    {"non-ASCII values keep their bytes", "<body><p style=\"font-family: Caf\xC3\xA9\">t</p>",
     lines({"<p class=\"c1\">", "  \"t\""}), " p.c1 {font-family: Caf\xC3\xA9}\n"},
};

class StyleSheet : public testing::TestWithParam<SheetCase> {};

TEST_P(StyleSheet, ClassesAndRules) {
    ParsedDocument parsed;
    parsed.setOptions({{OptionId::Clean, 1}});
    parsed.parse(std::string("<title>t</title>") + GetParam().markup);
    cleanPresentation(*parsed.doc);
    Document& doc = *parsed.doc;
    EXPECT_EQ(dumpChildren(doc, findBody(doc)), GetParam().body);
    Node* head = findHead(doc);
    ASSERT_NE(head, nullptr);
    Node* last = head->lastChild;
    // Without an expected sheet the test has to leave here, because the lines below read the
    // attributes and children of a style element.
    if (GetParam().sheet.empty()) {
        EXPECT_FALSE(isStyleElement(last));
        return;
    }
    ASSERT_TRUE(isStyleElement(last));
    EXPECT_TRUE(last->implicit);
    EXPECT_STREQ(last->attributes->name, "type");
    EXPECT_STREQ(last->attributes->value, "text/css");
    ASSERT_NE(last->firstChild, nullptr);
    // The same node at both ends means the whole sheet sits in a single text node, so the
    // comparison below sees all of it.
    EXPECT_EQ(last->firstChild, last->lastChild);
    EXPECT_EQ(nodeText(doc, last->firstChild).view(), GetParam().sheet);
    EXPECT_TRUE(checkTreeIntegrity(doc));
}

INSTANTIATE_TEST_SUITE_P(Presentation, StyleSheet, testing::ValuesIn(kSheetCases), ByLabel{});

TEST(Presentation, BodyColoursEarnAdvice) {
    ParsedDocument parsed;
    parsed.setOptions({{OptionId::Clean, 1}});
    parsed.parse("<title>t</title><body bgcolor=red><p style=\"x: y\">t</p>");
    // Cleared after the parse, so the value checked below comes from cleanPresentation alone. The
    // check is for the exact value, so further advice raised by the styled paragraph would fail
    // it.
    parsed.doc->layoutAdvice = 0;
    cleanPresentation(*parsed.doc);
    EXPECT_EQ(parsed.doc->layoutAdvice, 0x10u);
}

// A decorated inferred list gets its style as a class when clean is on.
TEST(Presentation, DecoratedListGetsAClass) {
    ParsedDocument parsed;
    parsed.setOptions({{OptionId::Clean, 1}, {OptionId::DecorateInferredUl, 1}});
    // The li has no list around it, so the parser supplies the ul, which the dump marks as
    // implicit.
    parsed.parse("<title>t</title><li>x");
    cleanPresentation(*parsed.doc);
    Document& doc = *parsed.doc;
    EXPECT_EQ(dumpChildren(doc, findBody(doc)), lines({"<ul class=\"c1\"> implicit", "  <li>", "    \"x\""}));
    EXPECT_EQ(nodeText(doc, findHead(doc)->lastChild->firstChild).view(),
              " ul.c1 {padding-left: 2ex; margin-left: 0ex; margin-top: 0ex; margin-bottom: 0ex}\n");
}

// Deep and wide pages: every rewrite runs without recursion.
TEST(Presentation, DeepNestsAndLongRuns) {
    constexpr int kDepth = 100000;
    struct Case {
        const char* label;
        std::string markup;
        std::vector<OptionSetting> options;
    };
    std::string fonts, centers, divs;
    // The fonts are never closed, so each one opens inside the one before, with a text at every
    // level.
    for (int i = 0; i < kDepth; ++i) fonts += "<font color=red>x";
    // Each center is closed at once, which makes this page wide instead of deep.
    for (int i = 0; i < kDepth; ++i) centers += "<center>x</center>";
    // No text stands between the divs, so each is the only child of the one around it, the shape
    // in which nested divs merge.
    for (int i = 0; i < kDepth; ++i) divs += "<div>";
    const Case cases[] = {
        {"nested fonts", "<p>" + fonts, {{OptionId::Clean, 1}}},
        {"nested fonts dropped", "<p>" + fonts, kDropFonts},
        {"sibling centers", centers, {{OptionId::Clean, 1}}},
        {"sibling centers dropped", centers, kDropFonts},
        {"nested divs", divs + "x", {{OptionId::Clean, 1}}},
    };
    for (const Case& c : cases) {
        ParsedDocument parsed;
        parsed.setOptions(c.options);
        parsed.parse(c.markup);
        runWithDeepStack([&] { cleanPresentation(*parsed.doc); });
        EXPECT_TRUE(checkTreeIntegrity(*parsed.doc)) << c.label;
    }
}

}  // namespace
}  // namespace vorl
