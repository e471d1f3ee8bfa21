// The checks of tables: summaries, captions, spanning headers, one-row layout tables,
// the verdict on row and column headers, and header abbreviations.
#include <gtest/gtest.h>

#include "tests/access/checked_page.h"
#include "tests/support/case_names.h"

namespace vorl {
namespace {

using testing_support::CheckedPage;
using testing_support::FragmentCase;

// A caption and a summary keep the cases below to the check they are about.
#define TABLE(rows) "<table summary=\"s\"><caption>c</caption>" rows "</table>"

// At most one verdict on headers is given per page. A table passes when its first row is all
// headers or each row begins with one. No header with text gives "all", two headers mixed with
// data in the first row give "1 col", and headers starting only some rows give "1 row". A missing
// caption is reported from level 2, a missing summary at level 3, so rows at level 1 can leave
// both out. In the last row the first table takes 85 columns, so the second stands at 86.
const FragmentCase kTableCases[] = {
    {"a first row of headers passes",
     TABLE("<tr><th>a</th><th>b</th></tr><tr><td>1</td><td>2</td></tr>"),
     3,
     {}},
    {"rows that all begin with a header pass",
     TABLE("<tr><th>a</th><td>1</td></tr><tr><th>b</th><td>2</td></tr>"),
     3,
     {}},
    {"no header cell at all, at level 1",
     "<table><tr><td>1</td><td>2</td></tr><tr><td>3</td><td>4</td></tr></table>",
     1,
     {"2:1 Access: [5.1.2.1]: data <table> missing row/column headers (all)."}},
    {"headers without text do not count",
     TABLE("<tr><th></th><th> </th></tr><tr><td>1</td><td>2</td></tr>"),
     3,
     {"2:1 Access: [5.1.2.1]: data <table> missing row/column headers (all)."}},
    {"a first row mixing two headers with data gives the column verdict",
     TABLE("<tr><th>a</th><th>b</th><td>x</td></tr><tr><td>1</td><td>2</td><td>3</td></tr>"),
     3,
     {"2:1 Access: [5.1.2.2]: data <table> missing row/column headers (1 col)."}},
    {"some rows beginning with a header give the row verdict",
     TABLE("<tr><th>a</th><td>1</td></tr><tr><th>b</th><td>2</td></tr><tr><td>c</td><td>3</td></tr>"),
     3,
     {"2:1 Access: [5.1.2.3]: data <table> missing row/column headers (1 row)."}},
    {"only the first analysed table gets the verdict",
     "<table><tr><td>1</td></tr><tr><td>2</td></tr></table><table><tr><td>3</td></tr><tr><td>4</td></tr></"
     "table>",
     1,
     {"2:1 Access: [5.1.2.1]: data <table> missing row/column headers (all)."}},
    {"after a table with a header row, a later table is not judged",
     TABLE("<tr><th>a</th></tr><tr><td>1</td></tr>") "<table><tr><td>2</td></tr><tr><td>3</td></tr></table>",
     1,
     {}},

    {"an empty summary",
     "<table summary=\"\"><caption>c</caption><tr><th>a</th></tr><tr><td>1</td></tr></table>",
     3,
     {"2:1 Access: [5.5.1.2]: <table> summary invalid (null)."}},
    {"a placeholder summary",
     "<table summary=\"Table Summary\"><caption>c</caption><tr><th>a</th></tr><tr><td>1</td></tr></table>",
     3,
     {"2:1 Access: [5.5.1.6]: <table> summary invalid (placeholder text)."}},
    {"no summary at level 3",
     "<table><caption>c</caption><tr><th>a</th></tr><tr><td>1</td></tr></table>",
     3,
     {"2:1 Access: [5.5.1.1]: <table> missing summary."}},
    {"a table without summary and caption passes level 1",
     "<table><tr><th>a</th></tr><tr><td>1</td></tr></table>",
     1,
     {}},
    {"a table without content at level 3",
     "<table summary=\"s\"></table>",
     3,
     {"2:1 Access: [5.1.2.1]: data <table> missing row/column headers (all)."}},

    {"no caption at level 2",
     "<table><tr><th>a</th></tr><tr><td>1</td></tr></table>",
     2,
     {"2:1 Access: [5.5.2.1]: <table> missing <caption>."}},
    {"a caption without text of its own",
     "<table summary=\"s\"><caption><b>c</b></caption><tr><th>a</th></tr><tr><td>1</td></tr></table>",
     3,
     {"2:1 Access: [5.5.2.1]: <table> missing <caption>."}},

    {"a header spanning rows",
     TABLE("<tr><th rowspan=\"2\">a</th><td>1</td></tr><tr><th>b</th><td>2</td></tr>"),
     1,
     {"2:1 Access: [5.2.1.2]: data <table> may require markup (row headers).", "(table header advice)"}},
    {"headers spanning columns in the first header row, reported once",
     TABLE("<tr><th colspan=\"2\">a</th><th colspan=\"3\">b</th></tr><tr><td>1</td></tr>"),
     1,
     {"2:1 Access: [5.2.1.1]: data <table> may require markup (column headers).", "(table header advice)"}},
    {"columns spanned by a later header row need nothing",
     TABLE("<tr><th>a</th></tr><tr><th colspan=\"2\">b</th></tr>"),
     1,
     {}},
    {"a span of one is no span",
     TABLE("<tr><th rowspan=\"1\" colspan=\"1\">a</th></tr><tr><td>1</td></tr>"),
     1,
     {}},

    {"one row is a layout table",
     "<table summary=\"s\"><caption>c</caption><tr><td>a</td></tr></table>",
     2,
     {"2:1 Access: [5.3.1.1]: verify layout tables linearize properly.",
      "2:1 Access: [5.1.2.1]: data <table> missing row/column headers (all)."}},
    {"a layout table after a header cell anywhere before",
     TABLE("<tr><th>a</th></tr><tr><td>1</td></tr>") "<table "
                                                     "summary=\"s\"><caption>c</caption><tr><td>b</td></tr></"
                                                     "table>",
     2,
     {"2:86 Access: [5.3.1.1]: verify layout tables linearize properly.",
      "2:86 Access: [5.4.1.1]: invalid markup used in layout <table>."}},
};

// Holds no state: the suite exists to give these rows a name of their own in the results.
class TableCheck : public testing::TestWithParam<FragmentCase> {};

TEST_P(TableCheck, ReportsEveryMessage) {
    CheckedPage page;
    // The lists are compared in order, so the layout message has to precede the header verdict on
    // a one-row table.
    EXPECT_EQ(page.checkFragment(GetParam().body, GetParam().level), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Tables, TableCheck, testing::ValuesIn(kTableCases), testing_support::ByLabel());

// The limit lies above fifteen characters: "fifteen chars.." has 7 + 1 + 5 + 2 = 15 and passes,
// while "A header of many words" has 22 and needs an abbreviation. An attribute without a value
// gets a message of its own. The header cell stands at column 44 because the table tag and caption
// take 39 columns and the row tag four.
const FragmentCase kAbbreviationCases[] = {
    {"a long header without abbreviation",
     TABLE("<tr><th>A header of many words</th></tr><tr><td>1</td></tr>"),
     3,
     {"2:44 Access: [5.6.1.1]: <table> may require header abbreviations."}},
    {"a long header with an abbreviation",
     TABLE("<tr><th abbr=\"Header\">A header of many words</th></tr><tr><td>1</td></tr>"),
     3,
     {}},
    {"an abbreviation without value",
     TABLE("<tr><th abbr>A header of many words</th></tr><tr><td>1</td></tr>"),
     3,
     {"2:44 Access: [5.6.1.2]: <table> header abbreviations invalid (null)."}},
    {"a header of fifteen characters is short",
     TABLE("<tr><th>fifteen chars..</th></tr><tr><td>1</td></tr>"),
     3,
     {}},
    {"abbreviations are for level 3",
     TABLE("<tr><th>A header of many words</th></tr><tr><td>1</td></tr>"),
     2,
     {}},
};

// Kept apart from the table suite though the test body is the same, so that a failure shows which
// group of rows it came from.
class HeaderAbbreviation : public testing::TestWithParam<FragmentCase> {};

TEST_P(HeaderAbbreviation, ReportsEveryMessage) {
    CheckedPage page;
    EXPECT_EQ(page.checkFragment(GetParam().body, GetParam().level), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Tables, HeaderAbbreviation, testing::ValuesIn(kAbbreviationCases),
                         testing_support::ByLabel());

// The parser trims attribute values, so values of white space only are set on the tree.
struct RawValueCase {
    const char* label;
    // The element whose attribute is set after parsing; the fixed page has one table and one
    // header cell, so the tag alone picks it out.
    TagId tag;
    const char* attribute;
    // The complete list expected at level 3, the level at which abbreviations are checked.
    std::vector<std::string> expected;
};

// The two values start differently: the page already has a summary, but no abbr on its header.
// Both must end in the "spaces" message, not in the "null" message of an empty value.
const RawValueCase kRawValueCases[] = {
    {"a summary of spaces",
     TagId::Table,
     "summary",
     {"2:1 Access: [5.5.1.3]: <table> summary invalid (spaces)."}},
    {"an abbreviation of spaces",
     TagId::Th,
     "abbr",
     {"2:44 Access: [5.6.1.3]: <table> header abbreviations invalid (spaces)."}},
};

class WhiteSpaceValue : public testing::TestWithParam<RawValueCase> {};

TEST_P(WhiteSpaceValue, IsReportedAsSpaces) {
    CheckedPage page;
    // The header text is only five characters long, so it would need no abbreviation; a blank abbr
    // is reported all the same. Apart from the changed attribute the page gives no message at
    // level 3.
    page.loadFragment(TABLE("<tr><th>Short</th></tr><tr><td>1</td></tr>"));
    // Must come after loading, because parsing would trim the value, and before the check that
    // reads it.
    page.setRawAttribute(GetParam().tag, GetParam().attribute, " \t\n");
    EXPECT_EQ(page.check(3), GetParam().expected);
}

// The names come from the labels, as in the suites above.
INSTANTIATE_TEST_SUITE_P(Tables, WhiteSpaceValue, testing::ValuesIn(kRawValueCases),
                         testing_support::ByLabel());

}  // namespace
}  // namespace vorl
