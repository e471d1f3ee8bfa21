// Writing a document to a file must never pass a failed write off as success, nor let a
// half-written file take the place of the one the user had.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/io/bytes.h"
#include "tests/support/diagnostics.h"
#include "tests/support/files.h"

namespace vorl {
namespace {

namespace fs = std::filesystem;
using testing_support::CapturedDocument;
using testing_support::CaptureTo;
using testing_support::namesIn;
using testing_support::readFile;
using testing_support::writeFile;

// A page without a fault, long enough that its markup reaches the file in several blocks.
std::string longCleanPage() {
    std::string page =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<html><head><title>t</title></head><body>\n";
    for (int i = 0; i < 20000; ++i) page += "<p>paragraph " + std::to_string(i) + "</p>\n";
    return page + "</body></html>\n";
}

// The writer of every file sink fails from its `failAt`-th call on, as a full disk does.
int gCalls = 0;
int gFailAt = 0;
std::size_t failingWriter(const void* bytes, std::size_t count, std::FILE* file) {
    if (++gCalls >= gFailAt) {
        errno = ENOSPC;
        return count / 2;
    }
    return std::fwrite(bytes, 1, count, file);
}

class FileWrite : public testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/vorl-write-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
        input_ = folder_ / "page.html";
        writeFile(input_, longCleanPage());
    }
    void TearDown() override {
        setFileSinkWriter(nullptr);
        fs::remove_all(folder_);
    }

    // Parses the page with no diagnostics kept, so that those of the write are all there is.
    void parse(CapturedDocument& captured) {
        storeOptionInt(*captured.doc, OptionId::Quiet, 1);
        ASSERT_EQ(parseDocumentFile(*captured.doc, input_.c_str()), 0) << captured.reports();
        captured.captureDiagnostics(CharEncoding::Ascii, NewlineLf);
    }

    fs::path folder_;
    fs::path input_;
};

struct FailureCase {
    const char* name;
    int failAt;      // the writer call that fails first
    bool writeBack;  // over the input itself, or to another file that exists
};

class FailedWrite : public FileWrite, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailedWrite, FailsTheDocumentAndLeavesTheTargetAlone) {
    const FailureCase& c = GetParam();
    const fs::path target = c.writeBack ? input_ : folder_ / "out.html";
    if (!c.writeBack) writeFile(target, "the old output\n");
    const std::string before = readFile(target);
    const std::set<std::string> namesBefore = namesIn(folder_);

    CapturedDocument captured(CharEncoding::Ascii, NewlineLf, CaptureTo::Memory);
    parse(captured);
    if (c.writeBack) storeOptionInt(*captured.doc, OptionId::WriteBack, 1);
    gCalls = 0;
    gFailAt = c.failAt;
    setFileSinkWriter(failingWriter);
    const int status = writeDocumentFile(*captured.doc, target.c_str());
    setFileSinkWriter(nullptr);

    EXPECT_GT(gCalls, c.failAt - 1) << "the write never reached the failing call";
    EXPECT_EQ(status, 2);
    EXPECT_EQ(captured.doc->errorCount, 1u);
    EXPECT_EQ(captured.reports(),
              "Error: Can't write \"" + target.string() + "\": " + std::strerror(ENOSPC) + "\n");
    EXPECT_EQ(readFile(target), before) << "the target changed";
    EXPECT_EQ(namesIn(folder_), namesBefore) << "a file was left behind";
}

const FailureCase kFailureCases[] = {
    {"write back, first block", 1, true},
    {"write back, a later block", 3, true},
    {"other file, first block", 1, false},
    {"other file, a later block", 3, false},
};
INSTANTIATE_TEST_SUITE_P(Document, FailedWrite, testing::ValuesIn(kFailureCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

TEST_F(FileWrite, CompleteWriteReplacesTheTargetAndLeavesNothingElse) {
    const fs::path target = folder_ / "out.html";
    writeFile(target, "the old output\n");
    CapturedDocument captured(CharEncoding::Ascii, NewlineLf, CaptureTo::Memory);
    parse(captured);
    EXPECT_EQ(writeDocumentFile(*captured.doc, target.c_str()), 0);
    EXPECT_EQ(captured.reports(), "");
    const std::string written = readFile(target);
    EXPECT_NE(written.find("<p>paragraph 19999</p>"), std::string::npos);
    EXPECT_EQ(namesIn(folder_), (std::set<std::string>{"out.html", "page.html"}));
}

TEST_F(FileWrite, FailedStandardOutputFailsTheDocument) {
    CapturedDocument captured(CharEncoding::Ascii, NewlineLf, CaptureTo::Memory);
    parse(captured);
    gCalls = 0;
    gFailAt = 1;
    setFileSinkWriter(failingWriter);
    const int status = writeStandardOutput(*captured.doc);
    setFileSinkWriter(nullptr);
    std::clearerr(stdout);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(captured.doc->errorCount, 1u);
    EXPECT_EQ(captured.reports(),
              std::string("Error: Can't write to standard output: ") + std::strerror(ENOSPC) + "\n");
}

}  // namespace
}  // namespace vorl
