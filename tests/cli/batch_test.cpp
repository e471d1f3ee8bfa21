// The README's batch recipe, run as written over a copy of a few of the shared documents:
// every page must end up as vorl cleans it alone (or untouched when it has errors), every
// page's diagnostics must appear, and xargs must report that some page had warnings.
#include <gtest/gtest.h>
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

std::vector<std::string> sortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Runs `command` with /bin/sh in `dir`, standard output and error to out and err there.
int runShell(const fs::path& dir, const std::string& command) {
    const std::string line = "cd '" + dir.string() + "' && (" + command + ") >out 2>err </dev/null";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Scratch {
  public:
    Scratch() {
        char name[] = "/tmp/vorl-batch-XXXXXX";
        if (mkdtemp(name) != nullptr) dir = name;
    }
    ~Scratch() {
        std::error_code ignored;
        if (!dir.empty()) fs::remove_all(dir, ignored);
    }
    fs::path dir;
};

// Clean pages, pages with warnings, one with errors (left as it is), one whose name has a
// blank (hence -print0 and -0).
const char* const kPages[][2] = {
    {"page.html", "page.html"},
    {"nested-divs.html", "sub/nested-divs.html"},
    {"characters.html", "characters.html"},
    {"presentation.html", "sub/presentation.html"},
    {"small.html", "with blank.html"},
    {"word-2000-page.html", "sub/word-2000-page.html"},
};

struct Recipe {
    const char* name;
    const char* pagesPerRun;
};

TEST(BatchRecipe, XargsCleansEveryPageAndReportsEachOnesDiagnostics) {
    const std::string vorl = VORL_EXE;
    // Two ways: the recipe as the README gives it (one run takes all these pages), and with
    // a page per run, so that several runs go at once.
    const Recipe recipes[] = {{"as written", "50"}, {"one page per run", "1"}};
    for (const Recipe& recipe : recipes) {
        SCOPED_TRACE(recipe.name);
        Scratch pages, alone;
        fs::create_directories(pages.dir / "pages" / "sub");
        for (const auto& [source, copy] : kPages)
            fs::copy_file(fs::path(VORL_CASES_DIR) / "inputs" / source, pages.dir / "pages" / copy);

        const int status = runShell(
            pages.dir, std::string("find pages -name '*.html' -print0 | xargs -0 -n ") + recipe.pagesPerRun +
                           " -P \"$(nproc)\" '" + vorl + "' -q -m --gnu-emacs yes");
        // xargs says 123 when some run had warnings or errors, and goes on past them.
        EXPECT_EQ(status, 123);
        EXPECT_EQ(readFile(pages.dir / "out"), "");

        std::string wantedErr;
        for (const auto& [source, copy] : kPages) {
            SCOPED_TRACE(copy);
            const fs::path original = fs::path(VORL_CASES_DIR) / "inputs" / source;
            fs::create_directories((alone.dir / "pages" / copy).parent_path());
            fs::copy_file(original, alone.dir / "pages" / copy, fs::copy_options::overwrite_existing);
            const int pageStatus =
                runShell(alone.dir, "'" + vorl + "' -q --gnu-emacs yes 'pages/" + copy + "'");
            ASSERT_GE(pageStatus, 0);
            ASSERT_LE(pageStatus, 2);
            const std::string cleaned = pageStatus < 2 ? readFile(alone.dir / "out") : readFile(original);
            EXPECT_EQ(readFile(pages.dir / "pages" / copy), cleaned);
            // Each line names its page, so the lines of parallel runs can be told apart.
            for (const std::string& line : sortedLines(readFile(alone.dir / "err")))
                EXPECT_EQ(line.rfind("pages/" + std::string(copy) + ":", 0), 0u) << line;
            wantedErr += readFile(alone.dir / "err");
        }
        EXPECT_EQ(sortedLines(readFile(pages.dir / "err")), sortedLines(wantedErr));
    }
}

}  // namespace
