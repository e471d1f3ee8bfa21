/*
 * Loads configuration text through loadConfigFile and checks what it leaves in the document:
 * option values, declared tags, the error count and the reports. A test writes its text into a
 * temporary directory, loads it and compares the outcome with the expected values. The result is 0
 * when no option line was refused, 1 when at least one was, and -1 when the file cannot be opened.
 * HOME and the directory live outside the document, so the fixture restores or removes them after
 * each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/options.h"
#include "tests/document/option_fixture.h"

namespace vorl {
namespace {

// Configuration files written into a directory of their own.
class ConfigFile : public OptionFixture {
  protected:
    void SetUp() override {
        OptionFixture::SetUp();
        std::string pattern = testing::TempDir() + "vorl-config-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs the string's own writable
        // buffer, and the final name is copied to dir only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        if (const char* home = std::getenv("HOME")) savedHome = home;
    }

    void TearDown() override {
        // The environment belongs to the whole process, so a changed HOME would reach later tests.
        // The optional tells a HOME that was not set from one that was empty.
        if (savedHome)
            setenv("HOME", savedHome->c_str(), 1);
        else
            unsetenv("HOME");
        // Files go first, because rmdir removes only an empty directory.
        for (const std::string& path : written) std::remove(path.c_str());
        rmdir(dir.c_str());
        OptionFixture::TearDown();
    }

    // Creates or overwrites a file and remembers it for TearDown. It uses EXPECT_NE with an
    // explicit return, as ASSERT_NE cannot be used in a function that returns a value.
    std::string write(const std::string& name, const std::string& content) {
        std::string path = dir + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f == nullptr) return path;
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
        written.push_back(path);
        return path;
    }

    // Reuses one file name, so a second load in the same test replaces the earlier content. The
    // temporary path lives until loadConfigFile returns.
    int load(const std::string& content) { return loadConfigFile(*doc, write("vorl.conf", content).c_str()); }

    std::string dir;
    std::vector<std::string> written;
    std::optional<std::string> savedHome;
};

TEST_F(ConfigFile, EveryConstructOfAFile) {
    const std::string content =
        "  // a comment with a slash, after leading blanks\n"
        "# a comment with a hash: wrap: 10\n"
        "wrap: 0\n"
        "indent: auto\n"
        "  indent-spaces: 9\n"  // begins with a blank: not an option line
        "alt-text: \"a picture\" and more\n"
        "wrap : 72\n"  // the blank is part of the name
        "this line has no colon\n"
        "nosuch: 1\n"
        "new-blocklevel-tags: foo, bar\n"
        "  baz\n"  // continues the list
        "tab-size: x\n"
        "char-encoding: mac\n"
        "output-encoding: utf8\n"
        "Show-Errors:3";  // the last line has no line end
    // The result is a status, not a count: three lines are reported, and it is still 1.
    EXPECT_EQ(load(content), 1);

    EXPECT_EQ(reports(), unknown("wrap ") + unknown("nosuch") + malformed("tab-size"));
    EXPECT_EQ(doc->configErrorCount, 3u);
    EXPECT_EQ(value(OptionId::Wrap), 2147483647u) << "0 is taken as no wrapping once the file is read";
    EXPECT_EQ(value(OptionId::Indent), 2u);
    // The blank-led line with 9 is skipped. The value 2 also depends on "indent: auto", since with
    // indent at no the final adjustment makes it 0.
    EXPECT_EQ(value(OptionId::IndentSpaces), 2u);
    // The value ends at the closing quote; the quotes and "and more" are dropped.
    EXPECT_EQ(text(OptionId::AltText), "a picture");
    EXPECT_EQ(text(OptionId::NewBlocklevelTags), "foo, bar, baz");
    for (const char* name : {"foo", "bar", "baz"}) EXPECT_TRUE(declaredAs(name, UserTagKind::Block)) << name;
    EXPECT_EQ(doc->declaredTagKinds, 4u);
    // A malformed number is reported and leaves the old value in place.
    EXPECT_EQ(value(OptionId::TabSize), 8u);
    EXPECT_EQ(value(OptionId::CharEncoding), 6u);
    // char-encoding sets the input encoding too, while the later output-encoding line gives the
    // output its own value.
    EXPECT_EQ(value(OptionId::InputEncoding), 6u);
    EXPECT_EQ(value(OptionId::OutputEncoding), 4u);
    EXPECT_EQ(value(OptionId::ShowErrors), 3u);
    EXPECT_EQ(doc->configInput, nullptr);
}

TEST_F(ConfigFile, CleanFileWithOtherLineEnds) {
    // Mixes CR LF, a lone CR and a lone LF; each ends a line, and empty lines are passed over.
    EXPECT_EQ(load("wrap: 40\r\nquiet: yes\rerror-file:\r\n\r\n\n"
                   "markup: n\n"),
              0);
    EXPECT_EQ(reports(), "");
    EXPECT_EQ(value(OptionId::Wrap), 40u);
    EXPECT_EQ(value(OptionId::Quiet), 1u);
    EXPECT_EQ(text(OptionId::ErrorFile), "") << "an empty value is a text, not null";
    EXPECT_EQ(value(OptionId::Markup), 0u);
}

TEST_F(ConfigFile, EmptyFile) {
    EXPECT_EQ(load(""), 0);
    EXPECT_EQ(load("\n\n   \n"), 0);
    EXPECT_EQ(reports(), "");
}

// A tag list ends at the first line that does not begin with white space; that line is
// then read as an option line of its own.
TEST_F(ConfigFile, TagListFollowedByOptionsAndComments) {
    EXPECT_EQ(load("new-inline-tags: x1\n"
                   "\tx2,x3\n"
                   "wrap: 50\n"
                   "new-empty-tags: e1\n"
                   "# e2 is not in the list\n"
                   "new-pre-tags: p1\n"
                   "\n"
                   "  p2\n"
                   "new-inline-tags: x4"),
              0);
    EXPECT_EQ(reports(), "");
    EXPECT_EQ(value(OptionId::Wrap), 50u);
    EXPECT_EQ(text(OptionId::NewInlineTags), "x4") << "a later list replaces the earlier one";
    EXPECT_FALSE(known("x1"));
    EXPECT_TRUE(declaredAs("x4", UserTagKind::Inline));
    EXPECT_EQ(text(OptionId::NewEmptyTags), "e1");
    EXPECT_FALSE(known("e2"));
    // The empty line is white space as well, so it does not end the list and p2 still joins it.
    EXPECT_EQ(text(OptionId::NewPreTags), "p1, p2");
    EXPECT_TRUE(declaredAs("p2", UserTagKind::Pre));
}

TEST_F(ConfigFile, NamesOfUpToSixtyThreeCharacters) {
    const std::string name63(63, 'n');
    const std::string name64(64, 'n');
    // The line with 64 characters is skipped without a report, and reading goes on with the wrap
    // line after it.
    EXPECT_EQ(load(name63 + ": 1\n" + name64 + ": 1\n" + "wrap: 33\n"), 1);
    EXPECT_EQ(reports(), unknown(name63)) << "a longer name has no colon after its 63rd character";
    EXPECT_EQ(value(OptionId::Wrap), 33u);
}

TEST_F(ConfigFile, OptionsWithoutParserAreRefused) {
    // doctype-mode is a real option but cannot be set from a file, so it is reported like an
    // unknown name and keeps its value. A line with only a colon is reported with an empty name.
    EXPECT_EQ(load("doctype-mode: strict\nunknown!: 1\n:\n"), 1);
    EXPECT_EQ(reports(), unknown("doctype-mode") + unknown("unknown!") + unknown(""));
    EXPECT_EQ(value(OptionId::DoctypeMode), 1u);
    EXPECT_EQ(value(OptionId::Unknown), 0u);
}

TEST_F(ConfigFile, AdjustmentsRunAfterTheFile) {
    EXPECT_EQ(load("output-xhtml: yes\nuppercase-tags: yes\nenclose-block-text: y\n"), 0);
    EXPECT_EQ(value(OptionId::OutputXml), 1u);
    // The file asks for uppercase tags, but XHTML output overrides that, even though the uppercase
    // line comes later.
    EXPECT_EQ(value(OptionId::UppercaseTags), 0u);
    EXPECT_EQ(value(OptionId::EncloseText), 1u);
    EXPECT_EQ(value(OptionId::IndentSpaces), 0u) << "indent is no";
}

// Bytes 128-159 arrive from the reader as the Windows-1252 characters they stand for;
// the option text keeps the bytes that were written.
TEST_F(ConfigFile, HighBytesStayAsWritten) {
    // Bytes 0x93 and 0x94 are 147 and 148, hence the two warnings; 0xE9 lies above the range and
    // causes none. Warnings of this kind do not change the result from 0.
    EXPECT_EQ(load("alt-text: \x93quoted\x94 \xE9t\xE9\n"), 0);
    EXPECT_EQ(text(OptionId::AltText), "\x93quoted\x94 \xE9t\xE9");
    EXPECT_EQ(reports(),
              "Warning: replacing invalid character code 147\n"
              "Warning: replacing invalid character code 148\n");
}

TEST_F(ConfigFile, FileThatCannotBeOpened) {
    const std::string path = dir + "/missing.conf";
    EXPECT_EQ(loadConfigFile(*doc, path.c_str()), -1);
    EXPECT_EQ(loadConfigFile(*doc, ""), -1);
    EXPECT_EQ(reports(), "Config: Can't open \"" + path + "\"\n\n" + "Config: Can't open \"\"\n\n");
    EXPECT_EQ(doc->configErrorCount, 2u);
    // Every number must still be its default, so the adjustments cannot have run: with indent at
    // no they would turn indent-spaces into 0.
    for (int i = 0; i < kOptionCount; ++i)
        EXPECT_EQ(doc->optionValues[i].number, optionById(static_cast<OptionId>(i))->defaultInt) << i;
}

TEST_F(ConfigFile, TildeStandsForTheHomeDirectory) {
    write("home.conf", "wrap: 21\n");
    // Points HOME at the test directory, so "~/home.conf" leads to the file just written; TearDown
    // puts HOME back.
    setenv("HOME", dir.c_str(), 1);
    EXPECT_EQ(loadConfigFile(*doc, "~/home.conf"), 0);
    EXPECT_EQ(value(OptionId::Wrap), 21u);
    EXPECT_EQ(reports(), "");

    // Only a leading "~/" is replaced.
    EXPECT_EQ(loadConfigFile(*doc, "~home.conf"), -1);
    EXPECT_EQ(reports(), "Config: Can't open \"~home.conf\"\n\n");
}

TEST_F(ConfigFile, TildeWithoutHomeStaysAsWritten) {
    unsetenv("HOME");
    EXPECT_EQ(loadConfigFile(*doc, "~/home.conf"), -1);
    EXPECT_EQ(reports(), "Config: Can't open \"~/home.conf\"\n\n");
}

}  // namespace
}  // namespace vorl
