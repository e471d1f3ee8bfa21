// Cleaned output is a fixed point and cleaned XHTML is well-formed, over the shared corpus
// of broken markup and over the pages in tests/clean/pages (presentational markup and
// pages in the shape Word 2000 saves). A corpus document whose output changes when read
// again even without cleaning is the parser's and printer's business, not the
// rewrites': it only counts when cleaning makes it worse. Skipped when the corpus is not
// there, the XML checks when xmllint is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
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

struct PipelineRun {
    int status = 0;
    std::string markup;
};

// Parse, repair, diagnose and print, as a run of vorl on one file does.
PipelineRun runPipeline(const std::string& bytes, const Options& options, std::FILE* nowhere) {
    Document* doc = createDocument();
    doc->diagnosticOutput = newFileOutputStream(nowhere, CharEncoding::Ascii, 1);
    doc->diagnosticOutput->keepFileOpen = true;
    for (const auto& [name, value] : options) EXPECT_EQ(setOptionByName(*doc, name, value), 1) << name;
    PipelineRun run;
    {
        MemoryInput input(*doc, bytes, static_cast<CharEncoding>(optionInt(*doc, OptionId::InputEncoding)));
        run.status = parseInputStream(*doc, input.stream());
    }
    run.status = std::max(run.status, repairTree(*doc));
    run.status = std::max(run.status, diagnoseDocument(*doc));
    if (run.status < 2) {
        ByteCapture capture;
        OutputStream* output =
            capture.newStream(static_cast<CharEncoding>(optionInt(*doc, OptionId::OutputEncoding)),
                              static_cast<int>(optionInt(*doc, OptionId::Newline)));
        writeOutputStream(*doc, *output);
        flushOutputStream(*output);
        releaseOutputStream(output);
        run.markup = capture.bytes();
    }
    releaseDocument(doc);
    return run;
}

bool xmllintAvailable() { return std::system("xmllint --version >/dev/null 2>&1") == 0; }

bool xmllintAccepts(const fs::path& path) {
    return std::system(("xmllint --noout '" + path.string() + "' >/dev/null 2>&1").c_str()) == 0;
}

// The files among `paths` that xmllint finds not well-formed (by its exit status: a
// named reference that only the document type defines is reported, not refused). One
// run over them all; only when it fails, one run for each file it names.
std::set<std::string> notWellFormed(const std::vector<fs::path>& paths, const fs::path& scratch) {
    std::set<std::string> bad;
    if (paths.empty()) return bad;
    const fs::path list = scratch / "xmllint-list", errors = scratch / "xmllint-errors";
    {
        std::ofstream out(list);
        for (const fs::path& path : paths) out << path.string() << '\n';
    }
    const std::string command =
        "xargs xmllint --noout <'" + list.string() + "' 2>'" + errors.string() + "' >/dev/null";
    if (std::system(command.c_str()) == 0) return bad;
    std::set<std::string> named;
    std::istringstream in(readFile(errors));
    for (std::string line; std::getline(in, line);) {
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos && line.rfind(scratch.string(), 0) == 0)
            named.insert(line.substr(0, colon));
    }
    for (const std::string& path : named)
        if (!xmllintAccepts(path)) bad.insert(path);
    return bad;
}

std::vector<fs::path> ownPages(const char* prefix) {
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(fs::path(__FILE__).parent_path() / "pages"))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) pages.push_back(entry.path());
    std::sort(pages.begin(), pages.end());
    return pages;
}

