// The library call against the program: for the same document and options it gives what
// vorl writes on standard output and standard error and its exit status; refused options
// stop it; and calls on several threads at once give what they give one at a time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vorl/vorl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

// A macro, since one row below joins it to the literal of a second message.
#define BAD_INDENT "Config: missing or malformed argument for option: indent\r\n"

// Binary mode keeps carriage returns and other bytes as written. A file that cannot be opened
// gives an empty string, not an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// vorl with every option as "--name value", the document on standard input.
vorl::Result runProgram(const std::string& input, const Options& options) {
    // An array and not a pointer to a literal: mkdtemp writes the chosen name over the X's.
    char name[] = "/tmp/vorl-api-XXXXXX";
    const fs::path dir = mkdtemp(name) != nullptr ? name : "";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the child opens it.
    std::ofstream(dir / "in", std::ios::binary) << input;
    std::vector<std::string> args = {VORL_EXE};
    for (const auto& [option, value] : options) {
        args.push_back("--" + option);
        args.push_back(value);
    }
    pid_t pid = fork();
    if (pid == 0) {
        int in = open((dir / "in").c_str(), O_RDONLY);
        int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Plain files take the output without a reader, so the child cannot stall on a full pipe
        // while the parent waits for it to end.
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // An empty environment keeps the caller's variables from reaching the program and changing
        // its result.
        char* envp[] = {nullptr};
        execve(argv[0], argv.data(), envp);
        // Reached only if execve fails. _exit leaves without running the exit handlers or flushing
        // the buffers copied from the test process, and 127 then becomes the status compared.
        _exit(127);
    }
    int wstatus = 0;
    // The output files are complete only once the child has ended, so this wait must come before
    // they are read.
    waitpid(pid, &wstatus, 0);
    vorl::Result result;
    result.output = readFile(dir / "out");
    result.diagnostics = readFile(dir / "err");
    // A program killed by a signal gives 128 plus its number, as shells do: signal 11 becomes 139,
    // which tells a crash from an ordinary exit status.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    fs::remove_all(dir);
    return result;
}

// Leaves the elements open and writes no line break: a depth of 2 gives the title, two opening div
// tags and an x.
std::string deeplyNested(int depth) {
    std::string text = "<title>deep</title>";
    for (int i = 0; i < depth; ++i) text += "<div>";
    return text + "x";
}

// Deep enough to need the deep stack; the thread sanitizer keeps no stacks that deep.
#if defined(__SANITIZE_THREAD__)
constexpr int kDeep = 2000;
#else
// At five bytes a tag this is half a megabyte of input, and the thread test below runs it too, 6 x
// 4 = 24 times besides the single run.
constexpr int kDeep = 100000;
#endif

struct Case {
    const char* name;
    std::string input;
    Options options;
};

// clang-format off
const std::vector<Case> kCases = {
    {"clean page",           "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<html><head><title>t</title></head><body><p>text</p></body></html>\n", {}},
    {"warnings",             "<p>unclosed <b>bold\n", {}},
    {"errors, no output",    "<title>t</title><table><tr><td>a</td></tr></table></foo>\n<p>x</p>", {}},
    {"errors, forced",       "<title>t</title><tabl><p>x</p>", {{"force-output", "yes"}}},
    {"indent and wrap",      "<title>t</title><ul><li>one two three four five six seven<li>two</ul>", {{"indent", "auto"}, {"wrap", "20"}}},
    {"xhtml, quiet",         "<title>t</title><p>a<br>b &nbsp; &copy;", {{"output-xhtml", "yes"}, {"quiet", "yes"}}},
    {"markup off",           "<p>x", {{"markup", "no"}}},
    {"latin1 in, utf8 out",  "<title>t</title><p>caf\xe9", {{"input-encoding", "latin1"}, {"output-encoding", "utf8"}}},
    {"crlf, numeric",        "<title>t</title><p>\xc2\xa0x", {{"newline", "CRLF"}, {"numeric-entities", "yes"}, {"char-encoding", "utf8"}}},
    {"gnu emacs lines",      "<p>x", {{"gnu-emacs", "yes"}}},
    {"declared tags",        "<title>t</title><p><foo>a</foo><bar>b<foo>c</foo></bar>", {{"new-inline-tags", "foo, bar"}}},
    {"accessibility",        "<title>t</title><img src=a.png><a href=x>click here</a>", {{"accessibility-check", "3"}}},
    {"xml input",            "<a><b>x</b><c/></a>", {{"input-xml", "yes"}, {"indent", "yes"}}},
    {"clean and word",       "<title>t</title><center><font color=red>x</font></center>", {{"clean", "yes"}, {"word-2000", "yes"}}},
    {"deep nesting",         deeplyNested(kDeep),  {{"show-warnings", "no"}}},
};
// clang-format on

