// The checks walk the tree by its links, not by recursion: a page a million elements deep
// is checked on an ordinary stack and gets the same messages as the same page one level
// deep.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/access/access.h"
#include "tests/support/parse_support.h"

namespace vorl {
namespace {

using testing_support::ParsedDocument;

// The Access lines of the page at level 3. The parse runs on the deep stack; the checks
// run on the test's own.
std::vector<std::string> accessLines(const std::string& page) {
    ParsedDocument parsed;
    parsed.setOptions({{OptionId::ShowWarnings, 0}, {OptionId::AccessibilityCheck, 3}});
    parsed.parse(page);
    parsed.captureDiagnostics(CharEncoding::Ascii, NewlineLf);
    runAccessibilityChecks(*parsed.doc);
    return parsed.reportLines();
}

TEST(DeepTree, IsCheckedWholeWithoutRecursion) {
    const std::string payload =
        "\n<p><a href=\"song.wav\">here</a> <img src=\"a.gif\"><script>f()</script></p>"
        "<map name=\"m\"><area href=\"b.html\"></map>";
    std::string deep;
    for (int i = 0; i < 1000000; ++i) deep += "<div>";
    const std::vector<std::string> deepLines = accessLines(deep + payload);
    const std::vector<std::string> shallowLines = accessLines("<div>" + payload);
    EXPECT_EQ(deepLines, shallowLines);
    // The payload's own messages are among them.
    EXPECT_NE(std::find(deepLines.begin(), deepLines.end(),
                        "line 2 column 32 - Access: [1.1.1.1]: <img> missing 'alt' text."),
              deepLines.end());
    EXPECT_NE(std::find(deepLines.begin(), deepLines.end(),
                        "line 2 column 73 - Access: [1.5.1.1]: image map (client-side) missing text links."),
              deepLines.end());
}

}  // namespace
}  // namespace vorl
