/*
 * Checks the built-in tag table, the lookup of tags by name and the tags a document declares for
 * itself. The first tests read rows through tagById or lookupTag with an empty TagState and
 * compare them with literal ids, masks and name sets, so a change to the table has to be matched
 * here. The later ones use the DeclaredTags fixture, where declareTag and dropDeclaredTags change
 * the tagState of a fresh document. They check both the linked list and the lookup by name, as the
 * two must agree after every change. The last tests cover how a node gets its tag and builder from
 * that state.
 */
#include "lib/dict/tags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/scan/node.h"

namespace vorl {
namespace {

// Collects the names of the built-in rows for which hasModel accepts the bits. Ids start at 1, and
// the set makes comparisons independent of table order.
std::set<std::string> namesWith(ContentModel bits) {
    std::set<std::string> names;
    for (int id = 1; id <= kBuiltinTagCount; ++id)
        if (hasModel(tagById(id), bits)) names.insert(tagById(id)->name);
    return names;
}

// Valid ids run from 1 to 119. The values 0, -1 and 120 lie just outside and must give null
// instead of a neighbouring row.
TEST(TagTable, IdsAreAlphabeticalWithNextidLast) {
    EXPECT_EQ(tagById(0), nullptr);
    EXPECT_EQ(tagById(-1), nullptr);
    EXPECT_EQ(tagById(120), nullptr);
    for (int id = 1; id <= kBuiltinTagCount; ++id) {
        const TagDef* row = tagById(id);
        ASSERT_NE(row, nullptr) << id;
        // The id stored in a row equals its position, which is what lets a TagId serve as the
        // index for tagById.
        EXPECT_EQ(int(row->id), id);
        // This link chains declared tags, so a built-in row must leave it null.
        EXPECT_EQ(row->nextDeclared, nullptr) << row->name;
        EXPECT_NE(row->builder, BuilderId::None) << row->name;
        // The last row is left out of the comparison because "nextid" follows "xmp" and would
        // break the alphabetical order.
        if (id > 1 && id < kBuiltinTagCount) {
            EXPECT_LT(std::strcmp(tagById(id - 1)->name, row->name), 0) << row->name;
        }
    }
    EXPECT_STREQ(tagById(1)->name, "a");
    EXPECT_STREQ(tagById(118)->name, "xmp");
    EXPECT_STREQ(tagById(TagId::Nextid)->name, "nextid");
    EXPECT_EQ(int(TagId::P), 79);
    EXPECT_EQ(int(TagId::Table), 104);
}

TEST(TagTable, EveryNameFindsItsOwnRow) {
    // With nothing declared in the state, a hit can only come from the built-in table. Pointers
    // are compared, so the lookup has to return the row itself and not a copy.
    TagState empty;
    for (int id = 1; id <= kBuiltinTagCount; ++id)
        EXPECT_EQ(lookupTag(empty, tagById(id)->name), tagById(id)) << tagById(id)->name;
}

// The rows whose versions lie only in the proprietary bits, and only they, carry no
// attribute list.
TEST(TagTable, ProprietaryRows) {
    const std::set<std::string> expected = {"align",   "bgsound", "blink",   "comment",  "embed",  "ilayer",
                                            "keygen",  "layer",   "marquee", "multicol", "nobr",   "noembed",
                                            "nolayer", "nosave",  "server",  "servlet",  "spacer", "wbr"};
    std::set<std::string> found;
    for (int id = 1; id <= kBuiltinTagCount; ++id) {
        const TagDef* row = tagById(id);
        // A row lands in the found set when it shares no bit with the W3C mask. For example nobr
        // with 0xE000 is found, while p with 0x1FFF is not.
        if ((row->versions & VersionsAllW3c) == 0) {
            found.insert(row->name);
            EXPECT_EQ(row->attributeVersions, nullptr) << row->name;
        } else {
            EXPECT_NE(row->attributeVersions, nullptr) << row->name;
        }
        // Guards against stray bits outside the known HTML versions.
        EXPECT_EQ(row->versions & ~VersionsAllHtml, 0u) << row->name;
    }
    EXPECT_EQ(found, expected);
}

// Bits whose meaning names the exact set of elements that carry them.
struct ModelSetCase {
    const char* bit;
    ContentModel model;
    // The complete membership, not a sample: a row that gains the bit by mistake fails just like
    // one that loses it. An empty set, as for Declared, says that no built-in row may carry the
    // bit.
    std::set<std::string> names;
};
// clang-format off
const ModelSetCase kModelSets[] = {
    {"Structure", ContentModel::Structure, {"html", "head", "body", "frameset"}},
    {"RowGroup", ContentModel::RowGroup, {"thead", "tbody", "tfoot"}},
    {"Cell", ContentModel::Cell, {"td", "th"}},
    {"FormField", ContentModel::FormField, {"select", "textarea", "option", "optgroup"}},
    {"ObjectLike", ContentModel::ObjectLike, {"applet", "object", "servlet"}},
    {"ParamHolder", ContentModel::ParamHolder, {"applet", "object", "servlet"}},
    {"Frames", ContentModel::Frames, {"frame", "frameset", "noframes"}},
    {"Heading", ContentModel::Heading, {"h1", "h2", "h3", "h4", "h5", "h6"}},
    {"ImageLike", ContentModel::ImageLike, {"img", "input", "applet", "object", "embed", "servlet"}},
    {"Mixed", ContentModel::Mixed, {"del", "ins", "noscript", "script", "nolayer", "server"}},
    {"Obsolete", ContentModel::Obsolete, {"dir", "listing", "menu", "plaintext", "xmp"}},
    {"OptionalStart", ContentModel::OptionalStart, {"html", "head", "body"}},
    {"DefListItem", ContentModel::DefListItem, {"dt", "dd"}},
    {"ListItem", ContentModel::ListItem, {"li"}},
    {"NoIndent", ContentModel::NoIndent, {"dd", "dt", "li", "td", "th"}},
    {"Declared", ContentModel::Declared, {}},
    {"OptionalEnd", ContentModel::OptionalEnd,
     {"body", "colgroup", "dd", "dt", "head", "html", "li", "marquee", "optgroup", "option", "p", "tbody",
      "td", "tfoot", "th", "thead", "tr"}},
};
// clang-format on

TEST(TagTable, BitsWithClosedMemberships) {
    for (const ModelSetCase& c : kModelSets) EXPECT_EQ(namesWith(c.model), c.names) << c.bit;
}

struct RowCase {
    const char* name;
    // Kept as a plain number so that renumbering the enum shows up as a failure.
    int id;
    VersionMask versions;
    // The raw sum of the model bits. For example td has 0x48200, which is 0x40000, 0x8000 and
    // 0x200 together, in line with its place in the Cell, NoIndent and OptionalEnd sets above.
    std::uint32_t model;
    BuilderId builder;
    VerifierId verifier;
};
// Rows where a slip is likely: mixed and object-like models, optional ends, proprietary
// versions, builders that differ from what the element's model suggests.
// clang-format off
const RowCase kRows[] = {
    {"address", 4, 0x1FFF, 0x8, BuilderId::Inline, VerifierId::None},
    {"align", 5, 0x4000, 0x8, BuilderId::Block, VerifierId::None},
    {"applet", 6, 0x06DA, 0x11810, BuilderId::Block, VerifierId::None},
    {"area", 7, 0x0FFE, 0x9, BuilderId::Empty, VerifierId::Area},
    {"bgsound", 12, 0x8000, 0x5, BuilderId::Empty, VerifierId::None},
    {"blink", 14, 0xE000, 0x10, BuilderId::Inline, VerifierId::None},
    {"body", 16, 0x1FFF, 0x208002, BuilderId::Body, VerifierId::None},
    {"button", 18, 0x0FFC, 0x10, BuilderId::Block, VerifierId::None},
    {"caption", 19, 0x1FFE, 0x80, BuilderId::Inline, VerifierId::Caption},
    {"colgroup", 24, 0x0FFC, 0x8080, BuilderId::ColGroup, VerifierId::None},
    {"comment", 25, 0x8000, 0x10, BuilderId::Inline, VerifierId::None},
    {"dd", 26, 0x1FFF, 0x48040, BuilderId::Block, VerifierId::None},
    {"del", 27, 0x0FFC, 0x20018, BuilderId::Inline, VerifierId::None},
    {"dir", 29, 0x06DB, 0x80008, BuilderId::List, VerifierId::None},
    {"dt", 32, 0x1FFF, 0x48040, BuilderId::Inline, VerifierId::None},
    {"embed", 34, 0x4000, 0x10011, BuilderId::Empty, VerifierId::None},
    {"form", 37, 0x1FFF, 0x8, BuilderId::Block, VerifierId::Form},
    {"frame", 38, 0x0490, 0x2001, BuilderId::Empty, VerifierId::None},
    {"frameset", 39, 0x0490, 0x2002, BuilderId::FrameSet, VerifierId::None},
    {"h6", 45, 0x1FFF, 0x4008, BuilderId::Inline, VerifierId::None},
    {"head", 46, 0x1FFF, 0x208002, BuilderId::Head, VerifierId::None},
    {"html", 48, 0x1FFF, 0x208002, BuilderId::Html, VerifierId::Html},
    {"iframe", 50, 0x06D8, 0x10, BuilderId::Block, VerifierId::None},
    {"img", 52, 0x1FFF, 0x10011, BuilderId::Empty, VerifierId::Img},
    {"ins", 54, 0x0FFC, 0x20018, BuilderId::Inline, VerifierId::None},
    {"isindex", 55, 0x06DB, 0x9, BuilderId::Empty, VerifierId::None},
    {"li", 61, 0x1FFF, 0x48020, BuilderId::Block, VerifierId::None},
    {"link", 62, 0x1FFF, 0x5, BuilderId::Empty, VerifierId::Link},
    {"listing", 63, 0x0003, 0x80008, BuilderId::Pre, VerifierId::None},
    {"map", 64, 0x0FFE, 0x10, BuilderId::Block, VerifierId::None},
    {"marquee", 65, 0x8000, 0x8010, BuilderId::Inline, VerifierId::None},
    {"meta", 67, 0x1FFF, 0x5, BuilderId::Empty, VerifierId::Meta},
    {"nobr", 69, 0xE000, 0x10, BuilderId::Inline, VerifierId::None},
    {"noframes", 71, 0x06D8, 0x2008, BuilderId::NoFrames, VerifierId::None},
    {"nolayer", 72, 0x4000, 0x20018, BuilderId::Block, VerifierId::None},
    {"noscript", 74, 0x0FFC, 0x20018, BuilderId::Block, VerifierId::None},
    {"object", 75, 0x1FFC, 0x11814, BuilderId::Block, VerifierId::None},
    {"optgroup", 77, 0x0FFC, 0x8400, BuilderId::OptGroup, VerifierId::None},
    {"option", 78, 0x1FFF, 0x8400, BuilderId::FieldText, VerifierId::None},
    {"p", 79, 0x1FFF, 0x8008, BuilderId::Inline, VerifierId::None},
    {"param", 80, 0x1FFE, 0x11, BuilderId::Empty, VerifierId::None},
    {"rtc", 88, 0x0800, 0x10, BuilderId::Inline, VerifierId::None},
    {"s", 90, 0x06D8, 0x10, BuilderId::Inline, VerifierId::None},
    {"script", 92, 0x0FFE, 0x2001C, BuilderId::RawText, VerifierId::Script},
    {"select", 93, 0x1FFF, 0x410, BuilderId::Select, VerifierId::None},
    {"server", 94, 0x4000, 0x2001C, BuilderId::RawText, VerifierId::None},
    {"servlet", 95, 0x2000, 0x11810, BuilderId::Block, VerifierId::None},
    {"style", 101, 0x0FFE, 0x4, BuilderId::RawText, VerifierId::Style},
    {"table", 104, 0x1FFE, 0x8, BuilderId::Table, VerifierId::Table},
    {"tbody", 105, 0x0FFC, 0x8180, BuilderId::RowGroup, VerifierId::None},
    {"td", 106, 0x1FFE, 0x48200, BuilderId::Block, VerifierId::None},
    {"textarea", 107, 0x1FFF, 0x410, BuilderId::FieldText, VerifierId::None},
    {"title", 111, 0x1FFF, 0x4, BuilderId::Title, VerifierId::None},
    {"tr", 112, 0x1FFE, 0x8080, BuilderId::Row, VerifierId::None},
    {"wbr", 117, 0xE000, 0x11, BuilderId::Empty, VerifierId::None},
    {"xmp", 118, 0x0003, 0x80008, BuilderId::Pre, VerifierId::None},
    {"nextid", 119, 0x0001, 0x5, BuilderId::Empty, VerifierId::None},
};
// clang-format on

class TagRow : public testing::TestWithParam<RowCase> {};
// Finds the row by name and then checks its id, so one case covers the lookup and the table entry.
// The assertion on null ends the test before the row is read.
TEST_P(TagRow, MatchesTheTable) {
    const RowCase& c = GetParam();
    TagState empty;
    const TagDef* row = lookupTag(empty, c.name);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(int(row->id), c.id);
    EXPECT_EQ(row->versions, c.versions);
    EXPECT_EQ(modelBits(row->model), c.model);
    EXPECT_EQ(row->builder, c.builder);
    EXPECT_EQ(row->verifier, c.verifier);
}
// The element name serves as the test name. GoogleTest needs such names to be unique and made of
// letters, digits or underscores, so a name may be listed only once in kRows.
INSTANTIATE_TEST_SUITE_P(TagTable, TagRow, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<RowCase>& i) { return std::string(i.param.name); });

// Walks the whole table and not just kRows, so a verifier set by mistake on an element missing
// from that list is noticed too.
TEST(TagTable, OnlyTenRowsHaveVerifiers) {
    std::set<std::string> verified;
    for (int id = 1; id <= kBuiltinTagCount; ++id)
        if (tagById(id)->verifier != VerifierId::None) verified.insert(tagById(id)->name);
    EXPECT_EQ(verified, (std::set<std::string>{"area", "caption", "form", "html", "img", "link", "meta",
                                               "script", "style", "table"}));
}

// The misses are close to real names: other case, one letter short or long, a blank on either
// side. "\xff" is a byte that is negative where char is signed, and the lookup must still reach a
// valid bucket for it. A null name is a miss as well.
TEST(TagLookup, ExactCaseSensitiveNames) {
    TagState empty;
    const char* misses[] = {"P",  "Table", "TABLE", "",     "tabl",      "tables",
                            "p ", " p",    "h7",    "\xff", "nextid\x01"};
    for (const char* name : misses) EXPECT_EQ(lookupTag(empty, name), nullptr) << name;
    EXPECT_EQ(lookupTag(empty, nullptr), nullptr);
    EXPECT_EQ(lookupTag(empty, "p"), tagById(79));
}

// The bucket function is shared with the attribute dictionary: bytes count as signed
// and the sum wraps at 32 bits before it is reduced to 178 buckets.
TEST(TagLookup, NameHash) {
    EXPECT_EQ(nameHash(""), 0u);
    EXPECT_EQ(nameHash("a"), 97u);
    // Worked out: 97 * 31 + 98 is 3105, and 3105 % 178 is 79.
    EXPECT_EQ(nameHash("ab"), (97u * 31 + 98) % 178);
    // Taken as signed, the byte is -1 and becomes 0xFFFFFFFF, which gives bucket 133. Read as
    // unsigned it would be 255 and give bucket 77.
    EXPECT_EQ(nameHash("\xff"), 0xFFFFFFFFu % 178);
    // Recomputes the expected value in 32 bits and reduces it once at the end. Reducing at each
    // step would give other buckets as soon as the sum has wrapped, because 2^32 is not a multiple
    // of 178. Ten letters are already enough to wrap.
    std::uint32_t h = 0;
    for (char c : std::string("blockquote")) h = h * 31 + std::uint32_t(c);
    EXPECT_EQ(nameHash("blockquote"), h % 178);
    std::string longName(64, 'z');
    h = 0;
    for (char c : longName) h = h * 31 + std::uint32_t(c);
    EXPECT_EQ(nameHash(longName.c_str()), h % 178);
}

// Gives each test its own document, so tags declared in one test cannot be seen in another. The
// helpers read the tag state directly: find goes by name, namesOf by kind and declaredCount by the
// bare links.
class DeclaredTags : public testing::Test {
  protected:
    void SetUp() override { doc = createDocument(); }
    void TearDown() override { releaseDocument(doc); }