TEST(ProcessDocument, GivesWhatTheProgramGives) {
    for (const Case& c : kCases) {
        // Names the case in a failure below, since the whole table runs inside one test.
        SCOPED_TRACE(c.name);
        const vorl::Result got = vorl::processDocument(c.input, c.options);
        const vorl::Result want = runProgram(c.input, c.options);
        EXPECT_EQ(got.output, want.output);
        EXPECT_EQ(got.diagnostics, want.diagnostics);
        EXPECT_EQ(got.status, want.status);
    }
}

// A refused option stops the call before the document: status 2, every refusal reported.
TEST(ProcessDocument, RefusedOptionsStopBeforeTheDocument) {
    struct Refusal {
        const char* name;
        Options options;
        std::string diagnostics;
    };
    // clang-format off
    const Refusal refusals[] = {
        {"unknown name",         {{"no-such-option", "1"}},                        "Config: unknown option: no-such-option\r\n"},
        {"bad value",            {{"indent", "sideways"}},                         BAD_INDENT},
        {"among good ones",      {{"wrap", "72"}, {"colour", "red"}, {"quiet", "yes"}}, "Config: unknown option: colour\r\n"},
        {"two refusals",         {{"indent", "sideways"}, {"no-such-option", ""}}, BAD_INDENT "Config: unknown option: no-such-option\r\n"},
        {"listing only options", {{"doctype-mode", "1"}},                          "Config: unknown option: doctype-mode\r\n"},
    };
    // clang-format on
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        // The text has no doctype, which would bring a warning if it were parsed; the exact
        // comparison of diagnostics below shows that it was not.
        const vorl::Result result = vorl::processDocument("<p>x", r.options);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.diagnostics, r.diagnostics);
    }
}

// Options given to one call do not reach the next.
TEST(ProcessDocument, EachCallStartsFromTheDefaults) {
    const std::string page = "<title>t</title><ul><li>one<li>two</ul>";
    const vorl::Result plain = vorl::processDocument(page, {});
    const vorl::Result indented =
        vorl::processDocument(page, {{"indent", "auto"}, {"uppercase-tags", "yes"}});
    // Without a visible effect of the options the comparisons after it would prove nothing.
    EXPECT_NE(indented.output, plain.output);
    EXPECT_EQ(vorl::processDocument(page, {}).output, plain.output);
    EXPECT_EQ(vorl::processDocument(page, {}).diagnostics, plain.diagnostics);
}

// Every case on several threads at once, over and over: each call gives what it gave alone.
TEST(ProcessDocument, ThreadsAtOnceGiveWhatOneGives) {
    // Filled before the threads start and only read by them, so it needs no lock.
    std::vector<vorl::Result> alone;
    for (const Case& c : kCases) alone.push_back(vorl::processDocument(c.input, c.options));

    constexpr int kThreads = 6;
    constexpr int kRounds = 4;
    // One counter for each thread: a thread writes its own element only, and the main thread reads
    // them after the joins.
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is copied because the loop goes on changing it; the rest is taken by
        // reference, which holds because the threads are joined before those variables go.
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                for (std::size_t k = 0; k < kCases.size(); ++k) {
                    // Each thread takes the cases in another order.
                    const std::size_t i = (k + static_cast<std::size_t>(t) * 5) % kCases.size();
                    const vorl::Result r = vorl::processDocument(kCases[i].input, kCases[i].options);
                    if (r.output != alone[i].output || r.diagnostics != alone[i].diagnostics ||
                        r.status != alone[i].status)
                        ++wrong[t];
                }
            }
        });
    }
    // Has to come before the counters are read, and before the thread objects are destroyed, as
    // destroying one still joinable ends the program.
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
