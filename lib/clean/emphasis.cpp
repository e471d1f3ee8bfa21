#include "lib/clean/emphasis.h"

#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/scan/node.h"

namespace vorl {

namespace {

bool isEmphasis(const Node* node) {
    return isElement(node) && node->tag != nullptr &&
           (node->tag->id == TagId::B || node->tag->id == TagId::I);
}

}  // namespace

void dropNestedEmphasis(Document& doc, Node* first) {
    walkPreOrder(first, [&](Node* node) -> Node* {
        if (!isEmphasis(node) || node->parent == nullptr || node->parent->tag != node->tag) return node;
        // The walk goes on with what takes the element's place, so a b inside that b is
        // seen with its new parent.
        return unwrapElement(doc, node);
    });
}

void useLogicalEmphasis(Document&, Node* first) {
    if (first == nullptr) return;
    const Node* boundary = first->parent;
    for (Node* node = first; node != nullptr; node = nextInDocumentOrder(node, boundary, true)) {
        if (!isEmphasis(node)) continue;
        retag(node, tagById(node->tag->id == TagId::I ? TagId::Em : TagId::Strong));
    }
}

}  // namespace vorl
