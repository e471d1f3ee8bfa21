// The attribute table, its lookups by name and id, the versions an attribute has on an
// element, the predicates that classify attributes, and the finders and setters.
#include "lib/dict/attributes.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>

#include "lib/dict/attribute_support.h"
#include "lib/dict/checks.h"
#include "lib/dict/name_index.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/scan/node.h"

namespace vorl {

namespace {

// clang-format off
constexpr AttrDef kAttributes[] = {
#define VORL_ATTR(id, enumerator, name, versions, checker) {AttrId(id), name, versions, checker},
#include "lib/dict/attributes.def"
#undef VORL_ATTR
};
// clang-format on
static_assert(std::size(kAttributes) == kAttributeCount);

// Checked at compile time because attributeById turns an id straight into a position: row 0 must
// carry id 1 and row 160 id 161. A row inserted without renumbering those after it stops the
// build.
constexpr bool rowsInIdOrder() {
    for (int i = 0; i < kAttributeCount; ++i)
        if (int(kAttributes[i].id) != i + 1) return false;
    return true;
}
static_assert(rowsInIdOrder(), "every attribute row's id is its position");

constexpr auto kNameIndex = buildNameIndex<1024>(kAttributes);

}  // namespace

// --- Dictionary and versions ---------------------------------------------------

const AttrDef* lookupAttribute(const char* name) {
    if (name == nullptr) return nullptr;
    return lookupAttribute(name, std::strlen(name));
}

const AttrDef* lookupAttribute(const char* name, std::size_t length) {
    if (name == nullptr) return nullptr;
    return findByName(kNameIndex, kAttributes, name, length);
}

const AttrDef* attributeById(AttrId id) {
    // Ids start at 1, so id 161 is row 160, while AttrId::Unknown (0) falls below the range and
    // gives null.
    int i = int(id);
    return i >= 1 && i <= kAttributeCount ? &kAttributes[i - 1] : nullptr;
}

// Looks the name up afresh and ignores the def already held, so it also serves an attribute whose
// def is not set.
const AttrDef* attrDefFor(Document&, const AttrValue* attribute) {
    return attribute != nullptr ? lookupAttribute(attribute->name) : nullptr;
}

// The list ends at the pair whose attributeId is 0. An element without a list and an attribute
// missing from the list both give 0 here, where attributeVersionsOn can fall back on the
// attribute's own row.
VersionMask attributeVersionsFor(const Node* element, AttrId id) {
    if (element == nullptr || element->tag == nullptr || element->tag->attributeVersions == nullptr) return 0;
    for (const AttrVersion* pair = element->tag->attributeVersions; pair->attributeId != 0; ++pair)
        if (pair->attributeId == int(id)) return pair->versions;
    return 0;
}

VersionMask attributeVersionsOn(const AttrValue* attribute, const Node* element) {
    if (attribute == nullptr || attribute->def == nullptr) return 0;
    const AttrDef* def = attribute->def;
    if (element == nullptr || element->tag == nullptr || element->tag->attributeVersions == nullptr)
        return def->versions;
    for (const AttrVersion* pair = element->tag->attributeVersions; pair->attributeId != 0; ++pair)
        if (pair->attributeId == int(def->id)) return pair->versions;
    // Not listed: a W3C attribute is then allowed by no version on this element, while a
    // proprietary one keeps its own versions.
    return (def->versions & VersionsAllW3c) != 0 ? 0 : def->versions;
}

bool isIdOrNameAttribute(const AttrDef* def) {
    return def != nullptr && (def->id == AttrId::Id || def->id == AttrId::Name);
}

// The checker's address does the sorting: a row with validateAction is not a URI attribute here,
// although that checker hands its values to validateUri.
bool isUriAttribute(Document&, const char* name) {
    const AttrDef* def = lookupAttribute(name);
    return def != nullptr && def->checker == validateUri;
}

bool isScriptAttribute(Document&, const char* name) {
    const AttrDef* def = lookupAttribute(name);
    return def != nullptr && def->checker == validateScript;
}

// This works by id range, so the event rows have to stand together from Onafterupdate to Onunload:
// a row placed between them counts as an event, one placed outside does not.
bool isEventAttribute(const AttrValue* attribute) {
    if (attribute == nullptr || attribute->def == nullptr) return false;
    int id = int(attribute->def->id);
    return id >= int(AttrId::Onafterupdate) && id <= int(AttrId::Onunload);
}

bool isBooleanAttribute(const AttrValue* attribute) {
    return attribute != nullptr && attribute->def != nullptr && attribute->def->checker == validateBoolean;
}

bool takesAnchorName(const Node* element) {
    if (element == nullptr || element->tag == nullptr) return false;
    switch (element->tag->id) {
        case TagId::A:
        case TagId::Applet:
        case TagId::Form:
        case TagId::Frame:
        case TagId::Iframe:
        case TagId::Img:
        case TagId::Map: return true;
        default: return false;
    }
}

// --- Finders and setters -----------------------------------------------------

AttrValue* findAttribute(const Node* element, AttrId id) {
    if (element == nullptr) return nullptr;
    // The first match in list order wins. An attribute with a null def matches no id, so a name
    // outside the table has to be searched for by name.
    for (AttrValue* a = element->attributes; a; a = a->next)
        if (hasDefId(a, id)) return a;
    return nullptr;
}

// Does not look for an attribute of the same name, which setAttribute does first, and runs no
// checker on the new value. A name outside the table leaves def null.
AttrValue* addAttribute(Document&, Node* element, const char* name, const char* value) {
    AttrValue* attribute = newAttribute();
    attribute->quote = '"';
    attribute->name = duplicateString(name);
    attribute->value = duplicateString(value);
    attribute->def = lookupAttribute(name);
    appendAttribute(element, attribute);
    return attribute;
}

AttrValue* setAttribute(Document& doc, Node* element, const char* name, const char* value) {
    if (AttrValue* attribute = findAttributeByName(element, name)) {
        // Only the value changes; the attribute keeps its place in the list, its quote and its
        // def.
        replaceString(attribute->value, value);
        return attribute;
    }
    return addAttribute(doc, element, name, value);
}

void appendToClassAttribute(AttrValue* attribute, const char* text) {
    if (attribute->value == nullptr) {
        attribute->value = duplicateString(text);
        return;
    }
    // The old text is copied first, since replaceString puts a new string in the field it came
    // from. "a" and "b" give "a b"; a class already present is added again.
    std::string joined = attribute->value;
    joinClassText(joined, text);
    replaceString(attribute->value, joined.c_str());
}

}  // namespace vorl
