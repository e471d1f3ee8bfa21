// The real executable, tried as an unlucky or hostile user would: full disks, closed
// descriptors, odd targets and kills while it writes. Every run must either do what was
// asked or say what it could not do and exit with 2, and no file the user had is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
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

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

// Where a standard descriptor of the run points: a file (read back afterwards), a path
// such as /dev/full, or nowhere (closed).
struct Stream {
    enum Kind { Capture, Path, Closed } kind = Capture;
    std::string path;
};

struct Invocation {
    std::vector<std::string> args;
    Stream in{Stream::Path, "/dev/null"};
    Stream out;
    Stream err;
    long fileSizeLimit = -1;  // bytes, or -1 for none
};

struct Result {
    int status = -1;  // exit status, or 128 + the signal
    std::string out, err;
};

class Scratch {
  public:
    Scratch() {
        char name[] = "/tmp/vorl-safety-XXXXXX";
        if (mkdtemp(name) == nullptr) std::abort();
        root_ = name;
        fs::create_directory(root_ / "work");
    }
    ~Scratch() {
        std::error_code ignored;
        fs::permissions(work(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root_, ignored);
    }
    fs::path work() const { return root_ / "work"; }
    fs::path root() const { return root_; }

  private:
    fs::path root_;
};

void attach(const Stream& stream, int fd, const fs::path& capture, int flags) {
    if (stream.kind == Stream::Closed) {
        close(fd);
        return;
    }
    const std::string path = stream.kind == Stream::Capture ? capture.string() : stream.path;
    int opened = open(path.c_str(), flags, 0644);
    if (opened < 0) _exit(126);
    if (opened != fd) {
        dup2(opened, fd);
        close(opened);
    }
}

// Starts vorl in `scratch`'s work folder; `whileRunning` may watch or signal it.
Result runVorl(const Scratch& scratch, const Invocation& run,
               const std::function<void(pid_t)>& whileRunning = {}) {
    std::vector<std::string> args = {VORL_EXE};
    args.insert(args.end(), run.args.begin(), run.args.end());
    const fs::path outPath = scratch.root() / "stdout", errPath = scratch.root() / "stderr";
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(scratch.work().c_str()) != 0) _exit(127);
        attach(run.in, 0, "/dev/null", O_RDONLY);
        attach(run.out, 1, outPath, O_WRONLY | O_CREAT | O_TRUNC);
        attach(run.err, 2, errPath, O_WRONLY | O_CREAT | O_TRUNC);
        if (run.fileSizeLimit >= 0) {
            struct rlimit limit = {static_cast<rlim_t>(run.fileSizeLimit),
                                   static_cast<rlim_t>(run.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        char home[] = "HOME=/nonexistent";
        char path[] = "PATH=/usr/bin:/bin";
        char* envp[] = {home, path, nullptr};
        execve(argv[0], argv.data(), envp);
        _exit(127);
    }
    if (whileRunning) whileRunning(pid);
    int raw = 0;
    waitpid(pid, &raw, 0);
    Result result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    if (run.out.kind == Stream::Capture) result.out = readFile(outPath);
    if (run.err.kind == Stream::Capture) result.err = readFile(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return result;
}

// A page without a fault, whose markup takes `paragraphs` lines.
std::string cleanPage(int paragraphs) {
    std::string page =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<html><head><title>t</title></head><body>\n";
    for (int i = 0; i < paragraphs; ++i) page += "<p>paragraph " + std::to_string(i) + "</p>\n";
    return page + "</body></html>\n";
}

// A page with a warning on every line and no error.
std::string warningPage(int lines) {
    std::string page = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<title>t</title>\n";
    for (int i = 0; i < lines; ++i) page += "<p>a <b>bold</p>\n";
    return page;
}

std::string reason(int error) { return std::strerror(error); }

std::string sanitize(std::string name) {
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// --- Full disks --------------------------------------------------------------------------

// A file size limit makes every write past it fail as a full disk would, without a file
// system of its own. The original is larger than the limit, the new bytes too.
struct FullDiskCase {
    const char* name;
    std::vector<std::string> args;
    const char* target;  // the file that must stay as it was
};

class FullDisk : public testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, ExitsWithTwoSaysSoAndKeepsTheOriginal) {
    const FullDiskCase& c = GetParam();
    Scratch scratch;
    writeFile(scratch.work() / "page.html", cleanPage(3000));
    writeFile(scratch.work() / "warn.html", warningPage(3000));
    writeFile(scratch.work() / "old.txt", std::string(40000, 'o') + "\n");
    const std::string before = readFile(scratch.work() / c.target);
    const std::set<std::string> names = namesIn(scratch.work());

    Invocation run;
    run.args = c.args;
    run.fileSizeLimit = 16 * 1024;
    const Result result = runVorl(scratch, run);

    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "Error: Can't write \"" + std::string(c.target) + "\": " + reason(EFBIG) + "\r\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(readFile(scratch.work() / c.target), before) << "the original changed";
    EXPECT_EQ(namesIn(scratch.work()), names) << "a file was left behind";
}

const FullDiskCase kFullDiskCases[] = {
    {"write back", {"-q", "-m", "page.html"}, "page.html"},
    {"output file", {"-q", "-o", "old.txt", "page.html"}, "old.txt"},
    {"error file", {"-q", "-e", "-f", "old.txt", "warn.html"}, "old.txt"},
};
INSTANTIATE_TEST_SUITE_P(Cli, FullDisk, testing::ValuesIn(kFullDiskCases),
                         [](const auto& info) { return sanitize(info.param.name); });

// /dev/full takes nothing: whichever output goes there, the run fails and says so.
struct DevFullCase {
    const char* name;
    std::vector<std::string> args;
    bool stdoutIsFull;
    const char* message;
};

class DevFull : public testing::TestWithParam<DevFullCase> {};

TEST_P(DevFull, ExitsWithTwoAndSaysSo) {
    const DevFullCase& c = GetParam();
    Scratch scratch;
    writeFile(scratch.work() / "page.html", cleanPage(3));
    Invocation run;
    run.args = c.args;
    if (c.stdoutIsFull) run.out = Stream{Stream::Path, "/dev/full"};
    const Result result = runVorl(scratch, run);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "Error: " + std::string(c.message) + ": " + reason(ENOSPC) + "\r\n");
    EXPECT_EQ(result.out, "");
}

const DevFullCase kDevFullCases[] = {
    {"markup to standard output", {"-q", "page.html"}, true, "Can't write to standard output"},
    {"output file", {"-q", "-o", "/dev/full", "page.html"}, false, "Can't write \"/dev/full\""},
    {"error file",
     {"-q", "-f", "/dev/full", "-o", "/dev/null", "missing.html"},
     false,
     "Can't write \"/dev/full\""},
    {"help", {"-help"}, true, "Can't write to standard output"},
    {"version", {"-version"}, true, "Can't write to standard output"},
};
INSTANTIATE_TEST_SUITE_P(Cli, DevFull, testing::ValuesIn(kDevFullCases),
                         [](const auto& info) { return sanitize(info.param.name); });

}  // namespace
