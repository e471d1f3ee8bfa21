// The manual page documents exactly the options that -help-config lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// The command goes through the shell, which splits `args` into words. Standard output alone is
// captured, and the exit status is dropped, so a failed run shows up only as missing output.
std::string runVorl(const char* args) {
    std::string command = std::string(VORL_EXE) + " " + args;
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
}

// Names in the first column of the option table, below its rule of "=".
std::set<std::string> listedOptions() {
    std::istringstream in(runVorl("-help-config"));
    std::set<std::string> names;
    bool table = false;
    for (std::string line; std::getline(in, line);) {
        // Text above the rule is prose, so names count only once it has been seen.
        if (line.rfind("====", 0) == 0) {
            table = true;
            continue;
        }
        // A line that starts with a space continues the row above and holds no name.
        if (!table || line.empty() || line[0] == ' ') continue;
        names.insert(line.substr(0, line.find(' ')));
    }
    return names;
}

// Names of the entries of the manual's configuration section: lines "\fBname\fR (type)".
std::set<std::string> manualOptions() {
    std::ifstream in(VORL_MANPAGE);
    std::set<std::string> names;
    bool section = false;
    for (std::string line; std::getline(in, line);) {
        // Each ".SH" line decides anew, so the next heading closes the section.
        if (line.rfind(".SH ", 0) == 0) section = line == ".SH CONFIGURATION OPTIONS";
        if (!section || line.rfind("\\fB", 0) != 0) continue;
        std::size_t end = line.find("\\fR (");
        if (end == std::string::npos) continue;
        // The 3 skips "\fB": for "\fBindent\fR (" the end is 9, which leaves 6 characters,
        // "indent".
        std::string name = line.substr(3, end - 3);
        // Removing the backslash alone turns "tab\-size" into "tab-size".
        for (std::size_t at; (at = name.find("\\-")) != std::string::npos;) name.erase(at, 1);
        names.insert(name);
    }
    return names;
}

TEST(ManualPage, DocumentsEveryListedOptionAndNoOther) {
    const std::set<std::string> listed = listedOptions();
    const std::set<std::string> manual = manualOptions();
    // Two empty sets would pass both loops below.
    ASSERT_GT(listed.size(), 80u);
    for (const std::string& name : listed)
        EXPECT_TRUE(manual.count(name)) << name << " is missing from the manual";
    for (const std::string& name : manual) EXPECT_TRUE(listed.count(name)) << name << " is not an option";
}

}  // namespace
