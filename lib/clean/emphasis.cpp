#include "lib/clean/emphasis.h"

#include "lib/clean/edits_pending.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/scan/node.h"

namespace vorl {

using pending::retagElement;

namespace {

bool isEmphasis(const Node* node) {
    return isElement(node) && node->tag != nullptr &&
           (node->tag->id == TagId::B || node->tag->id == TagId::I);
}

}  // namespace

void dropNestedEmphasis(Document& doc, Node* first) {
    if (first == nullptr) return;
    const Node* boundary = first->parent;
    for (Node* node = first; node != nullptr;) {
        if (isEmphasis(node) && node->parent != nullptr && node->parent->tag == node->tag) {
            // The walk goes on with what takes the element's place, so a b inside that b
            // is seen with its new parent.
            Node* parent = node->parent;
            const bool hadChildren = node->firstChild != nullptr;
            const bool hadNext = node->next != nullptr;
            Node* place = unwrapElement(doc, node);
            if (hadChildren || hadNext) {
                node = place;
            } else {
                node = parent == boundary ? nullptr : nextInDocumentOrder(parent, boundary, false);
            }
            continue;
        }
        node = nextInDocumentOrder(node, boundary, true);
    }
}

void useLogicalEmphasis(Document&, Node* first) {
    if (first == nullptr) return;
    const Node* boundary = first->parent;
    for (Node* node = first; node != nullptr; node = nextInDocumentOrder(node, boundary, true)) {
        if (!isEmphasis(node)) continue;
        retagElement(node, node->tag->id == TagId::I ? TagId::Em : TagId::Strong);
    }
}

}  // namespace vorl
