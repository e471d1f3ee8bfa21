/*
 * Checks the table of document types and the choice of an HTML version that rests on it. The table
 * tests compare rows, order of preference and identifier look-ups with values written out here.
 * The VersionChoice tests attach their own scanner to a document, set its version mask and the
 * output options, and ask bestVersion for the outcome. The mask holds the versions that still fit
 * the markup: narrowVersions takes bits out of it, and bestVersion picks one of those left, or 0
 * when none will do.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "lib/dict/entities.h"
#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/scan/scanner.h"

namespace vorl {
namespace {

TEST(DoctypeTable, RowsAndTerminator) {
    const DoctypeDef* rows = doctypeTable();
    // kDoctypeCount leaves out the closing row, so the loop covers the real rows and
    // rows[kDoctypeCount] is still a valid element.
    for (int i = 0; i < kDoctypeCount; ++i) {
        // A row stands for one version, so its mask must have exactly one bit set; a row with two
        // bits could not be matched to a single version.
        EXPECT_EQ(std::popcount(rows[i].version), 1) << i;
        EXPECT_NE(rows[i].displayName, nullptr) << i;
        EXPECT_NE(rows[i].publicId, nullptr) << i;
        // Only the HTML 2.0 and 3.2 rows go without a system identifier, and the comparison fails
        // in both directions: a missing one elsewhere, or one present on those two.
        EXPECT_EQ(rows[i].systemId == nullptr, (rows[i].version & (VersionHtml20 | VersionHtml32)) != 0) << i;
    }
    const DoctypeDef& end = rows[kDoctypeCount];
    EXPECT_EQ(end.preference, 0u);
    EXPECT_EQ(end.version, 0u);
    EXPECT_EQ(end.displayName, nullptr);
    EXPECT_EQ(end.publicId, nullptr);
    EXPECT_EQ(end.systemId, nullptr);
}

// Lowest preference first, earlier row first among equals, one entry per version.
TEST(DoctypeTable, OrderOfChoice) {
    std::vector<int> order(kDoctypeCount);
    for (int i = 0; i < kDoctypeCount; ++i) order[i] = i;
    const DoctypeDef* rows = doctypeTable();
    // The sort works on row indices and must be stable, because rows with equal preference have to
    // keep their table order.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return rows[a].preference < rows[b].preference; });
    std::vector<VersionMask> chosen;
    // Several rows can share a version, as the two HTML 3.2 public identifiers further down do, so
    // only the first row met for a version counts.
    for (int i : order)
        if (std::find(chosen.begin(), chosen.end(), rows[i].version) == chosen.end())
            chosen.push_back(rows[i].version);
    EXPECT_EQ(chosen, (std::vector<VersionMask>{
                          VersionHtml32, VersionHtml20, VersionHtml401Strict, VersionHtml401Frameset,
                          VersionHtml401Transitional, VersionHtml40Strict, VersionHtml40Frameset,
                          VersionHtml40Transitional, VersionXhtml10Strict, VersionXhtml10Frameset,
                          VersionXhtml10Transitional, VersionXhtml11, VersionXhtmlBasic}));
}

// One look-up by version with the three texts it must give. A null pointer means that no text is
// expected, which is normal for the system identifier of HTML 2.0 and 3.2.
struct IdCase {
    VersionMask version;
    const char* displayName;
    const char* publicId;
    const char* systemId;
};
// clang-format off
const IdCase kIds[] = {
    {VersionHtml20, "HTML 2.0", "-//IETF//DTD HTML 2.0//EN", nullptr},
    {VersionHtml32, "HTML 3.2", "-//W3C//DTD HTML 3.2//EN", nullptr},
    {VersionHtml40Strict, "HTML 4.0 Strict", "-//W3C//DTD HTML 4.0//EN",
     "http://www.w3.org/TR/1998/REC-html40-19980424/strict.dtd"},
    {VersionHtml40Transitional, "HTML 4.0 Transitional", "-//W3C//DTD HTML 4.0 Transitional//EN",
     "http://www.w3.org/TR/1998/REC-html40-19980424/loose.dtd"},
    {VersionHtml401Strict, "HTML 4.01 Strict", "-//W3C//DTD HTML 4.01//EN", "http://www.w3.org/TR/html4/strict.dtd"},
    {VersionHtml401Frameset, "HTML 4.01 Frameset", "-//W3C//DTD HTML 4.01 Frameset//EN",
     "http://www.w3.org/TR/html4/frameset.dtd"},
    {VersionXhtml10Transitional, "XHTML 1.0 Transitional", "-//W3C//DTD XHTML 1.0 Transitional//EN",
     "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd"},
    {VersionXhtml11, "XHTML 1.1", "-//W3C//DTD XHTML 1.1//EN", "http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd"},
    {VersionXhtmlBasic, "XHTML Basic 1.0", "-//W3C//DTD XHTML Basic 1.0//EN",
     "http://www.w3.org/TR/xhtml-basic/xhtml-basic10.dtd"},
    // Not a single known version: nothing.
    {0, nullptr, nullptr, nullptr},
    {VersionHtml20 | VersionHtml32, nullptr, nullptr, nullptr},
    {VersionProprietary2, nullptr, nullptr, nullptr},
    {VersionXml, nullptr, nullptr, nullptr},
};
// clang-format on

auto orNone = [](const char* s) { return s ? std::string(s) : std::string("(none)"); };

TEST(DoctypeTable, IdentifiersForVersion) {
    for (const IdCase& c : kIds) {
        // orNone turns null into a printable text, since building a std::string from a null
        // pointer is undefined and EXPECT_EQ on bare char pointers would compare addresses.
        EXPECT_EQ(orNone(displayNameFor(c.version)), orNone(c.displayName)) << std::hex << c.version;
        EXPECT_EQ(orNone(publicIdFor(c.version)), orNone(c.publicId)) << std::hex << c.version;
        EXPECT_EQ(orNone(systemIdFor(c.version)), orNone(c.systemId)) << std::hex << c.version;
    }
}

// Letter case is ignored but the rest must match in full: "-//w3c//dtd html 4.01//en" is found,
// while the same identifier with one trailing blank gives 0. Null and the empty text also give 0.
// Older identifiers such as the HTML 3.2 draft lead to the same version as the main one.
TEST(DoctypeTable, VersionForPublicId) {
    struct Case {
        const char* publicId;
        VersionMask version;
    };
    // clang-format off
    const Case cases[] = {
        {"-//W3C//DTD HTML 4.01//EN", VersionHtml401Strict},
        {"-//w3c//dtd html 4.01//en", VersionHtml401Strict},
        {"-//IETF//DTD HTML//EN", VersionHtml20},
        {"-//W3C//DTD HTML 3.2 Draft//EN", VersionHtml32},
        {"-//W3C//DTD XHTML 1.0 FRAMESET//EN", VersionXhtml10Frameset},
        {"-//W3C//DTD HTML 4.01//EN ", 0},
        {"-//W3C//DTD HTML 4.02//EN", 0},
        {"", 0},
        {nullptr, 0},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(versionForPublicId(c.publicId), c.version) << orNone(c.publicId);
}

// Gives each test a document whose scanner the test can set by hand, without parsing anything.
class VersionChoice : public testing::Test {
  protected:
    void SetUp() override {
        doc = createDocument();
        doc->scanner = &scanner;
        // The evidence pointer is set as well as the scanner pointer; here both name the same
        // object, so a test has one mask to set and to read back.
        doc->versionEvidence = &scanner;
    }
    void TearDown() override {
        // The scanner is a member of the fixture, not allocated for the document, so both pointers
        // are cleared before releaseDocument can follow them.
        doc->scanner = nullptr;
        doc->versionEvidence = nullptr;
        releaseDocument(doc);
    }
    Document* doc = nullptr;
    Scanner scanner;
};

// One row of inputs for bestVersion and the version it must return. "declared 4.01" shows that a
// declaration steers the choice without fixing it: HTML 4.01 Transitional is declared, yet Strict
// comes back because it is preferred among the HTML 4 versions still in the mask.
struct BestCase {
    const char* name;
    // Versions still possible, as scanner.versions would hold them after a parse.
    VersionMask running;
    bool outputXml;
    // Wins over outputXml and xhtmlSeen: mask 0x06D8 gives XHTML 1.0 Frameset with either of those
    // alone, but HTML 4.01 Frameset once this is set too.
    bool outputHtml;
    bool xhtmlSeen;
    // Strict and loose both rule out versions before HTML 4, so the full HTML mask gives 4.01
    // Strict instead of 3.2, and a mask with only 3.2 and the proprietary bits gives 0. User mode
    // has no such effect.
    int doctypeMode;
    // 0 when the document declared no version.
    VersionMask declared;
    // 0 when no version fits, as for HTML 2.0 alone with XML output.
    VersionMask expected;
};
// clang-format off
const BestCase kBest[] = {
    {"all html", VersionsAllHtml, false, false, false, DoctypeAuto, 0, VersionHtml32},
    {"from html 4.0", VersionsFromHtml40, false, false, false, DoctypeAuto, 0, VersionHtml401Strict},
    {"loose 4.0 to 1.0", 0x06D8, false, false, false, DoctypeAuto, 0, VersionHtml401Frameset},
    {"loose as xml", 0x06D8, true, false, false, DoctypeAuto, 0, VersionXhtml10Frameset},
    {"loose with xhtml seen", 0x06D8, false, false, true, DoctypeAuto, 0, VersionXhtml10Frameset},
    {"output html beats xhtml evidence", 0x06D8, true, true, true, DoctypeAuto, 0, VersionHtml401Frameset},
    {"transitional only", 0x0248, false, false, false, DoctypeAuto, 0, VersionHtml401Transitional},
    {"html 2.0 only", VersionHtml20, false, false, false, DoctypeAuto, 0, VersionHtml20},
    {"html 2.0 only as xml", VersionHtml20, true, false, false, DoctypeAuto, 0, 0},
    {"strict mode", VersionsAllHtml, false, false, false, DoctypeStrict, 0, VersionHtml401Strict},
    {"loose mode", VersionsAllHtml, false, false, false, DoctypeLoose, 0, VersionHtml401Strict},
    {"user mode is not html4", VersionsAllHtml, false, false, false, DoctypeUser, 0, VersionHtml32},
    {"declared 4.01", VersionsAllHtml, false, false, false, DoctypeAuto, VersionHtml401Transitional,
     VersionHtml401Strict},
    {"declared 3.2", VersionsAllHtml, false, false, false, DoctypeAuto, VersionHtml32, VersionHtml32},
    {"strict mode, only 3.2 left", VersionHtml32 | VersionsProprietary, false, false, false, DoctypeStrict, 0, 0},
    {"xhtml 1.1 and basic", VersionXhtml11 | VersionXhtmlBasic, true, false, false, DoctypeAuto, 0,
     VersionXhtml11},
    {"basic only", VersionXhtmlBasic | VersionsProprietary, true, false, false, DoctypeStrict, 0,
     VersionXhtmlBasic},
    {"proprietary only", VersionsProprietary, false, false, false, DoctypeAuto, 0, 0},
    {"nothing left", 0, false, false, false, DoctypeAuto, 0, 0},
};
// clang-format on

TEST_F(VersionChoice, BestVersion) {
    for (const BestCase& c : kBest) {
        // The document and scanner are shared by all rows, so each of the six inputs is written
        // again every time; one left out would keep its value from the row before.
        storeOptionInt(*doc, OptionId::OutputXml, c.outputXml);
        storeOptionInt(*doc, OptionId::OutputHtml, c.outputHtml);
        storeOptionInt(*doc, OptionId::DoctypeMode, std::uint64_t(c.doctypeMode));
        scanner.versions = c.running;
        scanner.xhtmlSeen = c.xhtmlSeen;
        scanner.declaredVersion = c.declared;
        EXPECT_EQ(bestVersion(*doc), c.expected) << c.name;
    }
}

// Before any parse there is no running mask: the choice is the one for a fresh mask.
TEST_F(VersionChoice, BestVersionWithoutScanner) {
    doc->scanner = nullptr;
    doc->versionEvidence = nullptr;
    // The same answer as the "all html" row of kBest, where HTML 3.2 has the lowest preference
    // value.
    EXPECT_EQ(bestVersion(*doc), VersionHtml32);
    narrowVersions(*doc, VersionHtml20);  // nothing to narrow, nothing happens
}

TEST_F(VersionChoice, NarrowingKeepsProprietaryBits) {
    // The starting mask is the one a new Scanner has, which must already contain HTML 4.01 Strict
    // and the proprietary bits for this result.
    narrowVersions(*doc, VersionHtml401Strict);
    EXPECT_EQ(scanner.versions, VersionHtml401Strict | VersionsProprietary);
    // Takes away the one standard version left. The proprietary bits stay although the argument
    // does not name them.
    narrowVersions(*doc, VersionsAllW3c & ~VersionHtml401Strict);
    EXPECT_EQ(scanner.versions, VersionsProprietary);
    // VersionXml is added to show that narrowing drops it: it is neither a frameset version nor a
    // proprietary bit.
    scanner.versions = VersionsAllHtml | VersionXml;
    narrowVersions(*doc, VersionsFrameset);
    EXPECT_EQ(scanner.versions, VersionsFrameset | VersionsProprietary);
    // Naming a single proprietary bit still keeps the whole proprietary group, and only the
    // frameset versions go.
    narrowVersions(*doc, VersionProprietary2);
    EXPECT_EQ(scanner.versions, VersionsProprietary);
}

}  // namespace
}  // namespace vorl
