// The real executable, tried as an unlucky or hostile user would: full disks,
// closed descriptors, odd targets and kills while it writes. Every run must
// either do what was asked or say what it could not do and exit with 2, and no
// file the user had is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace fs = std::filesystem;
using vorl::testing_support::namesIn;
using vorl::testing_support::readFile;
using vorl::testing_support::writeFile;

namespace {

// Where a standard descriptor of the run points: a file (read back afterwards),
// a path such as /dev/full, or nowhere (closed).
struct Stream {
    // Capture is the default, so an Invocation that sets neither output gets both back in its
    // Result. `path` is read for Path alone.
    enum Kind { Capture, Path, Closed } kind = Capture;
    std::string path;
};

struct Invocation {
    std::vector<std::string> args;
    Stream in{Stream::Path, "/dev/null"};
    Stream out;
    Stream err;
    // Zero is a real limit, not "none", since runVorl tests for >= 0. The limit also covers
    // standard output and standard error when they are captured, as those are ordinary files.
    long fileSizeLimit = -1;       // bytes, or -1 for none
    std::vector<std::string> env;  // NAME=VALUE added to a plain environment
};

// `out` and `err` stay empty for a stream that was not captured, so comparing them with "" proves
// something only when it was. A run ended by SIGKILL has status 137, that is 128 + 9.
struct Result {
    int status = -1;  // exit status, or 128 + the signal
    std::string out, err;
};

// Gives a test its own folder and removes it at the end. vorl runs in `work`, while runVorl keeps
// its capture files one level up, so that listing `work` shows only what the test or vorl put
// there. Pass it by reference: a copy going out of scope would remove the folder from under the
// original.
class Scratch {
  public:
    Scratch() {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/vorl-safety-XXXXXX";
        if (mkdtemp(name) == nullptr) std::abort();
        root_ = name;
        fs::create_directory(root_ / "work");
    }
    ~Scratch() {
        std::error_code ignored;
        // A folder without write permission could not be emptied, so the owner's rights come back
        // first. Only `work` itself is repaired; a case that locks a folder below it has to unlock
        // that one. Errors go into `ignored` because a destructor must not throw.
        fs::permissions(work(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root_, ignored);
    }
    fs::path work() const { return root_ / "work"; }
    fs::path root() const { return root_; }

  private:
    fs::path root_;
};

// Runs in the child between fork and execve and makes `fd` what the stream asks for. It ends the
// child with 126 when the file cannot be opened, which keeps a broken setup apart from vorl's own
// status 2.
void attach(const Stream& stream, int fd, const fs::path& capture, int flags) {
    if (stream.kind == Stream::Closed) {
        // The number is now free and the next open may return it. With standard input closed,
        // opening the output file gives 0; it is then duplicated to 1 and 0 is closed again, so
        // standard input is still closed when vorl starts.
        close(fd);
        return;
    }
    const std::string path = stream.kind == Stream::Capture ? capture.string() : stream.path;
    int opened = open(path.c_str(), flags, 0644);
    if (opened < 0) _exit(126);
    // If open already returned the wanted number, dup2 would change nothing and the close would
    // shut the stream just set up.
    if (opened != fd) {
        dup2(opened, fd);
        close(opened);
    }
}

// Starts vorl in `scratch`'s work folder; `whileRunning` may watch or signal
// it.
Result runVorl(const Scratch& scratch, const Invocation& run,
               const std::function<void(pid_t)>& whileRunning = {}) {
    // The first element is both argv[0] and the path given to execve. The child changes folder
    // before that call, so a relative VORL_EXE would be looked up from the work folder.
    std::vector<std::string> args = {VORL_EXE};
    args.insert(args.end(), run.args.begin(), run.args.end());
    const fs::path outPath = scratch.root() / "stdout", errPath = scratch.root() / "stderr";
    pid_t pid = fork();
    // The child may leave this block only through execve or _exit. Returning would run the rest of
    // the test twice, and exit would flush output buffers copied from the parent.
    if (pid == 0) {
        if (chdir(scratch.work().c_str()) != 0) _exit(127);
        attach(run.in, 0, "/dev/null", O_RDONLY);
        attach(run.out, 1, outPath, O_WRONLY | O_CREAT | O_TRUNC);
        attach(run.err, 2, errPath, O_WRONLY | O_CREAT | O_TRUNC);
        if (run.fileSizeLimit >= 0) {
            // Soft and hard limit are equal, so an unprivileged vorl cannot raise it again. The
            // limit survives execve. A write that hits it also raises SIGXFSZ, whose default
            // action ends the process; the run can report EFBIG and exit with 2 only if that
            // signal does not kill it.
            struct rlimit limit = {static_cast<rlim_t>(run.fileSizeLimit),
                                   static_cast<rlim_t>(run.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv;
        // The pointers refer to the strings in `args`, which must not be changed or resized from
        // here on. The same holds for `env` and `envp` below.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The environment is built from nothing, so variables of whoever runs the tests, HTML_VORL
        // for one, cannot change the results. A case adds its own after these two.
        std::vector<std::string> env = {"HOME=/nonexistent", "PATH=/usr/bin:/bin"};
        env.insert(env.end(), run.env.begin(), run.env.end());
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve failed; the status is 127, as for a failed chdir.
        _exit(127);
    }
    // Called in the parent right after fork, so the child may not have reached execve yet. The
    // callback must not reap the child, because the waitpid below needs its status.
    if (whileRunning) whileRunning(pid);
    int raw = 0;
    waitpid(pid, &raw, 0);
    Result result;
    // Without WUNTRACED, waitpid returns for an ended child and not for a stopped one, so a child
    // that did not exit was ended by a signal.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    if (run.out.kind == Stream::Capture) result.out = readFile(outPath);
    if (run.err.kind == Stream::Capture) result.err = readFile(errPath);
    // Nothing is carried over to a second run in the same Scratch. A stream that was not captured
    // has no file here, and fs::remove does not treat that as an error.
    fs::remove(outPath);
    fs::remove(errPath);
    return result;
}

// A page without a fault, whose markup takes `paragraphs` lines.
std::string cleanPage(int paragraphs) {
    std::string page =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML "
        "4.01//EN\">\n<html><head><title>t</title></head><body>\n";
    // Each paragraph adds at least 19 bytes: 3000 of them make about 65 KB, 150000 about 3.5 MB.
    // The tests rely on these sizes to pass the file size limit and to keep a write going long
    // enough to be interrupted.
    for (int i = 0; i < paragraphs; ++i) page += "<p>paragraph " + std::to_string(i) + "</p>\n";
    return page + "</body></html>\n";
}

// A page with a warning on every line and no error.
std::string warningPage(int lines) {
    std::string page =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML "
        "4.01//EN\">\n<title>t</title>\n";
    // The `<b>` is still open when `</p>` comes, once per line. A line has 17 bytes, so 3000 lines
    // make 51000.
    for (int i = 0; i < lines; ++i) page += "<p>a <b>bold</p>\n";
    return page;
}

// Expected messages take the system's own wording for an error, so they hold whichever C library
// is in use.
std::string reason(int error) { return std::strerror(error); }

// Turns a case's description into a test name, for which GoogleTest accepts letters, digits and
// underscores: "write back" becomes "write_back". Names must also be unique, so two descriptions
// in one table may not differ in punctuation alone.
std::string sanitize(std::string name) {
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// --- Full disks
// --------------------------------------------------------------------------

// A file size limit makes every write past it fail as a full disk would,
// without a file system of its own. The original is larger than the limit, the
// new bytes too.
struct FullDiskCase {
    const char* name;
    std::vector<std::string> args;
    const char* target;  // the file that must stay as it was
};

class FullDisk : public testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, ExitsWithTwoSaysSoAndKeepsTheOriginal) {
    const FullDiskCase& c = GetParam();
    Scratch scratch;
    // Every case gets all three files and uses those its arguments name. Each is well above the
    // 16384 bytes allowed below: about 65 KB, 51 KB and 40001 bytes. They are written by the test
    // process, to which the limit does not apply.
    writeFile(scratch.work() / "page.html", cleanPage(3000));
    writeFile(scratch.work() / "warn.html", warningPage(3000));
    writeFile(scratch.work() / "old.txt", std::string(40000, 'o') + "\n");
    const std::string before = readFile(scratch.work() / c.target);
    // Noted before the run, so that a temporary file left in the folder shows up as an extra name.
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

// The last string is both the file compared before and after and the name expected in the message.
// The third case has to overflow with diagnostics instead of markup, hence the page with a warning
// on every line.
const FullDiskCase kFullDiskCases[] = {
    {"write back", {"-q", "-m", "page.html"}, "page.html"},
    {"output file", {"-q", "-o", "old.txt", "page.html"}, "old.txt"},
    {"error file", {"-q", "-e", "-f", "old.txt", "warn.html"}, "old.txt"},
};
INSTANTIATE_TEST_SUITE_P(Cli, FullDisk, testing::ValuesIn(kFullDiskCases),
                         [](const auto& info) { return sanitize(info.param.name); });

// /dev/full takes nothing: whichever output goes there, the run fails and says
// so.
struct DevFullCase {
    const char* name;
    std::vector<std::string> args;
    // When false, standard output is captured and must stay empty, and the full device is reached
    // through `args`.
    bool stdoutIsFull;
    // The part between "Error: " and the system's reason, without the colon that follows it.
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

// missing.html is never created, so that run has an error to report and only /dev/full to report
// it to. Help and version print without reading a page, so they test the check on standard output
// apart from page processing.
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

// --- What a replaced file keeps
// ------------------------------------------------------------

struct stat statOf(const fs::path& path) {
    // Zeroed first, so that a failed stat gives values that do not match the modes, owners and
    // times the cases expect. stat follows symbolic links and so describes the file behind one.
    struct stat st {};
    stat(path.c_str(), &st);
    return st;
}

// Each case prepares the folder, runs vorl, and checks what happened to the
// files.
struct TargetCase {
    const char* name;
    std::vector<std::string> args;
    std::function<bool(const fs::path&)> prepare;  // false: the machine cannot run the case
    int status;
    std::string err;  // every byte of standard error; @WORK@ stands for the folder
    // Runs after the exit status and messages are compared and before the folder is listed, so it
    // must not leave files of its own in the folder.
    std::function<void(const fs::path&, const std::string& original)> check;
    // Files made by `prepare` do not belong here, as the names are noted after it has run.
    std::set<std::string> created = {};  // names that appear beside the page
};

const std::string kCleanPage = cleanPage(3);

// Changing a file's owner needs root, while root passes the permission checks that the read-only
// folder case depends on. Any one run therefore skips at least one of the two.
bool isRoot() { return geteuid() == 0; }

// The reference comes from vorl itself, writing the clean page to standard output. The tests thus
// check that every other route delivers the same bytes, not that the markup is right. The static
// makes this one extra run per process, at first use.
std::string expectedMarkup() {
    static const std::string markup = [] {
        Scratch scratch;
        writeFile(scratch.work() / "page.html", kCleanPage);
        Invocation run;
        run.args = {"-q", "page.html"};
        return runVorl(scratch, run).out;
    }();
    return markup;
}

const TargetCase kTargetCases[] = {
    {"mode is carried over",
     {"-q", "-m", "page.html"},
     [](const fs::path& work) { return chmod((work / "page.html").c_str(), 0640) == 0; },
     0,
     "",
     [](const fs::path& work, const std::string&) {
         // The mask drops the file type and keeps the permission, set-id and sticky bits.
         EXPECT_EQ(statOf(work / "page.html").st_mode & 07777, 0640u);
         EXPECT_EQ(readFile(work / "page.html"), expectedMarkup());
     }},
    {"owner, group and set-user-id bit are carried over",
     {"-q", "-m", "page.html"},
     [](const fs::path& work) {
         const fs::path page = work / "page.html";
         // The owner is changed before the mode because Linux clears the set-user-id bit on chown.
         // isRoot comes first so that other users skip the case without touching the file.
         return isRoot() && chown(page.c_str(), 4321, 4322) == 0 && chmod(page.c_str(), 04755) == 0;
     },
     0,
     "",
     [](const fs::path& work, const std::string&) {
         const struct stat st = statOf(work / "page.html");
         EXPECT_EQ(st.st_uid, 4321u);
         EXPECT_EQ(st.st_gid, 4322u);
         EXPECT_EQ(st.st_mode & 07777, 04755u);
     }},
    {"a read-only file is not replaced",
     {"-q", "-m", "page.html"},
     [](const fs::path& work) { return chmod((work / "page.html").c_str(), 0444) == 0; },
     2,
     "Error: Can't open \"page.html\"\r\n\r\n",
     [](const fs::path& work, const std::string& original) {
         EXPECT_EQ(readFile(work / "page.html"), original);
         EXPECT_EQ(statOf(work / "page.html").st_mode & 07777, 0444u);
     }},
    {"a file with two names keeps both",
     {"-q", "-m", "page.html"},
     [](const fs::path& work) {
         return link((work / "page.html").c_str(), (work / "other.html").c_str()) == 0;
     },
     0,
     "",
     [](const fs::path& work, const std::string&) {
         // A new file renamed over page.html would leave other.html on the old inode with the old
         // text. Equal inode numbers alone would also result from two failed stats, both zero; the
         // link count of 2 rules that out.
         EXPECT_EQ(statOf(work / "page.html").st_ino, statOf(work / "other.html").st_ino);
         EXPECT_EQ(statOf(work / "page.html").st_nlink, 2u);
         EXPECT_EQ(readFile(work / "other.html"), expectedMarkup());
     }},
    {"extended attributes are carried over",
     {"-q", "-m", "page.html"},
     [](const fs::path& work) {
         // Not every file system accepts user attributes; where this call fails, the case is
         // skipped.
         return setxattr((work / "page.html").c_str(), "user.vorl-test", "kept", 4, 0) == 0;
     },
     0,
     "",
     [](const fs::path& work, const std::string&) {
         char value[16] = {};
         // The attribute holds 4 bytes without a terminator. The zeroed buffer supplies one for
         // the string comparison.
         EXPECT_EQ(getxattr((work / "page.html").c_str(), "user.vorl-test", value, sizeof value), 4);
         EXPECT_STREQ(value, "kept");
     }},
    {"a symbolic link stays a link to the rewritten file",
     {"-q", "-m", "link.html"},
     [](const fs::path& work) { return symlink("page.html", (work / "link.html").c_str()) == 0; },
     0,
     "",
     [](const fs::path& work, const std::string&) {
         // fs::is_symlink looks at the link and not at its target, so it would be false had a
         // regular file been renamed over link.html.
         EXPECT_TRUE(fs::is_symlink(work / "link.html"));
         EXPECT_EQ(readFile(work / "page.html"), expectedMarkup());
     }},
    {"keep-time keeps the modification time",
     {"-q", "--keep-time", "yes", "-m", "page.html"},
     [](const fs::path& work) {
         // The first entry is the access time, the second the modification time. The value lies
         // far in the past, so a file written during the test cannot have it by chance.
         const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
         return utimensat(AT_FDCWD, (work / "page.html").c_str(), times, 0) == 0;
     },
     0,
     "",
     [](const fs::path& work, const std::string&) {
         EXPECT_EQ(statOf(work / "page.html").st_mtim.tv_sec, 1000000000);
         EXPECT_EQ(readFile(work / "page.html"), expectedMarkup());
     }},
    {"a folder is not an output file",
     {"-q", "-o", "sub", "page.html"},
     [](const fs::path& work) { return fs::create_directory(work / "sub"); },
     2,
     "Error: Can't open \"sub\"\r\n\r\n",
     [](const fs::path& work, const std::string&) { EXPECT_TRUE(fs::is_empty(work / "sub")); }},
    {"no temporary file in a read-only folder: the target is left alone",
     {"-q", "-o", "ro/out.html", "page.html"},
     [](const fs::path& work) {
         fs::create_directory(work / "ro");
         // The old file has to be in place before the folder loses its write permission in the
         // next step.
         writeFile(work / "ro" / "out.html", "old\n");
         return !isRoot() && chmod((work / "ro").c_str(), 0555) == 0;
     },
     2,
     "Error: Can't write \"ro/out.html\": no temporary file can be made in its "
     "folder: " +
         reason(EACCES) + "\r\n",
     [](const fs::path& work, const std::string&) {
         EXPECT_EQ(readFile(work / "ro" / "out.html"), "old\n");
         // The Scratch destructor gives rights back to `work` only, so without this the file in
         // `ro` could not be deleted.
         chmod((work / "ro").c_str(), 0755);
     }},
    {"a name as long as a name may be",
     {"-q", "-o", std::string(255, 'n'), "page.html"},
     [](const fs::path&) { return true; },
     0,
     "",
     [](const fs::path& work, const std::string&) {
         // 255 bytes is the usual limit for one name on Linux. A temporary name made by adding to
         // the target's name would be too long, yet the run has to succeed.
         EXPECT_EQ(readFile(work / std::string(255, 'n')), expectedMarkup());
     },
     {std::string(255, 'n')}},
};

class Target : public testing::TestWithParam<TargetCase> {};

TEST_P(Target, IsReplacedOnlyAsItMayBe) {
    const TargetCase& c = GetParam();
    Scratch scratch;
    writeFile(scratch.work() / "page.html", kCleanPage);
    if (!c.prepare(scratch.work())) GTEST_SKIP() << "this machine or user cannot set the case up";
    // Taken after `prepare`, so links and folders it made count as present from the start.
    const std::set<std::string> names = namesIn(scratch.work());
    Invocation run;
    run.args = c.args;
    const Result result = runVorl(scratch, run);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
    c.check(scratch.work(), kCleanPage);
    std::set<std::string> expected = names;
    expected.insert(c.created.begin(), c.created.end());
    EXPECT_EQ(namesIn(scratch.work()), expected) << "a file was left behind, or one is missing";
}

INSTANTIATE_TEST_SUITE_P(Cli, Target, testing::ValuesIn(kTargetCases),
                         [](const auto& info) { return sanitize(info.param.name); });

// --- Inputs, odd names, closed descriptors and configuration files
// ----------------------

struct RunCase {
    const char* name;
    std::vector<std::string> args;
    Stream in, out;
    std::vector<std::string> env;
    int status;
    std::string stdoutText;                    // @MARKUP@ stands for the page's markup
    std::string err;                           // every byte of standard error
    // Exact in both directions: a name missing here or in the folder fails the test, and so does
    // any differing byte.
    std::map<std::string, std::string> files;  // every file beside the page and what it holds
};

// Starts with the quote that closes the file name, so it is appended directly to a message ending
// in that name.
const std::string kIsRunFile = "\": it is an input or output of this run\r\n";
const Stream kCaptured{};
const Stream kNoInput{Stream::Path, "/dev/null"};
const Stream kClosed{Stream::Closed, ""};

// With standard output closed, descriptor 1 is free and a plain open of log.txt could return it,
// sending the markup into the log; the exact content expected there rules that out. The folder "/"
// opens for reading and fails only when read, hence EISDIR. A refused error file does not stop the
// markup from being delivered, but the status is still 2, whereas an unreadable configuration is
// reported and leaves it at 0.
const RunCase kRunCases[] = {
    {"an error file naming the input is refused",
     {"-q", "-f", "page.html", "page.html"},
     kNoInput,
     kCaptured,
     {},
     2,
     "@MARKUP@",
     "Error: Can't write diagnostics to \"page.html" + kIsRunFile,
     {}},
    {"an error file naming the output file is refused",
     {"-q", "-f", "out.html", "-o", "out.html", "page.html"},
     kNoInput,
     kCaptured,
     {},
     2,
     "",
     "Error: Can't write diagnostics to \"out.html" + kIsRunFile,
     {{"out.html", "@MARKUP@"}}},
    {"an output name with quotes is taken as it is",
     {"-q", "-o", "'q'.html", "page.html"},
     kNoInput,
     kCaptured,
     {},
     0,
     "",
     "",
     {{"'q'.html", "@MARKUP@"}}},
    {"an output name with blanks and a tab is taken as it is",
     {"-q", "-o", " a\tb .html", "page.html"},
     kNoInput,
     kCaptured,
     {},
     0,
     "",
     "",
     {{" a\tb .html", "@MARKUP@"}}},
    {"an output name with a line feed is taken as it is",
     {"-q", "-o", "a\nb.html", "page.html"},
     kNoInput,
     kCaptured,
     {},
     0,
     "",
     "",
     {{"a\nb.html", "@MARKUP@"}}},
    {"closed standard output",
     {"-q", "page.html"},
     kNoInput,
     kClosed,
     {},
     2,
     "",
     "Error: Can't write to standard output: " + reason(EBADF) + "\r\n",
     {}},
    {"closed standard output is not the error file",
     {"-q", "-f", "log.txt", "page.html"},
     kNoInput,
     kClosed,
     {},
     2,
     "",
     "",
     {{"log.txt", "Error: Can't write to standard output: " + reason(EBADF) + "\r\n"}}},
    {"closed standard input",
     {"-q"},
     kClosed,
     kCaptured,
     {},
     2,
     "",
     "Error: Can't read standard input: " + reason(EBADF) + "\r\n",
     {}},
    {"a standard input that cannot be read gives the reason",
     {"-q"},
     Stream{Stream::Path, "/"},
     kCaptured,
     {},
     2,
     "",
     "Error: Can't read standard input: " + reason(EISDIR) + "\r\n",
     {}},
    {"a configuration file that is a folder",
     {"-q", "-config", "/", "page.html"},
     kNoInput,
     kCaptured,
     {},
     0,
     "@MARKUP@",
     "Config: Can't open \"/\"\r\n\r\n",
     {}},
    {"HTML_VORL naming a folder",
     {"-q", "page.html"},
     kNoInput,
     kCaptured,
     {"HTML_VORL=/"},
     0,
     "@MARKUP@",
     "Config: Can't open \"/\"\r\n\r\nLoading config file \"/\" failed, err = "
     "-1\n",
     {}},
};

// Only a text that is the placeholder as a whole is replaced; one inside a longer text would be
// compared literally.
std::string withMarkup(const std::string& text) { return text == "@MARKUP@" ? expectedMarkup() : text; }

class Runs : public testing::TestWithParam<RunCase> {};

TEST_P(Runs, DoWhatWasAskedOrSaySo) {
    const RunCase& c = GetParam();
    Scratch scratch;
    writeFile(scratch.work() / "page.html", kCleanPage);
    Invocation run;
    run.args = c.args;
    run.in = c.in;
    run.out = c.out;
    run.env = c.env;
    const Result result = runVorl(scratch, run);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, withMarkup(c.stdoutText));
    EXPECT_EQ(result.err, c.err);
    // No case here asks for a write back, so the page must be untouched, even where it was named
    // as the error file.
    EXPECT_EQ(readFile(scratch.work() / "page.html"), kCleanPage);
    std::set<std::string> expected = {"page.html"};
    for (const auto& [name, bytes] : c.files) {
        expected.insert(name);
        EXPECT_EQ(readFile(scratch.work() / name), withMarkup(bytes)) << name;
    }
    EXPECT_EQ(namesIn(scratch.work()), expected);
}

INSTANTIATE_TEST_SUITE_P(Cli, Runs, testing::ValuesIn(kRunCases),
                         [](const auto& info) { return sanitize(info.param.name); });

// A pipe can be read, but not written back: a writer would wait for a reader
// for ever.
TEST(Cli, WriteBackToAPipeIsRefused) {
    Scratch scratch;
    const fs::path fifo = scratch.work() / "pipe.html";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    Invocation run;
    run.args = {"-q", "-m", "pipe.html"};
    // The writing has to happen while vorl runs: opening a pipe for writing waits for a reader,
    // and the reader's open waits for a writer.
    const Result result = runVorl(scratch, run, [&](pid_t) {
        int fd = open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        // The page is a few hundred bytes and fits into the pipe's buffer, so this write does not
        // depend on how fast vorl reads.
        ASSERT_EQ(write(fd, kCleanPage.data(), kCleanPage.size()), static_cast<ssize_t>(kCleanPage.size()));
        // vorl sees the end of its input only once the last writer has closed the pipe.
        close(fd);
    });
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "Error: Can't open \"pipe.html\"\r\n\r\n");
    EXPECT_EQ(namesIn(scratch.work()), std::set<std::string>{"pipe.html"});
}

// --- Kills while a large file is written back
// ---------------------------------------------

// The size of the temporary file beside the page, or -1 while there is none. An
// unnamed one is only seen among the descriptors of the process writing it.
long temporarySize(const fs::path& work, pid_t pid) {
    for (const auto& entry : fs::directory_iterator(work)) {
        const std::string name = entry.path().filename();
        if (name != "page.html") {
            std::error_code error;
            const auto size = fs::file_size(entry.path(), error);
            // The file was listed a moment ago and may have been renamed or removed since. Zero
            // says that one was there, which -1 would deny.
            return error ? 0 : static_cast<long>(size);
        }
    }
    std::error_code error;
    // The links under /proc show resolved paths, so the folder must be resolved too or the prefix
    // would not match where /tmp is itself a link.
    const std::string folder = fs::canonical(work).string();
    const fs::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
    // If the process has gone, the error code is set and the loop has nothing to visit, which
    // leads to -1.
    for (const auto& entry : fs::directory_iterator(descriptors, error)) {
        std::error_code linkError;
        const std::string target = fs::read_symlink(entry.path(), linkError).string();
        // An unnamed file appears as a path in its folder with a made-up name. The slash after the
        // folder keeps out the captured streams one level up, and the page itself may be open for
        // reading.
        if (linkError || !target.starts_with(folder + "/") || target == folder + "/page.html") continue;
        struct stat st;
        // Going through the descriptor's entry reaches the open file even when it has no name. The
        // S_ISREG test passes over an open subfolder.
        if (::stat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return static_cast<long>(st.st_size);
    }
    return -1;
}

bool hasExited(pid_t pid) {
    siginfo_t info{};
    // WNOWAIT leaves the child to be reaped by runVorl, which needs its status. With WNOHANG the
    // call also returns 0 for a child still running, leaving si_pid at zero, so the pid has to be
    // compared as well.
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

// Stopped at any moment, the page is either what it was or the complete new
// markup; after SIGTERM nothing else is left in the folder. The moments are
// spread over the write by the size the temporary file has reached.
TEST(Cli, KilledWhileWritingBackLeavesTheOldOrTheNewPage) {
    Scratch scratch;
    const std::string original = cleanPage(150000);
    writeFile(scratch.work() / "page.html", original);
    Invocation run;
    run.args = {"-q", "-m", "page.html"};
    // An undisturbed run supplies the complete new page to compare with. It must differ from the
    // original, or old and new could not be told apart.
    ASSERT_EQ(runVorl(scratch, run).status, 0);
    const std::string rewritten = readFile(scratch.work() / "page.html");
    ASSERT_NE(rewritten, original);

    constexpr int kMoments = 8;
    for (int sig : {SIGKILL, SIGTERM}) {
        int killedMidWrite = 0;
        for (int moment = 0; moment < kMoments; ++moment) {
            SCOPED_TRACE(std::string(strsignal(sig)) + " at moment " + std::to_string(moment));
            // An earlier round may have finished the rewrite, so each one starts from the original
            // again.
            writeFile(scratch.work() / "page.html", original);
            // For 4000000 new bytes, moment 1 waits for 500000 and moment 7 for 3500000. The full
            // size is never a threshold, so there is always something left to write when the wait
            // ends.
            const long threshold = static_cast<long>(rewritten.size()) * moment / kMoments;
            bool midWrite = false;
            const Result result = runVorl(scratch, run, [&](pid_t pid) {
                // Moment 0 is before the write begins; the others once the temporary
                // file holds that share of the new bytes.
                while (moment > 0 && !hasExited(pid) && temporarySize(scratch.work(), pid) < threshold)
                    usleep(50);
                midWrite = temporarySize(scratch.work(), pid) >= 0;
                // If vorl has already finished, it is still unreaped, so its pid cannot belong to
                // another process and the signal has no effect.
                kill(pid, sig);
            });
            const std::string page = readFile(scratch.work() / "page.html");
            EXPECT_TRUE(page == original || page == rewritten)
                << "the page holds " << page.size() << " bytes";
            // Counts a round only if a temporary file was seen just before the signal and the
            // signal ended the run, giving 137 for SIGKILL and 143 for SIGTERM.
            if (result.status == 128 + sig && midWrite) ++killedMidWrite;
            // SIGKILL cannot be caught, so no cleanup can be asked of vorl there and a named
            // temporary file may remain.
            if (sig == SIGTERM) {
                EXPECT_EQ(namesIn(scratch.work()), std::set<std::string>{"page.html"});
            }
            // A leftover would be taken for the next round's temporary file by temporarySize and
            // end its wait too early.
            for (const std::string& name : namesIn(scratch.work()))
                if (name != "page.html") fs::remove(scratch.work() / name);
        }
        // Without this the test could pass with every signal arriving too early or too late. It is
        // asked of each signal separately.
        EXPECT_GT(killedMidWrite, 0) << "no kill came while the new file was being written";
    }
}

}  // namespace
