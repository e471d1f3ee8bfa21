// Runs every fixture folder through the real vorl executable.
//
// A case folder holds:
//   args             the command line, one argument per line (may be empty)
//   stdin            optional: what standard input delivers (otherwise nothing)
//   env              optional: NAME=VALUE lines added to a clean environment; @WORK@ is
//                    replaced by the case's scratch folder, which is also HOME and the cwd
//   expected.out     the exact bytes on standard output (absent: nothing)
//   expected.err     the exact bytes on standard error (absent: nothing)
//   expected.status  the exit status (absent: 0)
//   expected.files/  optional: files that must exist in the scratch folder afterwards, byte for byte
//   not-a-fixed-point  optional, with the reason inside: the case is exempt from the second-pass check
// In the expected texts, @VORL@ stands for the path of the executable (the program name it prints).
//   input.shared     optional: the name of a document in tests/cli/inputs/ that the case reads as
//                    input.html, so several cases can share one document
// Every other file is copied into the scratch folder before the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> readLines(const fs::path& path) {
    std::vector<std::string> lines;
    if (!fs::exists(path)) return lines;
    std::istringstream in(readFile(path));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::vector<std::string> caseNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(VORL_CASES_DIR))
        if (entry.is_directory() && fs::exists(entry.path() / "args"))
            names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

struct RunResult {
    std::string out, err;
    int status = -1;
};

RunResult runCase(const fs::path& caseDir, const fs::path& work, const fs::path& scratch) {
    std::vector<std::string> args = {VORL_EXE};
    for (const auto& line : readLines(caseDir / "args")) args.push_back(replaceAll(line, "@WORK@", work));
    std::vector<std::string> env = {"HOME=" + work.string(), "PATH=/usr/bin:/bin"};
    for (const auto& line : readLines(caseDir / "env"))
        if (!line.empty()) env.push_back(replaceAll(line, "@WORK@", work));

    const fs::path outPath = scratch / "stdout", errPath = scratch / "stderr";
    const fs::path inPath = fs::exists(caseDir / "stdin") ? caseDir / "stdin" : fs::path("/dev/null");
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(work.c_str()) != 0) _exit(127);
        int in = open(inPath.c_str(), O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        for (auto& e : env) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    RunResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

// The shared document a case names in input.shared, if any.
fs::path sharedInput(const fs::path& caseDir) {
    const std::vector<std::string> lines = readLines(caseDir / "input.shared");
    return lines.empty() ? fs::path() : fs::path(VORL_CASES_DIR) / "inputs" / lines[0];
}

void copyCaseFiles(const fs::path& caseDir, const fs::path& work) {
    for (const auto& entry : fs::directory_iterator(caseDir)) {
        const std::string name = entry.path().filename();
        if (name == "args" || name == "env" || name == "stdin" || name == "input.shared" ||
            name == "not-a-fixed-point" || name.rfind("expected.", 0) == 0)
            continue;
        fs::copy(entry.path(), work / name, fs::copy_options::recursive);
    }
    const fs::path shared = sharedInput(caseDir);
    if (!shared.empty()) fs::copy(shared, work / "input.html");
}

class Fixture : public testing::TestWithParam<std::string> {};

TEST_P(Fixture, MatchesExpectedOutput) {
    const fs::path caseDir = fs::path(VORL_CASES_DIR) / GetParam();
    char scratchTemplate[] = "/tmp/vorl-cli-XXXXXX";
    ASSERT_NE(mkdtemp(scratchTemplate), nullptr);
    const fs::path scratch = scratchTemplate, work = scratch / "work";
    fs::create_directory(work);
    copyCaseFiles(caseDir, work);

    const RunResult result = runCase(caseDir, work, scratch);

    const auto expected = [&](const char* name) {
        std::string text = fs::exists(caseDir / name) ? readFile(caseDir / name) : std::string();
        return replaceAll(replaceAll(text, "@WORK@", work), "@VORL@", VORL_EXE);
    };
    EXPECT_EQ(result.out, expected("expected.out")) << "standard output";
    EXPECT_EQ(result.err, expected("expected.err")) << "standard error";
    const std::string status = expected("expected.status");
    EXPECT_EQ(result.status, status.empty() ? 0 : std::stoi(status)) << "exit status";
    if (fs::is_directory(caseDir / "expected.files")) {
        for (const auto& entry : fs::directory_iterator(caseDir / "expected.files")) {
            const fs::path produced = work / entry.path().filename();
            ASSERT_TRUE(fs::exists(produced)) << produced;
            EXPECT_EQ(readFile(produced), readFile(entry.path())) << entry.path().filename();
        }
    }
    fs::remove_all(scratch);
}

// The warning texts of a run, without their position prefixes.
std::vector<std::string> warningsOf(const std::string& err) {
    std::vector<std::string> warnings;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        std::size_t at = line.find("Warning: ");
        if (at != std::string::npos) warnings.push_back(line.substr(at));
    }
    return warnings;
}

