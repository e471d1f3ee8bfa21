// Forms and their controls: select, option groups, options and text areas, and forms that
// meet tables (inferred cells, forms split across cells).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/parse/builder_fixture.h"

namespace vorl {
namespace {

using testing_support::BuildCase;
using testing_support::BuildCases;
using testing_support::ByLabel;
using testing_support::lines;

// An empty subclass is enough: it gives the suite a name of its own, so the control rows and the
// table rows below can both be instantiated under the prefix Builders without mixing their
// parameters. Without its INSTANTIATE_TEST_SUITE_P a parameterized suite has no rows to run.
// ByLabel supplies the test names, and gtest wants those unique within one instantiation, so a new
// row needs a label of its own.
class Controls : public BuildCases {};
TEST_P(Controls, TreeAndMessages) { check(); }

// clang-format off
const BuildCase kControlCases[] = {
    {"options end each other and the select ends the last",
     "<select name=\"s\"><option>a<option selected>b</select>",
     lines({"<select name=\"s\">", "  <option>", "    \"a\"", "  <option selected>", "    \"b\""}),
     {}},
    {"option groups hold options; a nested group is reported and stays nested",
     "<select name=\"s\"><optgroup label=\"a\"><optgroup label=\"b\"><option>x</optgroup></optgroup></select>",
     lines({"<select name=\"s\">", "  <optgroup label=\"a\">", "    <optgroup label=\"b\">", "      <option>",
            "        \"x\""}),
     {"2:38 Warning: <optgroup> can't be nested"}},
    {"the select end tag ends an open option group",
     "<select name=\"s\"><optgroup label=\"a\"><option>x</select>y",
     lines({"<select name=\"s\">", "  <optgroup label=\"a\">", "    <option>", "      \"x\"", "\"y\""}),
     {}},
    {"inline elements in an option are dropped and their text kept",
     "<select name=\"s\"><option>a<b>b</b>c</select>",
     lines({"<select name=\"s\">", "  <option>", "    \"a\"", "    \"b\"", "    \"c\""}),
     {"2:27 Warning: discarding unexpected <b>", "2:31 Warning: discarding unexpected </b>"}},
    {"a block ends an option silently and is dropped by the select, with any text",
     "<select name=\"s\"><option>a<p>b</select>",
     lines({"<select name=\"s\">", "  <option>", "    \"a\""}),
     {"2:27 Warning: discarding unexpected <p>", "2:30 Warning: discarding unexpected plain text"}},
    {"a script may stand in a select",
     "<select name=\"s\"><script type=\"text/javascript\">f()</script><option>a</select>",
     lines({"<select name=\"s\">", "  <script type=\"text/javascript\">", "    \"f()\"", "  <option>", "    \"a\""}),
     {}},
    {"the end tag of an enclosing element ends a select left open",
     "<form action=\"x\"><select name=\"s\"><option>a</form>b",
     lines({"<form action=\"x\">", "  <select name=\"s\">", "    <option>", "      \"a\"", "\"b\""}),
     {"2:18 Warning: missing </select> before </form>"}},
    {"a select without its end tag is reported at the end of input",
     "<select name=\"s\"><option>a",
     lines({"<select name=\"s\">", "  <option>", "    \"a\""}),
     {"2:1 Warning: missing </select>"}},
    {"a text area keeps its inner white space as typed",
     "<p>x<textarea name=\"t\" rows=\"2\" cols=\"9\">  a\n  <b>b  </textarea><b>y</b></p>",
     lines({"<p>", "  \"x\"", "  <textarea name=\"t\" rows=\"2\" cols=\"9\">", "    \"  a\\n  \"", "    \"b  \"", "  <b>",
            "    \"y\""}),
     {"3:3 Warning: discarding unexpected <b>"}},
    {"a block ends a text area",
     "<p>x<textarea name=\"t\" rows=\"2\" cols=\"9\">a<p>b",
     lines({"<p>", "  \"x\"", "  <textarea name=\"t\" rows=\"2\" cols=\"9\">", "    \"a\"", "<p>", "  \"b\""}),
     {"2:5 Warning: missing </textarea> before <p>"}},
    {"a text area without its end tag is reported at the end of input",
     "<p>x<textarea name=\"t\" rows=\"2\" cols=\"9\">a",
     lines({"<p>", "  \"x\"", "  <textarea name=\"t\" rows=\"2\" cols=\"9\">", "    \"a\""}),
     {"2:5 Warning: missing </textarea>"}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Builders, Controls, ::testing::ValuesIn(kControlCases), ByLabel());

// Forms meet tables: a form standing directly in a row gets a cell, and a form that
// starts in one cell and ends in another is closed at the end of the first.
class FormsAndTables : public BuildCases {};
// Messages are listed in the order they arise, not by position. In the first row the form at
// column 24 gives the implied cell its position, and the td at 41 is dropped because that cell
// already stands. The cell's end tag then closes the form, reported back at 2:24, which leaves the
// form end tag at 51 with nothing to close: an error, not a warning. In the last row the form
// moves out before the table and the tr at 37 brings an implicit table inside it. That table has
// no summary and is reported for it, while the original keeps its summary but ends up empty.
TEST_P(FormsAndTables, TreeAndMessages) { check(); }

// clang-format off
const BuildCase kFormTableCases[] = {
    {"a form in a row gets an implied cell, where a td start tag is dropped",
     "<table summary=\"s\"><tr><form action=\"x\"><td>a</td></form></tr></table>",
     lines({"<table summary=\"s\">", "  <tr>", "    <td> implicit", "      <form action=\"x\">", "        \"a\""}),
     {"2:24 Warning: missing <td>", "2:41 Warning: discarding unexpected <td>", "2:24 Warning: missing </form>",
      "2:51 Error: discarding unexpected </form>"}},
    {"a th start tag in that form turns the implied cell into a th",
     "<table summary=\"s\"><tr><form action=\"x\"><th>a</th></form></tr></table>",
     lines({"<table summary=\"s\">", "  <tr>", "    <th> implicit", "      <form action=\"x\">", "        \"a\""}),
     {"2:24 Warning: missing <td>", "2:41 Warning: discarding unexpected <th>", "2:24 Warning: missing </form>",
      "2:51 Error: discarding unexpected </form>"}},
    {"a form split across two cells ends with the first cell",
     "<table summary=\"s\"><tr><td><form action=\"x\"><input name=\"a\"></td>"
     "<td><input name=\"b\"></form></td></tr></table>",
     lines({"<table summary=\"s\">", "  <tr>", "    <td>", "      <form action=\"x\">", "        <input name=\"a\">",
            "    <td>", "      <input name=\"b\">"}),
     {"2:28 Warning: missing </form>", "2:86 Error: discarding unexpected </form>"}},
    {"a form around table rows is moved before the table and takes the rows with it",
     "<table summary=\"s\"><form action=\"x\"><tr><td>a</td></tr></form></table>",
     lines({"<form action=\"x\">", "  <table> implicit", "    <tr>", "      <td>", "        \"a\"",
            "<table summary=\"s\">"}),
     {"2:1 Warning: <form> isn't allowed in <table> elements", "2:20 Warning: missing </form> before <tr>",
      "2:37 Warning: inserting implicit <table>", "2:56 Error: discarding unexpected </form>",
      "2:20 Warning: missing </form>", "2:1 Warning: missing </table>",
      "2:37 Warning: <table> lacks \"summary\" attribute"}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Builders, FormsAndTables, ::testing::ValuesIn(kFormTableCases), ByLabel());

}  // namespace
}  // namespace vorl
