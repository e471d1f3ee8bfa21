// The real executable under hostile conditions: options of one document must not reach the
// next, a low address-space limit must give a message or output and never a signal, and
// the largest option values must not multiply the output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace fs = std::filesystem;
using vorl::testing_support::readFile;
using vorl::testing_support::writeFile;

namespace {

struct VorlRun {
    std::string out, err;
    bool exited = false;
    int status = -1;  // the exit status, or the signal when it did not exit
};

class Scratch {
  public:
    Scratch() {
        char name[] = "/tmp/vorl-limits-XXXXXX";
        if (mkdtemp(name) != nullptr) dir = name;
    }
    ~Scratch() {
        std::error_code ignored;
        if (!dir.empty()) fs::remove_all(dir, ignored);
    }
    fs::path dir;
};

// Runs vorl in `dir` with the arguments; a finite `addressSpace` limits the child's
// address space (RLIMIT_AS) before it starts.
VorlRun runVorl(const fs::path& dir, const std::vector<std::string>& arguments,
                rlim_t addressSpace = RLIM_INFINITY) {
    std::vector<std::string> args = {VORL_EXE};
    args.insert(args.end(), arguments.begin(), arguments.end());
    const fs::path outPath = dir / "run.out", errPath = dir / "run.err";
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        if (addressSpace != RLIM_INFINITY) {
            struct rlimit limit = {addressSpace, addressSpace};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
        }
        int in = open("/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        char* envp[] = {const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
        execve(argv[0], argv.data(), envp);
        _exit(127);
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    VorlRun run;
    run.exited = WIFEXITED(raw);
    run.status = run.exited ? WEXITSTATUS(raw) : WTERMSIG(raw);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

const char* const kXhtmlWithErrors =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>\n"
    "<body><p>x<foo>y</foo><br/></p></body></html>\n";
const char* const kPlainHtml = "<html><head><title>t</title></head><body><p>a<br>b</p></body></html>\n";

// A document whose own option changes stay in force after it (the parser switches to
// XHTML or XML output, the save is skipped) is followed by a plain HTML page: the page
// must come out, with its messages, exactly as it does when it runs alone.
struct SecondDocumentCase {
    const char* label;
    const char* first;
    std::vector<std::string> options;
};

const SecondDocumentCase kSecondDocumentCases[] = {
    {"xhtml with errors", kXhtmlWithErrors, {"-q"}},
    {"xhtml with errors and no markup", kXhtmlWithErrors, {"-q", "-e"}},
    {"xhtml with errors indented", kXhtmlWithErrors, {"-q", "-i"}},
};

class SecondDocument : public testing::TestWithParam<SecondDocumentCase> {};

TEST_P(SecondDocument, ComesOutAsItDoesAlone) {
    const SecondDocumentCase& c = GetParam();
    Scratch scratch;
    ASSERT_FALSE(scratch.dir.empty());
    writeFile(scratch.dir / "first.html", c.first);
    writeFile(scratch.dir / "second.html", kPlainHtml);

    // The options given before the first document apply to the second too; the first
    // document's own changes do not.
    std::vector<std::string> both = c.options, first = c.options, alone = c.options;
    both.insert(both.end(), {"first.html", "second.html"});
    first.push_back("first.html");
    alone.push_back("second.html");

    const VorlRun together = runVorl(scratch.dir, both);
    const VorlRun firstAlone = runVorl(scratch.dir, first);
    const VorlRun secondAlone = runVorl(scratch.dir, alone);
    ASSERT_TRUE(together.exited && firstAlone.exited && secondAlone.exited);
    EXPECT_EQ(firstAlone.status, 2);
    EXPECT_EQ(together.status, 2);
    EXPECT_EQ(together.out, firstAlone.out + secondAlone.out);
    EXPECT_EQ(together.err, firstAlone.err + secondAlone.err);
}

INSTANTIATE_TEST_SUITE_P(Limits, SecondDocument, testing::ValuesIn(kSecondDocumentCases),
                         [](const auto& info) {
                             std::string name;
                             for (const char* p = info.param.label; *p != '\0'; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Under a low address-space limit the deep stack cannot be had whole: a million nested
// divs then either come out whole or end where the smaller stack ends, with an Error; the
// run never dies of a signal.
struct AddressSpaceCase {
    const char* label;
    rlim_t bytes;
};

const AddressSpaceCase kAddressSpaceCases[] = {
    {"one_GiB", rlim_t(1) << 30},
    {"256_MiB", rlim_t(256) << 20},
    {"64_MiB", rlim_t(64) << 20},
};

class AddressSpace : public testing::TestWithParam<AddressSpaceCase> {};

TEST_P(AddressSpace, AMillionNestedDivsGiveAMessageOrOutput) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs far more address space than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer needs far more address space than the limit";
#endif
#endif
    Scratch scratch;
    ASSERT_FALSE(scratch.dir.empty());
    std::string page;
    for (int i = 0; i < 1'000'000; ++i) page += "<div>";
    page += "x\n";
    writeFile(scratch.dir / "deep.html", page);

    const VorlRun run = runVorl(scratch.dir, {"-q", "--show-warnings", "no", "--newline", "LF", "deep.html"},
                                GetParam().bytes);
    ASSERT_TRUE(run.exited) << "killed by signal " << run.status;
    if (run.status == 2) {
        const bool nestedTooDeeply =
            run.err.find(" - Error: document nested too deeply\r\n") != std::string::npos;
        const bool outOfMemory = run.err.find("Fatal error: Out of memory!\n") != std::string::npos;
        EXPECT_TRUE(nestedTooDeeply || outOfMemory) << run.err;
        EXPECT_EQ(run.out, "");
    } else {
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find("\n<div>x</div>\n"), std::string::npos);
        EXPECT_GT(std::count(run.out.begin(), run.out.end(), '\n'), 2'000'000);
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, AddressSpace, testing::ValuesIn(kAddressSpaceCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The largest values of the integer options bound the cost of each tab and each level: a
// page of a few lines stays a few kilobytes however large the values asked for.
TEST(Limits, LargestOptionValuesKeepTheOutputSmall) {
    Scratch scratch;
    ASSERT_FALSE(scratch.dir.empty());
    std::string page = "<html><head><title>t</title></head><body>\n";
    for (int i = 0; i < 10; ++i) page += "<div>\ta\tb\t";
    page += "<pre>\tx\ty</pre>\n</body></html>\n";
    writeFile(scratch.dir / "page.html", page);

    const VorlRun run =
        runVorl(scratch.dir, {"-q", "-i", "--tab-size", "2147483647", "--indent-spaces", "1073741824",
                              "--wrap", "4294967295", "--newline", "LF", "page.html"});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_LT(run.out.size(), 64u * 1024);
    // Ten levels of 64 spaces at most, and a tab of at most 64 columns.
    std::size_t longest = 0;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) longest = std::max(longest, line.size());
    EXPECT_LT(longest, 10u * 64 + 200) << run.out;
}

}  // namespace
