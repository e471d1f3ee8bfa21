// The report line: level prefixes and counters, position prefixes, line ends, the limits
// of show-errors and show-warnings, message cutting, and information texts.
#include <string>

#include "tests/report/report_fixture.h"

namespace vorl {
namespace {

// Drives the report functions against a captured document and compares the exact text they emit,
// and in many tests the four counters as well. Most groups are tables of cases fed to one
// parameterised test body; the ReportLine tests cover sequences that do not fit a table. A test
// sets options and attaches the scanner first, since both affect how the following reports are
// printed, then reads the accumulated output through reports(). Counters are compared through
// Counts, so a hidden message can still be shown to have been counted.
struct Counts {
    unsigned warnings = 0;
    unsigned errors = 0;
    unsigned config = 0;
    unsigned access = 0;
};

// The values are matched to the fields of Counts by position and all four are unsigned, so
// reordering either side would still compile while comparing the wrong counters.
Counts countsOf(const Document& doc) {
    return {doc.warningCount, doc.errorCount, doc.configErrorCount, doc.accessWarningCount};
}

// A caller names only the counters it expects to move; the others default to zero and are checked
// as zero. EXPECT rather than ASSERT lets one run report several wrong counters together.
void expectCounts(const Document& doc, Counts expected) {
    Counts actual = countsOf(doc);
    EXPECT_EQ(actual.warnings, expected.warnings);
    EXPECT_EQ(actual.errors, expected.errors);
    EXPECT_EQ(actual.config, expected.config);
    EXPECT_EQ(actual.access, expected.access);
}

// --- Levels -------------------------------------------------------------------

struct LevelCase {
    // Becomes part of the generated test name, so it must be unique within the table and hold only
    // letters, digits and underscores; the other case tables follow the same rule.
    const char* name;
    ReportLevel level;
    const char* prefix;
    unsigned Document::*counter;  // null: not counted
};
// clang-format off
const LevelCase kLevelCases[] = {
    {"info", ReportLevel::Info, "Info: ", nullptr},
    {"warning", ReportLevel::Warning, "Warning: ", &Document::warningCount},
    {"config", ReportLevel::Config, "Config: ", &Document::configErrorCount},
    {"access", ReportLevel::Access, "Access: ", &Document::accessWarningCount},
    {"error", ReportLevel::Error, "Error: ", &Document::errorCount},
    {"document", ReportLevel::Document, "Document: ", nullptr},
    {"panic", ReportLevel::Panic, "panic: ", nullptr},
    {"unknown_level", static_cast<ReportLevel>(9), "", nullptr},
};
// clang-format on

class Levels : public ReportFixture, public testing::WithParamInterface<LevelCase> {};

// The same message goes out seven times through three entry points. The first three have no
// position to print, the fourth goes through report(), which prints none even with a scanner
// attached, and the last three carry 3:7, 12:4 and 3:7.
TEST_P(Levels, PrefixPositionAndCounter) {
    const LevelCase& c = GetParam();
    const std::string text = std::string(c.prefix) + "value 5 of x\n";
    // Must stay above seven, otherwise the Error row would reach the limit and lose lines from the
    // expected text.
    setInt(OptionId::ShowErrors, 100);  // seven errors: all of them shown

    report(*doc, c.level, "value %d of %s", 5, "x");
    reportAtScanner(*doc, c.level, "value %d of %s", 5, "x");  // no scanner yet: no position
    reportAtNode(*doc, c.level, nullptr, "value %d of %s", 5, "x");
    withScanner();
    report(*doc, c.level, "value %d of %s", 5, "x");  // never a position
    reportAtScanner(*doc, c.level, "value %d of %s", 5, "x");
    reportAtNode(*doc, c.level, p, "value %d of %s", 5, "x");
    reportAtNode(*doc, c.level, nullptr, "value %d of %s", 5, "x");  // falls back to the scanner

    EXPECT_EQ(reports(), text + text + text + text + "line 3 column 7 - " + text + "line 12 column 4 - " +
                             text + "line 3 column 7 - " + text);
    // The sum catches a report that bumps a second counter. For the warning row, warningCount must
    // be 7 and the sum also 7, which leaves zero for the other three.
    unsigned counted = doc->warningCount + doc->errorCount + doc->configErrorCount + doc->accessWarningCount;
    if (c.counter == nullptr) {
        EXPECT_EQ(counted, 0u);
    } else {
        EXPECT_EQ(doc->*c.counter, 7u);
        EXPECT_EQ(counted, 7u);
    }
}
INSTANTIATE_TEST_SUITE_P(Report, Levels, testing::ValuesIn(kLevelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Position prefix --------------------------------------------------------------

struct PrefixCase {
    const char* name;
    bool gnuEmacs;
    const char* file;  // gnu-emacs-file, null when not set
    int line;
    int column;
    // A std::string rather than a pointer, because the long file row builds its text at run time
    // and the case has to own it.
    std::string expected;
};
// clang-format off
const PrefixCase kPrefixCases[] = {
    {"plain", false, nullptr, 3, 7, "line 3 column 7 - Warning: w\n"},
    {"file_without_gnu_emacs", false, "page.html", 3, 7, "line 3 column 7 - Warning: w\n"},
    {"gnu_emacs_without_file", true, nullptr, 3, 7, "line 3 column 7 - Warning: w\n"},
    {"gnu_emacs", true, "page.html", 3, 7, "page.html:3:7: Warning: w\n"},
    {"gnu_emacs_large_numbers", true, "a.htm", 123456, 99, "a.htm:123456:99: Warning: w\n"},
    // The prefix is cut to 63 bytes, the level prefix follows directly.
    {"gnu_emacs_long_file", true, "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff", 3, 7,
     std::string(63, 'f') + "Warning: w\n"},
    {"line_zero", false, nullptr, 0, 7, "Warning: w\n"},
    {"column_zero", true, "page.html", 3, 0, "Warning: w\n"},
    {"negative_line", false, nullptr, -1, 7, "Warning: w\n"},
};
// clang-format on

class PositionPrefix : public ReportFixture, public testing::WithParamInterface<PrefixCase> {};

TEST_P(PositionPrefix, Form) {
    const PrefixCase& c = GetParam();
    setInt(OptionId::GnuEmacs, c.gnuEmacs ? 1 : 0);
    setText(OptionId::GnuEmacsFile, c.file);
    TestNode at{NodeKind::StartTag, "p", c.line, c.column};
    reportAtNode(*doc, ReportLevel::Warning, at, "w");
    EXPECT_EQ(reports(), c.expected);
}
INSTANTIATE_TEST_SUITE_P(Report, PositionPrefix, testing::ValuesIn(kPrefixCases),
                         [](const auto& info) { return std::string(info.param.name); });

using ReportLine = ReportFixture;

// The missing end tag is placed at ul (5:1), the element passed first, not at li (6:3). The
// reference problem has no node and takes the scanner's 3:7. The three config reports stay without
// a position although a scanner is attached.
TEST_F(ReportLine, GnuEmacsFormAppliesToTypedReportsButNotToConfigReports) {
    setInt(OptionId::GnuEmacs, 1);
    setText(OptionId::GnuEmacsFile, "page.html");
    withScanner();
    reportTagWarning(*doc, ul, li, MessageCode::MissingEndTagFor);
    reportReferenceProblem(*doc, MessageCode::UnescapedAmpersand, nullptr);
    reportUnknownOptionName(*doc, "colour");
    reportBadOptionValue(*doc, "wrap");
    reportFileOpenError(*doc, "site.cfg", ReportLevel::Config);
    EXPECT_EQ(reports(),
              "page.html:5:1: Warning: missing </ul>\n"
              "page.html:3:7: Warning: unescaped & which should be written as &amp;\n"
              "Config: unknown option: colour\n"
              "Config: missing or malformed argument for option: wrap\n"
              "Config: Can't open \"site.cfg\"\n\n");
    expectCounts(*doc, {.warnings = 2, .config = 3});
}

// --- Line ends -------------------------------------------------------------------

struct NewlineCase {
    const char* name;
    int newline;
    const char* expected;
};
// clang-format off
const NewlineCase kNewlineCases[] = {
    {"lf", NewlineLf, "Warning: a\nError: Can't open \"x.html\"\n\nInfo\ntext\n"},
    {"crlf", NewlineCrlf, "Warning: a\r\nError: Can't open \"x.html\"\r\n\r\nInfo\r\ntext\r\n"},
    {"cr", NewlineCr, "Warning: a\rError: Can't open \"x.html\"\r\rInfo\rtext\r"},
};
// clang-format on

class LineEnds : public ReportFixture, public testing::WithParamInterface<NewlineCase> {};

TEST_P(LineEnds, FollowTheStream) {
    // Has to precede the reports, because the newline style belongs to the capture they are
    // written to.
    captureDiagnostics(CharEncoding::Ascii, GetParam().newline);
    report(*doc, ReportLevel::Warning, "a");
    reportFileOpenError(*doc, "x.html", ReportLevel::Error);  // its own newline: an empty line follows
    // The line feeds inside the text are converted too, so with CRLF both "Info" and "text" end in
    // \r\n.
    printInfoText(*doc, "Info\ntext\n");
    EXPECT_EQ(reports(), GetParam().expected);
    expectCounts(*doc, {.warnings = 1, .errors = 1});
}
INSTANTIATE_TEST_SUITE_P(Report, LineEnds, testing::ValuesIn(kNewlineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Limits ---------------------------------------------------------------------

struct LimitCase {
    const char* name;
    // The limit is compared with the errors counted before the current report. With 1, e1 sees a
    // count of 0 and prints, while e2 sees 1 and is hidden. With 0 even the first Info is hidden.
    // The earlier Config report does not use up the limit.
    int showErrors;
    // Turning this off removes only the Warning lines; Config and Access stay, although they have
    // counters of their own.
    bool showWarnings;
    const char* expected;
};
// The sequence: Info, Warning, Config, Access, Error, Error, Document, Panic, Warning.
// clang-format off
const LimitCase kLimitCases[] = {
    {"defaults", 6, true, "Info: i\nWarning: w1\nConfig: c\nAccess: a\nError: e1\nError: e2\nDocument: d\npanic: p\nWarning: w2\n"},
    {"warnings_off", 6, false, "Info: i\nConfig: c\nAccess: a\nError: e1\nError: e2\nDocument: d\npanic: p\n"},
    {"show_errors_zero", 0, true, ""},
    {"show_errors_zero_warnings_off", 0, false, ""},
    // The first error is shown; from then on the limit is reached for every level.
    {"show_errors_one", 1, true, "Info: i\nWarning: w1\nConfig: c\nAccess: a\nError: e1\n"},
    // The second error is judged by the count before it, so it is shown too.
    {"show_errors_two", 2, true, "Info: i\nWarning: w1\nConfig: c\nAccess: a\nError: e1\nError: e2\n"},
};
// clang-format on

class Limits : public ReportFixture, public testing::WithParamInterface<LimitCase> {};

// The expected text changes from row to row but the counts do not: even when nothing is printed,
// two warnings, two errors, one config and one access report are counted.
TEST_P(Limits, HideButAlwaysCount) {
    const LimitCase& c = GetParam();
    setInt(OptionId::ShowErrors, c.showErrors);
    setInt(OptionId::ShowWarnings, c.showWarnings ? 1 : 0);
    report(*doc, ReportLevel::Info, "i");
    report(*doc, ReportLevel::Warning, "w1");
    report(*doc, ReportLevel::Config, "c");
    report(*doc, ReportLevel::Access, "a");
    report(*doc, ReportLevel::Error, "e1");
    report(*doc, ReportLevel::Error, "e2");
    report(*doc, ReportLevel::Document, "d");
    report(*doc, ReportLevel::Panic, "p");
    report(*doc, ReportLevel::Warning, "w2");
    EXPECT_EQ(reports(), c.expected);
    expectCounts(*doc, {.warnings = 2, .errors = 2, .config = 1, .access = 1});
}
INSTANTIATE_TEST_SUITE_P(Report, Limits, testing::ValuesIn(kLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// No limit is set here, so the test depends on the starting value of six. Errors seven and eight
// are counted but not printed, and so are the two warnings that follow.
TEST_F(ReportLine, SeventhErrorAndEverythingAfterItAreHidden) {
    withScanner();
    for (int i = 1; i <= 8; ++i) reportTagError(*doc, nullptr, p, MessageCode::DuplicateFrameset);
    reportTagWarning(*doc, ul, li, MessageCode::MissingEndTagFor);
    reportCharacterProblem(*doc, MessageCode::InvalidUtf8, 0x80, false);
    report(*doc, ReportLevel::Info, "later");
    std::string expected;
    for (int i = 1; i <= 6; ++i) expected += "line 12 column 4 - Error: repeated FRAMESET element\n";
    EXPECT_EQ(reports(), expected);
    expectCounts(*doc, {.warnings = 2, .errors = 8});
    // Information texts are neither counted nor limited.
    printInfoText(*doc, "%d errors\n", 8);
    // The output accumulates within one capture, so the six error lines are still in front of the
    // new text.
    EXPECT_EQ(reports(), expected + "8 errors\n");
}

// The tag and attribute warnings vanish yet still count, giving two. The error and the access
// report remain, each at the position of its own node.
TEST_F(ReportLine, WarningsOffHidesTypedWarningsOnly) {
    setInt(OptionId::ShowWarnings, 0);
    withScanner();
    reportTagWarning(*doc, ul, li, MessageCode::MissingEndTagFor);
    reportAttributeProblem(*doc, p, colour, MessageCode::UnknownAttribute);
    reportTagError(*doc, nullptr, endDiv, MessageCode::UnexpectedEndTag);
    reportAccessProblem(*doc, img, MessageCode::MissingDoctype);
    EXPECT_EQ(reports(),
              "line 7 column 2 - Error: unexpected </div>\n"
              "line 13 column 1 - Access: missing <!DOCTYPE> declaration\n");
    expectCounts(*doc, {.warnings = 2, .errors = 1, .access = 1});
}

// --- Cutting --------------------------------------------------------------------

TEST_F(ReportLine, LongMessagesAreCutAndStillEndTheLine) {
    const std::string longText(3000, 'x');
    withScanner();
    report(*doc, ReportLevel::Warning, "%s", longText.c_str());
    // The 2047 byte limit covers the formatted message only; the level prefix and the line end are
    // added outside it.
    EXPECT_EQ(reports(), "Warning: " + std::string(2047, 'x') + "\n");

    // Starts an empty capture, so the next comparison sees only the line written after it.
    captureDiagnostics(CharEncoding::Ascii, NewlineLf);
    TestAttribute longValue{"colour", longText.c_str()};
    reportAttributeProblem(*doc, p, longValue, MessageCode::BadAttributeValue);
    const std::string message = "<p> attribute \"colour\" has invalid value \"" + longText;
    // The position prefix is not part of the limit either. The text before the value takes 42
    // bytes, which leaves room for 2005 of the 3000 x characters and none for the closing quote.
    EXPECT_EQ(reports(), "line 12 column 4 - Warning: " + message.substr(0, 2047) + "\n");

    captureDiagnostics(CharEncoding::Ascii, NewlineLf);
    printInfoText(*doc, "%s", longText.c_str());  // no newline of its own is added
    EXPECT_EQ(reports(), std::string(2047, 'x'));
}

// --- Information texts ------------------------------------------------------------

TEST_F(ReportLine, InfoTextHasNoPrefixAndQuietSilencesOnlyIt) {
    withScanner();
    // Without a newline in the text the line stays open, and the next call continues it to give
    // "no 1 prefix".
    printInfoText(*doc, "%s %d", "no", 1);
    printInfoText(*doc, " prefix\n");
    EXPECT_EQ(reports(), "no 1 prefix\n");
    expectCounts(*doc, {});

    setInt(OptionId::Quiet, 1);
    printInfoText(*doc, "hidden\n");
    report(*doc, ReportLevel::Warning, "shown");
    EXPECT_EQ(reports(), "no 1 prefix\nWarning: shown\n");
}

// --- Bytes above 127 ----------------------------------------------------------------

struct EightBitCase {
    const char* name;
    CharEncoding encoding;
};
// clang-format off
const EightBitCase kEightBitCases[] = {
    {"raw", CharEncoding::Raw},
    {"ascii", CharEncoding::Ascii},
    {"latin0", CharEncoding::Latin0},
    {"latin1", CharEncoding::Latin1},
};
// clang-format on

class EightBitStreams : public ReportFixture, public testing::WithParamInterface<EightBitCase> {};

// The last two bytes, A4 and FF, do not form valid UTF-8, yet they must come through as they are,
// just like the complete sequences before them.
TEST_P(EightBitStreams, PassUtf8BytesUnchanged) {
    captureDiagnostics(GetParam().encoding, NewlineLf);
    // A hex escape takes in every hex digit that follows it, so a letter from a to f added right
    // after \xA9 would change the byte; split the literal there if the name grows.
    TestNode cafe{NodeKind::StartTag, "caf\xC3\xA9", 2, 5};
    reportTagWarning(*doc, nullptr, cafe, MessageCode::ProprietaryElement);
    // No scanner is attached in this test, so this line is expected without a position while the
    // one above carries the node's 2:5.
    reportReferenceProblem(*doc, MessageCode::UnknownEntity, "&\xE2\x82\xAC\xA4\xFF");
    EXPECT_EQ(reports(),
              "line 2 column 5 - Warning: <caf\xC3\xA9> is not approved by W3C\n"
              "Warning: unescaped & or unknown entity \"&\xE2\x82\xAC\xA4\xFF\"\n");
}
INSTANTIATE_TEST_SUITE_P(Report, EightBitStreams, testing::ValuesIn(kEightBitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorl
