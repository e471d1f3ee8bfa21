// The attribute dictionary: attribute rows, per-element attribute lists, repeated
// attributes and the anchors registered by id and name attributes.
#pragma once

namespace vorl {

struct Document;
struct Node;
struct AttrValue;
struct AttrDef;
struct AnchorEntry;

struct AttrState {
    AnchorEntry* anchors = nullptr;
    void* lookupCache = nullptr;
};

void initAttrState(Document& doc);
void releaseAttrState(Document& doc);
const AttrDef* attrDefFor(Document& doc, const AttrValue* attribute);
bool isIdOrNameAttribute(const AttrDef* def);
bool takesAnchorName(const Node* element);
void removeAnchor(Document& doc, const Node* element);
void clearAnchors(Document& doc);

}  // namespace vorl
