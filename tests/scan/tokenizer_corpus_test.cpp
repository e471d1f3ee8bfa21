// Robustness: every document of the shared broken-markup corpus is tokenized to the
// end in each token mode, and with raw text for script and style as the parser reads
// it. The stream must end, and every token must have a sane position and a text span
// inside the buffer. Skipped when the corpus is not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/document/memory.h"
#include "tests/scan/token_fixture.h"
#include "tests/support/corpus.h"

namespace vorl {
namespace {

using testing_support::corpusFiles;
using testing_support::readFile;
using testing_support::TokenizerTest;

class Corpus : public TokenizerTest {
  protected:
    // Tokenizes the whole input; false (with a failure) when something is wrong.
    void tokenizeAll(const std::string& name, TokenMode mode, bool rawTextForScripts, std::size_t inputSize) {
        // Every token but an empty text consumes input, and at most one empty text
        // stands before each script or style end tag.
        const std::size_t limit = 2 * inputSize + 16;
        std::size_t count = 0;
        for (Node* token; (token = getToken(*doc, mode)) != nullptr;) {
            ASSERT_LE(++count, limit) << name << ": the token stream does not end";
            checkToken(name, token);
            const bool raw = rawTextForScripts && token->kind == NodeKind::StartTag &&
                             token->elementName != nullptr &&
                             (compareStrings(token->elementName, "script") == 0 ||
                              compareStrings(token->elementName, "style") == 0);
            if (raw) {
                scanner->rawTextElement = token;
                Node* content = getToken(*doc, TokenMode::RawText);
                scanner->rawTextElement = nullptr;
                if (content != nullptr) {
                    checkToken(name, content);
                    freeNode(*doc, content);
                }
            }
            freeNode(*doc, token);
        }
        scanner->token = nullptr;
    }

    void checkToken(const std::string& name, const Node* token) {
        EXPECT_GE(token->line, 1) << name << ": " << testing_support::describeToken(*doc, token);
        EXPECT_GE(token->column, 1) << name << ": " << testing_support::describeToken(*doc, token);
        EXPECT_LE(token->textStart, token->textEnd) << name;
        EXPECT_LE(token->textEnd, scanner->textLength) << name;
    }
};

TEST_F(Corpus, EveryDocumentTokenizesToTheEnd) {
    const std::vector<std::filesystem::path> files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << VORL_SHARED_DIR;
    struct Run {
        TokenMode mode;
        bool rawText;
        bool xml;
    };
    // clang-format off
    const Run runs[] = {
        {TokenMode::TrimLeading, true, false}, {TokenMode::Collapse, false, false},
        {TokenMode::Preformatted, true, false}, {TokenMode::Literal, false, false},
        {TokenMode::Collapse, true, true},
    };
    // clang-format on
    for (const auto& path : files) {
        const std::string text = readFile(path);
        for (const Run& run : runs) {
            TearDown();
            SetUp();
            if (run.xml) setOptions({{OptionId::InputXml, 1}});
            feed(text, CharEncoding::Utf8);
            tokenizeAll(path.filename().string(), run.mode, run.rawText, text.size());
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
}  // namespace vorl
