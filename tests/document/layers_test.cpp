// The folders of lib/ are layers: a file includes headers of its own folder and of the
// folders below it, never of one above, so no two folders depend on each other, directly
// or through others. The order is the one the README's Layout section states.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vorl {
namespace {

namespace fs = std::filesystem;

// Bottom first. The shared state, base and tree-model headers below may be included from
// every folder; the rest of lib/document (the pipeline stages) is the top.
const std::vector<std::string> kLayers = {"io",    "report", "dict",   "scan",    "parse",
                                          "clean", "print",  "access", "document"};
const std::set<std::string> kSharedHeaders = {"lib/document/document.h", "lib/document/options.h",
                                              "lib/document/memory.h", "lib/scan/node.h"};

fs::path sourceDir() {
    const char* dir = std::getenv("VORL_SOURCE_DIR");
    return dir != nullptr ? fs::path(dir) : fs::path();
}

int rankOf(const std::string& folder) {
    const auto at = std::find(kLayers.begin(), kLayers.end(), folder);
    return at == kLayers.end() ? -1 : static_cast<int>(at - kLayers.begin());
}

// The folder of lib/ a path such as "lib/dict/tags.h" lies in, or "".
std::string folderOf(const std::string& path) {
    if (path.rfind("lib/", 0) != 0) return "";
    const std::size_t slash = path.find('/', 4);
    return slash == std::string::npos ? "" : path.substr(4, slash - 4);
}

// Every quoted include of lib/ in the sources of lib/, as (file, header).
std::vector<std::pair<std::string, std::string>> libIncludes(const fs::path& root) {
    std::vector<std::pair<std::string, std::string>> includes;
    for (const auto& entry : fs::recursive_directory_iterator(root / "lib")) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".def")) continue;
        const std::string file = fs::relative(entry.path(), root).generic_string();
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            const std::string directive = "#include \"lib/";
            const std::size_t at = line.find(directive);
            if (at == std::string::npos || line.find_first_not_of(" \t") != at) continue;
            const std::size_t end = line.find('"', at + directive.size());
            if (end != std::string::npos) includes.emplace_back(file, line.substr(at + 10, end - at - 10));
        }
    }
    std::sort(includes.begin(), includes.end());
    return includes;
}

TEST(Layers, NoFolderOfLibIncludesAHeaderOfAFolderAboveIt) {
    const fs::path root = sourceDir();
    if (!fs::exists(root / "lib")) GTEST_SKIP() << "the sources are not here";
    for (const auto& [file, header] : libIncludes(root)) {
        const std::string from = folderOf(file);
        const std::string to = folderOf(header);
        SCOPED_TRACE(file + " -> " + header);
        ASSERT_GE(rankOf(from), 0) << "a folder of lib/ that has no place among the layers";
        ASSERT_GE(rankOf(to), 0) << "a folder of lib/ that has no place among the layers";
        if (kSharedHeaders.count(header) != 0) continue;
        EXPECT_LE(rankOf(to), rankOf(from)) << "includes a header of a higher layer";
    }
}

TEST(Layers, TheReadmeStatesTheSameOrder) {
    const fs::path root = sourceDir();
    std::ifstream in(root / "README.md");
    if (!in) GTEST_SKIP() << "the sources are not here";
    std::string line;
    std::string stated;
    while (std::getline(in, line))
        if (line.rfind("Layers, bottom first", 0) == 0) stated = line;
    ASSERT_FALSE(stated.empty()) << "README.md has no line that starts with \"Layers, bottom first\"";
    // The folder names in backquotes, in the order the line names them.
    std::vector<std::string> named;
    for (std::size_t at = stated.find('`'); at != std::string::npos; at = stated.find('`', at + 1)) {
        const std::size_t end = stated.find('`', at + 1);
        if (end == std::string::npos) break;
        const std::string word = stated.substr(at + 1, end - at - 1);
        if (rankOf(word) >= 0) named.push_back(word);
        at = end;
    }
    named.push_back("document");  // the pipeline stages, which the line names by their path
    EXPECT_EQ(named, kLayers);
}

}  // namespace
}  // namespace vorl
