// Colour contrast: reading colour values, the contrast rule, and the check of the text
// and link colours of body and table elements against their background.
#include "lib/access/colour.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/access/checked_page.h"
#include "tests/support/case_names.h"

namespace vorl {
namespace {

using testing_support::CheckedPage;

// The colour is compared only when read is true, so rows for texts that must be refused leave it
// empty.
struct ColourCase {
    const char* label;
    const char* text;
    bool read;
    Rgb colour;
};

// The first name in the table that contains the text wins, compared with case. The text "re" also
// stands inside green and red, so the expected 128, 128, 128 depends on the order of the names. A
// hexadecimal value needs the hash and six digits: "#77aaF" has five and is refused.
const ColourCase kColourCases[] = {
    {"a colour name", "navy", true, {0, 0, 128}},
    {"part of a name gives the first name holding it", "re", true, {128, 128, 128}},
    {"a later name holding the text", "ua", true, {0, 255, 255}},
    {"names are case-sensitive", "Red", false, {}},
    {"a text longer than any name", "darkred", false, {}},
    {"hexadecimal digits of either case", "#77aaFF", true, {0x77, 0xAA, 0xFF}},
    {"too few digits", "#77aaF", false, {}},
    {"no hash", "777777", false, {}},
    {"a digit that is not hexadecimal", "#77aaFG", false, {}},
};

class ColourFromText : public testing::TestWithParam<ColourCase> {};

TEST_P(ColourFromText, ReadsOnlyNamesAndHexTriples) {
    // No row expects 1, 2, 3, so a successful read that stored nothing shows up just as a failed
    // read that overwrote the caller's colour does.
    Rgb colour{1, 2, 3};
    EXPECT_EQ(colorFromText(GetParam().text, colour), GetParam().read);
    // A value that is not read leaves the colour as it was.
    const Rgb expected = GetParam().read ? GetParam().colour : Rgb{1, 2, 3};
    EXPECT_EQ(colour, expected);
}

INSTANTIATE_TEST_SUITE_P(Colour, ColourFromText, testing::ValuesIn(kColourCases), testing_support::ByLabel());

struct ContrastCase {
    const char* label;
    Rgb first, second;
    bool sufficient;
};

// Summed over the three channels, navy and white differ by 637 and pass, while mid grey and white
// differ by 136 in each, 408 in all, and fail. The last two pairs differ by 255 in a single
// channel.
const ContrastCase kContrastCases[] = {
    {"black on white", {0, 0, 0}, {255, 255, 255}, true},
    {"mid grey on white", {0x77, 0x77, 0x77}, {255, 255, 255}, false},
    {"navy on white", {0, 0, 128}, {255, 255, 255}, true},
    {"yellow on white, bright alike", {255, 255, 0}, {255, 255, 255}, false},
    {"red on black, too close in brightness", {255, 0, 0}, {0, 0, 0}, false},
};

class Contrast : public testing::TestWithParam<ContrastCase> {};

TEST_P(Contrast, NeedsBrightnessAndColourDifference) {
    // Swapping text and background must not change the verdict, so each pair is tried both ways
    // round.
    EXPECT_EQ(hasSufficientContrast(GetParam().first, GetParam().second), GetParam().sufficient);
    EXPECT_EQ(hasSufficientContrast(GetParam().second, GetParam().first), GetParam().sufficient);
}

INSTANTIATE_TEST_SUITE_P(Colour, Contrast, testing::ValuesIn(kContrastCases), testing_support::ByLabel());

struct PageCase {
    const char* label;
    const char* body;  // the body start tag, and what follows it, on line 2
    int level;
    std::vector<std::string> expected;
};

const PageCase kPageCases[] = {
    {"black text on the default white", "<body text=\"black\">", 3, {}},
    {"grey text on the default white",
     "<body text=\"#777777\">",
     3,
     {"2:1 Access: [2.2.1.1]: poor color contrast (text)."}},
    {"each poor colour in the order of the attributes",
     "<body vlink=\"yellow\" bgcolor=\"white\" alink=\"silver\" link=\"#777777\" text=\"black\">",
     3,
     {"2:1 Access: [2.2.1.4]: poor color contrast (visited link).",
      "2:1 Access: [2.2.1.3]: poor color contrast (active link).",
      "2:1 Access: [2.2.1.2]: poor color contrast (link)."}},
    {"white text on black", "<body bgcolor=\"black\" text=\"white\">", 3, {}},
    {"a background that cannot be read gives nothing to compare",
     "<body bgcolor=\"darkblue\" text=\"#777777\">",
     3,
     {}},
    {"a colour that cannot be read is not judged", "<body text=\"Grey\" link=\"black\">", 3, {}},
    {"a table with its own colours",
     "<body text=\"black\"><table summary=\"s\" bgcolor=\"yellow\" text=\"white\"><caption>c</caption>"
     "<tr><th>a</th></tr><tr><td>1</td></tr></table>",
     3,
     {"2:20 Access: [2.2.1.1]: poor color contrast (text)."}},
    {"contrast is for level 3", "<body text=\"#777777\">", 2, {}},
};

class ContrastCheck : public testing::TestWithParam<PageCase> {};

TEST_P(ContrastCheck, ReportsEveryMessage) {
    std::string page =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"
        "<html lang=\"en\"><head><title>t</title></head>\n";
    page += GetParam().body;
    page += "\n<p>Text</p></body></html>\n";
    CheckedPage checked;
    EXPECT_EQ(checked.checkDocument(page, GetParam().level), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Colour, ContrastCheck, testing::ValuesIn(kPageCases), testing_support::ByLabel());

}  // namespace
}  // namespace vorl
