// Lists and definition lists: a list item is inferred around stray list content, a dt
// around stray text and a dd around stray blocks; a center leaves a definition list and
// splits it in two.
#include "lib/document/memory.h"
#include "lib/parse/builder_support.h"
#include "lib/parse/inline_stack.h"
#include "lib/parse/parser.h"

namespace vorl {

using namespace builders;

namespace {

using enum MessageCode;

// An inferred list item must not show a bullet the author never wrote. The item is new,
// so the style attribute is new too.
void suppressItemMarker(Document& doc, Node* item) {
    prependAttribute(item, newAttribute(doc, "style", "list-style: none", '"'));
}

// Looks above the container for the end tag's element. Body ends the search: an end tag
// from above body is not honoured inside it.
bool endTagClosesAncestor(const Node* container, const Node* endTag) {
    return hasAncestorTagBelowBody(container, endTag->tag);
}

}  // namespace

void buildList(Document& doc, Node* list, TokenMode) {
    if (hasBits(list, Empty)) return;
    Scanner& scanner = scannerOf(doc);
    scanner.insertCursor = kNoInsertCursor;
    while (Node* node = getToken(doc, TokenMode::TrimLeading)) {
        if (isOwnEndTag(list, node)) {
            freeNode(doc, node);
            list->closed = true;
            return;
        }
        if (placeMiscNode(doc, list, node)) continue;
        if (!isText(node) && node->tag == nullptr) {
            discard(doc, list, node);
            continue;
        }
        if (!isEndTag(node)) {
            if (hasTagId(node, TagId::Li)) {
                appendChild(list, node);
                buildElement(doc, node, TokenMode::TrimLeading);
                dropReopeningAfterItem(scanner);
                continue;
            }
            ungetToken(doc);
            if (hasBits(node, Block) && isElementToken(node) && scanner.blockClosesElement) {
                // The list was inferred around a stray item; a block ends it.
                warn(doc, list, node, MissingEndTagBefore);
                return;
            }
            Node* item = inferElement(doc, TagId::Li);
            suppressItemMarker(doc, item);
            warn(doc, list, item, MissingStartTag);
            appendChild(list, item);
            buildElement(doc, item, TokenMode::TrimLeading);
            dropReopeningAfterItem(scanner);
            if (item->firstChild == nullptr && scanner.tokenGivenBack && scanner.token == node) {
                // The item refused the token (a body start tag met by a list inside an
                // object in head): the list ends before it instead of inferring items
                // for ever.
                discardNode(doc, item);
                warn(doc, list, node, MissingEndTagBefore);
                return;
            }
            continue;
        }
        if (hasTagId(node, TagId::Form)) {
            doc.formAdvice = true;
            discard(doc, list, node);
        } else if (hasBits(node, Inline)) {
            closeInlineForEndTag(doc, node);
            discard(doc, list, node);
        } else if (endTagClosesAncestor(list, node)) {
            warn(doc, list, node, MissingEndTagBefore);
            ungetToken(doc);
            return;
        } else {
            discard(doc, list, node);
        }
    }
    warn(doc, list, nullptr, MissingEndTagFor);
}

void buildDefList(Document& doc, Node* dl, TokenMode mode) {
    if (hasBits(dl, Empty)) return;
    Scanner& scanner = scannerOf(doc);
    scanner.insertCursor = kNoInsertCursor;
    while (Node* node = getToken(doc, TokenMode::TrimLeading)) {
        if (isOwnEndTag(dl, node)) {
            freeNode(doc, node);
            dl->closed = true;
            return;
        }
        if (placeMiscNode(doc, dl, node)) continue;
        if (isText(node)) {
            ungetToken(doc);
            node = inferElement(doc, TagId::Dt);
            warn(doc, dl, node, MissingStartTag);
        } else if (node->tag == nullptr) {
            discard(doc, dl, node);
            continue;
        }
        if (isEndTag(node)) {
            if (hasTagId(node, TagId::Form)) {
                doc.formAdvice = true;
                discard(doc, dl, node);
            } else if (endTagClosesAncestor(dl, node)) {
                warn(doc, dl, node, MissingEndTagBefore);
                ungetToken(doc);
                return;
            } else {
                discard(doc, dl, node);
            }
            continue;
        }
        if (hasTagId(node, TagId::Center)) {
            // A center cannot stand in a list: it goes beside the list, and the list goes on
            // after it as a new list.
            if (dl->firstChild != nullptr)
                insertAfter(dl, node);
            else
                insertBefore(dl, node);
            scanner.blockClosesElement = false;
            buildElement(doc, node, mode);
            dropReopeningAfterItem(scanner);
            scanner.blockClosesElement = true;
            if (node->parent != nullptr && node->parent->lastChild == node) {
                Node* next = inferElement(doc, TagId::Dl);
                insertAfter(node, next);
                dl = next;
            }
            continue;
        }
        if (!hasTagId(node, TagId::Dt) && !hasTagId(node, TagId::Dd)) {
            ungetToken(doc);
            if (!hasBits(node, Block) && !hasBits(node, Inline)) {
                warn(doc, dl, node, TagNotAllowedIn);
                return;
            }
            if (hasBits(node, Block) && scanner.blockClosesElement) return;
            node = inferElement(doc, TagId::Dd);
            warn(doc, dl, node, MissingStartTag);
        }
        appendChild(dl, node);
        buildElement(doc, node, TokenMode::TrimLeading);
        dropReopeningAfterItem(scanner);
    }
    warn(doc, dl, nullptr, MissingEndTagFor);
}

}  // namespace vorl
