// Test support for the accessibility checks: a page parsed and repaired as the pipeline
// does, then checked at a level, with every line the checker wrote after its banner.
//
// A fragment is placed in the body of a page that passes every check of its own (a
// public document type, a language, a title, a style attribute of the body that is
// black on white), so the lines are those of the fragment alone. The page's first line
// is the wrapper; the fragment starts on line 2. Reports come in the short form
// "2:5 Access: text"; the table header advice is one line, "(table header advice)".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/access/access.h"
#include "lib/dict/attributes.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/scan/node.h"
#include "tests/support/parse_support.h"

namespace vorl::testing_support {

inline constexpr std::string_view kPageStart =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"
    "<html lang=\"en\"><head><title>t</title></head><body text=\"black\">\n";
inline constexpr std::string_view kPageEnd = "\n</body></html>\n";

inline constexpr std::string_view kBannerLines[] = {"", "Accessibility Checks: Version 0.1", ""};
inline constexpr std::string_view kTableHeaderAdviceStart = " ";
inline constexpr std::size_t kTableHeaderAdviceLines = 15;

class CheckedPage : public ParsedDocument {
  public:
    // Parses and repairs the whole document, as the pipeline does before the checks.
    void load(std::string_view text) {
        parse(text);
        repairTree(*doc);
    }
    void loadFragment(std::string_view body) {
        std::string text(kPageStart);
        text += body;
        text += kPageEnd;
        load(text);
    }

    // Checks the loaded document at `level`; returns what the checker wrote (the banner
    // left out).
    std::vector<std::string> check(int level) {
        captureDiagnostics(CharEncoding::Ascii, NewlineLf);
        storeOptionInt(*doc, OptionId::AccessibilityCheck, static_cast<std::uint64_t>(level));
        runAccessibilityChecks(*doc);
        const std::vector<std::string> lines = reportLines();
        std::vector<std::string> out;
        std::size_t i = 0;
        for (; i < std::size(kBannerLines) && i < lines.size(); ++i) EXPECT_EQ(lines[i], kBannerLines[i]);
        while (i < lines.size()) {
            if (lines[i] == kTableHeaderAdviceStart && i + kTableHeaderAdviceLines <= lines.size()) {
                out.push_back("(table header advice)");
                i += kTableHeaderAdviceLines;
                continue;
            }
            out.push_back(shortMessage(lines[i++]));
        }
        return out;
    }

    std::vector<std::string> checkDocument(std::string_view text, int level) {
        load(text);
        return check(level);
    }
    std::vector<std::string> checkFragment(std::string_view body, int level) {
        loadFragment(body);
        return check(level);
    }

    // The first element with that tag in document order, or null.
    Node* firstElement(TagId id) {
        for (Node* node = doc->root.firstChild; node != nullptr;) {
            if (node->tag != nullptr && node->tag->id == id) return node;
            if (node->firstChild != nullptr) {
                node = node->firstChild;
                continue;
            }
            while (node != nullptr && node->next == nullptr) node = node->parent;
            if (node != nullptr) node = node->next;
        }
        return nullptr;
    }

    // Gives the first element with that tag an attribute value that the parser would
    // have trimmed, such as one of white space only.
    void setRawAttribute(TagId id, const char* name, const char* value) {
        Node* element = firstElement(id);
        ASSERT_NE(element, nullptr);
        setAttribute(*doc, element, name, value);
    }
};

// One case of a family: a fragment, the level, and every line the checks write.
struct FragmentCase {
    const char* label;
    const char* body;
    int level;
    std::vector<std::string> expected;
};

}  // namespace vorl::testing_support
