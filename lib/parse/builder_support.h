// Small predicates and token moves shared by the content, list, table and form builders.
// Everything here is inline and allocation-free, so the recursive builders keep small frames.
#pragma once

#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/parse/parser.h"
#include "lib/report/report.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"
#include "lib/scan/tokenizer.h"

namespace vorl::builders {

using enum ContentModel;

inline bool hasBits(const Node* node, ContentModel bits) {
    return node != nullptr && hasModel(node->tag, bits);
}

// Built-in tags are compared by id; declared tags (all of id 0) by their dictionary row.
inline bool sameTag(const TagDef* a, const TagDef* b) {
    if (a == nullptr || b == nullptr) return false;
    if (a == b) return true;
    return a->id != TagId::Unknown && a->id == b->id;
}

inline bool isStartTag(const Node* node) { return node != nullptr && node->kind == NodeKind::StartTag; }
inline bool isEndTag(const Node* node) { return node != nullptr && node->kind == NodeKind::EndTag; }
inline bool isElementToken(const Node* node) {
    return node != nullptr && (node->kind == NodeKind::StartTag || node->kind == NodeKind::EmptyElementTag);
}
inline bool isEmptyText(const Node* node) { return isText(node) && node->textEnd <= node->textStart; }

// The end tag of the element itself.
inline bool isOwnEndTag(const Node* element, const Node* token) {
    return isEndTag(token) && sameTag(token->tag, element->tag);
}

inline Scanner& scannerOf(Document& doc) { return *doc.scanner; }

// Holds back a re-opening of inline elements armed for the element being built, while
// content that can never hold them (script and style text, head content moved out of the
// body) is read; the re-opening resumes afterwards.
struct HeldReopening {
    explicit HeldReopening(Scanner& s) : scanner(s), cursor(s.insertCursor), pending(s.pendingInline) {
        s.insertCursor = kNoInsertCursor;
        s.pendingInline = nullptr;
    }
    ~HeldReopening() {
        scanner.insertCursor = cursor;
        scanner.pendingInline = pending;
    }
    HeldReopening(const HeldReopening&) = delete;
    HeldReopening& operator=(const HeldReopening&) = delete;
    Scanner& scanner;
    std::int32_t cursor;
    Node* pending;
};

// Nothing is re-opened directly inside a list, a definition list or a select. An item that
// ended before the inline elements re-opened for it were delivered (a handed-back end tag
// ended it) leaves them undelivered; they were meant for the item and go with it.
inline void dropReopeningAfterItem(Scanner& scanner) { scanner.insertCursor = kNoInsertCursor; }

// Moves head content met in the body or a table into head and builds it there.
inline void moveToHead(Document& doc, Node* element, Node* token) {
    const HeldReopening held(*doc.scanner);
    relocateToHead(doc, element, token);
}

// Report shorthands: element is the element being built, node the token the message is
// about.
inline void warn(Document& doc, const Node* element, const Node* node, MessageCode code) {
    reportTagWarning(doc, element, node, code);
}
inline void discard(Document& doc, const Node* element, Node* token) {
    reportTagWarning(doc, element, token, MessageCode::DiscardingUnexpected);
    freeNode(doc, token);
}

inline std::uint32_t textLength(const Node* node) {
    return node->textEnd > node->textStart ? node->textEnd - node->textStart : 0;
}

inline Node* firstChildWithTag(const Node* parent, TagId id) {
    for (Node* child = parent->firstChild; child != nullptr; child = child->next) {
        if (hasTagId(child, id)) return child;
    }
    return nullptr;
}

inline Node* lastChildWithTag(const Node* parent, TagId id) {
    for (Node* child = parent->lastChild; child != nullptr; child = child->prev) {
        if (hasTagId(child, id)) return child;
    }
    return nullptr;
}

inline Node* htmlAncestor(Node* element) {
    for (Node* up = element; up != nullptr; up = up->parent) {
        if (hasTagId(up, TagId::Html)) return up;
    }
    return nullptr;
}

}  // namespace vorl::builders
