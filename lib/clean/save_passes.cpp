#include "lib/clean/save_passes.h"

#include <cstdint>

#include "lib/clean/word2000.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/parse/post_parse.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"

namespace vorl {

namespace {

// The node that follows a node just removed, which had `next` as its next sibling and
// `parent` as its parent.
Node* followingRemoved(Node* next, Node* parent, const Node* boundary) {
    if (next != nullptr) return next;
    return parent == nullptr || parent == boundary ? nullptr : nextInDocumentOrder(parent, boundary, false);
}

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

bool isPreformatted(const Node* node) {
    for (const Node* up = node->parent; up != nullptr; up = up->parent)
        if (up->tag != nullptr && up->tag->builder == BuilderId::Pre) return true;
    return false;
}

// An element whose content flows on the line of its parent's: an inline element other
// than br.
bool isInlineFlow(const Node* node) {
    return isElement(node) && node->tag != nullptr && hasModelBits(node, ContentModel::Inline) &&
           !hasModelBits(node, ContentModel::Block) && !hasTagId(node, TagId::Br);
}

// What stands on the line right before (or after) a node: nothing (the edge of a block,
// a br or a block element), a white-space character, or other content; with the text
// node that holds the character.
enum class FlowEdge { None, Space, Content };

struct FlowNeighbour {
    FlowEdge edge;
    Node* text;
};

FlowNeighbour flowNeighbour(const Document& doc, Node* node, bool before) {
    Node* at = node;
    for (;;) {
        Node* sibling = before ? at->prev : at->next;
        if (sibling == nullptr) {
            at = at->parent;
            if (!isInlineFlow(at)) return {FlowEdge::None, nullptr};
            continue;
        }
        at = sibling;
        for (;;) {
            if (isText(at)) {
                const TextSpan text = nodeText(doc, at);
                if (text.length == 0) break;
                const char c = before ? text.data[text.length - 1] : text.data[0];
                return {isWhiteSpace(c) ? FlowEdge::Space : FlowEdge::Content, at};
            }
            if (!isElement(at)) break;  // comments and the like take no room on the line
            if (!isInlineFlow(at)) return {FlowEdge::None, nullptr};
            if (at->firstChild == nullptr) return {FlowEdge::Content, nullptr};
            at = before ? at->lastChild : at->firstChild;
        }
    }
}

// Takes the white space off the start (or, with `end`, the end) of a text node.
void trimTextEdge(const Document& doc, Node* text, bool end) {
    const char* bytes = doc.scanner->text;
    if (end) {
        while (text->textEnd > text->textStart && isWhiteSpace(bytes[text->textEnd - 1])) --text->textEnd;
    } else {
        while (text->textStart < text->textEnd && isWhiteSpace(bytes[text->textStart])) ++text->textStart;
    }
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
        if (!hasTagId(node, TagId::Font) || node->parent == nullptr) {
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
        if (!hasTagId(node, TagId::Wbr) || node->parent == nullptr) {
            node = nextInDocumentOrder(node, boundary, true);
            continue;
        }
        // The space goes into `parent` before `next` (at the end when that is null).
        Node* parent = node->parent;
        Node* next = node->next;
        const bool preformatted = isPreformatted(node);
        // Where the space would stand at the edge of a line or beside another space,
        // reading the output again would drop it; there the wbr simply goes.
        const FlowNeighbour before = flowNeighbour(doc, node, true), after = flowNeighbour(doc, node, false);
        const bool spaced =
            preformatted || (before.edge == FlowEdge::Content && after.edge == FlowEdge::Content);
        discardNode(doc, node);
        if (!preformatted) {
            // The white space on either side, meeting with the wbr gone, would also be
            // folded into one, or dropped at the edge of the line.
            if (after.edge == FlowEdge::Space && before.edge != FlowEdge::Content)
                trimTextEdge(doc, after.text, false);
            else if (before.edge == FlowEdge::Space && after.edge == FlowEdge::None)
                trimTextEdge(doc, before.text, true);
            // An element that held nothing but the wbr goes with it, as it would be dropped
            // as empty when the output is read again.
            while (parent != boundary && parent->firstChild == nullptr && isElement(parent) &&
                   isRemovableEmpty(doc, parent)) {
                Node* up = parent->parent;
                next = parent->next;
                discardNode(doc, parent);
                parent = up;
            }
            // A space at the edge of an inline element would move out of it when read
            // again: it goes where it will stay.
            while (spaced && parent != boundary && isInlineFlow(parent) &&
                   (next == nullptr || next == parent->firstChild)) {
                Node* up = parent->parent;
                next = next == nullptr ? parent->next : parent;
                parent = up;
            }
        }
        if (spaced) {
            Node* space = newTextNodeFromString(*doc.scanner, " ");
            if (next != nullptr)
                insertBefore(next, space);
            else
                appendChild(parent, space);
        }
        node = followingRemoved(next, parent, boundary);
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
