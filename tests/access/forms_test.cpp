// The label check: labels and inputs are judged two visits at a time, by whether any
// label so far had a "for" and any input an "id".
#include <gtest/gtest.h>

#include "tests/access/checked_page.h"
#include "tests/support/case_names.h"

namespace vorl {
namespace {

using testing_support::CheckedPage;
using testing_support::FragmentCase;

#define COLOR_INPUT(column) \
    "2:" #column " Access: [2.1.1.5]: ensure information not conveyed through color alone (input)."

const FragmentCase kLabelCases[] = {
    {"a label for an input with an id",
     "<p><label for=\"n\">Name</label><input id=\"n\"></p>",
     2,
     {COLOR_INPUT(31)}},
    {"an input with an id before its label",
     "<p><input id=\"n\"><label for=\"n\">Name</label></p>",
     2,
     {COLOR_INPUT(4)}},
    {"neither for nor id",
     "<p><label>Name</label><input name=\"n\"></p>",
     2,
     {COLOR_INPUT(23), "2:23 Access: [12.4.1.1]: associate labels explicitly with form controls."}},
    {"a label with for and an input without id",
     "<p><label for=\"n\">Name</label><input name=\"n\"></p>",
     2,
     {COLOR_INPUT(31), "2:31 Access: [12.4.1.3]: associate labels explicitly with form controls (id)."}},
    {"an input with id and a label without for",
     "<p><input id=\"n\"><label>Name</label></p>",
     2,
     {COLOR_INPUT(4), "2:18 Access: [12.4.1.2]: associate labels explicitly with form controls (for)."}},
    {"once set, the flags stay set",
     "<p><label for=\"a\">A</label><input id=\"a\"><label>B</label><input name=\"b\"></p>",
     2,
     {COLOR_INPUT(28), COLOR_INPUT(58)}},
    {"a single input is not judged", "<p><input name=\"n\"></p>", 2, {COLOR_INPUT(4)}},
    {"the second of three inputs is judged",
     "<p><input name=\"a\"><input name=\"b\"><input name=\"c\"></p>",
     2,
     {COLOR_INPUT(4), COLOR_INPUT(20),
      "2:20 Access: [12.4.1.1]: associate labels explicitly with form controls.", COLOR_INPUT(36)}},
    {"labels are for level 2", "<p><label>Name</label><input name=\"n\"></p>", 1, {COLOR_INPUT(23)}},
};

class LabelCheck : public testing::TestWithParam<FragmentCase> {};

TEST_P(LabelCheck, ReportsEveryMessage) {
    CheckedPage page;
    EXPECT_EQ(page.checkFragment(GetParam().body, GetParam().level), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Forms, LabelCheck, testing::ValuesIn(kLabelCases), testing_support::ByLabel());

}  // namespace
}  // namespace vorl
