#include "lib/parse/post_parse.h"

#include <cstddef>
#include <cstdint>

#include "lib/dict/attributes.h"
#include "lib/dict/checks.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/parse/parser.h"
#include "lib/report/report.h"
#include "lib/scan/node.h"

namespace vorl {

namespace {

using enum ContentModel;

bool builtBy(const Node* node, BuilderId builder) {
    return node != nullptr && node->tag != nullptr && node->tag->builder == builder;
}

bool isInlineWithoutBlock(const Node* node) {
    return hasModel(node->tag, Inline) && !hasModel(node->tag, Block);
}

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Preformatted ancestors of a node whose parent is `parent`.
std::size_t preformattedAncestors(const Node* parent) {
    std::size_t count = 0;
    for (const Node* up = parent; up != nullptr; up = up->parent)
        if (builtBy(up, BuilderId::Pre)) ++count;
    return count;
}

// Keeps the number of preformatted elements on the path of a walk: its enter and leave
// hooks count the preformatted elements the walk goes down into and climbs out of.
struct PreformattedCount {
    std::size_t count;
    auto enter() {
        return [this](Node* node) {
            if (builtBy(node, BuilderId::Pre)) ++count;
        };
    }
    auto leave() {
        return [this](Node* node) {
            if (builtBy(node, BuilderId::Pre)) --count;
        };
    }
};

// --- Loose text in paragraphs --------------------------------------------------

// Text that shows (more than an empty text or a lone space), or an inline element.
bool startsRun(const Document& doc, const Node* node) {
    if (node->kind == NodeKind::Text) {
        const TextSpan text = nodeText(doc, node);
        return text.length > 1 || (text.length == 1 && text.data[0] != ' ');
    }
    return isElement(node) && isInlineWithoutBlock(node);
}

// Anything but a block or another non-inline element stays in the paragraph.
bool continuesRun(const Node* node) { return !isElement(node) || isInlineWithoutBlock(node); }

// Moves the run that begins at `start` into a new implied p put in its place, and trims
// the p's edge spaces unless it stands in preformatted content; returns the sibling that
// ended the run, if any.
Node* wrapRunInParagraph(Document& doc, Node* start, bool preformatted) {
    Node* paragraph = inferElement(doc, TagId::P);
    insertBefore(start, paragraph);
    Node* node = start;
    do {
        Node* next = node->next;
        removeNode(node);
        appendChild(paragraph, node);
        node = next;
    } while (node != nullptr && continuesRun(node));
    // What trimEdgeSpaces does for a p, with the preformatted ancestors already known
    // rather than looked up: a tree of nested blockquotes stays linear.
    if (!preformatted) {
        if (paragraph->firstChild->kind == NodeKind::Text)
            trimFirstTextSpace(doc, paragraph, paragraph->firstChild);
        if (paragraph->lastChild->kind == NodeKind::Text)
            trimLastTextSpace(doc, paragraph, paragraph->lastChild);
    }
    return node;
}

// --- White space at block edges --------------------------------------------------

bool leadingSpaceMayGo(const Node* text) {
    const Node* prev = text->prev;
    const Node* parent = text->parent;
    if (prev != nullptr) return hasTagId(prev, TagId::Br) || (isElement(prev) && !isInline(prev));
    if (!isInline(parent)) return true;
    // The first thing in an inline element that itself starts a block.
    return parent->prev == nullptr && !isInline(parent->parent);
}

bool trailingSpaceMayGo(const Document& doc, const Node* text) {
    const Node* next = text->next;
    const Node* parent = text->parent;
    if (next == nullptr) {
        if (!isInline(parent)) return true;
        return parent->next != nullptr && !isInline(parent->next);
    }
    if (hasTagId(next, TagId::Br)) return true;
    if (isElement(next)) return !isInline(next);
    if (next->kind == NodeKind::Text) {
        const TextSpan following = nodeText(doc, next);
        return following.length > 0 && isWhiteSpace(following.data[0]);
    }
    return false;
}

// Strips what may go from the text; true when the text is left empty.
bool stripTextEdges(Document& doc, Node* text, bool preformatted) {
    const Node* parent = text->parent;
    const bool keepsSpace = preformatted || (parent != nullptr && (parent->kind == NodeKind::Doctype ||
                                                                   builtBy(parent, BuilderId::RawText) ||
                                                                   hasTagId(parent, TagId::Textarea)));
    if (!keepsSpace) {
        const bool leading = leadingSpaceMayGo(text);
        const bool trailing = trailingSpaceMayGo(doc, text);
        const TextSpan span = nodeText(doc, text);
        std::uint32_t start = 0;
        std::uint32_t end = span.length;
        if (leading)
            while (start < end && isWhiteSpace(span.data[start])) ++start;
        if (trailing)
            while (end > start && isWhiteSpace(span.data[end - 1])) --end;
        if (span.length > 0) {
            text->textEnd = text->textStart + end;
            text->textStart += start;
        }
    }
    return text->textEnd <= text->textStart;
}

}  // namespace

// --- The passes ------------------------------------------------------------------

void checkTreeAttributes(Document& doc, Node* first) {
    if (first == nullptr) return;
    const Node* boundary = first->parent;
    for (Node* node = first; node != nullptr; node = nextInDocumentOrder(node, boundary))
        if (isElement(node)) runVerifier(doc, node);
}

void modernizeObsoleteElements(Document& doc, Node* first) {
    if (first == nullptr) return;
    const Node* boundary = first->parent;
    for (Node* node = first; node != nullptr; node = nextInDocumentOrder(node, boundary)) {
        if (!isElement(node) || node->tag == nullptr) continue;
        switch (node->tag->id) {
            case TagId::Menu:
                // HTML5 has menu again, as a list of commands.
                if (!doc.tagState.html5) coerceElement(doc, node, TagId::Ul, true, false);
                break;
            case TagId::Dir: coerceElement(doc, node, TagId::Ul, true, false); break;
            case TagId::Xmp:
            case TagId::Listing:
            case TagId::Plaintext: coerceElement(doc, node, TagId::Pre, true, false); break;
            default: break;
        }
    }
}

bool isRemovableEmpty(Document& doc, const Node* node) {
    if (node == nullptr) return false;
    // Only an empty text may go: a text with content is never "empty", whoever asks.
    if (node->kind == NodeKind::Text) return node->textEnd <= node->textStart;
    if (node->firstChild != nullptr) return false;
    const TagDef* tag = node->tag;
    if (tag == nullptr) return false;
    const bool hasAttributes = node->attributes != nullptr;
    // The elements only HTML5 has, and custom ones, mean something empty (a slot, a canvas
    // a script fills); nor does an HTML5 document lose an element that carries attributes
    // (an icon, an option of a datalist).
    if (doc.tagState.html5 && (hasAttributes || int(tag->id) > kBuiltinTagCount ||
                               (tag->id == TagId::Unknown && !hasModel(tag, Declared))))
        return false;
    // A frameset whose template went to the head stays a frameset document.
    if (doc.tagState.html5 && tag->id == TagId::Frameset) return false;
    // Block elements and anchors may exist for their attributes alone.
    if (hasAttributes && (hasModel(tag, Block) || tag->id == TagId::A)) return false;
    if (tag->id == TagId::P && !getOptionBool(doc, OptionId::DropEmptyParas)) return false;
    if (hasModel(tag, Cell | Empty)) return false;
    switch (tag->id) {
        case TagId::Applet:
        case TagId::Object:
        case TagId::Title:
        case TagId::Iframe:
        case TagId::Textarea: return false;
        case TagId::Script:
            if (findAttribute(node, AttrId::Src) != nullptr) return false;
            break;
        default: break;
    }
    // Something may refer to the element, or fill it from a data source.
    if (findAttribute(node, AttrId::Id) != nullptr || findAttribute(node, AttrId::Name) != nullptr ||
        findAttribute(node, AttrId::Datafld) != nullptr)
        return false;
    return tag->id != TagId::Unknown && tag->id != TagId::Body && tag->id != TagId::Colgroup;
}

Node* dropEmptyElement(Document& doc, Node* node) {
    if (node == nullptr) return nullptr;
    Node* next = node->next;
    if (isRemovableEmpty(doc, node)) {
        if (node->kind != NodeKind::Text)
            reportReplaceWarning(doc, node, node, MessageCode::TrimEmptyElement);
        removeNode(node);
        freeNode(doc, node);
    }
    return next;
}

void dropEmptyElements(Document& doc, Node* first) {
    walkChildrenFirst(first, [&](Node* node) {
        if (isElement(node) || node->kind == NodeKind::Text) {
            if (node->kind != NodeKind::Text || node->textEnd <= node->textStart) dropEmptyElement(doc, node);
        }
    });
}

void stripBlockEdgeSpace(Document& doc, Node* first) {
    if (first == nullptr) return;
    // Preformatted ancestors on the path from the node being visited up to the top.
    PreformattedCount preformatted{preformattedAncestors(first->parent)};
    walkPreOrder(
        first,
        [&](Node* node) -> Node* {
            if (node->kind == NodeKind::Text && stripTextEdges(doc, node, preformatted.count > 0)) {
                removeNode(node);
                freeNode(doc, node);
                return nullptr;
            }
            return node;
        },
        preformatted.enter(), preformatted.leave());
}

void wrapBodyTextInParagraphs(Document& doc) {
    Node* body = findBody(doc);
    if (body == nullptr) return;
    const bool preformatted = builtBy(body, BuilderId::Pre) || preformattedAncestors(body->parent) > 0;
    for (Node* node = body->firstChild; node != nullptr;)
        node = startsRun(doc, node) ? wrapRunInParagraph(doc, node, preformatted) : node->next;
}

void wrapBlockTextInParagraphs(Document& doc, Node* first) {
    if (first == nullptr) return;
    PreformattedCount preformatted{preformattedAncestors(first->parent)};
    walkChildrenFirst(
        first,
        [&](Node* node) {
            const bool holdsBlockText = hasTagId(node, TagId::Form) || hasTagId(node, TagId::Noscript) ||
                                        hasTagId(node, TagId::Blockquote);
            // Only the run at the very start; what follows a block inside it stays as it is.
            if (holdsBlockText && node->firstChild != nullptr && startsRun(doc, node->firstChild))
                wrapRunInParagraph(doc, node->firstChild, preformatted.count > 0);
        },
        preformatted.enter(), preformatted.leave());
}

void runPostParsePasses(Document& doc) {
    checkTreeAttributes(doc, doc.root.firstChild);
    modernizeObsoleteElements(doc, doc.root.firstChild);
    dropEmptyElements(doc, doc.root.firstChild);
    stripBlockEdgeSpace(doc, doc.root.firstChild);
    if (getOptionBool(doc, OptionId::EncloseText)) wrapBodyTextInParagraphs(doc);
    if (getOptionBool(doc, OptionId::EncloseBlockText)) wrapBlockTextInParagraphs(doc, doc.root.firstChild);
}

}  // namespace vorl
