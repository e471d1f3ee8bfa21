// The attribute table, the per-element attribute lists, version narrowing, the
// proprietary-attribute rule, repeated attributes, finders and setters, and anchors.
#include "lib/dict/attributes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lib/dict/attribute_lists.h"
#include "lib/dict/checks.h"
#include "lib/dict/style_properties.h"
#include "lib/dict/tags.h"
#include "lib/dict/versions.h"
#include "lib/report/report.h"
#include "tests/dict/attr_fixture.h"
#include "tests/support/case_names.h"

namespace vorl {
namespace {

using testing_support::AttrFixture;
using testing_support::ByLabel;

// Splits at spaces into a set, so order and repeats are lost. Pieces of length zero are skipped:
// "a  b" gives "a" from 0 to 1, nothing from 2 to 2, and "b" from 3 to 4. The long literals below
// can therefore be joined with a space at each seam.
std::set<std::string> words(const std::string& text) {
    std::set<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) out.insert(text.substr(start, end - start));
        // After the last word this is size + 1, which ends the loop.
        start = end + 1;
    }
    return out;
}

// --- The attribute table ------------------------------------------------------------

TEST(AttributeTable, IdsNamesAndLookup) {
    // Walks the table by id and checks that id, name and row lead to one another: the row found by
    // id carries that id, and looking up its name returns the very same row, not merely an equal
    // one.
    std::set<std::string> names;
    for (int id = 1; id <= kAttributeCount; ++id) {
        const AttrDef* row = attributeById(AttrId(id));
        ASSERT_NE(row, nullptr) << id;
        EXPECT_EQ(int(row->id), id);
        // The insertion fails for a name already seen, which would make one of the two rows
        // unreachable by name.
        EXPECT_TRUE(names.insert(row->name).second) << "repeated name " << row->name;
        EXPECT_EQ(lookupAttribute(row->name), row) << row->name;
        // Any bit outside the HTML versions and XML would survive this mask.
        EXPECT_EQ(row->versions & ~(VersionsAllHtml | VersionXml), 0u) << row->name;
    }
    // Together with the two lookups below this fixes the range of ids at 1 to 161. Id 0 must stay
    // free because the per-element lists use it as their end mark.
    EXPECT_EQ(names.size(), 161u);
    EXPECT_EQ(attributeById(AttrId(0)), nullptr);
    EXPECT_EQ(attributeById(AttrId(162)), nullptr);
    // Names are compared exactly, as stored.
    for (const char* miss : {"HREF", "Href", "href ", "", "hre", "hrefs", "xml:Lang", "colour"})
        EXPECT_EQ(lookupAttribute(miss), nullptr) << miss;
    // A null name is answered like an unknown one. The cast gives the null a definite pointer
    // type.
    EXPECT_EQ(lookupAttribute(static_cast<const char*>(nullptr)), nullptr);
}

// Rows where a slip is likely: XML-only and mixed masks, proprietary rows, the odd
// checkers, and the HTML 2.0 leftovers at the end.
TEST(AttributeTable, SampleRows) {
    // The expected ids and masks are plain numbers, not the named version constants, so a change
    // to one of those constants shows up here as well.
    struct Row {
        const char* name;
        int id;
        VersionMask versions;
        AttrChecker checker;
    };
    // clang-format off
    const Row rows[] = {
        {"abbr", 1, 0x07FC, nullptr},
        {"action", 5, 0x1FFF, validateAction},
        {"add_date", 6, 0x4000, nullptr},
        {"bgproperties", 14, 0xE000, nullptr},
        {"border", 15, 0x1FFF, validateBoolean},
        {"bordercolor", 16, 0x8000, validateColor},
        {"cellpadding", 18, 0x07FE, validateLength},
        {"cols", 32, 0x06D8, nullptr},
        {"datapagesize", 40, 0x8000, validateNumber},
        {"datasrc", 41, 0x8000, validateUri},
        {"encoding", 47, 0x10000, nullptr},
        {"frameborder", 52, 0x0490, nullptr},
        {"http-equiv", 61, 0x1FFF, nullptr},
        {"lowsrc", 72, 0xE000, validateUri},
        {"name", 79, 0x1FFF, validateName},
        {"noresize", 81, 0x0490, validateBoolean},
        {"object", 84, 0x0248, nullptr},
        {"onafterupdate", 85, 0x8000, validateScript},
        {"onblur", 88, 0x0FFC, validateScript},
        {"onunload", 111, 0x0FFC, validateScript},
        {"rbspan", 114, 0x0800, validateNumber},
        {"rows", 119, 0x1FFF, validateNumber},
        {"type", 142, 0x07FE, validateType},
        {"version", 147, 0x11FFF, nullptr},
        {"wrap", 151, 0x4000, nullptr},
        {"xml:lang", 152, 0x10000, validateLang},
        {"xml:space", 153, 0x10000, nullptr},
        {"xmlns", 154, 0x1FFF, nullptr},
        {"event", 155, 0x07FC, nullptr},
        {"methods", 156, 0x0001, nullptr},
        {"urn", 161, 0x0001, nullptr},
    };
    // clang-format on
    for (const Row& r : rows) {
        const AttrDef* def = lookupAttribute(r.name);
        ASSERT_NE(def, nullptr) << r.name;
        EXPECT_EQ(int(def->id), r.id) << r.name;
        EXPECT_EQ(def->versions, r.versions) << r.name;
        // Checkers are compared by function address; null stands for an attribute whose value is
        // not checked.
        EXPECT_EQ(def->checker, r.checker) << r.name;
    }
}

