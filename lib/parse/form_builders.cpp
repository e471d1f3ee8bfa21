// Form controls: select, optgroup, option and textarea. Nothing is re-opened directly
// inside them, and only options, option groups and scripts may stand in a select.
#include "lib/parse/builder_support.h"
#include "lib/parse/inline_stack.h"
#include "lib/parse/parser.h"

namespace vorl {

using namespace builders;

namespace {

using enum MessageCode;

bool isOptionOrGroup(const Node* node) {
    return hasTagId(node, TagId::Option) || hasTagId(node, TagId::Optgroup);
}

// The end tag of an element around the control (form, cell, body ...): the control's own
// end tag was left out, and what follows belongs to the outer element.
bool endsAncestor(const Node* element, const Node* node) {
    return isEndTag(node) && hasAncestorTag(element, node->tag);
}

}  // namespace

void buildSelect(Document& doc, Node* select, TokenMode) {
    scannerOf(doc).insertCursor = kNoInsertCursor;
    while (Node* node = getToken(doc, TokenMode::TrimLeading)) {
        if (isOwnEndTag(select, node)) {
            freeNode(doc, node);
            select->closed = true;
            trimEdgeSpaces(doc, select);
            return;
        }
        if (placeMiscNode(doc, select, node)) continue;
        if (isElementToken(node) && (isOptionOrGroup(node) || hasTagId(node, TagId::Script))) {
            appendChild(select, node);
            buildElement(doc, node, TokenMode::TrimLeading);
            dropReopeningAfterItem(scannerOf(doc));
            continue;
        }
        if (endsAncestor(select, node)) {
            warn(doc, select, node, MissingEndTagBefore);
            ungetToken(doc);
            trimEdgeSpaces(doc, select);
            return;
        }
        discard(doc, select, node);
    }
    warn(doc, select, nullptr, MissingEndTagFor);
}

void buildOptGroup(Document& doc, Node* optgroup, TokenMode) {
    scannerOf(doc).insertCursor = kNoInsertCursor;
    while (Node* node = getToken(doc, TokenMode::TrimLeading)) {
        if (isOwnEndTag(optgroup, node)) {
            freeNode(doc, node);
            optgroup->closed = true;
            trimEdgeSpaces(doc, optgroup);
            return;
        }
        if (placeMiscNode(doc, optgroup, node)) continue;
        if (isElementToken(node) && isOptionOrGroup(node)) {
            if (hasTagId(node, TagId::Optgroup)) warn(doc, optgroup, node, CantBeNested);
            appendChild(optgroup, node);
            buildElement(doc, node, TokenMode::Collapse);
            dropReopeningAfterItem(scannerOf(doc));
            continue;
        }
        if (endsAncestor(optgroup, node)) {
            // The group's end tag may be left out: the select's end tag ends it too.
            ungetToken(doc);
            trimEdgeSpaces(doc, optgroup);
            return;
        }
        discard(doc, optgroup, node);
    }
}

void buildFieldText(Document& doc, Node* element, TokenMode) {
    scannerOf(doc).insertCursor = kNoInsertCursor;
    // A text area keeps its content as typed; an option's text flows.
    const TokenMode mode = hasTagId(element, TagId::Textarea) ? TokenMode::Preformatted : TokenMode::Collapse;
    const bool optionalEnd = hasBits(element, OptionalEnd);
    while (Node* node = getToken(doc, mode)) {
        if (isOwnEndTag(element, node)) {
            freeNode(doc, node);
            element->closed = true;
            trimEdgeSpaces(doc, element);
            return;
        }
        if (placeMiscNode(doc, element, node)) continue;
        if (isText(node)) {
            if (isEmptyText(node))
                freeNode(doc, node);
            else
                appendChild(element, node);
            continue;
        }
        if (node->tag != nullptr && hasBits(node, Inline) && !hasBits(node, FormField)) {
            discard(doc, element, node);
            continue;
        }
        if (!optionalEnd) warn(doc, element, node, MissingEndTagBefore);
        ungetToken(doc);
        trimEdgeSpaces(doc, element);
        return;
    }
    if (!optionalEnd) warn(doc, element, nullptr, MissingEndTagFor);
}

}  // namespace vorl
