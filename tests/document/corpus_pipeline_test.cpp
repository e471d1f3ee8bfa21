// Robustness: every document of the shared broken-markup corpus goes through the whole
// pipeline (parse, repair, diagnose, save) under several option sets. Each must finish
// with a sound tree and a valid status; a broken tree would end the process with its
// panic. Skipped when the corpus is not there.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/io/bytes.h"
#include "lib/io/input_stream.h"
#include "lib/io/output_stream.h"

namespace vorl {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> corpusFiles() {
    std::vector<fs::path> files;
    const fs::path root = fs::path(VORL_SHARED_DIR) / "corpus" / "html5lib";
    for (const char* folder : {"tree", "encoding"}) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(root / folder, error))
            if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct OptionSet {
    const char* name;
    std::vector<std::pair<const char*, const char*>> options;
};

const OptionSet kOptionSets[] = {
    {"defaults", {}},
    {"indented xhtml", {{"output-xhtml", "yes"}, {"indent", "auto"}, {"wrap", "40"}}},
    {"xml input", {{"input-xml", "yes"}, {"indent", "yes"}}},
    {"clean upper utf8", {{"clean", "yes"}, {"word-2000", "yes"}, {"uppercase-tags", "yes"}, {"char-encoding", "utf8"},
                          {"hide-endtags", "yes"}, {"wrap", "1"}}},
    {"body only numeric", {{"show-body-only", "yes"}, {"numeric-entities", "yes"}, {"output-html", "yes"},
                           {"accessibility-check", "3"}}},
};

TEST(CorpusPipeline, EveryDocumentFinishesWithASoundTree) {
    const std::vector<fs::path> files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "the shared corpus is not here";
    std::FILE* nowhere = std::fopen("/dev/null", "wb");
    ASSERT_NE(nowhere, nullptr);
    for (const OptionSet& set : kOptionSets) {
        SCOPED_TRACE(set.name);
        for (const fs::path& file : files) {
            SCOPED_TRACE(file.filename().string());
            const std::string bytes = readFile(file);
            Document* doc = createDocument();
            doc->diagnosticOutput = newFileOutputStream(nowhere, CharEncoding::Ascii, 1);
            doc->diagnosticOutput->keepFileOpen = true;
            for (const auto& [name, value] : set.options) ASSERT_EQ(setOptionByName(*doc, name, value), 1) << name;
            storeOptionInt(*doc, OptionId::ForceOutput, 1);

            ByteBuffer buffer;
            initByteBufferOver(buffer, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            InputStream* input = newBufferInputStream(
                *doc, buffer, static_cast<CharEncoding>(optionInt(*doc, OptionId::InputEncoding)));
            int status = parseInputStream(*doc, *input);
            releaseInputStreamAndSource(input, false);
            ASSERT_GE(status, 0);
            status = repairTree(*doc);
            ASSERT_TRUE(checkTreeIntegrity(*doc));
            status = diagnoseDocument(*doc);
            OutputStream* output = newFileOutputStream(nowhere, CharEncoding::Utf8, 0);
            output->keepFileOpen = true;
            status = writeOutputStream(*doc, *output);
            releaseOutputStream(output);
            EXPECT_TRUE(status >= 0 && status <= 2);
            releaseDocument(doc);
        }
    }
    std::fclose(nowhere);
}

}  // namespace
}  // namespace vorl
