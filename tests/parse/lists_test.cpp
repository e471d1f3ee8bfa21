// Lists and definition lists: list items inferred around stray content, lists inferred
// around stray items, and the end of lists at blocks, end tags and the end of input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/document/options.h"
#include "tests/parse/builder_fixture.h"

namespace vorl {
namespace {

using testing_support::BuildCase;
using testing_support::BuildCases;
using testing_support::ByLabel;
using testing_support::lines;

// Checks which tree and which messages come out of list markup that is unclosed, out of place or
// mixed with foreign tags. A table row gives a label, the markup, the expected tree dump and the
// expected messages; the suites differ only in their table, and the one test in each leaves the
// comparison to the inherited check(). Positions are line:column, with the row's markup starting
// at 2:1, so in "<ul>a<li>b</ul>" the loose "a" is reported at 2:5. In a dump, "implicit" marks an
// element that the markup did not write in that form, including a <ul> that replaces <dir>.
class Lists : public BuildCases {};
// An inferred item in <ul> or <ol> carries "list-style: none", so it shows no bullet or number,
// while an <li> from the markup gets no style. A stray </form> has an effect beyond its own
// message: in "<ul></form><li>x</span></ul>" the </span> at 2:17 is an Error too, whereas a stray
// </b> without a </form> before it is only a Warning. An end tag ends the list only if it matches
// an enclosing element, as </div> does at the cost of a missing </ul> message.
TEST_P(Lists, TreeAndMessages) { check(); }

// clang-format off
const BuildCase kListCases[] = {
    {"an li start tag ends the open list item",
     "<ul><li>a<li>b</ul>",
     lines({"<ul>", "  <li>", "    \"a\"", "  <li>", "    \"b\""}),
     {}},
    {"text directly in a list gets an implied item without a marker",
     "<ul>a<li>b</ul>",
     lines({"<ul>", "  <li style=\"list-style: none\"> implicit", "    \"a\"", "  <li>", "    \"b\""}),
     {"2:5 Warning: missing <li>"}},
    {"a block directly in a list gets an implied item too",
     "<ol><p>a</p></ol>",
     lines({"<ol>", "  <li style=\"list-style: none\"> implicit", "    <p>", "      \"a\""}),
     {"2:5 Warning: missing <li>"}},
    {"a stray li gets an implied list, and a following block ends that list",
     "<li>a<p>b",
     lines({"<ul> implicit", "  <li>", "    \"a\"", "<p>", "  \"b\""}),
     {"2:1 Warning: <li> isn't allowed in <body> elements", "2:1 Warning: inserting implicit <ul>",
      "2:1 Warning: missing </ul> before <p>"}},
    {"a stray inline end tag in a list is dropped and closes the open inline element",
     "<ul></b><li>x</ul>",
     lines({"<ul>", "  <li>", "    \"x\""}),
     {"2:5 Warning: discarding unexpected </b>"}},
    {"a stray form end tag in a list makes every later discarded tag an error",
     "<ul></form><li>x</span></ul>",
     lines({"<ul>", "  <li>", "    \"x\""}),
     {"2:5 Error: discarding unexpected </form>", "2:17 Error: discarding unexpected </span>"}},
    {"a stray end tag that closes nothing is dropped; body ends the search",
     "<ul></p></html><li>x</ul>",
     lines({"<ul>", "  <li>", "    \"x\""}),
     {"2:5 Warning: discarding unexpected </p>", "2:9 Warning: discarding unexpected </html>"}},
    {"the end tag of an enclosing element ends the list",
     "<div><ul><li>a</div>b",
     lines({"<div>", "  <ul>", "    <li>", "      \"a\"", "\"b\""}),
     {"2:6 Warning: missing </ul> before </div>"}},
    {"an unknown element in a list is dropped",
     "<ul><zz><li>a</ul>",
     lines({"<ul>", "  <li>", "    \"a\""}),
     {"2:5 Error: <zz> is not recognized!", "2:5 Warning: discarding unexpected <zz>"}},
    {"frames and options are dropped from list items",
     "<ul><li>a<option>b<frame src=\"f\">c</ul>",
     lines({"<ul>", "  <li>", "    \"a\"", "    \"b\"", "    \"c\""}),
     {"2:10 Warning: discarding unexpected <option>", "2:19 Warning: discarding unexpected <frame>"}},
    {"a list without its end tag is reported at the end of input",
     "<ul><li>a",
     lines({"<ul>", "  <li>", "    \"a\""}),
     {"2:1 Warning: missing </ul>"}},
    {"obsolete lists are read as lists",
     "<dir><li>a</dir>",
     lines({"<ul> implicit", "  <li>", "    \"a\""}),
     {"2:1 Warning: replacing obsolete element <dir> by <ul>"}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Builders, Lists, ::testing::ValuesIn(kListCases), ByLabel());

// The kind of stray content decides which item is inferred here: text gets a <dt>, a block such as
// <p> gets a <dd>. Unlike the items inferred in <ul> and <ol>, neither carries a style attribute.
class DefinitionLists : public BuildCases {};
// A <center> is moved out without a message. After "<dl><dt>a" it closes the list, and the <dd>
// that follows opens a second, implicit <dl>; at the very start it goes before the list, so no
// empty <dl> is left behind. The <tr> row lists its messages out of position order: the </dl> at
// 2:15 is discarded before the table inferred at 2:10 is reported as unclosed. Its "b" is moved
// out of the row, which leaves <tr> and then <table> empty, and both are trimmed.
TEST_P(DefinitionLists, TreeAndMessages) { check(); }

// clang-format off
const BuildCase kDefinitionListCases[] = {
    {"terms and definitions end each other",
     "<dl><dt>a<dd>b<dt>c</dl>",
     lines({"<dl>", "  <dt>", "    \"a\"", "  <dd>", "    \"b\"", "  <dt>", "    \"c\""}),
     {}},
    {"text directly in a definition list gets an implied term",
     "<dl>a<dd>b</dl>",
     lines({"<dl>", "  <dt> implicit", "    \"a\"", "  <dd>", "    \"b\""}),
     {"2:5 Warning: missing <dt>"}},
    {"a block directly in a definition list gets an implied definition",
     "<dl><p>a</p></dl>",
     lines({"<dl>", "  <dd> implicit", "    <p>", "      \"a\""}),
     {"2:5 Warning: missing <dd>"}},
    {"a center leaves the definition list and splits it in two",
     "<dl><dt>a<center>b</center><dd>c</dl>",
     lines({"<dl>", "  <dt>", "    \"a\"", "<center>", "  \"b\"", "<dl> implicit", "  <dd>", "    \"c\""}),
     {}},
    {"a center at the start of a definition list goes before it",
     "<dl><center>b</center><dd>c</dl>",
     lines({"<center>", "  \"b\"", "<dl>", "  <dd>", "    \"c\""}),
     {}},
    {"an element that is neither block nor inline ends the definition list",
     "<dl><dt>a<tr>b</dl>",
     lines({"<dl>", "  <dt>", "    \"a\"", "\"b\""}),
     {"2:1 Warning: <tr> isn't allowed in <dl> elements", "2:1 Warning: <tr> isn't allowed in <body> elements",
      "2:10 Warning: inserting implicit <table>", "2:10 Warning: plain text isn't allowed in <tr> elements",
      "2:15 Warning: discarding unexpected </dl>", "2:10 Warning: missing </table>",
      "2:10 Warning: <table> lacks \"summary\" attribute", "2:10 Warning: trimming empty <tr>",
      "2:10 Warning: trimming empty <table>"}},
    {"stray term and definition end tags are dropped",
     "<dl></dd><dt>a</dt></dl>",
     lines({"<dl>", "  <dt>", "    \"a\""}),
     {"2:5 Warning: discarding unexpected </dd>"}},
    {"a stray form end tag in a definition list is an error",
     "<dl></form><dt>a</dl>",
     lines({"<dl>", "  <dt>", "    \"a\""}),
     {"2:5 Error: discarding unexpected </form>"}},
    {"the end tag of an enclosing element ends the definition list",
     "<div><dl><dt>a</div>b",
     lines({"<div>", "  <dl>", "    <dt>", "      \"a\"", "\"b\""}),
     {"2:6 Warning: missing </dl> before </div>"}},
    {"a definition list without its end tag is reported at the end of input",
     "<dl><dt>a",
     lines({"<dl>", "  <dt>", "    \"a\""}),
     {"2:1 Warning: missing </dl>"}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Builders, DefinitionLists, ::testing::ValuesIn(kDefinitionListCases), ByLabel());

// Lists inferred inside a table cell end at the next block, which stays in the cell.
class ListsInCells : public BuildCases {};
// The <li> or <dd> stands at 2:28, after 19 characters of <table summary="s">, four of <tr> and
// four of <td>. Unlike a stray <li> in the body, it draws no "isn't allowed" message, only the one
// for the inserted list. The two kinds differ when a block follows: the implied <ul> is reported
// as missing its end tag, the implied <dl> ends silently. The last row guards the state after that
// end: the <p> must stay nested in the <div> and not be pushed out beside it.
TEST_P(ListsInCells, TreeAndMessages) { check(); }

// clang-format off
const BuildCase kListsInCellCases[] = {
    {"an li in a cell gets an implied list without a message for the cell",
     "<table summary=\"s\"><tr><td><li>a<p>b</td></tr></table>",
     lines({"<table summary=\"s\">", "  <tr>", "    <td>", "      <ul> implicit", "        <li>", "          \"a\"",
            "      <p>", "        \"b\""}),
     {"2:28 Warning: inserting implicit <ul>", "2:28 Warning: missing </ul> before <p>"}},
    {"a dd in a cell gets an implied definition list that a block ends silently",
     "<table summary=\"s\"><tr><td><dd>a<p>b</td></tr></table>",
     lines({"<table summary=\"s\">", "  <tr>", "    <td>", "      <dl> implicit", "        <dd>", "          \"a\"",
            "      <p>", "        \"b\""}),
     {"2:28 Warning: inserting implicit <dl>"}},
    {"a block in the cell after an implied list does not end the blocks that follow",
     "<table summary=\"s\"><tr><td><li>a<div><p>b</p></div></td></tr></table>",
     lines({"<table summary=\"s\">", "  <tr>", "    <td>", "      <ul> implicit", "        <li>", "          \"a\"",
            "      <div>", "        <p>", "          \"b\""}),
     {"2:28 Warning: inserting implicit <ul>", "2:28 Warning: missing </ul> before <div>"}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Builders, ListsInCells, ::testing::ValuesIn(kListsInCellCases), ByLabel());

}  // namespace
}  // namespace vorl
