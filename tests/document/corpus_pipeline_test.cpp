// Robustness: every document of the shared broken-markup corpus goes through the whole
// pipeline (parse, repair, diagnose, save) under several option sets. Each must finish
// with a sound tree and a valid status; a broken tree would end the process with its
// panic. Skipped when the corpus is not there.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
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

using testing_support::corpusFiles;
using testing_support::MemoryInput;
using testing_support::readFile;

// Options are named as in a configuration file and applied in the order listed.
struct OptionSet {
    const char* name;
    std::vector<std::pair<const char*, const char*>> options;
};

// clang-format off
const OptionSet kOptionSets[] = {
    {"defaults", {}},
    {"indented xhtml", {{"output-xhtml", "yes"}, {"indent", "auto"}, {"wrap", "40"}}},
    {"xml input", {{"input-xml", "yes"}, {"indent", "yes"}}},
    {"clean upper utf8", {{"clean", "yes"}, {"word-2000", "yes"}, {"uppercase-tags", "yes"}, {"char-encoding", "utf8"},
                          {"hide-endtags", "yes"}, {"wrap", "1"}}},
    {"body only numeric", {{"show-body-only", "yes"}, {"numeric-entities", "yes"}, {"output-html", "yes"},
                           {"accessibility-check", "3"}}},
};
// clang-format on

TEST(CorpusPipeline, EveryDocumentFinishesWithASoundTree) {
    const std::vector<fs::path> files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "the shared corpus is not here";
    // One sink takes the diagnostics and output of all runs, since only the tree and status are
    // checked.
    std::FILE* nowhere = std::fopen("/dev/null", "wb");
    ASSERT_NE(nowhere, nullptr);
    for (const OptionSet& set : kOptionSets) {
        SCOPED_TRACE(set.name);
        for (const fs::path& file : files) {
            SCOPED_TRACE(file.filename().string());
            const std::string bytes = readFile(file);
            // A new document for each pair of file and option set, so that neither options nor
            // errors carry over to the next run.
            Document* doc = createDocument();
            doc->diagnosticOutput = newFileOutputStream(nowhere, CharEncoding::Ascii, 1);
            // Without this, releasing the stream would close the shared sink, and the next
            // document would write to a closed file. The output stream below needs the same.
            doc->diagnosticOutput->keepFileOpen = true;
            for (const auto& [name, value] : set.options)
                ASSERT_EQ(setOptionByName(*doc, name, value), 1) << name;
            // Asks for output even when the markup has errors, so that broken documents get
            // through the save step too.
            storeOptionInt(*doc, OptionId::ForceOutput, 1);

            int status = 0;
            {
                // Built after the options are applied, because the input encoding may have come
                // from them. The block ends the input's life before repair starts, so the later
                // steps work from the tree alone.
                MemoryInput input(*doc, bytes,
                                  static_cast<CharEncoding>(optionInt(*doc, OptionId::InputEncoding)));
                status = parseInputStream(*doc, input.stream());
            }
            ASSERT_GE(status, 0);
            status = repairTree(*doc);
            // Checked after repair and before diagnosis and saving; going on with broken links
            // would make a later failure hard to place.
            ASSERT_TRUE(checkTreeIntegrity(*doc));
            status = diagnoseDocument(*doc);
            OutputStream* output = newFileOutputStream(nowhere, CharEncoding::Utf8, 0);
            output->keepFileOpen = true;
            status = writeOutputStream(*doc, *output);
            releaseOutputStream(output);
            // The status of the write is the one judged here, and it must be 0, 1 or 2.
            EXPECT_TRUE(status >= 0 && status <= 2);
            releaseDocument(doc);
        }
    }
    // The only place where the sink is closed, after the last stream that used it has been
    // released.
    std::fclose(nowhere);
}

}  // namespace
}  // namespace vorl
