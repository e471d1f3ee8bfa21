/*
 * Pins down the entity table and the three ways of querying it: by name, by the text of a
 * character reference, and by code point together with a version mask. The table tests walk the
 * rows by index, so they fix the order of the blocks as well as their contents. A lookup by name
 * hands back a pointer into that same table, which lets the round trip compare addresses instead
 * of fields. The other tests mostly run through lists of cases and print the failing input beside
 * the mismatch.
 */
#include "lib/dict/entities.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vorl {
namespace {

// Turns a null result into the text (none), so that a miss can be compared and printed like a
// name. Building a std::string straight from a null pointer is undefined, and comparing raw
// pointers would test addresses, not letters.
auto orNone = [](const char* s) { return s ? std::string(s) : std::string("(none)"); };

// Rows 0 to 4 hold the markup characters, 5 to 100 Latin-1, and 101 onwards the entities that came
// with HTML 4.0. Inserting or moving a row breaks this test even if lookups by name still work.
TEST(EntityTable, OrderAndVersionsBySet) {
    const EntityDef* rows = entityTable();
    const char* first[] = {"quot", "amp", "apos", "lt", "gt"};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(rows[i].name, first[i]);
    // 0x11FFC is 0x11FFF without its two lowest bits, so apos lacks just two of the versions that
    // the other four rows have.
    EXPECT_EQ(rows[2].versions, 0x11FFCu);  // apos: from HTML 4.0, and XML
    for (int i : {0, 1, 3, 4}) EXPECT_EQ(rows[i].versions, 0x11FFFu) << rows[i].name;
    // The Latin-1 set, one row per code point from 160 to 255.
    for (int i = 0; i < 96; ++i) {
        // The last pass has i = 95 and checks row 100 against code point 255.
        EXPECT_EQ(rows[5 + i].codePoint, 160u + i) << rows[5 + i].name;
        EXPECT_EQ(rows[5 + i].versions, VersionsAllW3c) << rows[5 + i].name;
    }
    EXPECT_STREQ(rows[5].name, "nbsp");
    EXPECT_STREQ(rows[100].name, "yuml");
    EXPECT_STREQ(rows[101].name, "fnof");
    // This is row 225, since the symbols take up rows 101 to 224.
    EXPECT_STREQ(rows[101 + 124].name, "OElig");  // the special set follows the 124 symbols
    EXPECT_STREQ(rows[kEntityCount - 1].name, "euro");
    for (int i = 101; i < kEntityCount; ++i) {
        EXPECT_EQ(rows[i].versions, VersionsFromHtml40) << rows[i].name;
        EXPECT_GT(rows[i].codePoint, 255u) << rows[i].name;
    }
    // One more row follows the counted ones. Its null name and zero fields close the table, and
    // kEntityCount leaves it out.
    EXPECT_EQ(rows[kEntityCount].name, nullptr);
    EXPECT_EQ(rows[kEntityCount].versions, 0u);
    EXPECT_EQ(rows[kEntityCount].codePoint, 0u);
}

TEST(EntityTable, EveryNameAndCodePointFindsItsRow) {
    const EntityDef* rows = entityTable();
    std::set<std::string> names;
    std::set<std::uint32_t> codePoints;
    for (int i = 0; i < kEntityCount; ++i) {
        // insert sets second to false when the value is already present, so a duplicate fails at
        // its later row.
        EXPECT_TRUE(names.insert(rows[i].name).second) << rows[i].name;
        EXPECT_TRUE(codePoints.insert(rows[i].codePoint).second) << rows[i].name;
        // Compares addresses: the lookup has to return the table's own row, not an equal copy.
        EXPECT_EQ(lookupEntity(rows[i].name), &rows[i]) << rows[i].name;
        // Passing the row's own mask means the version filter cannot hide the name, so the code
        // point alone decides what comes back.
        EXPECT_EQ(orNone(entityNameFor(rows[i].codePoint, rows[i].versions)), rows[i].name);
    }
}

// Names that differ only in case, or that are easily given a neighbour's code point.
struct EntityCase {
    const char* name;
    std::uint32_t codePoint;
};
// clang-format off
const EntityCase kEntities[] = {
    {"Alpha", 0x391},   {"alpha", 0x3B1},   {"Sigma", 0x3A3},  {"sigmaf", 0x3C2},  {"sigma", 0x3C3},
    {"Omega", 0x3A9},   {"omega", 0x3C9},   {"thetasym", 0x3D1}, {"upsih", 0x3D2}, {"piv", 0x3D6},
    {"Prime", 0x2033},  {"prime", 0x2032},  {"lArr", 0x21D0},  {"larr", 0x2190},   {"hArr", 0x21D4},
    {"harr", 0x2194},   {"crarr", 0x21B5},  {"Dagger", 0x2021}, {"dagger", 0x2020}, {"Scaron", 0x160},
    {"scaron", 0x161},  {"OElig", 0x152},   {"oelig", 0x153},  {"Yuml", 0x178},    {"yuml", 0xFF},
    {"AElig", 0xC6},    {"aelig", 0xE6},    {"ETH", 0xD0},     {"eth", 0xF0},      {"THORN", 0xDE},
    {"thorn", 0xFE},    {"szlig", 0xDF},    {"shy", 0xAD},     {"not", 0xAC},      {"sup1", 0xB9},
    {"ordm", 0xBA},     {"times", 0xD7},    {"divide", 0xF7},  {"image", 0x2111},  {"weierp", 0x2118},
    {"real", 0x211C},   {"alefsym", 0x2135}, {"empty", 0x2205}, {"there4", 0x2234}, {"lowast", 0x2217},
    {"lang", 0x2329},   {"rang", 0x232A},   {"loz", 0x25CA},   {"diams", 0x2666},  {"circ", 0x2C6},
    {"tilde", 0x2DC},   {"zwnj", 0x200C},   {"rlm", 0x200F},   {"rsquo", 0x2019},  {"sbquo", 0x201A},
    {"lsaquo", 0x2039}, {"permil", 0x2030}, {"euro", 0x20AC},
};
// clang-format on

TEST(EntityTable, SampleCodePoints) {
    for (const EntityCase& c : kEntities) {
        const EntityDef* row = lookupEntity(c.name);
        // Ends the test at a missing name, because the next line reads through the pointer.
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(row->codePoint, c.codePoint) << c.name;
    }
}

// A name must match exactly and in its own case. Shorter or longer spellings, stray spaces, and
// the ampersand or semicolon of a reference all make it miss.
TEST(EntityLookup, Misses) {
    const char* misses[] = {"ALPHA", "Amp",  "AMP",   "Nbsp", "am",  "ampx",
                            "amp;",  " amp", "apos ", "",     "#38", "&amp"};
    for (const char* name : misses) EXPECT_EQ(lookupEntity(name), nullptr) << name;
    EXPECT_EQ(lookupEntity(static_cast<const char*>(nullptr)), nullptr);
    // The view covers the first three letters of ampersand and has no terminator after them. The
    // lookup must go by the length, or it would search for the longer word.
    EXPECT_EQ(lookupEntity(std::string_view("ampersand").substr(0, 3)), lookupEntity("amp"));
}

struct ReferenceCase {
    const char* text;
    // Decides whether a capital X marks hex, and which mask comes back for an unknown name.
    bool xml;
    // False for an unknown or empty name. A numeric reference counts as found even without digits,
    // and then has code point 0.
    bool found;
    // Digits are read up to the first character that is not one, so &#12a gives 12. Values too big
    // for 32 bits stay at 0xFFFFFFFF: 4294967361 is 2^32 + 65 and would wrap to 65.
    std::uint32_t codePoint;
    // A known name brings the mask of its row, a number VersionsAllW3c. A miss gives VersionXml in
    // XML and VersionsProprietary otherwise.
    VersionMask versions;
};
// clang-format off
const ReferenceCase kReferences[] = {
    {"&#x41", false, true, 0x41, VersionsAllW3c},
    {"&#65", false, true, 0x41, VersionsAllW3c},
    {"&#X41", false, true, 0x41, VersionsAllW3c},
    {"&#X41", true, true, 0, VersionsAllW3c},  // X is no hex marker in XML, and no digit follows
    {"&#x41", true, true, 0x41, VersionsAllW3c},
    {"&#", false, true, 0, VersionsAllW3c},
    {"&#x", false, true, 0, VersionsAllW3c},
    {"&#xfFzz", false, true, 0xFF, VersionsAllW3c},
    {"&#12a", false, true, 12, VersionsAllW3c},
    {"&#-5", false, true, 0, VersionsAllW3c},
    {"&#0065", false, true, 65, VersionsAllW3c},
    {"&#4294967295", false, true, 0xFFFFFFFF, VersionsAllW3c},
    {"&#4294967361", false, true, 0xFFFFFFFF, VersionsAllW3c},  // no wrap round to 'A'
    {"&#x100000041", false, true, 0xFFFFFFFF, VersionsAllW3c},
    {"&#99999999999999999999999", false, true, 0xFFFFFFFF, VersionsAllW3c},
    {"&Alpha", false, true, 0x391, VersionsFromHtml40},
    {"&alpha", false, true, 0x3B1, VersionsFromHtml40},
    {"&amp", true, true, 38, 0x11FFF},
    {"&apos", false, true, 39, 0x11FFC},
    {"&nbsp", false, true, 160, VersionsAllW3c},
    {"&ALPHA", false, false, 0, VersionsProprietary},
    {"&ALPHA", true, false, 0, VersionXml},
    {"&bogus", false, false, 0, VersionsProprietary},
    {"&", false, false, 0, VersionsProprietary},
    {"&", true, false, 0, VersionXml},
};
// clang-format on

TEST(EntityLookup, ParseEntityReference) {
    for (const ReferenceCase& c : kReferences) {
        EntityReference r = parseEntityReference(c.text, c.xml);
        // Texts such as &#X41 occur once for each mode, so the mode is needed to tell which case
        // failed.
        std::string what = std::string(c.text) + (c.xml ? " (xml)" : " (html)");
        EXPECT_EQ(r.found, c.found) << what;
        EXPECT_EQ(r.codePoint, c.codePoint) << what;
        EXPECT_EQ(r.versions, c.versions) << what;
    }
}

TEST(EntityLookup, EntityNameFor) {
    struct Case {
        std::uint32_t codePoint;
        // A mask of zero shares no version with a row, so even the code point of euro yields no
        // name.
        VersionMask versions;
        const char* name;
    };
    // clang-format off
    const Case cases[] = {
        {0x2019, VersionHtml32, nullptr},  // rsquo arrived with HTML 4.0
        {0x2019, VersionHtml401Strict, "rsquo"},
        {0x2019, VersionHtml32 | VersionHtml401Strict, "rsquo"},
        {39, VersionHtml32, nullptr},
        {39, VersionXml, "apos"},
        {38, VersionXml, "amp"},
        {160, VersionHtml20, "nbsp"},
        {160, VersionsProprietary, nullptr},
        {0x3B1, VersionsAllHtml, "alpha"},
        {0x391, VersionsAllHtml, "Alpha"},
        {0x41, VersionsAllHtml, nullptr},
        {0, VersionsAllHtml, nullptr},
        {0x20AC, 0, nullptr},
        {0xFFFFFFFF, VersionsAllHtml, nullptr},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(orNone(entityNameFor(c.codePoint, c.versions)), orNone(c.name)) << std::hex << c.codePoint;
}

}  // namespace
}  // namespace vorl
