// The checker only reads the tree: every document comes out byte for byte the same with
// the checks at their highest level as without them. Runs over the shared corpus of
// broken markup (skipped when it is not there) and over the pages of the end-to-end
// accessibility cases.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/document/deep_stack.h"
#include "lib/document/document.h"
#include "lib/document/options.h"
#include "tests/support/corpus.h"
#include "tests/support/diagnostics.h"

namespace vorl {
namespace {

namespace fs = std::filesystem;

using testing_support::ByteCapture;
using testing_support::corpusFiles;
using testing_support::MemoryInput;
using testing_support::readFile;

struct Options {
    const char* name;
    std::vector<std::pair<const char*, const char*>> settings;
};

const Options kOptionSets[] = {
    {"defaults", {}},
    {"xhtml", {{"output-xhtml", "yes"}, {"indent", "auto"}}},
    {"clean", {{"clean", "yes"}, {"show-body-only", "yes"}}},
};

// The markup of one whole run over the bytes, at that accessibility level.
std::string cleaned(const std::string& bytes, const Options& options, const char* level) {
    Document* doc = createDocument();
    ByteCapture diagnostics;
    releaseOutputStream(doc->diagnosticOutput);
    doc->diagnosticOutput = diagnostics.newStream(CharEncoding::Ascii, NewlineLf);
    for (const auto& [name, value] : options.settings)
        EXPECT_EQ(setOptionByName(*doc, name, value), 1) << name;
    EXPECT_EQ(setOptionByName(*doc, "vorl-mark", "no"), 1);
    EXPECT_EQ(setOptionByName(*doc, "force-output", "yes"), 1);
    EXPECT_EQ(setOptionByName(*doc, "accessibility-check", level), 1);
    ByteCapture markup;
    MemoryInput input(*doc, bytes, static_cast<CharEncoding>(optionInt(*doc, OptionId::InputEncoding)));
    if (parseInputStream(*doc, input.stream()) >= 0) {
        repairTree(*doc);
        diagnoseDocument(*doc);
        OutputStream* output = markup.newStream(CharEncoding::Utf8, NewlineLf);
        writeOutputStream(*doc, *output);
        releaseOutputStream(output);
    }
    releaseDocument(doc);
    return markup.bytes();
}

void compareAll(const std::vector<fs::path>& files) {
    for (const Options& options : kOptionSets) {
        SCOPED_TRACE(options.name);
        for (const fs::path& file : files) {
            SCOPED_TRACE(file.filename().string());
            const std::string bytes = readFile(file);
            EXPECT_EQ(cleaned(bytes, options, "3"), cleaned(bytes, options, "0"));
        }
    }
}

// The whole comparison runs on one deep stack, as the program does, so that deeply
// nested documents parse as they would there.
void expectSameWithAndWithoutChecks(const std::vector<fs::path>& files) {
    runWithDeepStack([&] { compareAll(files); });
}

TEST(TreeUnchanged, OverTheCorpus) {
    const std::vector<fs::path> files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "the shared corpus is not here";
    expectSameWithAndWithoutChecks(files);
}

TEST(TreeUnchanged, OverTheAccessibilityPages) {
    const char* source = std::getenv("VORL_SOURCE_DIR");
    if (source == nullptr) GTEST_SKIP() << "VORL_SOURCE_DIR is not set";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(source) / "tests" / "cli" / "inputs"))
        if (entry.path().filename().string().starts_with("access-")) files.push_back(entry.path());
    ASSERT_FALSE(files.empty());
    expectSameWithAndWithoutChecks(files);
}

}  // namespace
}  // namespace vorl
