// Tables: rows inferred around stray cells, cells around stray forms and empty rows,
// content moved in front of the table, row groups, column groups, stray end tags, and the
// fresh inline context of every table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/dict/tags.h"
#include "lib/document/options.h"
#include "lib/parse/builder_support.h"
#include "lib/scan/node.h"
#include "tests/parse/builder_fixture.h"

namespace vorl {
namespace {

using testing_support::BuildCase;
using testing_support::BuildCases;
using testing_support::BuilderTest;
using testing_support::ByLabel;
using testing_support::lines;

// Adds nothing to BuildCases; deriving a class gives these cases a suite name of their own, with
// the table of cases bound to it by the instantiation below.
class Tables : public BuildCases {};
TEST_P(Tables, TreeAndMessages) { check(); }

// clang-format off
const BuildCase kTableCases[] = {
    {"a complete table needs no repair",
     "<table summary=\"s\"><caption>c</caption><tr><th>h</th></tr><tr><td>a</td></tr></table>",
     lines({"<table summary=\"s\">", "  <caption>", "    \"c\"", "  <tr>", "    <th>", "      \"h\"", "  <tr>",
            "    <td>", "      \"a\""}),
     {}},
    {"a td directly in a table gets an implied row",
     "<table summary=\"s\"><td>a</td></table>",
     lines({"<table summary=\"s\">", "  <tr> implicit", "    <td>", "      \"a\""}),
     {"2:20 Warning: missing <tr>"}},
    {"a row without cells gets an implied cell",
     "<table summary=\"s\"><tr></tr></table>",
     lines({"<table summary=\"s\">", "  <tr>", "    <td> implicit"}),
     {"2:24 Warning: missing <td>"}},
    {"text directly in a table is moved before it",
     "<table summary=\"s\">x<tr><td>a</td></tr></table>",
     lines({"\"x\"", "<table summary=\"s\">", "  <tr>", "    <td>", "      \"a\""}),
     {"2:1 Warning: plain text isn't allowed in <table> elements"}},
    {"a paragraph directly in a table is moved before it and built there",
     "<table summary=\"s\"><p>x</p><tr><td>a</table>",
     lines({"<p>", "  \"x\"", "<table summary=\"s\">", "  <tr>", "    <td>", "      \"a\""}),
     {"2:1 Warning: <p> isn't allowed in <table> elements"}},
    {"content moved out of a row hands the row's end tag back to the table",
     "<table summary=\"s\"><tr><td>a</td><p>x</tr></table>",
     lines({"<p>", "  \"x\"", "<table summary=\"s\">", "  <tr>", "    <td>", "      \"a\""}),
     {"2:20 Warning: <p> isn't allowed in <tr> elements"}},
    {"a second table start tag in a table gets a row that drops it",
     "<table summary=\"s\"><tr><td>a</td></tr><table><tr><td>b</td></tr></table>",
     lines({"<table summary=\"s\">", "  <tr>", "    <td>", "      \"a\"", "  <tr> implicit", "    <td> implicit",
            "  <tr>", "    <td>", "      \"b\""}),
     {"2:39 Warning: missing <tr>", "2:39 Warning: discarding unexpected <table>", "2:46 Warning: missing <td>"}},
    {"a caption inside a row group gets a row, where it is dropped",
     "<table summary=\"s\"><tbody><caption>c</caption><tr><td>a</td></tr></tbody></table>",
     lines({"\"c\"", "<table summary=\"s\">", "  <tbody>", "    <tr> implicit", "      <td> implicit", "    <tr>",
            "      <td>", "        \"a\""}),
     {"2:27 Warning: missing <tr>", "2:27 Warning: <caption> isn't allowed in <tr> elements",
      "2:27 Warning: plain text isn't allowed in <tr> elements", "2:37 Warning: discarding unexpected </caption>",
      "2:47 Warning: missing <td>"}},
    {"row groups follow each other and a repeated group starts a new one",
     "<table summary=\"s\"><thead><tr><td>h</td></tr><tbody><tr><td>a</td></tr><tbody><tr><td>b</td></tr></table>",
     lines({"<table summary=\"s\">", "  <thead>", "    <tr>", "      <td>", "        \"h\"", "  <tbody>", "    <tr>",
            "      <td>", "        \"a\"", "  <tbody>", "    <tr>", "      <td>", "        \"b\""}),
     {}},
    {"a td directly in a row group gets an implied row",
     "<table summary=\"s\"><tbody><td>a</td></tbody></table>",
     lines({"<table summary=\"s\">", "  <tbody>", "    <tr> implicit", "      <td>", "        \"a\""}),
     {"2:27 Warning: missing <tr>"}},
    {"stray end tags in a table, a row group and a row are dropped",
     "<table summary=\"s\"></td></b><tbody></tr></i><tr></th></p><td>a</td></tr></tbody></table>",
     lines({"<table summary=\"s\">", "  <tbody>", "    <tr>", "      <td>", "        \"a\""}),
     {"2:20 Warning: discarding unexpected </td>", "2:25 Warning: discarding unexpected </b>",
      "2:36 Warning: discarding unexpected </tr>", "2:41 Warning: discarding unexpected </i>",
      "2:49 Warning: discarding unexpected </th>", "2:54 Warning: discarding unexpected </p>"}},
    {"an element that cannot stand in a table ends it",
     "<table summary=\"s\"><tr><td>a</td></tr><frame src=\"f\"></table>",
     lines({"<table summary=\"s\">", "  <tr>", "    <td>", "      \"a\""}),
     {"2:1 Warning: <frame> isn't allowed in <table> elements", "2:1 Warning: <frame> isn't allowed in <body> elements",
      "2:54 Warning: discarding unexpected </table>"}},
    {"the end tag of an enclosing list item ends a table outside any row",
     "<dl><dd><table summary=\"s\"><tr><td>a</td></tr></dd><dt>b</dl>",
     lines({"<dl>", "  <dd>", "    <table summary=\"s\">", "      <tr>", "        <td>", "          \"a\"", "  <dt>",
            "    \"b\""}),
     {"2:9 Warning: missing </table> before </dd>"}},
    {"a table drops the end tag of an enclosing block",
     "<div><table summary=\"s\"><tr><td>a</td></tr></div>b</table></div>",
     lines({"<div>", "  \"b\"", "  <table summary=\"s\">", "    <tr>", "      <td>", "        \"a\""}),
     {"2:44 Warning: discarding unexpected </div>", "2:6 Warning: plain text isn't allowed in <table> elements"}},
    {"a row drops the end tag of an enclosing block",
     "<div><table summary=\"s\"><tr><td>a</div>b</td></tr></table></div>",
     lines({"<div>", "  \"b\"", "  <table summary=\"s\">", "    <tr>", "      <td>", "        \"a\""}),
     {"2:34 Warning: discarding unexpected </div>", "2:25 Warning: plain text isn't allowed in <tr> elements",
      "2:41 Warning: discarding unexpected </td>"}},
    {"a table without its end tag is reported at the end of input",
     "<table summary=\"s\"><tr><td>a",
     lines({"<table summary=\"s\">", "  <tr>", "    <td>", "      \"a\""}),
     {"2:1 Warning: missing </table>"}},
    {"unknown elements in table parts are dropped",
     "<table summary=\"s\"><zz><tr><zz><td>a</table>",
     lines({"<table summary=\"s\">", "  <tr>", "    <td>", "      \"a\""}),
     {"2:20 Error: <zz> is not recognized!", "2:20 Warning: discarding unexpected <zz>",
      "2:28 Error: <zz> is not recognized!", "2:28 Warning: discarding unexpected <zz>"}},
    {"a list item in a row is dropped",
     "<table summary=\"s\"><tr><li>x<td>a</table>",
     lines({"\"x\"", "<table summary=\"s\">", "  <tr>", "    <td>", "      \"a\""}),
     {"2:20 Warning: <li> isn't allowed in <tr> elements", "2:20 Warning: plain text isn't allowed in <tr> elements"}},
    {"tables nest inside cells",
     "<table summary=\"s\"><tr><td><table summary=\"t\"><tr><td>a</td></tr></table></td></tr></table>",
     lines({"<table summary=\"s\">", "  <tr>", "    <td>", "      <table summary=\"t\">", "        <tr>", "          <td>",
            "            \"a\""}),
     {}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Builders, Tables, ::testing::ValuesIn(kTableCases), ByLabel());

// Kept apart from the table cases because the interest lies in what ends a column group. A row
// does so silently; text does so too and then moves in front of the table.
class ColumnGroups : public BuildCases {};
// In the text case the group is already closed when its end tag arrives, so that tag is dropped:
// the table tag takes 19 columns, colgroup 10, col 5 and "x" 1, which puts it at 2:36. In the last
// case </col> and </form> are both dropped inside the still open group, but the form tag is
// reported as an error and not as a warning.
TEST_P(ColumnGroups, TreeAndMessages) { check(); }

// clang-format off
const BuildCase kColumnGroupCases[] = {
    {"a column group holds its columns",
     "<table summary=\"s\"><colgroup><col width=\"10\"><col></colgroup><tr><td>a</td></tr></table>",
     lines({"<table summary=\"s\">", "  <colgroup>", "    <col width=\"10\">", "    <col>", "  <tr>", "    <td>",
            "      \"a\""}),
     {}},
    {"a row ends a column group without its end tag",
     "<table summary=\"s\"><colgroup><col><tr><td>a</table>",
     lines({"<table summary=\"s\">", "  <colgroup>", "    <col>", "  <tr>", "    <td>", "      \"a\""}),
     {}},
    {"text ends a column group and is moved before the table",
     "<table summary=\"s\"><colgroup><col>x</colgroup><tr><td>a</table>",
     lines({"\"x\"", "<table summary=\"s\">", "  <colgroup>", "    <col>", "  <tr>", "    <td>", "      \"a\""}),
     {"2:1 Warning: plain text isn't allowed in <table> elements",
      "2:36 Warning: discarding unexpected </colgroup>"}},
    {"stray col and form end tags in a column group are dropped",
     "<table summary=\"s\"><colgroup><col></col></form></colgroup><tr><td>a</table>",
     lines({"<table summary=\"s\">", "  <colgroup>", "    <col>", "  <tr>", "    <td>", "      \"a\""}),
     {"2:35 Warning: discarding unexpected </col>", "2:41 Error: discarding unexpected </form>"}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Builders, ColumnGroups, ::testing::ValuesIn(kColumnGroupCases), ByLabel());

// Every table starts a fresh inline context: what was open before it is not re-opened in
// its cells, what a cell opens is not re-opened in the next cell, and after the table the
// outer context comes back.
class TableInlineContext : public BuildCases {};
// The re-opening is reported where the content that needs it stands, not where the table ends its
// context. In the first case "w" is at column 51, after 3 columns for <b>, 1 for "x", 19 for the
// table tag and 27 for the row with its cell and the end tags, hence 2:51. In the second case the
// lack of any message about an implied i is as much part of the check as the plain "z" in the
// tree.
TEST_P(TableInlineContext, TreeAndMessages) { check(); }

// clang-format off
const BuildCase kTableContextCases[] = {
    {"a b open before a table is not re-opened in its cells but after it",
     "<b>x<table summary=\"s\"><tr><td>a</td></tr></table>w</b>",
     lines({"<b>", "  \"x\"", "<table summary=\"s\">", "  <tr>", "    <td>", "      \"a\"", "<b> implicit", "  \"w\""}),
     {"2:1 Warning: missing </b> before <table>", "2:51 Warning: inserting implicit <b>"}},
    {"an i opened in one cell is not re-opened in the next",
     "<table summary=\"s\"><tr><td>a<i>y</td><td>z</td></tr></table>",
     lines({"<table summary=\"s\">", "  <tr>", "    <td>", "      \"a\"", "      <i>", "        \"y\"", "    <td>",
            "      \"z\""}),
     {"2:29 Warning: missing </i> before </td>"}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Builders, TableInlineContext, ::testing::ValuesIn(kTableContextCases), ByLabel());

// Written as a test of its own because the result is spread over two places: the meta has to
// appear in the head and leave no trace in the body.
TEST_F(BuilderTest, HeadContentInATableMovesToHead) {
    parseContent("<table summary=\"s\"><meta name=\"a\" content=\"b\"><tr><td>x</td></tr></table>");
    // The title is not in the content passed in, so it comes from what parseContent() puts around
    // it. The meta is added behind it.
    EXPECT_EQ(head(), lines({"<title>", "  \"t\"", "<meta name=\"a\" content=\"b\">"}));
    // The row is the one from the input. An implied row or cell here would mean that the meta had
    // been treated as table content before it was moved.
    EXPECT_EQ(body(), lines({"<table summary=\"s\">", "  <tr>", "    <td>", "      \"x\""}));
    // Placed at the table, 2:1, although the meta stands at 2:20. The braces hold a single string
    // and so no comma, which is why this vector needs no extra parentheses inside the macro.
    EXPECT_EQ(messages(), std::vector<std::string>{"2:1 Warning: <meta> isn't allowed in <table> elements"});
}

// A table nested a hundred thousand levels deep, each in the only cell of the one before:
// every level is a table, a row and a cell, each table missing its end tag and its summary.
TEST_F(BuilderTest, TablesNestedAHundredThousandDeep) {
    // Three elements a level make 300000 open elements at the deepest point, so a step that called
    // itself once for each level would risk running out of stack.
    constexpr int kLevels = 100000;
    std::string input;
    // Each round adds 15 characters, 1.5 million in all, and closes nothing, so every table, row
    // and cell is still open when the input ends.
    for (int i = 0; i < kLevels; ++i) input += "<table><tr><td>";
    // Gives the innermost cell a child that is not a table, which is where the walk below has to
    // stop.
    input += "x";
    // Turns off the display of warnings, of which there are two for each level. They are still
    // counted, as the last check of the test relies on.
    parseContent(input, {{OptionId::ShowWarnings, 0}});
    // Inside this test the name hides the fixture's body(), which returns the dump used by the
    // other tests.
    const Node* body = findBody(*parsed.doc);
    ASSERT_NE(body, nullptr);
    int levels = 0;
    const Node* node = body->firstChild;
    // The walk is a loop for the same reason the depth is tested: recursion would put the test's
    // own stack at risk. One step goes from a table through its row and cell to the cell's first
    // child.
    for (; hasTagId(node, TagId::Table); node = node->firstChild->firstChild->firstChild) {
        // These two have to be ASSERTs. A failure leaves the test before the loop's step follows
        // firstChild three times through nodes that are not the expected row and cell.
        ASSERT_TRUE(hasTagId(node->firstChild, TagId::Tr));
        ASSERT_TRUE(hasTagId(node->firstChild->firstChild, TagId::Td));
        ++levels;
    }
    // The loop ends at the first node that is not a table, so levels lost or flattened by the
    // parser show up as a smaller count.
    EXPECT_EQ(levels, kLevels);
    // ASSERT, since the next line reads through the pointer, and an empty innermost cell would
    // have left it null.
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->kind, NodeKind::Text);
    // 200000 warnings: one for the missing end tag and one for the missing summary of each table.
    // Rows and cells left open add none, and neither does the text around the content.
    EXPECT_EQ(parsed.doc->warningCount, 2u * kLevels);
}

// Row groups that noframes moved out into the body stand in no table: what they cannot
// hold is moved before them and stays in the body, never before the body or the document.
TEST_F(BuilderTest, ContentOfRowGroupsOutsideATableStaysInTheBody) {
    // Each row group is followed by something it cannot hold: a pre, another pre, then text and an
    // image. The groups arrive through a noframes inside a list, so no table is there to move the
    // content in front of.
    parseContent("<ol><noframes><thead><pre>a<tfoot><pre>b<tbody>c<img alt=\"i\" src=\"i.png\">");
    // The moved content keeps its order from the input, a, b, c and the image, although it was
    // taken out of three different groups. The emptied groups, the list and the noframes are not
    // expected in the body.
    EXPECT_EQ(body(),
              lines({"<pre>", "  \"a\"", "<pre>", "  \"b\"", "\"c\"", "<img alt=\"i\" src=\"i.png\">"}));
    // The document holds its type declaration and html, nothing beside them.
    ASSERT_NE(parsed.doc->root.firstChild, nullptr);
    // Content moved too far up would land beside the document type, so the root's children are
    // checked one by one and not through the dump of the body.
    EXPECT_EQ(parsed.doc->root.firstChild->kind, NodeKind::Doctype);
    // Compares node pointers, so html itself must follow the document type directly.
    EXPECT_EQ(parsed.doc->root.firstChild->next, findHtml(*parsed.doc));
    // Together with the line above this pins the root to two children: nothing stands between the
    // document type and html, and nothing comes after html.
    EXPECT_EQ(parsed.doc->root.lastChild, findHtml(*parsed.doc));
}

}  // namespace
}  // namespace vorl
