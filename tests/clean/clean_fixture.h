// Test support for the tree rewrites: a whole document is parsed, then the
// clean-and-repair stage runs over it. A case compares a dump of part of the repaired
// tree and every diagnostic of the repair stage (the parse's own messages are the
// parser suites' business) in the short form "2:5 Warning: text".
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "lib/document/deep_stack.h"
#include "lib/document/document.h"
#include "lib/scan/node.h"
#include "tests/support/case_names.h"
#include "tests/support/parse_support.h"

namespace vorl::testing_support {

struct CleanCase {
    const char* label;
    std::string input;                  // the whole document, or content for a prologue
    std::string dump;                   // dump of the part of the tree the suite looks at
    std::vector<std::string> messages;  // every diagnostic of the repair stage
    std::vector<OptionSetting> options = {};
};

class CleanTest : public ::testing::Test {
  protected:
    // Parses the text, runs the repair stage; the tree must be sound afterwards.
    void repair(const std::string& text, const std::vector<OptionSetting>& options = {}) {
        parsed.setOptions(options);
        parsed.parse(text);
        parseMessageCount_ = parsed.shortMessages().size();
        runWithDeepStack([&] { repairTree(*parsed.doc); });
        ASSERT_TRUE(checkTreeIntegrity(*parsed.doc));
    }
    std::string body() { return dumpChildren(*parsed.doc, findBody(*parsed.doc)); }
    std::string head() { return dumpChildren(*parsed.doc, findHead(*parsed.doc)); }
    std::string tree() { return parsed.tree(); }
    // The diagnostics that came after the parse.
    std::vector<std::string> repairMessages() {
        std::vector<std::string> all = parsed.shortMessages();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(parseMessageCount_),
                                        all.end());
    }

    ParsedDocument parsed;

  private:
    std::size_t parseMessageCount_ = 0;
};

}  // namespace vorl::testing_support
