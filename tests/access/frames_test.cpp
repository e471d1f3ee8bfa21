// The checks of frames: titles, sources, long descriptions every three frames, inline
// frames, and the noframes section of a frameset.
#include <gtest/gtest.h>

#include <string>

#include "tests/access/checked_page.h"
#include "tests/support/case_names.h"

namespace vorl {
namespace {

using testing_support::CheckedPage;
using testing_support::FragmentCase;

// A frameset page that passes the document-wide checks; the frameset starts on line 2.
std::string framesetPage(const char* frameset) {
    // This head must hold one newline, at its end: the expected positions begin with "2:", and
    // another line break here would move them.
    std::string page =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\">"
        "<html lang=\"en\" link=\"blue\"><head><title>t</title></head>\n";
    page += frameset;
    page += "\n</html>\n";
    return page;
}

// A section that satisfies the noframes check, so that a row using it gets messages about its
// frames alone. It is a macro because the rows join it to the string literals on either side at
// compile time.
#define NOFRAMES "<noframes><p>The site map lists every page.</p></noframes>"

// Positions count from the frameset: its bare tag takes ten columns, so the first frame is at 11.
// A frame with only a one-character title takes 17, which puts the third at 28 + 17 = 45 and the
// sixth at 96, where the long description messages fall. One description too short among three is
// enough for a message. Frames without a source get no source message, and a noframes section that
// starts with a div or plain text passes.
const FragmentCase kFramesetCases[] = {
    {"titled frames of pages with a noframes section pass",
     "<frameset cols=\"50%,50%\"><frame src=\"menu.html\" title=\"Menu\"><frame src=\"cgi/main.pl\" "
     "title=\"Main\">" NOFRAMES "</frameset>",
     1,
     {}},
    {"a frame without title",
     "<frameset><frame src=\"a.html\">" NOFRAMES "</frameset>",
     1,
     {"2:11 Access: [12.1.1.1]: <frame> missing title."}},
    {"a frame with an empty title",
     "<frameset><frame src=\"a.html\" title=\"\">" NOFRAMES "</frameset>",
     1,
     {"2:11 Access: [12.1.1.2]: <frame> title invalid (null)."}},
    {"a frame whose source is not a page",
     "<frameset><frame src=\"a.gif\" title=\"a\"><frame src=\"b.php\" title=\"b\">" NOFRAMES "</frameset>",
     1,
     {"2:11 Access: [6.2.1.1]: <frame> source invalid.", "2:40 Access: [6.2.1.1]: <frame> source invalid."}},
    {"every third frame without long descriptions",
     "<frameset><frame title=\"1\"><frame title=\"2\"><frame title=\"3\"><frame title=\"4\"><frame "
     "title=\"5\"><frame title=\"6\">" NOFRAMES "</frameset>",
     1,
     {"2:45 Access: [1.1.8.1]: <frame> may require 'longdesc'.",
      "2:96 Access: [1.1.8.1]: <frame> may require 'longdesc'."}},
    {"three frames with long descriptions",
     "<frameset><frame title=\"1\" longdesc=\"1.html\"><frame title=\"2\" longdesc=\"2.html\"><frame "
     "title=\"3\" longdesc=\"3.html\">" NOFRAMES "</frameset>",
     1,
     {}},
    {"a long description of one character does not count",
     "<frameset><frame title=\"1\" longdesc=\"1.html\"><frame title=\"2\" longdesc=\"2.html\"><frame "
     "title=\"3\" longdesc=\"x\">" NOFRAMES "</frameset>",
     1,
     {"2:81 Access: [1.1.8.1]: <frame> may require 'longdesc'."}},

    {"a frameset without noframes",
     "<frameset><frame src=\"a.html\" title=\"a\"></frameset>",
     1,
     {"2:1 Access: [6.5.1.1]: <frameset> missing <noframes> section."}},
    {"a noframes section that only tells of the browser",
     "<frameset><frame title=\"a\"><noframes><p>Your browser does not show frames.</p></noframes></frameset>",
     1,
     {"2:38 Access: [6.5.1.3]: <noframes> section invalid (content)."}},
    {"an empty body in noframes",
     "<frameset><frame title=\"a\"><noframes><body></body></noframes></frameset>",
     1,
     {"2:28 Access: [6.5.1.2]: <noframes> section invalid (no value)."}},
    {"noframes content that is not a paragraph",
     "<frameset><frame title=\"a\"><noframes><div>The site map.</div></noframes></frameset>",
     1,
     {}},
    {"noframes text", "<frameset><frame title=\"a\"><noframes>The site map.</noframes></frameset>", 1, {}},
};

class FramesetCheck : public testing::TestWithParam<FragmentCase> {};

TEST_P(FramesetCheck, ReportsEveryMessage) {
    CheckedPage page;
    // These bodies need the frameset document around them, so they go through checkDocument and
    // not checkFragment.
    EXPECT_EQ(page.checkDocument(framesetPage(GetParam().body), GetParam().level), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Frames, FramesetCheck, testing::ValuesIn(kFramesetCases),
                         testing_support::ByLabel());

TEST(FrameTitle, OfWhiteSpaceIsReportedAsSpaces) {
    CheckedPage page;
    page.load(framesetPage("<frameset><frame src=\"a.html\" title=\"a\">" NOFRAMES "</frameset>"));
    page.setRawAttribute(TagId::Frame, "title", " \t");
    EXPECT_EQ(page.check(1),
              std::vector<std::string>{"2:11 Access: [12.1.1.3]: <frame> title invalid (spaces)."});
}

// An inline frame is judged by its source here: the picture row has no title and still gets the
// source message alone.
const FragmentCase kInlineFrameCases[] = {
    {"an inline frame of a page", "<p><iframe src=\"news.shtml\" title=\"News\"></iframe></p>", 1, {}},
    {"an inline frame of a picture",
     "<p><iframe src=\"news.png\"></iframe></p>",
     1,
     {"2:4 Access: [6.2.1.1]: <frame> source invalid."}},
};

class InlineFrameCheck : public testing::TestWithParam<FragmentCase> {};

TEST_P(InlineFrameCheck, ReportsEveryMessage) {
    CheckedPage page;
    EXPECT_EQ(page.checkFragment(GetParam().body, GetParam().level), GetParam().expected);
}

// The prefix Frames is used twice in this file; the test names stay apart because the suite name
// follows it.
INSTANTIATE_TEST_SUITE_P(Frames, InlineFrameCheck, testing::ValuesIn(kInlineFrameCases),
                         testing_support::ByLabel());

}  // namespace
}  // namespace vorl