// Every checker stands on exactly the attributes that the checks assign to it; every
// other attribute has none.
TEST(AttributeTable, CheckerAssignment) {
    // Keyed by the checker's address, so the table can be turned round below and compared one
    // checker at a time, as sets of names without regard to their order.
    const std::map<AttrChecker, std::string> expected = {
        {validateUri,
         "background cite classid codebase data datasrc href longdesc lowsrc profile src usemap"},
        {validateAction, "action"},
        {validateScript,
         "onafterupdate onbeforeunload onbeforeupdate onblur onchange onclick ondataavailable "
         "ondatasetchanged "
         "ondatasetcomplete ondblclick onerrorupdate onfocus onkeydown onkeypress onkeyup onload onmousedown "
         "onmousemove onmouseout onmouseover onmouseup onreset onrowenter onrowexit onselect onsubmit "
         "onunload"},
        {validateBoolean,
         "border checked compact declare defer disabled ismap multiple nohref noresize noshade nowrap "
         "readonly "
         "selected showgrid showgridx showgridy"},
        {validateId, "id"},
        {validateName, "name"},
        {validateValign, "valign"},
        {validateAlign, "align"},
        {validateLength, "cellpadding cellspacing charoff height width"},
        {validateNumber,
         "bottommargin colspan datapagesize framespacing gridx gridy hspace leftmargin marginheight "
         "marginwidth "
         "maxlength rbspan rightmargin rows rowspan size span start tabindex topmargin vspace"},
        {validateColor, "alink bgcolor bordercolor color link text vlink"},
        {validateTarget, "target"},
        {validateFormMethod, "method"},
        {validateClear, "clear"},
        {validateShape, "shape"},
        {validateScope, "scope"},
        {validateValueType, "valuetype"},
        {validateScrolling, "scrolling"},
        {validateDir, "dir"},
        {validateLang, "hreflang lang xml:lang"},
        {validateType, "type"},
    };
    // A checker written twice in the initializer would silently lose its second entry; the count
    // would then fall short of 21.
    ASSERT_EQ(expected.size(), 21u);
    std::map<AttrChecker, std::set<std::string>> found;
    int unchecked = 0;
    for (int id = 1; id <= kAttributeCount; ++id) {
        const AttrDef* row = attributeById(AttrId(id));
        // Rows without a checker are counted apart, since a null key in the map would upset the
        // comparison of sizes below.
        if (row->checker == nullptr)
            ++unchecked;
        else
            found[row->checker].insert(row->name);
    }
    // Indexing adds an empty set for a checker that no row uses, so such a checker fails here on
    // its names.
    for (const auto& [checker, names] : expected) EXPECT_EQ(found[checker], words(names)) << names;
    // Catches the opposite case, a checker in the table that the expected map does not have.
    EXPECT_EQ(found.size(), expected.size());
    // The names listed above add up to 106, and 161 - 106 = 55.
    EXPECT_EQ(unchecked, 55);
}

// --- Per-element lists --------------------------------------------------------------

std::map<int, VersionMask> listOf(TagId tag) {
    // Reads a list up to its end mark, id 0. An element without a list gives an empty map. A
    // repeated id would overwrite the earlier mask here, which is why ShapeOfEveryList looks for
    // repeats on the raw list.
    std::map<int, VersionMask> pairs;
    for (const AttrVersion* p = attributeListFor(tag); p && p->attributeId != 0; ++p)
        pairs[p->attributeId] = p->versions;
    return pairs;
}

// Gives 0 for an attribute that the element does not list. That is unambiguous because
// ShapeOfEveryList requires a nonzero mask in every listed pair. The name must be one the
// attribute table knows, as the lookup result is used without a test.
VersionMask maskOn(TagId tag, const char* attribute) {
    auto pairs = listOf(tag);
    auto found = pairs.find(int(lookupAttribute(attribute)->id));
    return found == pairs.end() ? 0 : found->second;
}

// Checks the raw lists rather than the maps of listOf, which would hide repeated ids and the end
// mark.
TEST(AttributeLists, ShapeOfEveryList) {
    int lists = 0;
    for (int id = 1; id <= kBuiltinTagCount; ++id) {
        const TagDef* tag = tagById(id);
        const AttrVersion* list = attributeListFor(TagId(id));
        // The tag rows carry the same lists.
        EXPECT_EQ(tag->attributeVersions, list) << tag->name;
        // Elements may have no list at all; they are left out of the count of 101 below.
        if (list == nullptr) continue;
        ++lists;
        std::set<int> ids;
        // Declared outside the loop because the end mark it stops on is checked afterwards.
        const AttrVersion* p = list;
        for (; p->attributeId != 0; ++p) {
            EXPECT_NE(attributeById(AttrId(p->attributeId)), nullptr) << tag->name;
            // The insertion fails on an id met before in this list. Two masks for one attribute
            // would make the answer depend on which of them is read first.
            EXPECT_TRUE(ids.insert(p->attributeId).second)
                << tag->name << " lists " << attributeById(AttrId(p->attributeId))->name << " twice";
            // A listed pair with no versions would look the same as an attribute that is not
            // listed.
            EXPECT_NE(p->versions, 0u) << tag->name;
            // A version that does not know the element cannot allow an attribute on it.
            EXPECT_EQ(p->versions & ~tag->versions, 0u)
                << tag->name << " " << attributeById(AttrId(p->attributeId))->name;
        }
        // The end mark is zero in both fields, not just in its id.
        EXPECT_EQ(p->versions, 0u) << tag->name;
    }
    EXPECT_EQ(lists, 101);
}

// The attributes that no element lists: the 29 proprietary ones and the XML
// declaration's "encoding".
TEST(AttributeLists, AttributesWithoutElements) {
    // Collects the ids used by the lists of all built-in elements, then takes the attributes left
    // over.
    std::set<int> listed;
    for (int id = 1; id <= kBuiltinTagCount; ++id)
        for (const AttrVersion* p = attributeListFor(TagId(id)); p && p->attributeId != 0; ++p)
            listed.insert(p->attributeId);
    std::set<std::string> unlisted;
    for (int id = 1; id <= kAttributeCount; ++id)
        if (!listed.count(id)) unlisted.insert(attributeById(AttrId(id))->name);
    const std::set<std::string> proprietary = words(
        "add_date bgproperties bordercolor bottommargin datafld dataformatas datasrc framespacing gridx "
        "gridy "
        "last_modified last_visit leftmargin lowsrc onafterupdate onbeforeunload onbeforeupdate "
        "ondataavailable "
        "ondatasetchanged ondatasetcomplete onerrorupdate onrowenter onrowexit rightmargin showgrid "
        "showgridx "
        "showgridy topmargin wrap");
    // Guards the literal itself: a repeated name, or two names run together at a seam, would
    // change the count.
    ASSERT_EQ(proprietary.size(), 29u);
    std::set<std::string> expected = proprietary;
    // Kept out of the proprietary set because its mask is the XML bit, 0x10000, which the last
    // check of this test would reject.
    expected.insert("encoding");
    EXPECT_EQ(unlisted, expected);
    // No bit may lie outside the proprietary ones, as with "lowsrc" at 0xE000 or "wrap" at 0x4000.
    for (const std::string& name : proprietary)
        EXPECT_EQ(lookupAttribute(name.c_str())->versions & ~VersionsProprietary, 0u) << name;
}

