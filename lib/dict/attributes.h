// The attribute dictionary: attribute rows, per-element attribute lists, repeated
// attributes and the anchors registered by id and name attributes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/dict/versions.h"

namespace vorl {

struct Document;
struct Node;
struct AttrValue;
struct AnchorEntry;
struct AnchorIndex;

// A value checker judges, and may repair, one attribute of one element.
using AttrChecker = void (*)(Document& doc, Node* element, AttrValue* attribute);

// Identity of an attribute: 1 to 161 in table order; 0 is no attribute.
enum class AttrId : std::int32_t {
    Unknown = 0,
#define VORL_ATTR(id, enumerator, name, versions, checker) enumerator = id,
#include "lib/dict/attributes.def"
#undef VORL_ATTR
};
inline constexpr int kAttributeCount = 161;

struct AttrDef {
    AttrId id;
    const char* name;
    VersionMask versions;  // the versions that define it on at least one element
    AttrChecker checker;   // null when any value is accepted
};

// One registered anchor: an element and the lower-cased id or name it answers to.
struct AnchorEntry {
    AnchorEntry* next = nullptr;  // oldest first
    Node* node = nullptr;         // not owned
    char* anchorName = nullptr;   // owned
    AnchorEntry* prev = nullptr;
    AnchorEntry* nextSameName = nullptr;  // later entries of the same name
    AnchorEntry* prevSameName = nullptr;
    AnchorEntry* nextSameNode = nullptr;  // later entries of the same element
    AnchorEntry* prevSameNode = nullptr;
};

struct AttrState {
    AnchorEntry* anchors = nullptr;  // oldest first
    AnchorEntry* lastAnchor = nullptr;
    AnchorIndex* anchorIndex = nullptr;  // anchors by name and by element
};

void initAttrState(Document& doc);
void releaseAttrState(Document& doc);

// --- Dictionary and versions -----------------------------------------------
// The row of exactly that name (case-sensitive), or null.
const AttrDef* lookupAttribute(const char* name);
// The same for a name given by its first `length` bytes.
const AttrDef* lookupAttribute(const char* name, std::size_t length);
inline const AttrDef* lookupAttribute(const AttrState&, const char* name) { return lookupAttribute(name); }
// The built-in row of that id; null outside 1 to 161.
const AttrDef* attributeById(AttrId id);
// The row for the attribute's name; null for an attribute without a name.
const AttrDef* attrDefFor(Document& doc, const AttrValue* attribute);
// The versions in which this attribute may stand on this element (null element: anywhere).
VersionMask attributeVersionsOn(const AttrValue* attribute, const Node* element);
// The mask the element's list gives that attribute; 0 when it is not listed.
VersionMask attributeVersionsFor(const Node* element, AttrId id);

bool isIdOrNameAttribute(const AttrDef* def);
bool isUriAttribute(Document& doc, const char* name);
bool isScriptAttribute(Document& doc, const char* name);
bool isEventAttribute(const AttrValue* attribute);
bool isBooleanAttribute(const AttrValue* attribute);
// True for the elements whose name attribute names an anchor: a, applet, form, frame,
// iframe, img and map.
bool takesAnchorName(const Node* element);

// --- Finders and setters ---------------------------------------------------
AttrValue* findAttribute(const Node* element, AttrId id);
// Appends a new double-quoted attribute with copies of name and value (value may be null).
AttrValue* addAttribute(Document& doc, Node* element, const char* name, const char* value);
// Replaces the value of the attribute of that name, or adds one.
AttrValue* setAttribute(Document& doc, Node* element, const char* name, const char* value);
void appendToClassAttribute(AttrValue* attribute, const char* text);

// --- Checks ----------------------------------------------------------------
const AttrDef* applyAttributeChecker(Document& doc, Node* element, AttrValue* attribute);
void verifyAttributes(Document& doc, Node* element);
// Merges or drops attributes that a tag repeats, by the repeated-attributes,
// join-classes and join-styles options.
void repairRepeatedAttributes(Document& doc, Node* element);

// --- Anchors ---------------------------------------------------------------
void registerAnchor(Document& doc, const char* name, Node* element);
// The element of the oldest anchor of that name, ASCII case ignored; null when none.
Node* findAnchor(Document& doc, const char* name);
void removeAnchor(Document& doc, const Node* element);
void clearAnchors(Document& doc);

}  // namespace vorl