// Options that write files or suppress the markup make a case unfit for a second pass.
bool fitForSecondPass(const std::vector<std::string>& args) {
    static const char* const kUnfit[] = {
        "-m",           "-modify",   "-change", "-update",      "-o", "-output", "--output-file",
        "--write-back", "-f",        "-file",   "--error-file", "-e", "-errors", "--markup",
        "-config",      "-xml-help", "-help",   "-version"};
    bool namesInput = false;
    for (const std::string& arg : args) {
        if (arg == "input.html") namesInput = true;
        for (const char* unfit : kUnfit)
            if (arg == unfit) return false;
    }
    return namesInput;
}

// Cleaned output is a fixed point: run through vorl again with the same options it comes
// out byte for byte the same, with no warning that the first run did not give.
TEST_P(Fixture, OutputIsAFixedPoint) {
    const fs::path caseDir = fs::path(VORL_CASES_DIR) / GetParam();
    const std::vector<std::string> args = readLines(caseDir / "args");
    const std::string status =
        fs::exists(caseDir / "expected.status") ? readFile(caseDir / "expected.status") : "0";
    const bool hasInput = fs::exists(caseDir / "input.html") || !sharedInput(caseDir).empty();
    if (!hasInput || !fs::exists(caseDir / "expected.out") || std::stoi(status) > 1 ||
        fs::exists(caseDir / "not-a-fixed-point") || !fitForSecondPass(args))
        GTEST_SKIP() << "not a case for a second pass";

    char scratchTemplate[] = "/tmp/vorl-cli-XXXXXX";
    ASSERT_NE(mkdtemp(scratchTemplate), nullptr);
    const fs::path scratch = scratchTemplate, work = scratch / "work";
    fs::create_directory(work);
    fs::copy(caseDir / "expected.out", work / "input.html");
    if (fs::exists(caseDir / "env")) fs::copy(caseDir / "env", scratch / "env");

    const RunResult second = runCase(caseDir, work, scratch);
    const std::string first = readFile(caseDir / "expected.out");
    EXPECT_EQ(second.out, first) << "the cleaned output changes when cleaned again";
    const std::vector<std::string> before =
        warningsOf(fs::exists(caseDir / "expected.err") ? readFile(caseDir / "expected.err") : std::string());
    for (const std::string& warning : warningsOf(second.err))
        EXPECT_NE(std::find(before.begin(), before.end(), warning), before.end())
            << "new on the second pass: " << warning;
    fs::remove_all(scratch);
}

// Whether the case asks for XML output: XHTML, XML input or the XML listings.
bool asksForXml(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-asxhtml" || arg == "-asxml" || arg == "-xml" || arg == "-xml-help" ||
            arg == "-xml-config")
            return true;
        if ((arg == "--output-xhtml" || arg == "--output-xml" || arg == "--input-xml") &&
            i + 1 < args.size() && (args[i + 1] == "yes" || args[i + 1] == "y"))
            return true;
    }
    return false;
}

bool haveXmllint() { return std::system("xmllint --version >/dev/null 2>&1") == 0; }

// XHTML and XML output must be well-formed XML.
TEST_P(Fixture, XmlOutputIsWellFormed) {
    const fs::path caseDir = fs::path(VORL_CASES_DIR) / GetParam();
    if (!asksForXml(readLines(caseDir / "args")) || !fs::exists(caseDir / "expected.out"))
        GTEST_SKIP() << "no XML output";
    if (!haveXmllint()) GTEST_SKIP() << "xmllint is not installed";
    const std::string command = "xmllint --noout '" + (caseDir / "expected.out").string() + "' 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string complaints;
    char buffer[1024];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) complaints.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << complaints;
}

// With markup and diagnostics on one stream (a terminal, or 2>&1), each document's
// diagnostics come before its markup, and the documents come in turn.
TEST(MergedStreams, EachDocumentsDiagnosticsPrecedeItsMarkup) {
    const fs::path work = fs::path(testing::TempDir()) / "merged-streams";
    fs::remove_all(work);
    fs::create_directories(work);
    for (const char* name : {"first", "second"}) {
        std::ofstream(work / (std::string(name) + ".html"))
            << "<title>" << name << "</title><p>" << name << " <b>text</p>\n";
    }
    const std::string command = std::string("cd '") + work.string() + "' && '" + VORL_EXE +
                                "' -q first.html second.html > merged 2>&1";
    ASSERT_NE(std::system(command.c_str()), -1);
    const std::string merged = readFile(work / "merged");
    const std::size_t firstWarning = merged.find("Warning: missing </b>");
    const std::size_t firstMarkup = merged.find("<title>first</title>");
    const std::size_t secondWarning = merged.find("Warning: missing </b>", firstWarning + 1);
    const std::size_t secondMarkup = merged.find("<title>second</title>");
    ASSERT_NE(secondWarning, std::string::npos) << merged;
    ASSERT_NE(secondMarkup, std::string::npos) << merged;
    EXPECT_LT(firstWarning, firstMarkup) << merged;
    EXPECT_LT(firstMarkup, secondWarning) << merged;
    EXPECT_LT(secondWarning, secondMarkup) << merged;
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Cli, Fixture, testing::ValuesIn(caseNames()), [](const auto& info) {
    std::string name = info.param;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
});

}  // namespace
