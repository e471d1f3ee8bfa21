// The summary, needs-fixing, advice and general-information texts.
#include "lib/report/summary.h"

#include <algorithm>
#include <string>
#include <vector>

#include "lib/document/memory.h"
#include "lib/scan/doctype.h"
#include "tests/report/report_fixture.h"

namespace vorl {
namespace {

using SummaryTest = ReportFixture;

// Each row sets both counters and both options, then gives the whole text that printErrorSummary
// must write, down to the blank line at its end.
struct SummaryCase {
    const char* name;
    unsigned warnings;
    unsigned errors;
    // The limit is inclusive: with 6 here, 6 errors add nothing to the summary, while 7 add the
    // sentence that not everything was shown.
    std::uint64_t showErrors;
    // Hiding warnings brings the same extra sentence as too many errors do, as soon as there is a
    // warning to hide: 1 warning and 0 errors are enough.
    bool showWarnings;
    const char* expected;
};

// clang-format off
const SummaryCase kSummaryCases[] = {
    {"clean", 0, 0, 6, true, "No warnings or errors were found.\n\n"},
    {"one warning two errors", 1, 2, 6, true, "1 warning, 2 errors were found!\n\n"},
    {"plural warnings singular error", 3, 1, 6, true, "3 warnings, 1 error were found!\n\n"},
    {"warnings only", 2, 0, 6, true, "2 warnings, 0 errors were found!\n\n"},
    {"errors at the limit are all shown", 0, 6, 6, true, "0 warnings, 6 errors were found!\n\n"},
    {"seven errors over the limit", 0, 7, 6, true,
     "0 warnings, 7 errors were found! Not all warnings/errors were shown.\n\n"},
    {"warnings hidden", 1, 0, 6, false, "1 warning, 0 errors were found! Not all warnings/errors were shown.\n\n"},
};
// clang-format on

TEST_F(SummaryTest, ErrorSummaryForms) {
    for (const SummaryCase& c : kSummaryCases) {
        SCOPED_TRACE(c.name);
        // The comparison below is exact and leaves no room for text of the previous row, so the
        // capture is set up anew for each one.
        captureDiagnostics(CharEncoding::Ascii, NewlineLf);
        doc->warningCount = c.warnings;
        doc->errorCount = c.errors;
        setInt(OptionId::ShowErrors, c.showErrors);
        setInt(OptionId::ShowWarnings, c.showWarnings);
        printErrorSummary(*doc);
        EXPECT_EQ(reports(), c.expected);
    }
}

// Gives the printers something to say before calling them, so that the empty result is owed to
// Quiet. The three masks cover each bit that kAdviceCases uses.
TEST_F(SummaryTest, QuietSilencesEveryText) {
    setInt(OptionId::Quiet, 1);
    doc->errorCount = 2;
    doc->charAdvice = 0x7F;
    // This mask holds 16 and 32 together, a pair that drops the frames paragraph, but its bit 1
    // would still bring the alt paragraph if Quiet were off.
    doc->accessAdvice = 0x3F;
    doc->layoutAdvice = 0x1F;
    doc->formAdvice = true;
    printErrorSummary(*doc);
    printNeedsFixing(*doc);
    printAdvice(*doc);
    printGeneralInfo(*doc);
    printAccessBanner(*doc);
    printTableHeaderAdvice(*doc);
    EXPECT_EQ(reports(), "");
}

// The text is expected although this test sets no error count, so deciding when it is due is left
// to the caller.
TEST_F(SummaryTest, NeedsFixingText) {
    printNeedsFixing(*doc);
    EXPECT_EQ(reports(),
              "This document has errors that must be fixed before\n"
              "using HTML Vorl to generate a cleaned up version.\n\n");
}

TEST_F(SummaryTest, DoctypeInfoNamesTheGivenIdentifierAndTheContent) {
    doc->inputPublicId = duplicateString("-//W3C//DTD HTML 4.01//EN");
    reportDoctypeInfo(*doc);
    const std::string text = reports();
    // A backward search from position 0 can match only at the very start, which makes this a
    // "starts with" check.
    EXPECT_EQ(text.rfind("Info: Doctype given is \"-//W3C//DTD HTML 4.01//EN\"\n", 0), 0u) << text;
    EXPECT_NE(text.find("Info: Document content looks like "), std::string::npos) << text;

    captureDiagnostics(CharEncoding::Ascii, NewlineLf);
    // For XML input the line about the content is dropped. The identifier set above still stands,
    // and the exact comparison shows that nothing follows its line.
    setInt(OptionId::InputXml, 1);
    reportDoctypeInfo(*doc);
    EXPECT_EQ(reports(), "Info: Doctype given is \"-//W3C//DTD HTML 4.01//EN\"\n");
}

// Which paragraphs of the advice appear, identified by a phrase of each, for given bits.
struct AdviceCase {
    const char* name;
    // Bits 1, 4, 8 and 32 each bring a paragraph of their own, while 2 and 64 share the one about
    // codes 128 to 159.
    unsigned charAdvice;
    // Bit order is not paragraph order: the table summary text comes before the alt text, though
    // alt is bit 1. Bit 16 asks for the frames paragraph and bit 32 cancels it, so 32 alone prints
    // nothing.
    unsigned accessAdvice;
    unsigned layoutAdvice;
    bool formAdvice;
    // With 0 the access paragraphs are printed in full; the row with 2 expects only the short
    // pointer to further advice, without the alt paragraph.
    std::uint64_t accessibilityCheck;
    std::vector<const char*> present;  // in this order
    // Searched for in the whole text, wherever the phrases of the present list were found.
    std::vector<const char*> absent;
};

// clang-format off
const AdviceCase kAdviceCases[] = {
    {"nothing", 0, 0, 0, false, 0, {}, {"It is unlikely", "For further advice"}},
    {"vendor codes name the encoding", 1, 0, 0, false, 0,
     {"It is unlikely that vendor-specific", "avoid using the \nspecified character encoding"}, {"128 to 159"}},
    {"codes 128-159", 2, 0, 0, false, 0, {"Character codes 128 to 159", "in the \nspecified encoding and replaced"}, {}},
    {"bad numeric reference uses the same text", 64, 0, 0, false, 0, {"Character codes 128 to 159"}, {}},
    {"utf-8 and utf-16 in order", 4 | 8, 0, 0, false, 0,
     {"Character codes for UTF-8", "Annex D", "Character codes for UTF-16", "Annex C"}, {}},
    {"uri escaping", 32, 0, 0, false, 0, {"URIs must be properly escaped", "escape the URI by your own."}, {}},
    {"forms", 0, 0, 0, true, 0, {"You may need to move one or both of the <form> and </form>\n"}, {}},
    {"missing alt only", 0, 1, 0, false, 0,
     {"The alt attribute should be used", "For further advice on how to make your pages accessible\nsee ",
      "service for checking URLs for accessibility.\n\n"},
     {"Pages designed using frames", "table summary"}},
    {"access paragraphs in their order", 0, 1 | 2 | 4 | 8, 0, false, 0,
     {"The table summary attribute", "The alt attribute", "Use client-side image maps",
      "For hypertext links defined using a client-side image map"},
     {}},
    {"frameset without noframes", 0, 16, 0, false, 0, {"Pages designed using frames presents problems"}, {}},
    {"frameset with noframes", 0, 16 | 32, 0, false, 0, {}, {"Pages designed using frames", "For further advice"}},
    {"noframes alone", 0, 32, 0, false, 0, {}, {"Pages designed using frames", "For further advice"}},
    {"checks on give the short form", 0, 1, 0, false, 2,
     {"For further advice on how to make your pages accessible, see\n", "You may also want to try \"",
      "service for checking URLs for accessibility.\n\n"},
     {"The alt attribute"}},
    {"layout paragraphs in their order", 0, 0, 1 | 2 | 4 | 8 | 16, false, 0,
     {"<LAYER>", "<SPACER>", "<FONT>", "<NOBR>", "page and link colors\n"}, {}},
    {"sections in their order", 2, 1, 8, true, 0, {"128 to 159", "<form>", "The alt attribute", "<FONT>"}, {}},
};
// clang-format on

TEST_F(SummaryTest, AdviceParagraphsFollowTheBits) {
    for (const AdviceCase& c : kAdviceCases) {
        SCOPED_TRACE(c.name);
        captureDiagnostics(CharEncoding::Ascii, NewlineLf);
        doc->charAdvice = c.charAdvice;
        doc->accessAdvice = c.accessAdvice;
        doc->layoutAdvice = c.layoutAdvice;
        doc->formAdvice = c.formAdvice;
        setInt(OptionId::AccessibilityCheck, c.accessibilityCheck);
        printAdvice(*doc);
        const std::string text = reports();
        // Each search begins where the previous phrase was found, so phrases that are all there
        // but in the wrong order fail too.
        std::size_t at = 0;
        for (const char* phrase : c.present) {
            std::size_t found = text.find(phrase, at);
            // A missing phrase ends the whole test, not just this row, because later searches
            // would start from a meaningless position. The trace names the row.
            ASSERT_NE(found, std::string::npos) << "missing or out of order: " << phrase << "\n" << text;
            at = found;
        }
        for (const char* phrase : c.absent)
            EXPECT_EQ(text.find(phrase), std::string::npos) << phrase << "\n" << text;
    }
}

// Two encodings get a readable name, ibm858 and latin0 appear under their option name, and utf8
// falls back to "specified", the word that kAdviceCases expects without choosing an encoding.
TEST_F(SummaryTest, EncodingWordFollowsCharEncoding) {
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {"win1252", "Windows-1252"}, {"mac", "MacRoman"}, {"ibm858", "ibm858"},
        {"latin0", "latin0"},        {"utf8", "specified"},
    };
    // clang-format on
    for (const auto& [encoding, word] : cases) {
        SCOPED_TRACE(encoding);
        captureDiagnostics(CharEncoding::Ascii, NewlineLf);
        setEncodingByName(*doc, encoding);
        doc->charAdvice = 1;
        printAdvice(*doc);
        EXPECT_NE(reports().find(std::string("avoid using the \n") + word + " character encoding"),
                  std::string::npos);
    }
}

TEST_F(SummaryTest, GeneralInformationIsFourLines) {
    printGeneralInfo(*doc);
    const std::string text = reports();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
    // The first line has no line feed before it and is checked at position 0. The three below are
    // searched with a leading line feed, which ties each phrase to the start of a line.
    EXPECT_EQ(text.rfind("To learn more about HTML Vorl see ", 0), 0u);
    EXPECT_NE(text.find("\nPlease send bug reports to "), std::string::npos);
    EXPECT_NE(text.find("\nHTML and CSS specifications are available from "), std::string::npos);
    EXPECT_NE(text.find("\nLobby your company to join W3C, see "), std::string::npos);
}

TEST_F(SummaryTest, AccessibilityTexts) {
    printAccessBanner(*doc);
    EXPECT_EQ(reports(), "\nAccessibility Checks: Version 0.1\n\n");
    // The next text is checked from position 0, so the banner must not stand before it.
    captureDiagnostics(CharEncoding::Ascii, NewlineLf);
    printTableHeaderAdvice(*doc);
    const std::string text = reports();
    EXPECT_EQ(text.rfind(" \n      - First, search left", 0), 0u);
    EXPECT_NE(
        text.find("        TD cells that set the axis attribute are also treated as header cells.\n \n"),
        std::string::npos);
}

}  // namespace
}  // namespace vorl
