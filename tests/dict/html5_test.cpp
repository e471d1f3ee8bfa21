// The elements and attributes that an HTML5 document knows beside the older versions'.
#include <gtest/gtest.h>

#include <string>

#include "lib/dict/html5_attributes.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/scan/node.h"
#include "tests/support/case_names.h"

namespace vorl {
namespace {

using testing_support::ByLabel;

// One element name and what the lookup must say about it with HTML5 switched off and then on. The
// three flags are separate because font, for example, is still found in an HTML5 document although
// HTML5 does not define it.
struct ElementCase {
    const char* label;
    const char* name;
    bool knownBefore;  // a row of the older versions
    bool known;        // in an HTML5 document
    bool inHtml5;      // HTML5 defines it
    // The full set of model bits, compared as one number, so an extra bit fails as well as a
    // missing one. Like the builder, it is not compared when no row is expected.
    std::uint32_t model;
    BuilderId builder;
};

// clang-format off
const ElementCase kElements[] = {
    {"sectioning block", "section", false, true, true, 0x8, BuilderId::Block},
    {"phrasing inline", "time", false, true, true, 0x10, BuilderId::Inline},
    {"void source", "source", false, true, true, 0x11, BuilderId::Empty},
    {"void track", "track", false, true, true, 0x11, BuilderId::Empty},
    {"media block or inline", "video", false, true, true, 0x20018, BuilderId::Inline},
    {"datalist holds options", "datalist", false, true, true, 0x10, BuilderId::Select},
    {"template is inert raw content", "template", false, true, true, 0x2001C, BuilderId::RawText},
    {"svg is foreign", "svg", false, true, true, 0x20018, BuilderId::Foreign},
    {"math is foreign", "math", false, true, true, 0x20018, BuilderId::Foreign},
    {"kept older row", "div", true, true, true, 0x8, BuilderId::Block},
    {"kept proprietary row", "embed", true, true, true, 0x10011, BuilderId::Empty},
    {"dropped row stays known", "font", true, true, false, 0x10, BuilderId::Inline},
    {"dropped proprietary row", "blink", true, true, false, 0x10, BuilderId::Inline},
    {"unknown everywhere", "foo", false, false, false, 0, BuilderId::None},
};
// clang-format on

class Html5Element : public testing::TestWithParam<ElementCase> {};

// Uses one TagState for both lookups. The first relies on html5 being off in a fresh state, and
// the second shows that setting the flag is enough to bring in the new rows.
TEST_P(Html5Element, IsKnownOnlyWhereItShouldBe) {
    const ElementCase& c = GetParam();
    TagState state;
    EXPECT_EQ(lookupTag(state, c.name) != nullptr, c.knownBefore);
    state.html5 = true;
    const TagDef* row = lookupTag(state, c.name);
    ASSERT_EQ(row != nullptr, c.known);
    // Runs before the null check on purpose of the foo case: a null row has to be answered with
    // false.
    EXPECT_EQ(isHtml5Element(row), c.inHtml5);
    // Reached with a null row only when the case expects one, since the assertion above has
    // already stopped the others.
    if (row == nullptr) return;
    EXPECT_STREQ(row->name, c.name);
    EXPECT_EQ(modelBits(row->model), c.model);
    EXPECT_EQ(row->builder, c.builder);
}
// googletest needs the names that ByLabel returns to be unique within the suite and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Html5, Html5Element, testing::ValuesIn(kElements), ByLabel{});

TEST(Html5Element, RowsFollowTheBuiltinOnesInNameOrder) {
    TagState state;
    state.html5 = true;
    std::string previous;
    for (const char* name :
         {"article", "aside",      "audio",   "bdi",    "canvas",   "data",     "datalist", "details",
          "dialog",  "figcaption", "figure",  "footer", "header",   "hgroup",   "main",     "mark",
          "math",    "meter",      "nav",     "output", "picture",  "progress", "search",   "section",
          "slot",    "source",     "summary", "svg",    "template", "time",     "track",    "video"}) {
        const TagDef* row = lookupTag(state, name);
        // Must stop the test here, as the checks below read the row.
        ASSERT_NE(row, nullptr) << name;
        // Ids above kBuiltinTagCount keep these rows apart from the built-in ones, so a new HTML5
        // element must not take an id in the older range.
        EXPECT_GT(int(row->id), kBuiltinTagCount) << name;
        // Equality, not overlap: these rows carry no version besides HTML5.
        EXPECT_EQ(row->versions, VersionHtml5) << name;
        // Compares neighbours in the list above, so an added name has to go in at its alphabetical
        // place. The empty starting value lets article pass.
        EXPECT_LT(previous, std::string(name));
        previous = name;
    }
}

// A custom element gets a row of its own for the document, which the next one forgets.
TEST(Html5Element, CustomElementsAreKeptPerDocument) {
    Document* doc = createDocument();
    // Writable arrays, because elementName is a pointer to non-const characters and cannot take a
    // string literal.
    char custom[] = "task-list", other[] = "x-card", upper[] = "Task-list", plain[] = "tasklist";
    Node node;
    node.elementName = custom;
    EXPECT_FALSE(assignTag(*doc, &node)) << "not outside HTML5";

    doc->tagState.html5 = true;
    ASSERT_TRUE(assignTag(*doc, &node));
    // Kept so that later lookups can be checked for returning this same row.
    const TagDef* row = node.tag;
    EXPECT_TRUE(isHtml5Element(row));
    // A custom element's row does not count as a declared tag, although it was made while the
    // document was in use.
    EXPECT_FALSE(isDeclaredTag(&node));
    EXPECT_TRUE(hasModel(row, ContentModel::Block) && hasModel(row, ContentModel::Inline));
    // Clearing the tag makes the second call find the row again; otherwise the old pointer could
    // pass the comparison by itself.
    node.tag = nullptr;
    ASSERT_TRUE(assignTag(*doc, &node));
    EXPECT_EQ(node.tag, row) << "one row per name";
    // Once assigned, the name is also visible to a plain lookup through the document's state.
    EXPECT_EQ(lookupTag(doc->tagState, custom), row);

    node.elementName = other;
    ASSERT_TRUE(assignTag(*doc, &node));
    // The node still held the first row when assignTag was called, so this also shows that an
    // earlier tag gets replaced.
    EXPECT_NE(node.tag, row);
    // Neither name qualifies as a custom element: Task-list starts with a capital and tasklist has
    // no hyphen.
    for (char* name : {upper, plain}) {
        node.tag = nullptr;
        node.elementName = name;
        EXPECT_FALSE(assignTag(*doc, &node)) << name;
    }
    // The node only borrowed the arrays above, so the pointer is cleared before the node is
    // destroyed.
    node.elementName = nullptr;

    dropCustomTags(doc->tagState);
    // HTML5 mode is still on, so the miss comes from dropping the rows and not from the mode.
    EXPECT_EQ(lookupTag(doc->tagState, custom), nullptr);
    // Comes last because the checks above still read the document's tagState.
    releaseDocument(doc);
}

// An attribute on an element, with the answers expected from the two queries. In these cases a
// boolean attribute is always an allowed one too, and both answers depend on the element: required
// is boolean on input but neither on div.
struct AttributeCase {
    const char* label;
    const char* element;
    const char* attribute;
    bool allowed;
    bool boolean;
};

// clang-format off
const AttributeCase kAttributes[] = {
    {"global", "div", "hidden", true, true},
    {"global on a custom element", "task-list", "translate", true, false},
    {"any data name", "span", "data-user-id", true, false},
    {"any aria name", "button", "aria-expanded", true, false},
    {"event handler", "body", "onpagehide", true, false},
    {"not an event handler", "body", "on", false, false},
    {"event handler names are lower case", "body", "onClick", false, false},
    {"own attribute", "input", "placeholder", true, false},
    {"own boolean", "input", "required", true, true},
    {"own boolean elsewhere is not", "div", "required", false, false},
    {"boolean of media", "video", "playsinline", true, true},
    {"open of details", "details", "open", true, true},
    {"open of dialog", "dialog", "open", true, true},
    {"script loading", "script", "defer", true, true},
    {"script type", "script", "type", true, false},
    {"image sources", "img", "srcset", true, false},
    {"meta charset", "meta", "charset", true, false},
    {"name that is a prefix of another", "a", "hre", false, false},
    {"older attribute HTML5 dropped", "body", "bgcolor", false, false},
    {"older attribute on the wrong element", "p", "align", false, false},
};
// clang-format on

class Html5Attribute : public testing::TestWithParam<AttributeCase> {};

// Only the element's name is filled in and no tag is assigned, so both queries have to work from
// the name. This is how task-list can be tested without a document.
TEST_P(Html5Attribute, IsAllowedAndBooleanWhereHtml5SaysSo) {
    const AttributeCase& c = GetParam();
    // A copy is needed because elementName wants writable characters. It is declared before the
    // node and therefore outlives it.
    std::string name = c.element;
    Node element;
    element.elementName = name.data();
    // The whole attribute name has to match, so hre is refused although href begins with it. The
    // data- and aria- families are accepted by prefix, while a bare on is no event handler.
    EXPECT_EQ(html5AllowsAttribute(&element, c.attribute), c.allowed);
    EXPECT_EQ(isHtml5BooleanAttribute(&element, c.attribute), c.boolean);
    // The characters belong to the string, so the node lets go of them before it is destroyed.
    element.elementName = nullptr;
}
INSTANTIATE_TEST_SUITE_P(Html5, Html5Attribute, testing::ValuesIn(kAttributes), ByLabel{});

}  // namespace
}  // namespace vorl
