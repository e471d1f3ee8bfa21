// HTML5 reading over the shared broken-markup corpus: with html5 on, every document goes
// through the whole pipeline to a sound tree, and its output, read again, prints the
// same wherever the older reading of the same document already does. Skipped when the
// corpus is not there.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/io/input_stream.h"
#include "lib/io/output_stream.h"
#include "tests/support/corpus.h"
#include "tests/support/diagnostics.h"

namespace vorl {
namespace {

namespace fs = std::filesystem;

using testing_support::ByteCapture;
using testing_support::corpusFiles;
using testing_support::MemoryInput;
using testing_support::readFile;

using Options = std::vector<std::pair<const char*, const char*>>;

// The output of the whole pipeline; the tree must stay sound and the status valid.
std::string printed(const std::string& bytes, const Options& options, std::FILE* nowhere) {
    Document* doc = createDocument();
    doc->diagnosticOutput = newFileOutputStream(nowhere, CharEncoding::Ascii, 1);
    doc->diagnosticOutput->keepFileOpen = true;
    for (const auto& [name, value] : options) EXPECT_EQ(setOptionByName(*doc, name, value), 1) << name;
    storeOptionInt(*doc, OptionId::ForceOutput, 1);
    {
        MemoryInput input(*doc, bytes, static_cast<CharEncoding>(optionInt(*doc, OptionId::InputEncoding)));
        EXPECT_GE(parseInputStream(*doc, input.stream()), 0);
    }
    repairTree(*doc);
    EXPECT_TRUE(checkTreeIntegrity(*doc));
    diagnoseDocument(*doc);
    ByteCapture out;
    OutputStream* output =
        out.newStream(static_cast<CharEncoding>(optionInt(*doc, OptionId::OutputEncoding)), 0);
    const int status = writeOutputStream(*doc, *output);
    EXPECT_TRUE(status >= 0 && status <= 2);
    releaseOutputStream(output);
    std::string result = out.bytes();
    releaseDocument(doc);
    return result;
}

struct OptionSet {
    const char* name;
    Options options;
};

// clang-format off
const OptionSet kOptionSets[] = {
    {"html", {}},
    {"xhtml", {{"output-xhtml", "yes"}}},
};
// clang-format on

TEST(Html5Corpus, OutputIsAFixedPointWhereTheOlderReadingGivesOne) {
    const std::vector<fs::path> files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "the shared corpus is not here";
    std::FILE* nowhere = std::fopen("/dev/null", "wb");
    ASSERT_NE(nowhere, nullptr);
    for (const OptionSet& set : kOptionSets) {
        SCOPED_TRACE(set.name);
        Options older = set.options, html5 = set.options;
        older.emplace_back("html5", "no");
        html5.emplace_back("html5", "yes");
        for (const fs::path& file : files) {
            SCOPED_TRACE(file.filename().string());
            const std::string bytes = readFile(file);
            const std::string once = printed(bytes, html5, nowhere);
            const std::string twice = printed(once, html5, nowhere);
            if (once == twice) continue;
            const std::string olderOnce = printed(bytes, older, nowhere);
            if (printed(olderOnce, older, nowhere) == olderOnce)
                ADD_FAILURE() << "the HTML5 output changes when read again";
        }
    }
    std::fclose(nowhere);
}

}  // namespace
}  // namespace vorl
