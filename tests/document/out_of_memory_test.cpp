// Running out of memory in any stage ends the process with "Fatal error: Out of memory!"
// and status 2: no markup reaches standard output, and a file written back keeps its
// bytes. Each case runs in a child process, which the fatal stop ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"

namespace vorl {
namespace {

namespace fs = std::filesystem;

// Names the step whose allocations are made to fail. Clean covers both repairTree and
// diagnoseDocument, because the limit is set before the first and stays in force through the
// second.
enum class Stage { Parse, Clean, Print };

struct OutOfMemoryCase {
    const char* label;
    Stage stage;
    // Zero, as in the rows below, makes the first allocation after the limit is set fail.
    std::uint64_t allocationsLeft;  // how many allocations of that stage still succeed
    bool writeBack;                 // -m: the output goes back over the input file
};

// clang-format off
const OutOfMemoryCase kOutOfMemoryCases[] = {
    {"parse at once",              Stage::Parse, 0,   false},
    {"parse written back",         Stage::Parse, 0,   true},
    {"clean",                      Stage::Clean, 0,   false},
    {"print",                      Stage::Print, 0,   false},
    {"clean written back",         Stage::Clean, 0,   true},
    {"print written back",         Stage::Print, 0,   true},
};
// clang-format on

const char kPage[] =
    "<html><head><title>t</title></head>\n"
    "<body><p>Some <b>text<p>more</b> text<br>and a <a href=\"x\">link</a>\n"
    "<table><tr><td>cell<td>cell</table></body></html>\n";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct Outcome {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
};

// Runs in the child and never returns: either the fatal stop ends the process inside a stage, or
// the last line exits with 100. Each stage's limit is set just before that stage, so earlier work
// still gets its memory.
[[noreturn]] void runStages(const OutOfMemoryCase& c, const fs::path& page) {
    Document* doc = createDocument();
    storeOptionInt(*doc, OptionId::Quiet, 1);
    storeOptionInt(*doc, OptionId::ShowWarnings, 0);
    storeOptionInt(*doc, OptionId::WriteBack, c.writeBack ? 1 : 0);
    if (c.stage == Stage::Parse) failAllocationsAfter(c.allocationsLeft);
    int status = parseDocumentFile(*doc, page.c_str());
    if (c.stage == Stage::Clean) failAllocationsAfter(c.allocationsLeft);
    if (status >= 0) status = repairTree(*doc);
    if (status >= 0) status = diagnoseDocument(*doc);
    if (c.stage == Stage::Print) failAllocationsAfter(c.allocationsLeft);
    if (c.writeBack)
        writeDocumentFile(*doc, page.c_str());
    else
        writeStandardOutput(*doc);
    failAllocationsAfter(kNeverFailAllocations);
    releaseDocument(doc);
    // A status of 100 cannot be mistaken for the expected 2. _Exit also skips the exit handlers
    // the child inherited from the test program.
    std::_Exit(100);  // the stage never ran out
}

Outcome runInChild(const OutOfMemoryCase& c, const fs::path& dir) {
    const fs::path outPath = dir / "stdout", errPath = dir / "stderr";
    // Output still buffered at the fork would be copied into the child, which could then write it
    // a second time into the captured files.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        runStages(c, dir / "page" / "input.html");
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    Outcome outcome;
    // An exit with 2 stays 2, while death by signal 11 becomes 139, so a crash cannot pass for the
    // fatal stop.
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    outcome.out = readFile(outPath);
    outcome.err = readFile(errPath);
    return outcome;
}

class OutOfMemory : public testing::TestWithParam<OutOfMemoryCase> {};

TEST_P(OutOfMemory, StopsWithTheFatalMessageAndWritesNothing) {
    const OutOfMemoryCase& c = GetParam();
    // mkdtemp replaces the X characters in place, so the name must be a writable array.
    char name[] = "/tmp/vorl-oom-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const fs::path dir = name;
    // The page gets a folder of its own, apart from the captured stdout and stderr, so the listing
    // below shows just the page and whatever a write left beside it.
    fs::create_directory(dir / "page");
    {
        std::ofstream page(dir / "page" / "input.html", std::ios::binary);
        page << kPage;
    }

    const Outcome outcome = runInChild(c, dir);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "Fatal error: Out of memory!\n");
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(readFile(dir / "page" / "input.html"), kPage);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir / "page")) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"input.html"}) << "a temporary file was left behind";
    fs::remove_all(dir);
}

// Test names may hold only letters, digits and underscores, so blanks in the label are replaced:
// "parse at once" becomes parse_at_once.
INSTANTIATE_TEST_SUITE_P(Memory, OutOfMemory, testing::ValuesIn(kOutOfMemoryCases), [](const auto& info) {
    std::string out;
    for (const char* p = info.param.label; *p != '\0'; ++p) out += *p == ' ' ? '_' : *p;
    return out;
});

}  // namespace
}  // namespace vorl
