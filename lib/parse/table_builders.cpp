// Tables: row groups, rows, cells and column groups. A row is inferred around stray cells,
// a cell around a stray form, and text or blocks that stand directly in a table are moved
// in front of the table and built there. Every table starts a fresh inline context, so
// inline elements left open outside it are not re-opened in its cells.
#include "lib/parse/builder_support.h"
#include "lib/parse/inline_stack.h"
#include "lib/parse/parser.h"

namespace vorl {

using namespace builders;

namespace {

using enum MessageCode;

bool isCellTag(const Node* node) { return hasTagId(node, TagId::Td) || hasTagId(node, TagId::Th); }

// Builds content that was moved in front of the table; while it is built, the table's
// own end tags are handed back to the table instead of being taken as stray.
void buildRelocated(Document& doc, Node* token, bool keepsBlockState) {
    Scanner& scanner = scannerOf(doc);
    const bool wasRelocated = scanner.relocatedContent;
    const bool blockCloses = scanner.blockClosesElement;
    scanner.relocatedContent = true;
    if (!keepsBlockState) scanner.blockClosesElement = false;
    if (!isText(token)) buildElement(doc, token, TokenMode::TrimLeading);
    scanner.relocatedContent = wasRelocated;
    if (!keepsBlockState) scanner.blockClosesElement = blockCloses;
}

// Text, a block or an inline element standing where only table parts may.
bool isStrayTableContent(const Node* node) {
    return isText(node) || (isElementToken(node) && (hasBits(node, Block) || hasBits(node, Inline)));
}

bool endsAncestor(const Node* element, const Node* endTag) { return hasAncestorTag(element, endTag->tag); }

}  // namespace

void relocateBeforeTable(Document&, Node* element, Node* token) {
    // Without a table above there is nothing to look for; a row or row group has its
    // table close above.
    Node* target = hasAncestor(element, TagId::Table) ? element->parent : nullptr;
    while (target != nullptr && !hasTagId(target, TagId::Table)) target = target->parent;
    if (target == nullptr) {
        // A row or row group outside any table (moved out of noframes, say): the content goes
        // before its parent, but never out of the body or the document.
        Node* parent = element->parent;
        const bool parentHolds = parent != nullptr && parent->kind != NodeKind::Root &&
                                 !hasBits(parent, Structure) && parent->parent != nullptr;
        target = parentHolds ? parent : element;
    }
    if (target->parent != nullptr)
        insertBefore(target, token);
    else
        appendChild(element, token);
}

void fillEmptyRow(Document& doc, Node* row) {
    if (row->firstChild != nullptr) return;
    Node* cell = inferElement(doc, TagId::Td);
    appendChild(row, cell);
    warn(doc, row, cell, MissingStartTag);
}

void buildTable(Document& doc, Node* table, TokenMode) {
    Scanner& scanner = scannerOf(doc);
    cancelReopen(doc);
    const std::uint32_t savedBase = scanner.inlineStackBase;
    scanner.inlineStackBase = scanner.inlineStackSize;

    Node* node;
    while ((node = getToken(doc, TokenMode::TrimLeading)) != nullptr) {
        if (isOwnEndTag(table, node)) {
            freeNode(doc, node);
            scanner.inlineStackBase = savedBase;
            table->closed = true;
            return;
        }
        if (placeMiscNode(doc, table, node)) continue;
        if (!isText(node) && node->tag == nullptr) {
            discard(doc, table, node);
            continue;
        }
        if (isElementToken(node) && (isCellTag(node) || hasTagId(node, TagId::Table))) {
            ungetToken(doc);
            node = inferElement(doc, TagId::Tr);
            warn(doc, table, node, MissingStartTag);
        } else if (isStrayTableContent(node)) {
            insertBefore(table, node);
            warn(doc, table, node, TagNotAllowedIn);
            buildRelocated(doc, node, true);
            continue;
        } else if (isElementToken(node) && hasBits(node, HeadContent)) {
            moveToHead(doc, table, node);
            continue;
        } else if (isEndTag(node)) {
            if (hasTagId(node, TagId::Form)) {
                doc.formAdvice = true;
                discard(doc, table, node);
                continue;
            }
            if (hasBits(node, Cell) || hasBits(node, TablePart) || hasBits(node, Block) ||
                hasBits(node, Inline)) {
                discard(doc, table, node);
                continue;
            }
            if (endsAncestor(table, node)) {
                warn(doc, table, node, MissingEndTagBefore);
                ungetToken(doc);
                scanner.inlineStackBase = savedBase;
                return;
            }
        }
        if (!hasBits(node, TablePart)) {
            // Anything else ends the table.
            ungetToken(doc);
            warn(doc, table, node, TagNotAllowedIn);
            scanner.inlineStackBase = savedBase;
            return;
        }
        if (!isElementToken(node)) {
            discard(doc, table, node);
            continue;
        }
        appendChild(table, node);
        buildElement(doc, node, TokenMode::TrimLeading);
    }
    warn(doc, table, nullptr, MissingEndTagFor);
    scanner.inlineStackBase = savedBase;
}

void buildRowGroup(Document& doc, Node* group, TokenMode) {
    if (hasBits(group, Empty)) return;
    while (Node* node = getToken(doc, TokenMode::TrimLeading)) {
        if (sameTag(node->tag, group->tag)) {
            if (isEndTag(node)) {
                freeNode(doc, node);
                group->closed = true;
            } else {
                // A second group of the same kind starts beside this one.
                ungetToken(doc);
            }
            return;
        }
        if (isEndTag(node) && hasTagId(node, TagId::Table)) {
            ungetToken(doc);
            return;
        }
        if (placeMiscNode(doc, group, node)) continue;
        if (!isText(node) && node->tag == nullptr) {
            discard(doc, group, node);
            continue;
        }
        if (isElementToken(node) && isCellTag(node)) {
            ungetToken(doc);
            node = inferElement(doc, TagId::Tr);
            warn(doc, group, node, MissingStartTag);
        } else if (isStrayTableContent(node)) {
            relocateBeforeTable(doc, group, node);
            warn(doc, group, node, TagNotAllowedIn);
            buildRelocated(doc, node, true);
            continue;
        } else if (isElementToken(node) && hasBits(node, HeadContent)) {
            moveToHead(doc, group, node);
            continue;
        } else if (isEndTag(node)) {
            if (hasTagId(node, TagId::Form)) {
                doc.formAdvice = true;
                discard(doc, group, node);
            } else if (hasBits(node, Block) || hasBits(node, Inline) || hasTagId(node, TagId::Tr) ||
                       isCellTag(node)) {
                discard(doc, group, node);
            } else if (endsAncestor(group, node)) {
                ungetToken(doc);
                return;
            } else {
                discard(doc, group, node);
            }
            continue;
        } else if (hasBits(node, RowGroup)) {
            ungetToken(doc);
            return;
        } else if (!hasTagId(node, TagId::Tr)) {
            // caption, col and the like: a row is inferred, where they are dropped.
            ungetToken(doc);
            node = inferElement(doc, TagId::Tr);
            warn(doc, group, node, MissingStartTag);
        }
        appendChild(group, node);
        buildElement(doc, node, TokenMode::TrimLeading);
    }
}

void buildRow(Document& doc, Node* row, TokenMode) {
    if (hasBits(row, Empty)) return;
    Scanner& scanner = scannerOf(doc);
    while (Node* node = getToken(doc, TokenMode::TrimLeading)) {
        if (sameTag(node->tag, row->tag)) {
            if (isEndTag(node)) {
                freeNode(doc, node);
                row->closed = true;
            } else {
                ungetToken(doc);
            }
            fillEmptyRow(doc, row);
            return;
        }
        if (isEndTag(node) &&
            (hasBits(node, Structure) || hasBits(node, TablePart) || hasTagId(node, TagId::Table)) &&
            endsAncestor(row, node)) {
            ungetToken(doc);
            return;
        }
        if (isEndTag(node) && (hasTagId(node, TagId::Form) || hasBits(node, Block) || hasBits(node, Inline) ||
                               isCellTag(node))) {
            if (hasTagId(node, TagId::Form)) doc.formAdvice = true;
            discard(doc, row, node);
            continue;
        }
        if (placeMiscNode(doc, row, node)) continue;
        if (!isText(node) && node->tag == nullptr) {
            discard(doc, row, node);
            continue;
        }
        if (hasTagId(node, TagId::Table)) {
            // A table cannot stand directly in a row; its rows land in this table.
            discard(doc, row, node);
            continue;
        }
        if (hasBits(node, RowGroup)) {
            ungetToken(doc);
            return;
        }
        if (isEndTag(node)) {
            discard(doc, row, node);
            continue;
        }
        if (isStartTag(node) && hasTagId(node, TagId::Form)) {
            ungetToken(doc);
            node = inferElement(doc, TagId::Td);
            warn(doc, row, node, MissingStartTag);
        } else if (isStrayTableContent(node)) {
            relocateBeforeTable(doc, row, node);
            warn(doc, row, node, TagNotAllowedIn);
            buildRelocated(doc, node, false);
            continue;
        } else if (isElementToken(node) && hasBits(node, HeadContent)) {
            moveToHead(doc, row, node);
            continue;
        } else if (!isCellTag(node)) {
            warn(doc, row, node, TagNotAllowedIn);
            freeNode(doc, node);
            continue;
        }
        appendChild(row, node);
        const bool blockCloses = scanner.blockClosesElement;
        scanner.blockClosesElement = false;
        buildElement(doc, node, TokenMode::TrimLeading);
        scanner.blockClosesElement = blockCloses;
        // Inline elements opened in one cell are not re-opened in the next.
        popInlinesToBase(doc);
    }
}

void buildColGroup(Document& doc, Node* colgroup, TokenMode) {
    if (hasBits(colgroup, Empty)) return;
    while (Node* node = getToken(doc, TokenMode::TrimLeading)) {
        if (isOwnEndTag(colgroup, node)) {
            freeNode(doc, node);
            colgroup->closed = true;
            return;
        }
        if (isEndTag(node) && hasTagId(node, TagId::Form)) {
            doc.formAdvice = true;
            discard(doc, colgroup, node);
            continue;
        }
        if ((isEndTag(node) && endsAncestor(colgroup, node)) || isText(node)) {
            ungetToken(doc);
            return;
        }
        if (placeMiscNode(doc, colgroup, node)) continue;
        if (node->tag == nullptr) {
            discard(doc, colgroup, node);
            continue;
        }
        if (!hasTagId(node, TagId::Col)) {
            ungetToken(doc);
            return;
        }
        if (isEndTag(node)) {
            discard(doc, colgroup, node);
            continue;
        }
        appendChild(colgroup, node);
        buildElement(doc, node, TokenMode::TrimLeading);
    }
}

}  // namespace vorl