// Each element that carries a common group carries all of it, with the group's masks.
TEST(AttributeLists, CommonGroups) {
    // The order of these 18 names is the order of the masks in each group below: eight general
    // attributes, then ten events.
    const char* const groupAttributes[] = {
        "id",          "class",       "title",      "style",      "dir",         "lang",
        "xml:lang",    "xmlns",       "onclick",    "ondblclick", "onmousedown", "onmouseup",
        "onmouseover", "onmousemove", "onmouseout", "onkeypress", "onkeydown",   "onkeyup"};
    // The masks belong to the names above by position, and `elements` holds the names of the tags
    // that share them.
    struct Group {
        VersionMask masks[18];
        const char* elements;
    };
    // Within a group the ten events share one mask, so it is named once here and repeated. The
    // first two groups both use e1; they differ in the general attributes, such as "id" with
    // 0x1FFC against 0x0FFC.
    const VersionMask e1 = 0x0FFC, e3 = 0x06D8, e4 = 0x0800;
    // clang-format off
    const Group groups[] = {
        {{0x1FFC, 0x1FFC, 0x1FFC, 0x0FFC, 0x0FFC, 0x07FC, 0x1F00, 0x1800, e1, e1, e1, e1, e1, e1, e1, e1, e1, e1},
         "abbr acronym address blockquote body caption cite code dd dfn div dl dt em form h1 h2 h3 h4 h5 h6 input "
         "kbd label li object ol option p pre q samp select span strong table td textarea th tr ul var"},
        {{0x0FFC, 0x0FFC, 0x0FFC, 0x0FFC, 0x0FFC, 0x07FC, 0x0F00, 0x0800, e1, e1, e1, e1, e1, e1, e1, e1, e1, e1},
         "area b big button col colgroup del fieldset i ins legend map noscript optgroup small sub sup tbody tfoot "
         "thead tt"},
        {{0x06D8, 0x06D8, 0x06D8, 0x06D8, 0x06D8, 0x06D8, 0x0600, 0, e3, e3, e3, e3, e3, e3, e3, e3, e3, e3},
         "center dir menu noframes s strike u"},
        {{0x0800, 0x0800, 0x0800, 0x0800, 0x0800, 0, 0x0800, 0x0800, e4, e4, e4, e4, e4, e4, e4, e4, e4, e4},
         "rb rbc rp rt rtc ruby"},
    };
    // clang-format on
    for (const Group& group : groups) {
        // A mask of 0 in a group means that its elements must not list the attribute, since maskOn
        // answers 0 for that: "xmlns" in the third group, "lang" in the fourth.
        for (const std::string& name : words(group.elements)) {
            // The result is used at once, so the names in a group must be tags that the lookup
            // knows. A default TagState takes the place of a document's own.
            TagId tag = lookupTag(TagState{}, name.c_str())->id;
            for (int i = 0; i < 18; ++i)
                EXPECT_EQ(maskOn(tag, groupAttributes[i]), group.masks[i])
                    << name << " " << groupAttributes[i];
        }
    }
}

// Further pairs whose masks stand out from their neighbours.
TEST(AttributeLists, SamplePairs) {
    // The masks are those of the element's list, which can be narrower than the attribute's own
    // row: "border" is 0x1FFF in the table but 0x0FFE on a table element.
    struct Pair {
        TagId tag;
        const char* attribute;
        VersionMask versions;
    };
    // clang-format off
    const Pair pairs[] = {
        {TagId::A, "name", 0x07FF},       {TagId::A, "target", 0x06D8},     {TagId::A, "urn", 0x0001},
        {TagId::A, "xml:lang", 0x1F00},   {TagId::A, "onclick", 0x07FC},    {TagId::Applet, "align", 0x06DA},
        {TagId::Base, "id", 0x0700},      {TagId::Bdo, "onclick", 0x0700},  {TagId::Bdo, "xml:lang", 0x0F00},
        {TagId::Body, "bgcolor", 0x06DA}, {TagId::Br, "clear", 0x06DA},     {TagId::Font, "xml:lang", 0x0600},
        {TagId::Form, "accept", 0x0FE0},  {TagId::Form, "name", 0x06E0},    {TagId::Frame, "noresize", 0x0490},
        {TagId::Hr, "dir", 0x0FE0},       {TagId::Hr, "lang", 0x07E0},      {TagId::Html, "version", 0x18DB},
        {TagId::Html, "xmlns", 0x1F00},   {TagId::Img, "ismap", 0x0FFF},    {TagId::Img, "usemap", 0x0FFE},
        {TagId::Img, "name", 0x06E0},     {TagId::Input, "ismap", 0x00E0},  {TagId::Input, "usemap", 0x07FC},
        {TagId::Link, "onclick", 0x0FFC}, {TagId::Map, "name", 0x07FE},     {TagId::Param, "name", 0x1FFE},
        {TagId::Pre, "xml:space", 0x1F00}, {TagId::Pre, "width", 0x06DB},   {TagId::Rt, "rbspan", 0x0800},
        {TagId::Script, "event", 0x00FC}, {TagId::Script, "xml:space", 0x0F00}, {TagId::Style, "xml:space", 0x0F00},
        {TagId::Table, "datapagesize", 0x00FC}, {TagId::Table, "border", 0x0FFE}, {TagId::Td, "bgcolor", 0x06D8},
        {TagId::Td, "align", 0x1FFE},     {TagId::Tr, "bgcolor", 0x06D8},   {TagId::Nextid, "n", 0x0001},
    };
    // clang-format on
    for (const Pair& p : pairs)
        EXPECT_EQ(maskOn(p.tag, p.attribute), p.versions) << int(p.tag) << " " << p.attribute;
    // Lists that hold nothing beyond what is named.
    EXPECT_EQ(listOf(TagId::Nextid).size(), 1u);
    // With the pairs and groups checked elsewhere, an exact size catches an extra attribute that
    // no mask comparison would notice.
    EXPECT_EQ(listOf(TagId::Frame).size(), 12u);
    // Center and Ruby hold the common group less its one zero entry, 18 - 1 = 17, and nothing
    // more.
    EXPECT_EQ(listOf(TagId::Center).size(), 17u);
    EXPECT_EQ(listOf(TagId::Ruby).size(), 17u);
}

// --- Versions and the proprietary rule ------------------------------------------------

using AttributeVersions = AttrFixture;

