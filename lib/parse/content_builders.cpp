// Block, inline and text content: the builders of elements that hold text-level content
// (inline elements, paragraphs, headings, captions, dt), of elements that hold blocks (div,
// blockquote, li, dd, cells, forms, objects ...), of preformatted, raw-text and empty
// elements.
//
// Their repairs give the parser its character: misnested and unclosed inline elements are
// closed, re-opened or switched, blocks that arrive inside inline content end it, headings
// are split around blocks, stray end tags become line breaks, and list, definition list and
// table containers are inferred around stray items.
#include "lib/dict/entities.h"
#include "lib/document/memory.h"
#include "lib/io/input_stream.h"
#include "lib/parse/builder_support.h"
#include "lib/parse/inline_stack.h"
#include "lib/parse/parser.h"

namespace vorl {

using namespace builders;

namespace {

using enum MessageCode;

constexpr VersionMask kAllButStrict = VersionsAllHtml & ~VersionsStrict;

void trimUnlessPre(Document& doc, Node* element, TokenMode mode) {
    if (mode != TokenMode::Preformatted) trimEdgeSpaces(doc, element);
}

// Inline elements that may legitimately hold another element of their own kind, so a
// repeated start tag is never taken for a mistyped end tag.
bool nestsFreely(const TagDef* tag) {
    switch (tag->id) {
        case TagId::A:
        case TagId::Font:
        case TagId::Big:
        case TagId::Small:
        case TagId::Sub:
        case TagId::Sup:
        case TagId::Q:
        case TagId::Span: return true;
        default: return false;
    }
}

// A font whose only child is an anchor: the anchor takes the font's place and the font,
// holding what the anchor held, becomes the anchor's only child.
void swapFontAndAnchor(Node* font) {
    // The anchor's content changes parent here, behind the tree edits' back.
    forgetAncestorFacts(font);
    Node* anchor = font->firstChild;
    font->firstChild = anchor->firstChild;
    font->lastChild = anchor->lastChild;
    for (Node* child = font->firstChild; child != nullptr; child = child->next) child->parent = font;
    anchor->firstChild = anchor->lastChild = nullptr;
    anchor->parent = anchor->prev = anchor->next = nullptr;
    wrapNode(anchor, font);
}

// An inline element's own end tag removes its entry; an anchor's removes every entry
// opened after it. An element that was never pushed (a nested copy of an element already
// open) leaves the entry of the open one alone.
void popOwnEntry(Document& doc, const Node* element, const Node* endTag) {
    if (hasTagId(element, TagId::A) || isTopOfInlineStack(doc, element, element))
        closeInlineForEndTag(doc, endTag);
}

// The exits of an element that opens a fresh inline context (object, applet ...): what was
// opened inside it is closed with it, and the outer context comes back.
struct InlineContext {
    bool fresh;
    std::uint32_t savedBase;
};

void endInlineContext(Document& doc, const InlineContext& context) {
    if (!context.fresh) return;
    popInlinesToBase(doc);
    doc.scanner->inlineStackBase = context.savedBase;
}

void leaveBlock(Document& doc, Node* element, const InlineContext& context) {
    endInlineContext(doc, context);
    trimEdgeSpaces(doc, element);
}

void leaveBlockMissing(Document& doc, Node* element, const InlineContext& context) {
    if (!hasBits(element, OptionalEnd)) warn(doc, element, nullptr, MissingEndTagFor);
    leaveBlock(doc, element, context);
}

bool narrowsForBlockText(const Node* element) {
    return hasTagId(element, TagId::Body) || hasTagId(element, TagId::Map) ||
           hasTagId(element, TagId::Blockquote) || hasTagId(element, TagId::Form) ||
           hasTagId(element, TagId::Noscript);
}

bool isCell(const Node* node) { return hasTagId(node, TagId::Td) || hasTagId(node, TagId::Th); }

// Content a preformatted element keeps: p (as a line break), inline elements other than
// param, and declared tags.
bool isPreContent(const Node* node) {
    return hasTagId(node, TagId::P) || (hasBits(node, Inline) && !hasTagId(node, TagId::Param)) ||
           hasBits(node, Declared);
}

}  // namespace

// --- Inline content ------------------------------------------------------------

void buildInline(Document& doc, Node* element, TokenMode mode) {
    if (hasBits(element, Empty)) return;
    if ((hasBits(element, Block) || hasTagId(element, TagId::Dt)) && !hasBits(element, Mixed)) {
        reopenInlines(doc, nullptr);
    } else if (hasBits(element, Inline)) {
        rememberInline(doc, element);
    }
    if (hasTagId(element, TagId::Nobr)) doc.layoutAdvice |= LayoutAdviceNobr;
    if (hasTagId(element, TagId::Font)) doc.layoutAdvice |= LayoutAdviceFont;
    if (mode != TokenMode::Preformatted) mode = TokenMode::Collapse;

    while (Node* node = getToken(doc, mode)) {
        if (isOwnEndTag(element, node)) {
            if (hasBits(element, Inline)) popOwnEntry(doc, element, node);
            freeNode(doc, node);
            trimEdgeSpaces(doc, element);
            if (hasTagId(element, TagId::Font) && element->firstChild != nullptr &&
                element->firstChild == element->lastChild && hasTagId(element->firstChild, TagId::A)) {
                swapFontAndAnchor(element);
            }
            element->closed = true;
            return;
        }

        // A re-opened copy is held to the same rule as the element it copies: else it would
        // swallow the start tag, and the next reading, seeing the copy as written, would not.
        if (isStartTag(node) && sameTag(node->tag, element->tag) && hasBits(node, Inline) &&
            !nestsFreely(node->tag) && !node->implicit && isOnInlineStack(doc, node)) {
            if (element->firstChild != nullptr && node->attributes == nullptr) {
                reportInlineWarning(doc, element, node, CoerceToEndTagInline);
                node->kind = NodeKind::EndTag;
                ungetToken(doc);
                continue;
            }
            if (node->attributes == nullptr || element->attributes == nullptr)
                reportInlineWarning(doc, element, node, NestedEmphasis);
        } else if (isStartTag(node) && hasTagId(node, TagId::Q) && isOnInlineStack(doc, node)) {
            reportInlineWarning(doc, element, node, NestedQuotation);
        }

        if (isText(node)) {
            if (isEmptyText(node))
                freeNode(doc, node);
            else
                appendChild(element, node);
            continue;
        }
        if (placeMiscNode(doc, element, node)) continue;
        if (node->tag == nullptr) {
            discard(doc, element, node);
            continue;
        }
        if (hasTagId(node, TagId::Html)) {
            if (isElementToken(node)) {
                discard(doc, element, node);
                continue;
            }
            ungetToken(doc);
            trimUnlessPre(doc, element, mode);
            return;
        }
        if (isStartTag(node) && hasTagId(node, TagId::P)) {
            if (mode == TokenMode::Preformatted || hasTagId(element, TagId::Dt) ||
                hasAncestor(element, TagId::Dt)) {
                // A paragraph cannot start here; it only breaks the line.
                retag(node, tagById(TagId::Br));
                trimEdgeSpaces(doc, element);
                appendChild(element, node);
                continue;
            }
            if (hasTagId(element, TagId::Address)) {
                narrowVersionsForMarkup(doc, kAllButStrict);
                appendChild(element, node);
                buildInline(doc, node, mode);
                continue;
            }
        }
        if (hasTagId(node, TagId::Param)) {
            discard(doc, element, node);
            continue;
        }
        if (isEndTag(node) && hasTagId(node, TagId::Br)) node->kind = NodeKind::StartTag;

        if (isEndTag(node)) {
            if (hasTagId(node, TagId::P) && !hasAncestor(element, TagId::P)) {
                // A paragraph end without a paragraph: read as a line break, and a second
                // one so that the break still separates like a paragraph end.
                Node* second = inferElement(doc, TagId::Br);
                reportReplaceWarning(doc, node, second, ReplacingElement);
                node->previousTag = node->tag;
                retag(node, tagById(TagId::Br));
                node->kind = NodeKind::StartTag;
                node->implicit = true;
                trimEdgeSpaces(doc, element);
                appendChild(element, node);
                appendChild(element, second);
                continue;
            }
            if (hasBits(node, Inline) && !hasTagId(node, TagId::A) && !hasBits(node, ObjectLike) &&
                hasBits(element, Inline)) {
                if (!hasTagId(element, TagId::A) && !sameTag(node->tag, element->tag) &&
                    isOnInlineStack(doc, element) && isOnInlineStack(doc, node) &&
                    swapMisnestedInlines(doc, element, node)) {
                    // The end tag closes an element opened before this one: this element ends
                    // first and is re-opened once that end tag has been dealt with.
                    warn(doc, element, node, NonMatchingEndTag);
                    ungetToken(doc);
                    reopenInlinesFrom(doc, nullptr, element);
                    trimUnlessPre(doc, element, mode);
                    return;
                }
                if (hasTagId(element, TagId::A)) {
                    // A stray end tag inside an anchor is dropped; the anchor stays open.
                    discard(doc, element, node);
                    continue;
                }
                // The end tag is taken for this element's own: the top entry goes with it.
                closeInlineForEndTag(doc, element);
                warn(doc, element, node, NonMatchingEndTag);
                freeNode(doc, node);
                trimUnlessPre(doc, element, mode);
                return;
            }
            if (doc.scanner->relocatedContent && hasBits(node, TablePart)) {
                ungetToken(doc);
                trimEdgeSpaces(doc, element);
                return;
            }
        }

        if (isHeading(element) && isHeading(node)) {
            if (sameTag(node->tag, element->tag)) {
                // A repeated heading start tag ends the heading.
                warn(doc, element, node, NonMatchingEndTag);
                freeNode(doc, node);
            } else {
                warn(doc, element, node, MissingEndTagBefore);
                ungetToken(doc);
            }
            trimUnlessPre(doc, element, mode);
            return;
        }

        if (hasTagId(node, TagId::A) && !node->implicit &&
            (hasTagId(element, TagId::A) || hasAncestor(element, TagId::A))) {
            if (isEndTag(node) || node->attributes != nullptr) {
                ungetToken(doc);
                warn(doc, element, node, MissingEndTagBefore);
                trimUnlessPre(doc, element, mode);
                return;
            }
            // Anchors do not nest: a bare start tag inside one is taken for its end tag.
            warn(doc, element, node, CoerceToEndTag);
            node->kind = NodeKind::EndTag;
            ungetToken(doc);
            continue;
        }

        if (isHeading(element) &&
            (hasTagId(node, TagId::Center) || hasTagId(node, TagId::Div) || hasTagId(node, TagId::Hr))) {
            if (!isElementToken(node)) {
                discard(doc, element, node);
                continue;
            }
            warn(doc, element, node, TagNotAllowedIn);
            const bool headingEmpty = element->firstChild == nullptr;
            if (!hasTagId(node, TagId::Hr)) {
                if (headingEmpty) {
                    wrapNode(node, element);
                    continue;
                }
                // The heading goes on inside the block, as a copy of itself.
                insertAfter(element, node);
                trimUnlessPre(doc, element, mode);
                Node* copy = cloneNode(doc, element);
                appendChild(node, copy);
                element = copy;
                continue;
            }
            if (headingEmpty) {
                insertBefore(element, node);
                continue;
            }
            insertAfter(element, node);
            trimUnlessPre(doc, element, mode);
            Node* copy = cloneNode(doc, element);
            insertAfter(node, copy);
            element = copy;
            continue;
        }

        if (hasTagId(element, TagId::Dt) && hasTagId(node, TagId::Hr)) {
            if (!isElementToken(node)) {
                discard(doc, element, node);
                continue;
            }
            warn(doc, element, node, TagNotAllowedIn);
            Node* dd = inferElement(doc, TagId::Dd);
            if (element->firstChild == nullptr) {
                insertBefore(element, dd);
                appendChild(dd, node);
                continue;
            }
            insertAfter(element, dd);
            appendChild(dd, node);
            trimUnlessPre(doc, element, mode);
            Node* copy = cloneNode(doc, element);
            insertAfter(dd, copy);
            element = copy;
            continue;
        }

        if (isEndTag(node) && hasAncestorTag(element, node->tag)) {
            if (!hasBits(element, OptionalEnd) && !element->implicit)
                warn(doc, element, node, MissingEndTagBefore);
            if (isTopOfInlineStack(doc, element, node)) closeInlineForEndTag(doc, element);
            ungetToken(doc);
            trimUnlessPre(doc, element, mode);
            return;
        }

        if (!hasBits(node, Inline) && !hasBits(element, Mixed)) {
            if (!isElementToken(node)) {
                discard(doc, element, node);
                continue;
            }
            if (!hasBits(element, OptionalEnd)) warn(doc, element, node, MissingEndTagBefore);
            if (hasBits(node, HeadContent) && !hasBits(node, Block)) {
                moveToHead(doc, element, node);
                continue;
            }
            if (hasTagId(element, TagId::A)) {
                if (!isHeading(node)) {
                    closeInlineForEndTag(doc, element);
                } else if (element->firstChild == nullptr) {
                    // An empty anchor before a heading goes; it stays on the inline stack and
                    // is re-opened inside the heading.
                    ungetToken(doc);
                    discardNode(doc, element);
                    return;
                }
            }
            ungetToken(doc);
            trimUnlessPre(doc, element, mode);
            return;
        }

        if (!isElementToken(node)) {
            discard(doc, element, node);
            continue;
        }
        if (node->implicit) warn(doc, element, node, InsertingTag);
        if (hasTagId(node, TagId::Br)) trimEdgeSpaces(doc, element);
        appendChild(element, node);
        buildElement(doc, node, mode);
    }
    if (!hasBits(element, OptionalEnd)) warn(doc, element, nullptr, MissingEndTagFor);
}

// --- Block content -------------------------------------------------------------

void buildBlock(Document& doc, Node* element, TokenMode) {
    if (hasBits(element, Empty)) return;
    Scanner& scanner = scannerOf(doc);
    if (hasTagId(element, TagId::Form) && hasAncestor(element, TagId::Form))
        warn(doc, element, nullptr, IllegalNesting);
    const InlineContext context{hasBits(element, ObjectLike), scanner.inlineStackBase};
    if (context.fresh) scanner.inlineStackBase = scanner.inlineStackSize;
    const bool mixed = hasBits(element, Mixed);
    if (!mixed) reopenInlines(doc, nullptr);
    TokenMode mode = TokenMode::TrimLeading;
    bool checkInline = true;

    while (Node* node = getToken(doc, mode)) {
        if (isEndTag(node) &&
            (sameTag(node->tag, element->tag) || sameTag(node->tag, element->previousTag))) {
            freeNode(doc, node);
            endInlineContext(doc, context);
            element->closed = true;
            trimEdgeSpaces(doc, element);
            return;
        }
        if (hasTagId(node, TagId::Body) && hasAncestor(element, TagId::Head)) {
            // An object in head meets the body.
            ungetToken(doc);
            leaveBlockMissing(doc, element, context);
            return;
        }
        if (hasTagId(node, TagId::Html) || hasTagId(node, TagId::Head) || hasTagId(node, TagId::Body)) {
            if (isElementToken(node))
                discard(doc, element, node);
            else
                freeNode(doc, node);
            continue;
        }
        if (isEndTag(node)) {
            if (node->tag == nullptr) {
                discard(doc, element, node);
                continue;
            }
            if (hasTagId(node, TagId::Br)) {
                node->kind = NodeKind::StartTag;
            } else if (hasTagId(node, TagId::P)) {
                // A paragraph end without a paragraph stands for an empty paragraph.
                node->kind = NodeKind::EmptyElementTag;
                node->implicit = true;
            } else if (hasAncestorTag(element, node->tag)) {
                ungetToken(doc);
                leaveBlockMissing(doc, element, context);
                return;
            } else if (scanner.relocatedContent && hasBits(node, TablePart)) {
                ungetToken(doc);
                leaveBlock(doc, element, context);
                return;
            }
        }
        if (isText(node)) {
            if (checkInline) {
                checkInline = false;
                if (!mixed && reopenInlines(doc, node) > 0) continue;
            }
            appendChild(element, node);
            mode = TokenMode::Collapse;
            if (narrowsForBlockText(element)) narrowVersionsForMarkup(doc, kAllButStrict);
            continue;
        }
        if (placeMiscNode(doc, element, node)) continue;
        if (node->tag == nullptr) {
            discard(doc, element, node);
            continue;
        }
        if (hasTagId(node, TagId::Param)) {
            if (hasBits(element, ParamHolder) && isElementToken(node))
                appendChild(element, node);
            else
                discard(doc, element, node);
            continue;
        }
        if (hasTagId(node, TagId::Area)) {
            if (hasTagId(element, TagId::Map) && isElementToken(node))
                appendChild(element, node);
            else
                discard(doc, element, node);
            continue;
        }

        if (hasBits(node, Inline)) {
            // insert below
        } else if (isEndTag(node)) {
            if (hasTagId(node, TagId::Form)) doc.formAdvice = true;
            discard(doc, element, node);
            continue;
        } else if (hasTagId(element, TagId::Li) &&
                   (hasTagId(node, TagId::Frame) || hasTagId(node, TagId::Frameset) ||
                    hasTagId(node, TagId::Optgroup) || hasTagId(node, TagId::Option))) {
            discard(doc, element, node);
            continue;
        } else if (isCell(element)) {
            if (hasBits(node, HeadContent)) {
                moveToHead(doc, element, node);
                continue;
            }
            if (hasBits(node, ListItem)) {
                ungetToken(doc);
                node = inferElement(doc, TagId::Ul);
                decorateInferredList(doc, node);
                scanner.blockClosesElement = true;
            } else if (hasBits(node, DefListItem)) {
                ungetToken(doc);
                node = inferElement(doc, TagId::Dl);
                scanner.blockClosesElement = true;
            } else if (hasBits(node, Block)) {
                // A block met in the cell itself no longer ends a list inferred earlier.
                scanner.blockClosesElement = false;
            } else {
                // tr, td, caption and the like end the cell without a message.
                ungetToken(doc);
                leaveBlock(doc, element, context);
                return;
            }
        } else if (hasBits(node, Block)) {
            if (scanner.blockClosesElement) {
                // The block ends the container inferred around a stray item.
                if (!hasBits(element, OptionalEnd)) warn(doc, element, node, MissingEndTagBefore);
                ungetToken(doc);
                leaveBlock(doc, element, context);
                return;
            }
        } else {
            if (hasBits(node, HeadContent)) {
                moveToHead(doc, element, node);
                continue;
            }
            Node* parent = element->parent;
            if (hasTagId(element, TagId::Form) && hasTagId(parent, TagId::Td) && parent->implicit) {
                // The cell was inferred for this form: the cell tag met inside the form
                // was meant for it.
                if (hasTagId(node, TagId::Th)) retag(parent, tagById(TagId::Th));
                if (hasTagId(node, TagId::Td) || hasTagId(node, TagId::Th)) {
                    discard(doc, element, node);
                    continue;
                }
            }
            if (!hasBits(element, OptionalEnd) && !element->implicit)
                warn(doc, element, node, MissingEndTagBefore);
            ungetToken(doc);
            if (hasBits(node, ListItem)) {
                if (parent != nullptr && parent->tag != nullptr && parent->tag->builder == BuilderId::List) {
                    leaveBlock(doc, element, context);
                    return;
                }
                node = inferElement(doc, TagId::Ul);
                decorateInferredList(doc, node);
            } else if (hasBits(node, DefListItem)) {
                if (hasTagId(parent, TagId::Dl)) {
                    leaveBlock(doc, element, context);
                    return;
                }
                node = inferElement(doc, TagId::Dl);
            } else if (hasBits(node, TablePart) || hasBits(node, Cell)) {
                node = inferElement(doc, TagId::Table);
            } else {
                leaveBlock(doc, element, context);
                return;
            }
        }

        // Insert the element.
        if (!isElementToken(node)) {
            if (isEndTag(node)) closeInlineForEndTag(doc, node);
            discard(doc, element, node);
            continue;
        }
        if (hasBits(node, Inline)) {
            if (checkInline && !node->implicit) {
                checkInline = false;
                if (!mixed && reopenInlines(doc, node) > 0) continue;
            }
            mode = TokenMode::Collapse;
        } else {
            checkInline = true;
            mode = TokenMode::TrimLeading;
            // A block handed back to this element comes before the inline elements
            // re-opened for it; a block that takes them re-opens them itself, and the
            // others (lists, tables, noframes) must not receive them.
            if (scanner.insertCursor != kNoInsertCursor && scanner.pendingInline == nullptr)
                scanner.insertCursor = kNoInsertCursor;
        }
        if (hasTagId(node, TagId::Br)) trimEdgeSpaces(doc, element);
        appendChild(element, node);
        if (node->implicit) warn(doc, element, node, InsertingTag);
        buildElement(doc, node, TokenMode::TrimLeading);
    }
    leaveBlockMissing(doc, element, context);
}

// --- Preformatted, raw-text and empty elements -------------------------------------

void buildPre(Document& doc, Node* element, TokenMode) {
    if (hasBits(element, Empty)) return;
    reopenInlines(doc, nullptr);
    while (Node* node = getToken(doc, TokenMode::Preformatted)) {
        if (isOwnEndTag(element, node)) {
            freeNode(doc, node);
            element->closed = true;
            trimEdgeSpaces(doc, element);
            return;
        }
        if (isEndTag(node) && hasAncestorTag(element, node->tag)) {
            if (hasTagId(node, TagId::Body) || hasTagId(node, TagId::Html)) {
                discard(doc, element, node);
                continue;
            }
            warn(doc, element, node, MissingEndTagBefore);
            ungetToken(doc);
            element->closed = true;
            trimEdgeSpaces(doc, element);
            return;
        }
        if (isText(node)) {
            appendChild(element, node);
            continue;
        }
        if (placeMiscNode(doc, element, node)) continue;
        if (node->tag == nullptr) {
            discard(doc, element, node);
            continue;
        }
        if (isPreContent(node)) {
            if (isStartTag(node) && hasTagId(node, TagId::P)) {
                warn(doc, element, node, UsingBr);
                trimEdgeSpaces(doc, element);
                coerceElement(doc, node, TagId::Br, false, false);
                freeAttributes(doc, node);
                appendChild(element, node);
            } else if (isElementToken(node)) {
                if (hasTagId(node, TagId::Br)) trimEdgeSpaces(doc, element);
                appendChild(element, node);
                buildElement(doc, node, TokenMode::Preformatted);
            } else {
                discard(doc, element, node);
            }
            continue;
        }
        if (isElementToken(node)) {
            // A block cannot stand in preformatted content: the pre stops before it and
            // goes on, as a new pre, after it.
            insertAfter(element, node);
            warn(doc, element, node, MissingEndTagBefore);
            buildElement(doc, node, TokenMode::TrimLeading);
            Node* pre = inferElement(doc, TagId::Pre);
            warn(doc, element, pre, InsertingTag);
            insertAfter(node, pre);
            element = pre;
            continue;
        }
        discard(doc, element, node);
    }
    warn(doc, element, nullptr, MissingEndTagFor);
}

void buildRawText(Document& doc, Node* element, TokenMode) {
    Scanner& scanner = scannerOf(doc);
    // Script and style content comes from the input, never from inline elements waiting
    // to be re-opened for the enclosing element.
    const HeldReopening held(scanner);
    scanner.rawTextElement = element;
    Node* text = getToken(doc, TokenMode::RawText);
    scanner.rawTextElement = nullptr;
    if (text == nullptr) {
        warn(doc, element, nullptr, MissingEndTagFor);
        return;
    }
    // Content that runs to the end of the input has already been reported as missing
    // its end tag; content that stopped at the end tag left that tag in the input.
    const bool contentReachedEnd = doc.parseInput == nullptr || doc.parseInput->pushbackCount == 0;
    appendChild(element, text);
    Node* node = getToken(doc, TokenMode::TrimLeading);
    if (isEndTag(node) && sameTag(node->tag, element->tag)) {
        freeNode(doc, node);
        return;
    }
    if (node != nullptr) {
        warn(doc, element, nullptr, MissingEndTagFor);
        ungetToken(doc);
    } else if (!contentReachedEnd) {
        warn(doc, element, nullptr, MissingEndTagFor);
    }
}

void buildEmpty(Document& doc, Node* element, TokenMode mode) {
    // Re-opened inline elements waiting to be delivered are no content of this element.
    if (!scannerOf(doc).xhtmlSeen || reinsertionPending(scannerOf(doc))) return;
    Node* node = getToken(doc, mode);
    if (node == nullptr) return;
    if (isEndTag(node) && sameTag(node->tag, element->tag)) {
        // An empty element written with an end tag.
        freeNode(doc, node);
        return;
    }
    warn(doc, element, node, ElementNotEmpty);
    ungetToken(doc);
}

}  // namespace vorl