    const TagDef* find(const char* name) { return lookupTag(doc->tagState, name); }
    std::vector<std::string> namesOf(UserTagKind kind) {
        std::vector<std::string> names;
        // The position starts at the list head and followingDeclaredTag moves it on, returning
        // null when no further tag of the kind is left. The loop relies on that movement to end.
        const TagDef* it = doc->tagState.declaredTags;
        while (const char* name = followingDeclaredTag(*doc, kind, it)) names.push_back(name);
        return names;
    }
    int declaredCount() {
        // Counts entries whatever their kind, so a tag listed under two kinds still counts once.
        int n = 0;
        for (const TagDef* t = doc->tagState.declaredTags; t; t = t->nextDeclared) ++n;
        return n;
    }

    Document* doc = nullptr;
};

// The four models share 0x140000, and the low bits come from the kind: 0x1 for empty, 0x10 for
// inline, 0x8 for block and pre. The empty kind has no builder of its own and uses the Block one.
TEST_F(DeclaredTags, EachKindGetsItsRow) {
    struct KindCase {
        UserTagKind kind;
        const char* name;
        std::uint32_t model;
        BuilderId builder;
    };
    // clang-format off
    const KindCase cases[] = {
        {UserTagKind::Empty, "e1", 0x140001, BuilderId::Block},
        {UserTagKind::Inline, "i1", 0x140010, BuilderId::Inline},
        {UserTagKind::Block, "b1", 0x140008, BuilderId::Block},
        {UserTagKind::Pre, "p1", 0x140008, BuilderId::Pre},
    };
    // clang-format on
    for (const KindCase& c : cases) declareTag(*doc, c.kind, c.name);
    // Checking starts only after the four are declared, so each lookup has to pick its row from
    // among the others.
    for (const KindCase& c : cases) {
        const TagDef* tag = find(c.name);
        ASSERT_NE(tag, nullptr) << c.name;
        // Declared tags share this id, so only the name or the row pointer tells them apart.
        EXPECT_EQ(tag->id, TagId::Unknown);
        EXPECT_STREQ(tag->name, c.name);
        EXPECT_EQ(tag->versions, VersionsProprietary);
        EXPECT_EQ(modelBits(tag->model), c.model) << c.name;
        EXPECT_EQ(tag->builder, c.builder) << c.name;
        EXPECT_EQ(tag->verifier, VerifierId::None);
        EXPECT_EQ(tag->attributeVersions, nullptr);
    }
    // Each belongs to its own kind only: an empty tag is built by buildBlock but has no
    // Block bit, and a pre tag has the Block bit but another builder.
    EXPECT_EQ(namesOf(UserTagKind::Empty), std::vector<std::string>{"e1"});
    EXPECT_EQ(namesOf(UserTagKind::Inline), std::vector<std::string>{"i1"});
    EXPECT_EQ(namesOf(UserTagKind::Block), std::vector<std::string>{"b1"});
    EXPECT_EQ(namesOf(UserTagKind::Pre), std::vector<std::string>{"p1"});
}

// Declaring a built-in name is silently ignored: the list stays empty and the lookup still returns
// the table row. The direct call to registerUserTag shows that the rule also holds beneath
// declareTag.
TEST_F(DeclaredTags, BuiltInTagsCannotBeRedefined) {
    declareTag(*doc, UserTagKind::Block, "p");
    declareTag(*doc, UserTagKind::Empty, "table");
    registerUserTag(doc->tagState, "nextid", VersionXml, ContentModel::Inline, BuilderId::Pre,
                    VerifierId::Html);
    EXPECT_EQ(doc->tagState.declaredTags, nullptr);
    const TagDef* p = find("p");
    EXPECT_EQ(p, tagById(TagId::P));
    // The same bits as the p row in kRows, so the Block kind and its extra bits were not mixed in.
    EXPECT_EQ(modelBits(p->model), 0x8008u);
    EXPECT_EQ(p->builder, BuilderId::Inline);
    EXPECT_EQ(find("nextid")->versions, VersionHtml20);
}

// The second call finds the existing entry and adds to it: 0x140010 or-ed with 0x140008 gives
// 0x140018. Bits accumulate, but the builder is replaced by that of the later kind. The single
// entry then appears under both kinds.
TEST_F(DeclaredTags, SecondKindAddsItsBitsAndBuilder) {
    declareTag(*doc, UserTagKind::Inline, "foo");
    declareTag(*doc, UserTagKind::Block, "foo");
    ASSERT_EQ(declaredCount(), 1);
    const TagDef* foo = find("foo");
    EXPECT_EQ(modelBits(foo->model), 0x140018u);
    EXPECT_EQ(foo->builder, BuilderId::Block);
    EXPECT_EQ(namesOf(UserTagKind::Inline), std::vector<std::string>{"foo"});
    EXPECT_EQ(namesOf(UserTagKind::Block), std::vector<std::string>{"foo"});

    // Dropping either kind removes the shared entry.
    dropDeclaredTags(*doc, UserTagKind::Inline);
    EXPECT_EQ(find("foo"), nullptr);
    EXPECT_EQ(declaredCount(), 0);
}

// New entries go to the front of the list. The second "foo" matches an existing entry, so it
// neither adds a fourth one nor moves the old one forward.
TEST_F(DeclaredTags, NamesAreCaseSensitiveAndNewestFirst) {
    declareTag(*doc, UserTagKind::Inline, "foo");
    declareTag(*doc, UserTagKind::Inline, "Foo");
    declareTag(*doc, UserTagKind::Inline, "FOO");
    declareTag(*doc, UserTagKind::Inline, "foo");
    EXPECT_EQ(namesOf(UserTagKind::Inline), (std::vector<std::string>{"FOO", "Foo", "foo"}));
    EXPECT_NE(find("foo"), find("Foo"));
    EXPECT_EQ(find("fOo"), nullptr);
}

TEST_F(DeclaredTags, DropOneKindKeepsTheOthersInOrder) {
    declareTag(*doc, UserTagKind::Block, "b1");
    declareTag(*doc, UserTagKind::Inline, "i1");
    declareTag(*doc, UserTagKind::Pre, "p1");
    declareTag(*doc, UserTagKind::Inline, "i2");
    declareTag(*doc, UserTagKind::Empty, "e1");
    declareTag(*doc, UserTagKind::Block, "b2");

    // The list now reads b2, e1, i2, p1, i1, b1. Both inline entries sit between others, so their
    // removal has to relink the neighbours on either side.
    dropDeclaredTags(*doc, UserTagKind::Inline);
    EXPECT_EQ(find("i1"), nullptr);
    EXPECT_EQ(find("i2"), nullptr);
    std::vector<std::string> left;
    for (const TagDef* t = doc->tagState.declaredTags; t; t = t->nextDeclared) left.push_back(t->name);
    EXPECT_EQ(left, (std::vector<std::string>{"b2", "e1", "p1", "b1"}));

    // Pre tags also carry the Block bit, so this drop must tell the kinds apart by builder as
    // well. The block tags b1 and b2 have to survive it.
    dropDeclaredTags(*doc, UserTagKind::Pre);
    EXPECT_EQ(find("p1"), nullptr);
    ASSERT_NE(find("b1"), nullptr);
    EXPECT_EQ(namesOf(UserTagKind::Block), (std::vector<std::string>{"b2", "b1"}));

    // A name declared again after a drop is a fresh entry with only the new kind's bits.
    declareTag(*doc, UserTagKind::Empty, "i1");
    // Had the dropped entry still been there, its bits would have been added and the result would
    // be 0x140011.
    EXPECT_EQ(modelBits(find("i1")->model), 0x140001u);
}

// A value that matches none of the four kinds acts as "drop all". The four tags are declared anew
// in each round because the round before has emptied the list.
TEST_F(DeclaredTags, KindsOtherThanTheFourDropEverything) {
    for (int kind : {0, 3, 16, -1}) {
        declareTag(*doc, UserTagKind::Block, "bx");
        declareTag(*doc, UserTagKind::Inline, "ix");
        declareTag(*doc, UserTagKind::Pre, "px");
        declareTag(*doc, UserTagKind::Empty, "ex");
        dropDeclaredTags(*doc, kind);
        EXPECT_EQ(doc->tagState.declaredTags, nullptr) << kind;
        // An empty list is not enough: a name that could still be looked up would lead to a row
        // that has been dropped.
        for (const char* name : {"bx", "ix", "px", "ex"}) EXPECT_EQ(find(name), nullptr) << kind << name;
    }
}

// An unknown kind is ignored when declaring, unlike in dropDeclaredTags, where it clears the whole
// list.
TEST_F(DeclaredTags, MissingNameOrUnknownKindDeclaresNothing) {
    declareTag(*doc, UserTagKind::Inline, nullptr);
    declareTag(*doc, UserTagKind(3), "odd");
    registerUserTag(doc->tagState, nullptr, VersionsProprietary, ContentModel::Inline, BuilderId::Inline,
                    VerifierId::None);
    EXPECT_EQ(doc->tagState.declaredTags, nullptr);
}

// Many names share buckets; every one stays findable, and removal takes the right cell.
TEST_F(DeclaredTags, ManyNamesSharingBuckets) {
    // With 178 buckets, 2000 names come to more than 11 per bucket on average, so chains are
    // certain.
    const int count = 2000;
    for (int i = 0; i < count; ++i) {
        std::string name = "t" + std::to_string(i);
        declareTag(*doc, i % 2 ? UserTagKind::Inline : UserTagKind::Block, name.c_str());
    }
    EXPECT_EQ(declaredCount(), count);
    dropDeclaredTags(*doc, UserTagKind::Inline);
    for (int i = 0; i < count; ++i) {
        std::string name = "t" + std::to_string(i);
        const TagDef* tag = find(name.c_str());
        // Odd numbers were declared inline and are gone. Even ones share buckets with them and
        // must still be found, with their own names.
        if (i % 2) {
            EXPECT_EQ(tag, nullptr) << name;
        } else {
            ASSERT_NE(tag, nullptr) << name;
            EXPECT_STREQ(tag->name, name.c_str());
        }
    }
}

// The entry is there as soon as the document exists, without any declaration. Its name is null, so
// code that prints or compares tag names must allow for that. Its model is exactly Block, without
// the extra bits of declared tags.
TEST_F(DeclaredTags, XmlEntry) {
    const TagDef* xml = doc->tagState.xmlTag;
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->id, TagId::Unknown);
    EXPECT_EQ(xml->name, nullptr);
    EXPECT_EQ(xml->versions, VersionXml);
    EXPECT_EQ(xml->model, ContentModel::Block);
    EXPECT_EQ(xml->builder, BuilderId::None);
    EXPECT_EQ(xml->verifier, VerifierId::None);
    EXPECT_EQ(xml->attributeVersions, nullptr);
}