class Scratch {
  public:
    Scratch() : path_(fs::temp_directory_path() / ("vorl-clean-corpus-" + std::to_string(getpid()))) {
        fs::create_directories(path_);
    }
    ~Scratch() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

struct OptionSet {
    const char* name;
    Options plain;  // the same without cleaning
    Options cleaned;
    bool xml;
};

// clang-format off
const OptionSet kSets[] = {
    {"-c",          {},                        {{"clean", "yes"}},                          false},
    {"-c -asxhtml", {{"output-xhtml", "yes"}}, {{"clean", "yes"}, {"output-xhtml", "yes"}}, true},
};
// clang-format on

TEST(CleanCorpus, CleaningAddsNoOutputThatChangesWhenReadAgainNorMalformedXhtml) {
    std::vector<fs::path> files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "the shared corpus is not here";
    std::FILE* nowhere = std::fopen("/dev/null", "wb");
    ASSERT_NE(nowhere, nullptr);
    const Scratch scratch;
    const bool xmllint = xmllintAvailable();
    for (const OptionSet& set : kSets) {
        SCOPED_TRACE(set.name);
        std::vector<fs::path> written;
        std::vector<std::pair<fs::path, std::string>> plainOf;  // written file, source bytes
        int index = 0;
        for (const fs::path& file : files) {
            const std::string bytes = readFile(file);
            const PipelineRun first = runPipeline(bytes, set.cleaned, nowhere);
            if (first.status > 1) continue;  // a document with errors is not printed
            const PipelineRun second = runPipeline(first.markup, set.cleaned, nowhere);
            if (second.markup != first.markup) {
                const PipelineRun plain = runPipeline(bytes, set.plain, nowhere);
                const bool plainIsFixed =
                    plain.status > 1 || runPipeline(plain.markup, set.plain, nowhere).markup == plain.markup;
                EXPECT_FALSE(plainIsFixed) << file.filename().string() << " changes when cleaned again\n"
                                           << first.markup << "\n----\n"
                                           << second.markup;
            }
            if (set.xml && xmllint) {
                const fs::path out = scratch.path() / (std::to_string(index++) + ".xhtml");
                std::ofstream(out, std::ios::binary) << first.markup;
                written.push_back(out);
                plainOf.emplace_back(out, bytes);
            }
        }
        if (!set.xml || !xmllint) continue;
        const std::set<std::string> bad = notWellFormed(written, scratch.path());
        for (const auto& [out, bytes] : plainOf) {
            if (bad.count(out.string()) == 0) continue;
            // Not well-formed after cleaning: only a fault of cleaning when the plain
            // XHTML of the same document is well-formed.
            const fs::path plainOut = fs::path(out.string() + ".plain");
            std::ofstream(plainOut, std::ios::binary) << runPipeline(bytes, set.plain, nowhere).markup;
            EXPECT_FALSE(xmllintAccepts(plainOut)) << out << ": cleaned XHTML is not well-formed";
        }
    }
    std::fclose(nowhere);
}

// The own pages hold nothing the parser cannot read back: every output is a fixed point
// and well-formed, with no exception.
TEST(CleanPages, CleanedPagesAreFixedPointsAndXhtmlIsWellFormed) {
    std::FILE* nowhere = std::fopen("/dev/null", "wb");
    ASSERT_NE(nowhere, nullptr);
    const Scratch scratch;
    std::vector<fs::path> pages = ownPages("");
    ASSERT_FALSE(pages.empty());
    for (const OptionSet& set : kSets) {
        for (bool word : {false, true}) {
            Options options = set.cleaned;
            if (word) options.emplace_back("word-2000", "yes");
            std::vector<fs::path> written;
            for (const fs::path& page : pages) {
                // Word's own elements are errors unless the page is read as Word's.
                if (!word && page.filename().string().rfind("word-", 0) == 0) continue;
                SCOPED_TRACE(std::string(set.name) + (word ? " --word-2000 yes " : " ") +
                             page.filename().string());
                const PipelineRun first = runPipeline(readFile(page), options, nowhere);
                ASSERT_LE(first.status, 1);
                EXPECT_EQ(runPipeline(first.markup, options, nowhere).markup, first.markup)
                    << "the output changes when cleaned again";
                if (set.xml) {
                    written.push_back(scratch.path() / (page.filename().string() + (word ? ".word" : "")));
                    std::ofstream(written.back(), std::ios::binary) << first.markup;
                }
            }
            if (!xmllintAvailable()) continue;
            for (const std::string& bad : notWellFormed(written, scratch.path()))
                ADD_FAILURE() << bad << ": not well-formed";
        }
    }
    std::fclose(nowhere);
}

// What Word leaves in a page and --word-2000 yes -c takes out.
TEST(CleanPages, WordPagesLoseEveryTraceOfWord) {
    std::FILE* nowhere = std::fopen("/dev/null", "wb");
    ASSERT_NE(nowhere, nullptr);
    const std::vector<fs::path> pages = ownPages("word-");
    ASSERT_FALSE(pages.empty());
    const char* const kTraces[] = {
        "mso-", "<o:p",  "</o:p",    "xmlns:o", "xmlns:w", "xmlns:v", "urn:schemas-microsoft-com",
        "Mso",  "<![if", "<![endif", "[if ",    "[endif]"};
    for (const fs::path& page : pages) {
        for (const bool xhtml : {false, true}) {
            SCOPED_TRACE(page.filename().string() + (xhtml ? " -asxhtml" : ""));
            Options options = {{"word-2000", "yes"}, {"clean", "yes"}};
            if (xhtml) options.emplace_back("output-xhtml", "yes");
            const PipelineRun run = runPipeline(readFile(page), options, nowhere);
            ASSERT_LE(run.status, 1);
            for (const char* trace : kTraces) EXPECT_EQ(run.markup.find(trace), std::string::npos) << trace;
        }
    }
    std::fclose(nowhere);
}

}  // namespace
}  // namespace vorl
