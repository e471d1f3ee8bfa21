// "--help" and "--version" answer at once wherever they stand: the runs here get a standard
// input that never ends (a pipe whose writing end stays open), so a run that reads it or
// processes anything else first never finishes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct VorlRun {
    std::string out, err;
    int status = -1;
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class Scratch {
  public:
    Scratch() {
        char name[] = "/tmp/vorl-help-XXXXXX";
        if (mkdtemp(name) != nullptr) dir = name;
    }
    ~Scratch() {
        std::error_code ignored;
        if (!dir.empty()) fs::remove_all(dir, ignored);
    }
    fs::path dir;
};

// Runs vorl in `dir` with its standard input on a pipe that is never written nor closed
// until the run is over; `environment` is the whole environment.
VorlRun runWithEndlessInput(const fs::path& dir, const std::vector<std::string>& arguments,
                            std::vector<std::string> environment = {}) {
    std::vector<std::string> args = {VORL_EXE};
    args.insert(args.end(), arguments.begin(), arguments.end());
    const fs::path outPath = dir / "run.out", errPath = dir / "run.err";
    int input[2];
    if (pipe(input) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(input[0], 0);
        dup2(out, 1);
        dup2(err, 2);
        close(input[1]);
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        environment.push_back("PATH=/usr/bin:/bin");
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(input[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    close(input[1]);
    VorlRun run;
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return run;
}

const std::string kVersionLine = "HTML Vorl for Windows released on 14 February 2006 (dovaraz4)\n";
const std::string kVersionLines = kVersionLine + "vorl " VORL_PROJECT_VERSION "\n";

struct Case {
    const char* name;
    std::vector<std::string> args;
    bool help;  // the usage text; otherwise the two version lines
};

// clang-format off
const Case kCases[] = {
    {"help alone",                 {"--help"},                              true},
    {"help in capitals",           {"--HELP"},                              true},
    {"help after a file",          {"page.html", "--help"},                 true},
    {"help after option values",   {"--indent", "auto", "-o", "x.html", "--help"}, true},
    {"help before a version word", {"--help", "-version"},                  true},
    {"version alone",              {"--version"},                           false},
    {"version after a file",       {"page.html", "missing.html", "--version"}, false},
    {"version after letters",      {"-imu", "--version", "page.html"},      false},
    {"version after an error file", {"-f", "errs.txt", "--version"},        false},
    {"version before help",        {"--version", "--help"},                 false},
};
// clang-format on

TEST(HelpAndVersion, AnswerAtOnceWithoutReadingAnything) {
    const VorlRun usage = [] {
        Scratch scratch;
        return runWithEndlessInput(scratch.dir, {"-help"});
    }();
    ASSERT_EQ(usage.status, 0);
    ASSERT_NE(usage.out.find("[option...] [file...]"), std::string::npos);

    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        const std::string page = "<p>unclosed <b>bold\n";
        std::ofstream(scratch.dir / "page.html") << page;
        // A configuration file that cannot be read would be reported if it were loaded.
        const VorlRun run =
            runWithEndlessInput(scratch.dir, c.args, {"HTML_VORL=" + (scratch.dir / "none").string()});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, c.help ? usage.out : kVersionLines);
        EXPECT_EQ(run.err, "");
        // Nothing was processed: the page is as it was, and no error file was made.
        EXPECT_EQ(readFile(scratch.dir / "page.html"), page);
        EXPECT_FALSE(fs::exists(scratch.dir / "errs.txt"));
        EXPECT_FALSE(fs::exists(scratch.dir / "x.html"));
    }
}

// The single-hyphen words keep their one line and their place in the order of arguments:
// the page before them is processed first (here: written back).
TEST(HelpAndVersion, SingleHyphenVersionKeepsItsPlace) {
    Scratch scratch;
    std::ofstream(scratch.dir / "page.html") << "<title>t</title><p>text";
    const VorlRun run = runWithEndlessInput(scratch.dir, {"-q", "-m", "page.html", "-version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kVersionLine);
    EXPECT_NE(readFile(scratch.dir / "page.html").find("<!DOCTYPE"), std::string::npos);
}

}  // namespace