// Compares two questions. attributeVersionsOn takes an attribute as it stands on an element, with
// special answers for proprietary names and for elements without a list; attributeVersionsFor
// reads the element's list alone. The same "bgcolor" gives 0x06D8 on a td but 0x06DB without an
// element, so the list narrows the answer.
TEST_F(AttributeVersions, OnAndFor) {
    struct Case {
        const char* label;
        int tag;  // 0: no element, -1: an element the dictionary does not know
        const char* attribute;
        VersionMask expected;
    };
    // clang-format off
    const Case cases[] = {
        {"listed", int(TagId::Td), "bgcolor", 0x06D8},
        {"group member", int(TagId::P), "id", 0x1FFC},
        {"w3c attribute not listed", int(TagId::P), "width", 0},
        {"proprietary attribute keeps its bits", int(TagId::Div), "onafterupdate", 0x8000},
        {"xml-only attribute keeps its bit", int(TagId::P), "xml:space", VersionXml},
        {"unknown name", int(TagId::P), "colour", 0},
        {"element without list", int(TagId::Marquee), "width", 0x1FFF},
        {"no element", 0, "bgcolor", 0x06DB},
        {"element without tag", -1, "href", 0x1FFF},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The sign of `tag` picks the node: positive for a built-in element, -1 for an unknown
        // one, 0 for none.
        Node* node = c.tag > 0 ? element(TagId(c.tag)) : c.tag < 0 ? unknownElement("blah") : nullptr;
        // An attribute has to hang on some element, so in the case without one it goes on a span
        // while the query below still gets null.
        Node* holder = node ? node : element(TagId::Span);
        AttrValue* a = attribute(holder, c.attribute, "1");
        EXPECT_EQ(attributeVersionsOn(a, node), c.expected) << c.label;
        // The list can be asked only for a known attribute on a built-in element. The answers may
        // differ: "onafterupdate" on a div gives 0x8000 above, but 0 here because no element lists
        // it.
        if (a->def != nullptr && c.tag > 0) {
            EXPECT_EQ(attributeVersionsFor(node, a->def->id), maskOn(TagId(c.tag), c.attribute)) << c.label;
        }
    }
    // A null attribute, an unknown element and an element without a list each give 0 and are valid
    // to ask about.
    EXPECT_EQ(attributeVersionsOn(nullptr, element(TagId::P)), 0u);
    EXPECT_EQ(attributeVersionsFor(unknownElement("blah"), AttrId::Href), 0u);
    EXPECT_EQ(attributeVersionsFor(element(TagId::Blink), AttrId::Id), 0u);
}

// One call returns the attribute's table row and narrows the scanner's running mask to the
// versions that allow it on this element. The proprietary bits stay set through the narrowing, so
// the result is 0x06D8 together with them.
TEST_F(AttributeVersions, ListedAttributeNarrowsQuietly) {
    Node* td = element(TagId::Td);
    AttrValue* bgcolor = attribute(td, "bgcolor", "red");
    EXPECT_EQ(applyAttributeChecker(*doc, td, bgcolor), lookupAttribute("bgcolor"));
    EXPECT_EQ(doc->scanner->versions, 0x06D8u | VersionsProprietary);
    EXPECT_EQ(reports(), "");
}

