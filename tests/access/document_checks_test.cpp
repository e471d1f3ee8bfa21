// The checks of the document as a whole (mouse handlers, style attributes, the
// document type, the use of style markup) and those of its head and root: metadata,
// language and linked style sheets.
#include <gtest/gtest.h>

#include <string>

#include "lib/document/options.h"
#include "tests/access/checked_page.h"
#include "tests/support/case_names.h"

namespace vorl {
namespace {

using testing_support::CheckedPage;
using testing_support::FragmentCase;

// Fits only fragments that open with a bare p tag: its three characters put the element with the
// handlers at column 4. The code is turned into text by the preprocessor and the handler is joined
// to the neighbouring literals, so the handler must be a string literal. The message says script
// whatever element carries the handler.
#define KEYBOARD(code, handler) \
    "2:4 Access: [9.3.1." #code "]: <script> not keyboard accessible (" handler ")."

// The row with six handlers fixes the order of the reports: it follows the groups, not the
// attributes, and group 5 comes before group 4. A report names the group's mouse handler even when
// only the keyboard side is present, so onblur alone gives the onMouseOut message. A handler is
// silent once its counterpart is there, as onmousedown is with onkeydown.
const FragmentCase kHandlerCases[] = {
    {"a click handler with its keyboard counterpart",
     "<p><button onclick=\"go()\" onkeypress=\"go()\">Go</button></p>",
     2,
     {}},
    {"a click handler alone", "<p><button onclick=\"go()\">Go</button></p>", 2, {KEYBOARD(3, "onClick")}},
    {"a keyboard handler alone counts in its group too",
     "<p><button onblur=\"go()\">Go</button></p>",
     2,
     {KEYBOARD(5, "onMouseOut")}},
    {"handlers without a counterpart, in the order of the groups",
     "<p><span onmousemove=\"m()\" onmouseover=\"o()\" onmouseout=\"t()\" onclick=\"c()\" onmouseup=\"u()\" "
     "onmousedown=\"d()\">x</span></p>",
     2,
     {KEYBOARD(1, "onMouseDown"), KEYBOARD(2, "onMouseUp"), KEYBOARD(3, "onClick"), KEYBOARD(5, "onMouseOut"),
      KEYBOARD(4, "onMouseOver"), KEYBOARD(6, "onMouseMove")}},
    {"pressing and releasing with the keyboard too",
     "<p><span onmousedown=\"d()\" onkeydown=\"d()\" onmouseup=\"u()\" onkeyup=\"u()\">x</span></p>",
     2,
     {}},
    {"handlers are for level 2", "<p><button onclick=\"go()\">Go</button></p>", 1, {}},

    {"a style attribute",
     "<p style=\"margin: 0\">x</p>",
     1,
     {"2:1 Access: [6.1.1.3]: style sheets require testing (style attribute)."}},
    {"an empty style attribute", "<p style=\"\">x</p>", 1, {}},
};

class WholeDocumentCheck : public testing::TestWithParam<FragmentCase> {};

TEST_P(WholeDocumentCheck, ReportsEveryMessage) {
    // Each case gets a fresh page, so no options or reports carry over from the case before.
    CheckedPage page;
    EXPECT_EQ(page.checkFragment(GetParam().body, GetParam().level), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Document, WholeDocumentCheck, testing::ValuesIn(kHandlerCases),
                         testing_support::ByLabel());

// Whole documents: the document type, the head and the root element matter here. The
// repairs give a style sheet link its type, so such a link is always one to test.
struct DocumentCase {
    const char* label;
    const char* text;
    int level;
    // Compared as a whole vector, so the order of the messages counts as well as their text.
    std::vector<std::string> expected;
    bool generatorMeta = false;  // the repairs add their meta element, which counts as metadata
};

#define PUBLIC_DOCTYPE "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"

const DocumentCase kDocumentCases[] = {
    {"a page that passes",
     PUBLIC_DOCTYPE "<html lang=\"en\"><head><title>t</title></head><body text=\"black\">x",
     3,
     {}},
    {"no document type",
     "<html lang=\"en\"><head><title>t</title></head><body text=\"black\">x",
     2,
     {"1:1 Access: [3.2.1.1]: <doctype> missing."}},
    {"a document type without public identifier",
     "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head><body text=\"black\">x",
     2,
     {"1:1 Access: [3.2.1.1]: <doctype> missing."}},
    {"no document type below level 2",
     "<html lang=\"en\"><head><title>t</title></head><body text=\"black\">x",
     1,
     {}},

    {"nothing styled, at any level",
     PUBLIC_DOCTYPE "<html lang=\"en\"><head><title>t</title></head><body>x",
     1,
     {"1:1 Access: [3.3.1.1]: use style sheets to control presentation."}},
    {"a font element counts as style",
     PUBLIC_DOCTYPE "<html lang=\"en\"><head><title>t</title></head><body><font size=\"2\">x</font>",
     1,
     {}},
    {"a style sheet link counts as style",
     PUBLIC_DOCTYPE
     "<html lang=\"en\"><head><title>t</title><link rel=\"StyleSheet\" href=\"s.css\"></head><body>x",
     1,
     {"2:39 Access: [6.1.1.1]: style sheets require testing (link)."}},
    {"a link element of any kind counts as style",
     PUBLIC_DOCTYPE
     "<html lang=\"en\"><head><title>t</title><link rel=\"next\" href=\"2.html\"></head><body>x",
     1,
     {}},

    {"a title without text and nothing else",
     PUBLIC_DOCTYPE "<html lang=\"en\"><head><title></title></head><body text=\"black\">x",
     2,
     {"2:17 Access: [13.2.1.1]: Metadata missing."}},
    {"the generator meta element counts as metadata",
     PUBLIC_DOCTYPE "<html lang=\"en\"><head><title></title></head><body text=\"black\">x",
     2,
     {},
     true},
    {"a refresh",
     PUBLIC_DOCTYPE
     "<html lang=\"en\"><head><title>t</title><meta http-equiv=\"Refresh\" content=\"5\"></head>"
     "<body text=\"black\">x",
     2,
     {"2:39 Access: [7.4.1.1]: remove auto-refresh.",
      "2:39 Access: [13.2.1.3]: Metadata missing (redirect/auto-refresh)."}},
    {"a redirect",
     PUBLIC_DOCTYPE
     "<html lang=\"en\"><head><title>t</title><meta name=\"x\" content=\"http://example.org/\"></head>"
     "<body text=\"black\">x",
     2,
     {"2:39 Access: [7.5.1.1]: remove auto-redirect.",
      "2:39 Access: [13.2.1.3]: Metadata missing (redirect/auto-refresh)."}},
    {"a linked style sheet",
     PUBLIC_DOCTYPE
     "<html lang=\"en\"><head><title>t</title><link rel=\"stylesheet\" href=\"s.css\"></head><body>x",
     2,
     {"2:39 Access: [13.2.1.2]: Metadata missing (link element).",
      "2:39 Access: [6.1.1.1]: style sheets require testing (link)."}},

    {"no language",
     PUBLIC_DOCTYPE "<html><head><title>t</title></head><body text=\"black\">x",
     3,
     {"2:1 Access: [4.3.1.1]: language not identified."}},
    {"an empty language",
     PUBLIC_DOCTYPE "<html lang=\"\"><head><title>t</title></head><body text=\"black\">x",
     3,
     {"2:1 Access: [4.3.1.2]: language attribute invalid."}},
    {"the language is for level 3",
     PUBLIC_DOCTYPE "<html><head><title>t</title></head><body text=\"black\">x",
     2,
     {}},
};

class DocumentCheck : public testing::TestWithParam<DocumentCase> {};

TEST_P(DocumentCheck, ReportsEveryMessage) {
    CheckedPage page;
    // Has to be stored before checkDocument, since the repairs it runs are what add the meta
    // element. It is set to 0 explicitly for the other rows: with the element present, the page
    // with an empty title would count as having metadata and its expected message would not come.
    storeOptionInt(*page.doc, OptionId::VorlMark, GetParam().generatorMeta ? 1 : 0);
    EXPECT_EQ(page.checkDocument(GetParam().text, GetParam().level), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Document, DocumentCheck, testing::ValuesIn(kDocumentCases),
                         testing_support::ByLabel());

}  // namespace
}  // namespace vorl