// After the release the pointers are null, and a lookup on that state must still work and simply
// miss.
TEST_F(DeclaredTags, ReleaseFreesEverythingAndZeroes) {
    declareTag(*doc, UserTagKind::Inline, "foo");
    declareTag(*doc, UserTagKind::Pre, "bar");
    releaseTagState(*doc);
    EXPECT_EQ(doc->tagState.xmlTag, nullptr);
    EXPECT_EQ(doc->tagState.declaredTags, nullptr);
    EXPECT_EQ(doc->tagState.lookupCache, nullptr);
    EXPECT_EQ(find("foo"), nullptr);
    initTagState(*doc);  // the document releases it once more on the way out
}

// The tag is reset to null before each new name, so a result left over from the step before cannot
// pass as a fresh one.
TEST_F(DeclaredTags, AssignTag) {
    declareTag(*doc, UserTagKind::Inline, "foo");
    Node node;
    // The names are writable arrays because elementName points to non-const characters.
    char table[] = "table", foo[] = "foo", unknown[] = "blah";

    node.elementName = table;
    EXPECT_TRUE(assignTag(*doc, &node));
    EXPECT_EQ(node.tag, tagById(TagId::Table));

    node.tag = nullptr;
    node.elementName = foo;
    EXPECT_TRUE(assignTag(*doc, &node));
    EXPECT_EQ(node.tag, find("foo"));
    EXPECT_TRUE(isDeclaredTag(&node));

    node.tag = nullptr;
    node.elementName = unknown;
    // A miss returns false and leaves the tag null, so the caller can tell an unknown element from
    // a known one.
    EXPECT_FALSE(assignTag(*doc, &node));
    EXPECT_EQ(node.tag, nullptr);
    EXPECT_TRUE(isDeclaredTag(&node));  // no tag at all counts too

    node.elementName = nullptr;
    EXPECT_FALSE(assignTag(*doc, &node));
    EXPECT_EQ(node.tag, nullptr);

    // In XML every element, even one with a known HTML name, gets the generic entry.
    storeOptionInt(*doc, OptionId::InputXml, 1);
    // The cast gives the list a single element type; a bare nullptr would have a type of its own
    // and the list would not compile.
    for (char* name : {table, unknown, static_cast<char*>(nullptr)}) {
        node.tag = nullptr;
        node.elementName = name;
        EXPECT_TRUE(assignTag(*doc, &node));
        EXPECT_EQ(node.tag, doc->tagState.xmlTag);
        // The XML entry has the id Unknown just like a declared tag, yet it does not count as one,
        // so the id alone cannot decide this.
        EXPECT_FALSE(isDeclaredTag(&node));
    }
    // The node was declared before the name arrays and so outlives them. Clearing the pointer
    // keeps it from referring to an array that is gone.
    node.elementName = nullptr;
}

// The test fills in only the element name, so the builder has to be found through the name.
// Built-in and declared names work alike, while an unknown or null name gives None.
TEST_F(DeclaredTags, BuilderFor) {
    declareTag(*doc, UserTagKind::Pre, "code2");
    struct Case {
        const char* name;
        BuilderId builder;
    };
    const Case cases[] = {{"p", BuilderId::Inline},  {"li", BuilderId::Block},  {"table", BuilderId::Table},
                          {"code2", BuilderId::Pre}, {"nope", BuilderId::None}, {nullptr, BuilderId::None}};
    for (const Case& c : cases) {
        Node node;
        // The cast is needed only because the field is non-const. The names are string literals
        // and must not be written to, and the field is cleared again before the node goes away.
        node.elementName = const_cast<char*>(c.name);
        EXPECT_EQ(builderFor(*doc, &node), c.builder) << (c.name ? c.name : "(none)");
        node.elementName = nullptr;
    }
}

}  // namespace
}  // namespace vorl
