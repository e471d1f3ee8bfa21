/*
 * Turns lists and blockquotes that only indent into divs with a margin, in two walks tied together
 * by the implicit flag. The list walk has to come first, since the blockquotes it makes are picked
 * up by the second.
 */
#include "lib/clean/indent.h"

#include <cstdio>

#include "lib/dict/style_properties.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/scan/node.h"

namespace vorl {

namespace {

bool isImplicitBlockquote(const Node* node) { return hasTagId(node, TagId::Blockquote) && node->implicit; }

}  // namespace

void implicitListToIndent(Document& doc, Node* first) {
    walkChildrenFirst(first, [&](Node* node) {
        Node* only = node->firstChild;
        if (isElement(node) && node->tag != nullptr && node->tag->builder == BuilderId::List &&
            only != nullptr && only->next == nullptr && only->implicit) {
            // The implied item goes; the list, which becomes the indent, keeps its children.
            unwrapElement(doc, only);
            retag(node, tagById(TagId::Blockquote));
            // Without this mark indentBlockquoteAsDiv would pass over the former list and leave it
            // a blockquote.
            node->implicit = true;
        }
    });
}

void indentBlockquoteAsDiv(Document& doc, Node* first) {
    if (first == nullptr) return;
    const Node* boundary = first->parent;
    for (Node* node = first; node != nullptr; node = nextInDocumentOrder(node, boundary, true)) {
        if (!isImplicitBlockquote(node)) continue;
        int levels = 1;
        // Unwrapping brings the next level up to be tested in turn, whether it is implied or not.
        // Three blockquotes nested this way end with levels at 3 and a margin of 6em.
        while (hasTagId(node->firstChild, TagId::Blockquote) && node->firstChild->next == nullptr) {
            unwrapElement(doc, node->firstChild);
            ++levels;
        }
        retag(node, tagById(TagId::Div));
        char property[32];
        std::snprintf(property, sizeof property, "margin-left: %dem", 2 * levels);
        putStyleProperty(doc, node, property);
    }
}

}  // namespace vorl
