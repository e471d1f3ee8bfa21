// The checks of structure and text-level elements: heading order and length,
// paragraphs that look like headings, lists, ASCII art, blinking text and deprecated
// elements.
#include <gtest/gtest.h>

#include "tests/access/checked_page.h"
#include "tests/support/case_names.h"

namespace vorl {
namespace {

using testing_support::CheckedPage;
using testing_support::FragmentCase;

// Runs fragments of headings, paragraphs, lists and text-level elements through the checker and
// compares the complete, ordered list of messages. Many rows pair a reported form with a close one
// that passes, so that both sides of a limit are held. One further test works on a loaded tree
// instead, because it needs a list item whose parent is no list. The macro is the longest heading
// that passes; rows add one word to cross the limit.
#define TWENTY_WORDS "w w w w w w w w w w w w w w w w w w w w"

// A heading is compared with the next sibling heading of the same or a deeper level, and the
// message is placed on the earlier one. For h2, h1, h4 the h2 at column 1 skips the h1 and meets
// the h4, two levels down; the h1 at column 11 meets the same h4, three levels down, so both are
// reported. Preformatted text counts as art from eight lines, or from a run of five equal
// characters that leaves out the first character of the text: "x=====" is reported and "=====" is
// not.
const FragmentCase kStructureCases[] = {
    {"headings one level apart", "<h1>A</h1><h2>B</h2><h3>C</h3><h2>D</h2>", 2, {}},
    {"a heading that skips a level",
     "<h1>A</h1><p>x</p><h3>C</h3>",
     2,
     {"2:1 Access: [3.5.1.1]: headers improperly nested."}},
    {"a heading that climbs back is passed over",
     "<h2>A</h2><h1>B</h1><h4>D</h4>",
     2,
     {"2:1 Access: [3.5.1.1]: headers improperly nested.",
      "2:11 Access: [3.5.1.1]: headers improperly nested."}},
    {"only the next heading at the same level or deeper counts",
     "<h1>A</h1><h1>B</h1><h3>C</h3>",
     2,
     {"2:11 Access: [3.5.1.1]: headers improperly nested."}},
    {"headings in different parents are not compared", "<div><h1>A</h1></div><h3>C</h3>", 2, {}},
    {"a heading of twenty words", "<h1>" TWENTY_WORDS "</h1>", 2, {}},
    {"a heading of more than twenty words, after its nesting",
     "<h1>" TWENTY_WORDS " more</h1><h3>C</h3>",
     2,
     {"2:1 Access: [3.5.1.1]: headers improperly nested.",
      "2:1 Access: [3.5.3.1]: header used to format text."}},
    {"headings are for level 2", "<h1>" TWENTY_WORDS " more</h1><h3>C</h3>", 1, {}},

    {"a paragraph of one strong element",
     "<p><strong>Title</strong></p>",
     2,
     {"2:1 Access: [3.5.2.1]: potential header (bold)."}},
    {"a strong element followed by text", "<p><strong>Title</strong> and text</p>", 2, {}},
    {"a paragraph beginning with emphasis",
     "<p><em>Title</em> and text</p>",
     2,
     {"2:1 Access: [3.5.2.2]: potential header (italics)."}},
    {"a paragraph beginning with an underline",
     "<p><u>Title</u></p>",
     2,
     {"2:1 Access: [3.5.2.3]: potential header (underline).",
      "2:4 Access: [11.2.1.10]: replace deprecated html <u>."}},
    {"emphasis after text", "<p>Text <em>here</em></p>", 2, {}},

    {"a list that begins with a comment",
     "<ol><!-- c --><li>a</li></ol><ul><!-- c --><li>b</li></ul>",
     1,
     {"2:1 Access: [3.6.1.2]: list usage invalid <ol>.", "2:30 Access: [3.6.1.1]: list usage invalid <ul>."}},
    {"lists of items", "<ol><li>a</li></ol><ul><li>b</li></ul>", 1, {}},

    {"eight lines of preformatted text",
     "<pre>1\n2\n3\n4\n5\n6\n7\n8</pre>",
     2,
     {"2:1 Access: [1.1.12.1]: ascii art requires description.",
      "2:1 Access: [13.10.1.1]: skip over ascii art."}},
    {"seven lines are text", "<pre>1\n2\n3\n4\n5\n6\n7</pre>", 2, {}},
    {"a run of five equal characters after the first",
     "<xmp>x=====</xmp>",
     2,
     {"2:1 Access: [1.1.12.1]: ascii art requires description.",
      "2:1 Access: [13.10.1.1]: skip over ascii art."}},
    {"a run that starts at the first character is one short", "<pre>=====</pre>", 2, {}},
    {"art with a link that skips it",
     "<a href=\"#after\">Skip the picture</a><br><pre>x=====</pre><a name=\"after\">Below the "
     "picture</a>",
     2,
     {"2:42 Access: [1.1.12.1]: ascii art requires description."}},
    {"art whose skip link leads elsewhere",
     "<a href=\"#other\">Skip the picture</a><br><pre>x=====</pre><a name=\"after\">Below the "
     "picture</a>",
     2,
     {"2:42 Access: [1.1.12.1]: ascii art requires description.",
      "2:42 Access: [13.10.1.1]: skip over ascii art."}},
    {"ascii art is for level 2", "<pre>x=====</pre>", 1, {}},

    {"blinking and scrolling text",
     "<p><blink>Sale</blink> <marquee>Now</marquee></p>",
     2,
     {"2:4 Access: [7.2.1.1]: remove blink/marquee.", "2:24 Access: [7.2.1.1]: remove blink/marquee."}},
    {"deprecated elements",
     "<center><font size=\"2\">a</font> <s>b</s> <strike>c</strike></center><isindex>",
     2,
     {"2:1 Access: [11.2.1.3]: replace deprecated html <center>.",
      "2:9 Access: [11.2.1.5]: replace deprecated html <font>.",
      "2:33 Access: [11.2.1.8]: replace deprecated html <s>.",
      "2:42 Access: [11.2.1.9]: replace deprecated html <strike>.",
      "2:69 Access: [11.2.1.6]: replace deprecated html <isindex>."}},
    {"deprecated elements are for level 2", "<center><font size=\"2\">a</font></center>", 1, {}},
};

class StructureCheck : public testing::TestWithParam<FragmentCase> {};

TEST_P(StructureCheck, ReportsEveryMessage) {
    CheckedPage page;
    // Order counts in this comparison: a heading's nesting message must come before its length
    // message, and a paragraph's before that of the element inside it.
    EXPECT_EQ(page.checkFragment(GetParam().body, GetParam().level), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Structure, StructureCheck, testing::ValuesIn(kStructureCases),
                         testing_support::ByLabel());

// The parser puts every item in a list, so an item elsewhere comes from a tree edit.
TEST(ListItem, OutsideAListIsReported) {
    CheckedPage page;
    // Loading and checking are separate steps here so that the tree can be changed in between.
    page.loadFragment("<ul><li>a</li></ul>");
    Node* list = page.firstElement(TagId::Ul);
    // Stops the test before a null pointer would be followed below.
    ASSERT_NE(list, nullptr);
    // Only the tag is exchanged: the item stays a child of this node and keeps its parsed
    // position, column 5, right after the four columns of the ul tag.
    list->tag = tagById(TagId::Div);
    EXPECT_EQ(page.check(1), std::vector<std::string>{"2:5 Access: [3.6.1.4]: list usage invalid <li>."});
}

}  // namespace
}  // namespace vorl
