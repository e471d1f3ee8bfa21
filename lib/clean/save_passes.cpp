#include "lib/clean/save_passes.h"

#include <cstdint>

#include "lib/clean/edits_pending.h"
#include "lib/clean/word2000.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"

namespace vorl {

namespace {

bool hasTag(const Node* node, TagId id) {
    return node != nullptr && node->tag != nullptr && node->tag->id == id;
}

// The node that follows a node just removed, which had `next` as its next sibling and
// `parent` as its parent.
Node* followingRemoved(Node* next, Node* parent, const Node* boundary) {
    if (next != nullptr) return next;
    return parent == nullptr || parent == boundary ? nullptr : nextInDocumentOrder(parent, boundary, false);
}

// The ASCII form of the typographic character whose UTF-8 form is E2 80 `last`, or 0.
char plainFormOf(unsigned char last) {
    switch (last) {
        case 0x93:
        case 0x94: return '-';
        case 0x98:
        case 0x99:
        case 0x9A: return '\'';
        case 0x9C:
        case 0x9D:
        case 0x9E: return '"';
        default: return 0;
    }
}

}  // namespace

void cdataToText(Document&, Node* first) {
    if (first == nullptr) return;
    const Node* boundary = first->parent;
    for (Node* node = first; node != nullptr; node = nextInDocumentOrder(node, boundary, true))
        if (node->kind == NodeKind::CdataSection) node->kind = NodeKind::Text;
}

void removeComments(Document& doc, Node* first) {
    if (first == nullptr) return;
    const Node* boundary = first->parent;
    for (Node* node = first; node != nullptr;) {
        if (node->kind != NodeKind::Comment) {
            node = nextInDocumentOrder(node, boundary, true);
            continue;
        }
        Node* parent = node->parent;
        node = followingRemoved(discardNode(doc, node), parent, boundary);
    }
}

void removeFontElements(Document& doc, Node* first) {
    if (first == nullptr) return;
    const Node* boundary = first->parent;
    for (Node* node = first; node != nullptr;) {
        if (!hasTag(node, TagId::Font) || node->parent == nullptr) {
            node = nextInDocumentOrder(node, boundary, true);
            continue;
        }
        Node* parent = node->parent;
        const bool hadChildren = node->firstChild != nullptr;
        Node* place = unwrapElement(doc, node);
        node = hadChildren ? place : followingRemoved(place, parent, boundary);
    }
}

void replaceWbrBySpace(Document& doc, Node* first) {
    if (first == nullptr || doc.scanner == nullptr) return;
    const Node* boundary = first->parent;
    for (Node* node = first; node != nullptr;) {
        if (!hasTag(node, TagId::Wbr) || node->parent == nullptr) {
            node = nextInDocumentOrder(node, boundary, true);
            continue;
        }
        Node* space = newTextNodeFromString(*doc.scanner, " ");
        insertAfter(node, space);
        discardNode(doc, node);
        node = space->next != nullptr ? space->next : followingRemoved(nullptr, space->parent, boundary);
    }
}

void plainPunctuation(Document& doc, Node* first) {
    if (first == nullptr || doc.scanner == nullptr) return;
    char* text = doc.scanner->text;
    const Node* boundary = first->parent;
    for (Node* node = first; node != nullptr; node = nextInDocumentOrder(node, boundary, true)) {
        if (node->kind != NodeKind::Text) continue;
        // The three bytes of each replaced character become one, so the text is rewritten
        // in place; every other byte is kept as it is.
        std::uint32_t out = node->textStart;
        for (std::uint32_t at = node->textStart; at < node->textEnd; ++at) {
            char plain = 0;
            if (text[at] == '\xE2' && at + 2 < node->textEnd && text[at + 1] == '\x80')
                plain = plainFormOf(static_cast<unsigned char>(text[at + 2]));
            if (plain != 0) {
                text[out++] = plain;
                at += 2;
            } else {
                text[out++] = text[at];
            }
        }
        node->textEnd = out;
    }
}

void nbspToSpaceInPre(Document& doc, Node* first) {
    if (first == nullptr || doc.scanner == nullptr) return;
    const Node* boundary = first->parent;
    for (Node* node = first; node != nullptr;) {
        const bool preformatted =
            node->tag != nullptr && node->tag->builder == BuilderId::Pre && isElement(node);
        if (preformatted) nbspToSpace(*doc.scanner, node->firstChild);
        // Below a preformatted element every text is done already.
        node = nextInDocumentOrder(node, boundary, !preformatted);
    }
}

}  // namespace vorl
