// Test support for the content builders: a case is a piece of body content, the dump of
// the body it must give and every diagnostic it must produce.
//
// The content is parsed after a first line that gives the document its type and title,
// so the messages about those do not crowd every case: content starts on line 2.
// Diagnostics are compared in the short form "2:5 Warning: text".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "lib/document/document.h"
#include "lib/scan/node.h"
#include "tests/support/case_names.h"
#include "tests/support/parse_support.h"

namespace vorl::testing_support {

inline constexpr std::string_view kPrologue =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><title>t</title>\n";

struct BuildCase {
    const char* label;
    std::string input;                  // body content, from line 2
    std::string body;                   // dump of the body's children
    std::vector<std::string> messages;  // every diagnostic, short form
    std::vector<OptionSetting> options = {};
};

class BuilderTest : public ::testing::Test {
  protected:
    // Parses the prologue and the content; the tree must be sound afterwards.
    void parseContent(const std::string& content, const std::vector<OptionSetting>& options = {}) {
        parsed.setOptions(options);
        parsed.parse(std::string(kPrologue) + content);
        ASSERT_TRUE(checkTreeIntegrity(*parsed.doc));
    }
    std::string body() { return dumpChildren(*parsed.doc, findBody(*parsed.doc)); }
    std::string head() { return dumpChildren(*parsed.doc, findHead(*parsed.doc)); }
    std::vector<std::string> messages() { return parsed.shortMessages(); }

    ParsedDocument parsed;
};

class BuildCases : public BuilderTest, public ::testing::WithParamInterface<BuildCase> {
  protected:
    void check() {
        const BuildCase& c = GetParam();
        parseContent(c.input, c.options);
        EXPECT_EQ(body(), c.body);
        EXPECT_EQ(messages(), c.messages);
    }
};

}  // namespace vorl::testing_support
