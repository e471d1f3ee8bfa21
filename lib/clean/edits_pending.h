// Stand-ins for the shared tree edits and style merge until they land beside the tree
// model; removed then.
#pragma once

#include "lib/dict/attributes.h"
#include "lib/dict/tags.h"
#include "lib/document/memory.h"
#include "lib/scan/node.h"

namespace vorl::pending {

inline Node* nextInDocumentOrder(Node* node, const Node* boundary, bool descend) {
    if (descend && node->firstChild != nullptr) return node->firstChild;
    while (node != nullptr && node != boundary) {
        if (node->next != nullptr) return node->next;
        node = node->parent;
        if (node == boundary) return nullptr;
    }
    return nullptr;
}

inline void retagElement(Node* node, TagId id) {
    const TagDef* tag = tagById(id);
    if (node->tag != tag) forgetAncestorFactsBelow(node);
    node->tag = tag;
    replaceString(node->elementName, tag->name);
}

inline void liftOnlyChild(Document& doc, Node* node) {
    Node* child = node->firstChild;
    if (child == nullptr || child->next != nullptr) return;
    removeNode(child);
    while (Node* grandchild = child->firstChild) {
        removeNode(grandchild);
        appendChild(node, grandchild);
    }
    freeNode(doc, child);
}

// Returns what now stands at the element's place: its first child, or its next sibling.
inline Node* unwrapElement(Document& doc, Node* element) {
    Node* first = element->firstChild;
    while (Node* child = element->firstChild) {
        removeNode(child);
        insertBefore(element, child);
    }
    Node* next = discardNode(doc, element);
    return first != nullptr ? first : next;
}

}  // namespace vorl::pending
