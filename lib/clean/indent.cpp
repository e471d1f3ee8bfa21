#include "lib/clean/indent.h"

#include <cstdio>

#include "lib/clean/edits_pending.h"
#include "lib/dict/style_properties.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/scan/node.h"

namespace vorl {

using pending::retagElement;

namespace {

bool hasTag(const Node* node, TagId id) {
    return node != nullptr && node->tag != nullptr && node->tag->id == id;
}

bool isImplicitBlockquote(const Node* node) { return hasTag(node, TagId::Blockquote) && node->implicit; }

}  // namespace

void implicitListToIndent(Document& doc, Node* first) {
    if (first == nullptr) return;
    const Node* boundary = first->parent;
    auto deepestFirst = [](Node* node) {
        while (node->firstChild != nullptr) node = node->firstChild;
        return node;
    };
    // Every node after all of its children.
    for (Node* node = deepestFirst(first); node != nullptr;) {
        Node* next = node->next;
        Node* parent = node->parent;
        const Node* only = node->firstChild;
        if (isElement(node) && node->tag != nullptr && node->tag->builder == BuilderId::List &&
            only != nullptr && only->next == nullptr && only->implicit) {
            pending::liftOnlyChild(doc, node);
            retagElement(node, TagId::Blockquote);
            node->implicit = true;
        }
        if (next != nullptr) {
            node = deepestFirst(next);
        } else {
            node = parent == boundary ? nullptr : parent;
        }
    }
}

void indentBlockquoteAsDiv(Document& doc, Node* first) {
    if (first == nullptr) return;
    const Node* boundary = first->parent;
    for (Node* node = first; node != nullptr; node = nextInDocumentOrder(node, boundary, true)) {
        if (!isImplicitBlockquote(node)) continue;
        int levels = 1;
        while (hasTag(node->firstChild, TagId::Blockquote) && node->firstChild->next == nullptr) {
            pending::liftOnlyChild(doc, node);
            ++levels;
        }
        retagElement(node, TagId::Div);
        char property[32];
        std::snprintf(property, sizeof property, "margin-left: %dem", 2 * levels);
        putStyleProperty(doc, node, property);
    }
}

}  // namespace vorl