// Each case puts a listed "class" before the attribute under test. The class narrows the running
// mask to 0x1FFC plus the proprietary bits. "width" is not listed for p and contributes 0, so just
// the proprietary bits remain.
TEST_F(AttributeVersions, ProprietaryAttributes) {
    struct Case {
        const char* label;
        bool drop;
        const char* attribute;
        VersionMask versions;  // the running mask afterwards
        const char* messages;
    };
    // clang-format off
    const Case cases[] = {
        {"w3c attribute not on p", false, "width", VersionsProprietary, "<p> proprietary attribute \"width\""},
        {"dropped", true, "width", VersionsProprietary, "<p> proprietary attribute \"width\""},
        {"proprietary attribute", false, "onafterupdate", VersionsProprietary,
         "<p> proprietary attribute \"onafterupdate\""},
        // Only the class narrows: a name the table does not know has no versions to narrow by.
        {"unknown name", false, "colour", 0x1FFC | VersionsProprietary, "<p> proprietary attribute \"colour\""},
        {"unknown name dropped", true, "colour", 0x1FFC | VersionsProprietary,
         "<p> proprietary attribute \"colour\""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The running mask lives in the scanner, so each case needs a new one; otherwise it would
        // start from what the case before left. The options are set after this, on the new
        // document.
        TearDown();
        SetUp();
        setInt(OptionId::DropProprietaryAttributes, c.drop);
        Node* p = element(TagId::P);
        attribute(p, "class", "x");
        attribute(p, c.attribute, "1");
        verifyAttributes(*doc, p);
        // Dropping takes the one attribute and leaves the class before it alone.
        EXPECT_EQ(attributesOf(p),
                  c.drop ? "class=\"x\"" : std::string("class=\"x\" ") + c.attribute + "=\"1\"");
        // The mask is the same with and without dropping: an attribute that is removed has already
        // counted towards the versions.
        EXPECT_EQ(doc->scanner->versions, c.versions);
        // The warning is also the same in both modes, so the text does not tell whether the
        // attribute was removed.
        EXPECT_EQ(reports(), AttrFixture::warningsAt(c.messages));
    }
}

// The rule needs an element whose attributes are known. Marquee has no list and "blah" is not in
// the dictionary, so even with dropping on nothing is removed or reported, neither for an unknown
// name nor for a proprietary one.
TEST_F(AttributeVersions, ProprietaryElementsTakeAnything) {
    setInt(OptionId::DropProprietaryAttributes, 1);
    Node* marquee = element(TagId::Marquee);
    attribute(marquee, "colour", "red");
    attribute(marquee, "bgproperties", "fixed");
    Node* blah = unknownElement("blah");
    attribute(blah, "colour", "red");
    verifyAttributes(*doc, marquee);
    verifyAttributes(*doc, blah);
    EXPECT_EQ(attributesOf(marquee), "colour=\"red\" bgproperties=\"fixed\"");
    EXPECT_EQ(attributesOf(blah), "colour=\"red\"");
    EXPECT_EQ(reports(), "");
}

// Every attribute of a run of dropped ones goes, however they follow each other.
TEST_F(AttributeVersions, ConsecutiveDropsAreAllChecked) {
    setInt(OptionId::DropProprietaryAttributes, 1);
    Node* p = element(TagId::P);
    // "width" and "height" go one after the other from the head of the list, and "colour" goes
    // from its tail, with a kept id between them. A walk that lost its place on a removal would
    // pass over "height".
    attribute(p, "width", "1");
    attribute(p, "height", "2");
    attribute(p, "id", "x");
    attribute(p, "colour", "3");
    verifyAttributes(*doc, p);
    EXPECT_EQ(attributesOf(p), "id=\"x\"");
    EXPECT_EQ(reports(), AttrFixture::warningsAt("<p> proprietary attribute \"width\"\n"
                                                 "<p> proprietary attribute \"height\"\n"
                                                 "<p> proprietary attribute \"colour\""));
}

// A dropped id takes the anchor it just registered with it.
TEST_F(AttributeVersions, DroppedIdLeavesNoAnchor) {
    setInt(OptionId::DropProprietaryAttributes, 1);
    // The list of nextid holds "n" alone, so an id on it counts as proprietary and is dropped.
    Node* nextid = element(TagId::Nextid);
    attribute(nextid, "id", "top");
    verifyAttributes(*doc, nextid);
    EXPECT_EQ(attributesOf(nextid), "");
    // The anchor refers to the element by a name it no longer has, so both the lookup and the list
    // must be rid of it.
    EXPECT_EQ(findAnchor(*doc, "top"), nullptr);
    EXPECT_EQ(doc->attrState.anchors, nullptr);
}

TEST_F(AttributeVersions, ServerPageBlockIsNoAttribute) {
    setInt(OptionId::DropProprietaryAttributes, 1);
    Node* p = element(TagId::P);
    // A block in a start tag is kept in the attribute list as an entry with a node but no name or
    // definition. The verification must pass over it before it looks at either.
    AttrValue* block = newAttribute();
    block->phpNode = newTokenNode(*doc, NodeKind::PhpBlock);
    appendAttribute(p, block);
    verifyAttributes(*doc, p);
    // Compares addresses: the very same entry is still at the head of the list, although dropping
    // is on.
    EXPECT_EQ(p->attributes, block);
    EXPECT_EQ(reports(), "");
}

// "version" is defined by XML and by HTML alike: no evidence of XHTML.
TEST_F(AttributeVersions, VersionAttributeIsNoXhtmlEvidence) {
    // The row of "version" has the mask 0x11FFF, the XML bit 0x10000 together with HTML versions.
    // A test for the XML bit alone would take this HTML 3.2 page for XHTML and switch its output.
    Node* html = element(TagId::Html);
    attribute(html, "version", "-//W3C//DTD HTML 3.2 Final//EN");
    verifyAttributes(*doc, html);
    EXPECT_FALSE(doc->scanner->xhtmlSeen);
    EXPECT_FALSE(getOptionBool(*doc, OptionId::OutputXhtml));
    EXPECT_FALSE(getOptionBool(*doc, OptionId::OutputXml));
    // 0x18DB is the mask of "version" in the list of the html element, so the attribute still
    // narrows as usual.
    EXPECT_EQ(doc->scanner->versions, 0x18DBu | VersionsProprietary);
    EXPECT_EQ(reports(), "");
}

// The row of "xml:lang" has the XML bit and no HTML version, which makes it evidence of XHTML. The
// evidence is recorded in both cases; only the switch of the output options gives way to an
// explicit request for HTML.
TEST_F(AttributeVersions, XmlAttributesMeanXhtml) {
    struct Case {
        const char* label;
        bool outputHtml;
        bool expectXhtml;
    };
    for (const Case& c :
         {Case{"xml:lang switches output", false, true}, Case{"output-html wins", true, false}}) {
        SCOPED_TRACE(c.label);
        // The first case turns on XHTML and XML output, which would make the second fail if it
        // went on with the same document.
        TearDown();
        SetUp();
        setInt(OptionId::OutputHtml, c.outputHtml);
        Node* html = element(TagId::Html);
        attribute(html, "xml:lang", "en");
        verifyAttributes(*doc, html);
        EXPECT_TRUE(doc->scanner->xhtmlSeen);
        EXPECT_EQ(getOptionBool(*doc, OptionId::OutputXhtml), c.expectXhtml);
        EXPECT_EQ(getOptionBool(*doc, OptionId::OutputXml), c.expectXhtml);
        // The versions narrow to 0x1F00, the mask of "xml:lang" on html, whichever output was
        // asked for.
        EXPECT_EQ(doc->scanner->versions, 0x1F00u | VersionsProprietary);
        EXPECT_EQ(reports(), "");
    }
}

// --- Classifications ------------------------------------------------------------------

TEST_F(AttributeVersions, Classifications) {
    // The same names as those checked by validateUri. "action" has a checker of its own and is not
    // among them, as the test confirms at the end.
    const std::set<std::string> uris =
        words("background cite classid codebase data datasrc href longdesc lowsrc profile src usemap");
    const std::set<std::string> booleans = words(
        "border checked compact declare defer disabled ismap multiple nohref noresize noshade nowrap "
        "readonly selected showgrid showgridx showgridy");
    Node* span = element(TagId::Span);
    for (int id = 1; id <= kAttributeCount; ++id) {
        const char* name = attributeById(AttrId(id))->name;
        // The attribute is given no value, so these answers must follow from the name and its row
        // alone.
        AttrValue* a = attribute(span, name, nullptr);
        // Among the names of the table, the prefix "on" marks exactly the events. It serves as the
        // independent measure for the classifiers.
        const bool event = std::strncmp(name, "on", 2) == 0;
        EXPECT_EQ(isUriAttribute(*doc, name), uris.count(name) == 1) << name;
        EXPECT_EQ(isScriptAttribute(*doc, name), event) << name;
        EXPECT_EQ(isEventAttribute(a), event) << name;
        // The events are one unbroken run of 27 ids, 85 to 111, so a row inserted among them or
        // moved out of the run fails here.
        EXPECT_EQ(event, id >= 85 && id <= 111) << name;
        EXPECT_EQ(isBooleanAttribute(a), booleans.count(name) == 1) << name;
    }
    EXPECT_FALSE(isUriAttribute(*doc, "action"));
    EXPECT_FALSE(isUriAttribute(*doc, "HREF"));
    // Begins with "on" but is not in the table: the classifiers go by the table, not by the
    // prefix.
    EXPECT_FALSE(isScriptAttribute(*doc, "onclik"));
    EXPECT_FALSE(isEventAttribute(attribute(span, "onclik", "x")));
    EXPECT_FALSE(isBooleanAttribute(nullptr));
    EXPECT_TRUE(isIdOrNameAttribute(lookupAttribute("id")));
    EXPECT_TRUE(isIdOrNameAttribute(lookupAttribute("name")));
    EXPECT_FALSE(isIdOrNameAttribute(lookupAttribute("for")));
    EXPECT_FALSE(isIdOrNameAttribute(nullptr));
}

// Goes through every built-in element, so a tag wrongly accepted is found as well as one wrongly
// refused.
TEST_F(AttributeVersions, AnchorElements) {
    const std::set<std::string> anchors = words("a applet form frame iframe img map");
    for (int id = 1; id <= kBuiltinTagCount; ++id) {
        Node* node = element(TagId(id));
        EXPECT_EQ(takesAnchorName(node), anchors.count(tagById(id)->name) == 1) << tagById(id)->name;
    }
    // A name that merely begins like an anchor element is refused, and so is a null node.
    EXPECT_FALSE(takesAnchorName(unknownElement("a2")));
    EXPECT_FALSE(takesAnchorName(nullptr));
}

// --- Finders and setters ----------------------------------------------------------------

using AttributeEdits = AttrFixture;

// Builds a list with the same name in two spellings and twice in one of them, to show which entry
// the finders and setters pick. Lookup by id goes through the definition, lookup by name compares
// the text exactly.
TEST_F(AttributeEdits, FindAddSet) {
    Node* a = element(TagId::A);
    AttrValue* first = attribute(a, "href", "x");
    // Names are matched as written, so the capitals leave this attribute without a definition and
    // findAttribute by id passes over it.
    AttrValue* upper = attribute(a, "HREF", "y");
    AttrValue* second = attribute(a, "href", "z");
    AttrValue* bare = attribute(a, "name", nullptr);
    EXPECT_EQ(first->quote, '"');
    EXPECT_EQ(first->def, lookupAttribute("href"));
    EXPECT_EQ(upper->def, nullptr);
    EXPECT_EQ(bare->value, nullptr);
    EXPECT_EQ(findAttribute(a, AttrId::Href), first);
    EXPECT_EQ(findAttribute(a, AttrId::Title), nullptr);
    EXPECT_EQ(findAttributeByName(a, "HREF"), upper);
    EXPECT_EQ(findAttributeByName(a, "Href"), nullptr);
    // Setting changes the first match in place and returns it. The later "href" keeps its "z".
    EXPECT_EQ(setAttribute(*doc, a, "href", "w"), first);
    EXPECT_EQ(setAttribute(*doc, a, "name", "n"), bare);
    // A null value turns the attribute into a bare name; it does not remove it.
    EXPECT_EQ(setAttribute(*doc, a, "HREF", nullptr), upper);
    // With no match a new attribute is made, its definition is looked up and it goes to the end of
    // the list.
    AttrValue* added = setAttribute(*doc, a, "title", "t");
    EXPECT_EQ(added->def, lookupAttribute("title"));
    EXPECT_EQ(attributesOf(a), "href=\"w\" HREF href=\"z\" name=\"n\" title=\"t\"");
    (void)second;
}

// Both functions extend a value but join differently. A class always gets a space. A style looks
// at how the old value ends: after ";" a space is enough, after "}" the new text is put in braces
// of its own, otherwise "; " is added.
TEST_F(AttributeEdits, AppendClassAndStyle) {
    struct Case {
        const char* value;  // null: no value
        const char* text;
        const char* klass;
        // An empty old value shows the difference: the class becomes " x: y" with its leading
        // space, the style plain "x: y". With no value at all, both become the text alone.
        const char* style;
    };
    // clang-format off
    const Case cases[] = {
        {"a", "b", "a b", "a; b"},
        {"color: red;", "x: y", "color: red; x: y", "color: red; x: y"},
        {"p { a: b }", "c: d", "p { a: b } c: d", "p { a: b } { c: d }"},
        {"", "x: y", " x: y", "x: y"},
        {nullptr, "x: y", "x: y", "x: y"},
    };
    // clang-format on
    Node* span = element(TagId::Span);
    // The cases pile up on one span. They do not disturb each other because the functions work on
    // the attribute handed to them and do not search the element.
    for (const Case& c : cases) {
        AttrValue* klass = attribute(span, "class", c.value);
        AttrValue* style = attribute(span, "style", c.value);
        appendToClassAttribute(klass, c.text);
        appendStyleValue(c.text, style);
        EXPECT_STREQ(klass->value, c.klass) << (c.value ? c.value : "(none)");
        EXPECT_STREQ(style->value, c.style) << (c.value ? c.value : "(none)");
    }
}

// --- Repeated attributes ------------------------------------------------------------------

struct RepeatCase {
    // One layout with the three options that govern the repair. Joining is tried first; `keep`
    // decides when the attribute is not class or style, when joining is off, or when one of the
    // two has no value.
    const char* label;
    const char* attributes;  // name=value or bare name, space-separated; "@" is a server-page block
    int keep;                // repeated-attributes: 0 keep-first, 1 keep-last
    bool joinClasses;
    bool joinStyles;
    const char* result;
    const char* messages;
};

// clang-format off
const RepeatCase kRepeatCases[] = {
    {"nothing repeated", "id=a class=b title=c", 1, false, true, "id=\"a\" class=\"b\" title=\"c\"", ""},
    {"keep first", "title=a title=b title=c", 0, false, true, "title=\"a\"",
     "<p> dropping value \"b\" for repeated attribute \"title\"\n"
     "<p> dropping value \"c\" for repeated attribute \"title\""},
    {"keep last", "title=a title=b title=c", 1, false, true, "title=\"c\"",
     "<p> dropping value \"a\" for repeated attribute \"title\"\n"
     "<p> dropping value \"b\" for repeated attribute \"title\""},
    {"keep last interleaved", "title=a id=x title=b id=y title=c", 1, false, true, "id=\"y\" title=\"c\"",
     "<p> dropping value \"a\" for repeated attribute \"title\"\n"
     "<p> dropping value \"x\" for repeated attribute \"id\"\n"
     "<p> dropping value \"b\" for repeated attribute \"title\""},
    {"join classes", "class=a id=x class=b class=c", 1, true, true, "class=\"a b c\" id=\"x\"",
     "<p> joining values of repeated attribute \"class\"\n"
     "<p> joining values of repeated attribute \"class\""},
    {"classes not joined keep first", "class=a class=b", 0, false, true, "class=\"a\"",
     "<p> dropping value \"b\" for repeated attribute \"class\""},
    {"valueless class is not joined", "class class=b", 0, true, true, "class",
     "<p> dropping value \"b\" for repeated attribute \"class\""},
    {"join styles", "style=a:b style=c:d", 0, false, true, "style=\"a:b; c:d\"",
     "<p> joining values of repeated attribute \"style\""},
    {"styles not joined keep last", "style=a:b style=c:d", 1, false, false, "style=\"c:d\"",
     "<p> dropping value \"a:b\" for repeated attribute \"style\""},
    {"unknown names are never compared", "colour=a colour=b", 1, false, true, "colour=\"a\" colour=\"b\"", ""},
    {"names compare by identity", "title=a TITLE=b", 1, false, true, "title=\"a\" TITLE=\"b\"", ""},
    {"blocks are never compared", "@ title=a @ title=b", 1, false, true, "(block) (block) title=\"b\"",
     "<p> dropping value \"a\" for repeated attribute \"title\""},
    {"keep last reaching a block", "title=a @ id=x title=b id=y", 1, false, true, "(block) title=\"b\" id=\"y\"",
     "<p> dropping value \"a\" for repeated attribute \"title\"\n"
     "<p> dropping value \"x\" for repeated attribute \"id\""},
};
// clang-format on

class RepeatedAttributes : public AttrFixture, public ::testing::WithParamInterface<RepeatCase> {
  protected:
    // Turns a layout into attributes of a p in the order written. "style=a:b" is cut at its first
    // "=", giving the name "style" and the value "a:b".
    Node* build(const char* layout) {
        Node* p = element(TagId::P);
        for (const std::string& item : split(layout)) {
            // A block has no name or definition to compare, but it still takes up a place in the
            // list.
            if (item == "@") {
                AttrValue* block = newAttribute();
                block->aspNode = newTokenNode(*doc, NodeKind::AspBlock);
                appendAttribute(p, block);
                continue;
            }
            std::size_t eq = item.find('=');
            // A bare name gets a null value, not an empty one. The difference matters, as joining
            // needs a value on both sides.
            if (eq == std::string::npos)
                attribute(p, item.c_str(), nullptr);
            else
                attribute(p, item.substr(0, eq).c_str(), item.substr(eq + 1).c_str());
        }
        return p;
    }
    // Splits like words() above but into a vector, because here the order and the repeats are the
    // point of the test.
    static std::vector<std::string> split(const std::string& text) {
        std::vector<std::string> out;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find(' ', start);
            if (end == std::string::npos) end = text.size();
            if (end > start) out.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }
};

TEST_P(RepeatedAttributes, Repair) {
    const RepeatCase& c = GetParam();
    setInt(OptionId::RepeatedAttributes, c.keep);
    setInt(OptionId::JoinClasses, c.joinClasses);
    setInt(OptionId::JoinStyles, c.joinStyles);
    Node* p = build(c.attributes);
    repairRepeatedAttributes(*doc, p);
    EXPECT_EQ(attributesOf(p), c.result);
    // An empty message text gives no report lines at all, so the cases without messages also check
    // that nothing was reported. The position is the default one that element() gives the node.
    EXPECT_EQ(reports(), AttrFixture::warningsAt(c.messages));
}

INSTANTIATE_TEST_SUITE_P(Attributes, RepeatedAttributes, ::testing::ValuesIn(kRepeatCases), ByLabel());

// The repair against the plain pairwise walk it stands for: first against every later
// attribute, with the first dropped and replaced by its successor under keep-last.
class RepeatModel {
  public:
    // A plain copy of what the repair looks at in an attribute. Blocks and unknown names both have
    // id 0, so they match nothing, not even each other.
    struct Item {
        std::string name;
        bool hasValue;
        std::string value;
        int id;  // 0: not compared
    };
    std::vector<Item> items;
    std::vector<std::string> messages;

    // Example under keep-last with title=a id=x title=b id=y title=c. The first title meets b, so
    // a goes and first stands on id=x. Second now points at id=y, so x goes and first stands on
    // title=b. That meets title=c, so b goes, leaving id=y title=c. The messages come in the order
    // a, x, b, as in the table above.
    void run(int keep, bool joinClasses, bool joinStyles) {
        std::size_t first = 0;
        while (first < items.size()) {
            // Set once the item at `first` has been replaced. Its successor took over in the
            // middle of a walk, so the outer loop visits the same place again and compares it with
            // everything behind it.
            bool redefined = false;
            if (items[first].name != "@") {
                std::size_t second = first + 1;
                while (second < items.size()) {
                    // Tests both sides, because after a drop the item at `first` may itself be a
                    // block or an unknown name. The inner walk then runs to the end without a
                    // match.
                    if (items[first].id == 0 || items[second].id != items[first].id) {
                        ++second;
                        continue;
                    }
                    Item& a = items[first];
                    Item& b = items[second];
                    // A bare attribute has nothing to join, so such a pair falls through to the
                    // keep rule even with joining on.
                    const bool both = a.hasValue && b.hasValue;
                    if (a.name == "class" && joinClasses && both) {
                        a.value += " " + b.value;
                        messages.push_back("joining " + b.name);
                        // The joined item goes and `second` stays, as it now names the item behind
                        // it. Further repeats are added to the same first value: a, b and c become
                        // "a b c".
                        items.erase(items.begin() + long(second));
                    } else if (a.name == "style" && joinStyles && both) {
                        a.value += "; " + b.value;
                        messages.push_back("joining " + b.name);
                        items.erase(items.begin() + long(second));
                    } else if (keep == 1) {
                        messages.push_back("dropping " + a.value + " " + a.name);
                        items.erase(items.begin() + long(first));
                        // first now names its successor; second moved down with it.
                        redefined = true;
                    } else {
                        // Under keep-first the later one goes, and `first` is compared with the
                        // rest unchanged.
                        messages.push_back("dropping " + b.value + " " + b.name);
                        items.erase(items.begin() + long(second));
                    }
                }
            }
            if (!redefined) ++first;
        }
    }
};

// Runs the repair and the model on the same random lists and compares both the attributes left and
// the reports in their order. The six names cover joining, plain repeats, unknown names and
// blocks.
TEST_F(AttributeEdits, RepairMatchesPairwiseWalk) {
    const char* const names[] = {"class", "style", "title", "id", "colour", "@"};
    // The fixed seed makes the rounds the same on every run, so a round number in a failure
    // message is enough to find the case again.
    unsigned seed = 12345;
    auto random = [&seed](unsigned bound) {
        // Unsigned arithmetic wraps by definition, which this generator relies on. The result is
        // taken from the upper bits because the low bits of such a sequence repeat after a short
        // period.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    for (int round = 0; round < 400; ++round) {
        const int keep = int(random(2));
        const bool joinClasses = random(2), joinStyles = random(2);
        setInt(OptionId::RepeatedAttributes, keep);
        setInt(OptionId::JoinClasses, joinClasses);
        setInt(OptionId::JoinStyles, joinStyles);
        RepeatModel model;
        Node* p = element(TagId::P);
        // From 0 to 11 attributes, so the empty list is among the possible inputs.
        const int count = int(random(12));
        for (int i = 0; i < count; ++i) {
            std::string name = names[random(6)];
            bool hasValue = random(5) != 0;
            // The value carries the position, so the result shows which of several equal names
            // survived and in what order values were joined.
            std::string value = "v" + std::to_string(i);
            if (name == "@") {
                AttrValue* block = newAttribute();
                block->aspNode = newTokenNode(*doc, NodeKind::AspBlock);
                appendAttribute(p, block);
                model.items.push_back({name, false, "", 0});
                continue;
            }
            AttrValue* a = attribute(p, name.c_str(), hasValue ? value.c_str() : nullptr);
            // "NULL" is the text expected in the report when an attribute without a value is
            // dropped. It does not appear in the expected attributes, because hasValue is false
            // there.
            model.items.push_back({name, hasValue, hasValue ? value : "NULL", a->def ? int(a->def->id) : 0});
        }
        repairRepeatedAttributes(*doc, p);
        model.run(keep, joinClasses, joinStyles);

        // Written in the format of attributesOf, with "(block)" for an entry that has no name.
        std::string expected;
        for (const auto& item : model.items) {
            if (!expected.empty()) expected += ' ';
            expected += item.name == "@" ? "(block)" : item.name;
            if (item.hasValue) expected += "=\"" + item.value + "\"";
        }
        ASSERT_EQ(attributesOf(p), expected) << "round " << round;
        const std::string written = reports();
        std::string expectedReports;
        for (const std::string& m : model.messages) {
            // A message of the model is a kind, then for a drop the value, then the name. The kind
            // ends at the first space and the name starts after the last, because a value may have
            // been joined before it was dropped: "dropping v0 v3 class" gives the value "v0 v3".
            std::size_t space = m.find(' ');
            std::string kind = m.substr(0, space);
            std::string rest = m.substr(space + 1);
            if (kind == "joining") {
                expectedReports +=
                    AttrFixture::warningsAt("<p> joining values of repeated attribute \"" + rest + "\"");
            } else {
                std::size_t last = rest.rfind(' ');
                expectedReports +=
                    AttrFixture::warningsAt("<p> dropping value \"" + rest.substr(0, last) +
                                            "\" for repeated attribute \"" + rest.substr(last + 1) + "\"");
            }
        }
        ASSERT_EQ(written, expectedReports) << "round " << round;
        // Ends the round with a new document and scanner, so reports and attributes do not carry
        // over. Doing it at the end leaves one fixture set up for the framework's own teardown.
        TearDown();
        SetUp();
    }
}

// --- Anchors ------------------------------------------------------------------------------

using Anchors = AttrFixture;

// The element `one` holds two entries and the name "top" has two holders, so that removal by
// element and lookup by name can be told apart.
TEST_F(Anchors, RegisterFindRemoveClear) {
    Node* one = element(TagId::A);
    Node* two = element(TagId::Div);
    Node* three = element(TagId::Img);
    registerAnchor(*doc, "Top", one);
    registerAnchor(*doc, "TOP", two);
    registerAnchor(*doc, "end", one);
    registerAnchor(*doc, "middle", three);
    // Names are stored in lower case, which lets "Top" and "TOP" share one name and be found in
    // any case.
    EXPECT_STREQ(doc->attrState.anchors->anchorName, "top");
    // The oldest entry of a name answers, in any case.
    EXPECT_EQ(findAnchor(*doc, "tOp"), one);
    EXPECT_EQ(findAnchor(*doc, "END"), one);
    EXPECT_EQ(findAnchor(*doc, "nowhere"), nullptr);
    // Withdrawing removes the element's oldest entry only.
    removeAnchor(*doc, one);
    // With its first entry gone, "top" passes to the next holder, while "end" still belongs to
    // `one`.
    EXPECT_EQ(findAnchor(*doc, "top"), two);
    EXPECT_EQ(findAnchor(*doc, "end"), one);
    removeAnchor(*doc, one);
    EXPECT_EQ(findAnchor(*doc, "end"), nullptr);
    removeAnchor(*doc, one);  // none left: nothing happens
    std::vector<std::string> left;
    for (AnchorEntry* e = doc->attrState.anchors; e; e = e->next) left.push_back(e->anchorName);
    // The two survivors were registered second and fourth; removing the entries around them has
    // not changed their order.
    EXPECT_EQ(left, (std::vector<std::string>{"top", "middle"}));
    clearAnchors(*doc);
    EXPECT_EQ(doc->attrState.anchors, nullptr);
    EXPECT_EQ(findAnchor(*doc, "middle"), nullptr);
    // The list must be usable again after clearing. A tail pointer left over from the old entries
    // would attach this one to an entry that is gone.
    registerAnchor(*doc, "middle", two);
    EXPECT_EQ(findAnchor(*doc, "MIDDLE"), two);
}

// With many entries, a name whose oldest holder withdraws is answered by the next
// oldest, and the list keeps its order through removals anywhere in it.
TEST_F(Anchors, ManyEntries) {
    std::vector<Node*> nodes;
    for (int i = 0; i < 200; ++i) {
        nodes.push_back(element(TagId::Div));
        // Fifty names with four holders each: "n7" belongs to the nodes 7, 57, 107 and 157, in
        // that order.
        registerAnchor(*doc, ("n" + std::to_string(i % 50)).c_str(), nodes.back());
    }
    // Entry i has the name n(i % 50); withdraw the even ones, then the first holder of
    // every odd name.
    for (int i = 0; i < 200; i += 2) removeAnchor(*doc, nodes[i]);
    // As 50 is even, an even index has an even name, so the loop above has removed every holder of
    // the even names. The odd names lose their first holder here and keep three.
    for (int k = 1; k < 50; k += 2) removeAnchor(*doc, nodes[k]);
    // Asked in capitals, an even name finds nothing and an odd one its second holder: with node 7
    // gone, "N7" is answered by node 57.
    for (int k = 0; k < 50; ++k)
        EXPECT_EQ(findAnchor(*doc, ("N" + std::to_string(k)).c_str()), k % 2 ? nodes[k + 50] : nullptr) << k;
    std::vector<Node*> expected;
    // The survivors are the odd indexes from 51 to 199, which makes 75 entries.
    for (int i = 51; i < 200; i += 2) expected.push_back(nodes[i]);
    std::vector<Node*> left;
    const AnchorEntry* previous = nullptr;
    // `previous` trails one step behind, so at the end it is the last entry, or null if the list
    // is empty.
    for (const AnchorEntry* e = doc->attrState.anchors; e; previous = e, e = e->next) left.push_back(e->node);
    EXPECT_EQ(left, expected);
    // New anchors are added at the end, so the stored tail must be the entry that a walk of the
    // list really ends on.
    EXPECT_EQ(doc->attrState.lastAnchor, previous);
}

}  // namespace
}  // namespace vorl
