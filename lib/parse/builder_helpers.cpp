// The helpers every builder shares: the flag upkeep around a builder and the table of the
// builder routines, the placing of comments and other markup that may stand anywhere, the
// moves into head, body and before html, element replacement and edge-space trimming.
#include <cstddef>
#include <cstring>
#include <iterator>

#include "lib/dict/entities.h"
#include "lib/dict/style_properties.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/parse/builder_support.h"
#include "lib/parse/inline_stack.h"
#include "lib/parse/parser.h"
#include "lib/parse/post_parse.h"
#include "lib/report/report.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"
#include "lib/scan/style_rules.h"
#include "lib/scan/tokenizer.h"

namespace vorl {

using namespace builders;

namespace {

using enum MessageCode;

constexpr const char* kInferredListStyle =
    "padding-left: 2ex; margin-left: 0ex; margin-top: 0ex; margin-bottom: 0ex";

// The routines behind the builder identities of the tag dictionary, indexed by BuilderId.
// clang-format off
constexpr Builder kBuilderFunctions[kBuilderCount] = {
    nullptr,         // None
    buildHtml,       // Html
    buildHead,       // Head
    buildTitle,      // Title
    buildBody,       // Body
    buildFrameSet,   // FrameSet
    buildNoFrames,   // NoFrames
    buildInline,     // Inline
    buildBlock,      // Block
    buildEmpty,      // Empty
    buildPre,        // Pre
    buildRawText,    // RawText
    buildList,       // List
    buildDefList,    // DefList
    buildTable,      // Table
    buildRowGroup,   // RowGroup
    buildRow,        // Row
    buildColGroup,   // ColGroup
    buildSelect,     // Select
    buildOptGroup,   // OptGroup
    buildFieldText,  // FieldText
    buildForeign,    // Foreign
};
// clang-format on

// True when the node is `ancestor` or lies below it.
bool isWithin(const Node* node, const Node* ancestor) {
    for (const Node* up = node; up != nullptr; up = up->parent) {
        if (up == ancestor) return true;
    }
    return false;
}

// True when an object in head holds nothing but params and blank text, and may stay.
bool holdsOnlyParams(Document& doc, const Node* object) {
    for (const Node* child = object->firstChild; child != nullptr; child = child->next) {
        if (hasTagId(child, TagId::Param)) continue;
        if (isText(child)) {
            const TextSpan text = nodeText(doc, child);
            if (text.length == 0 || (text.length == 1 && text.data[0] == ' ')) continue;
        }
        return false;
    }
    return true;
}

// Moves a copy of the text's span, followed by one space, to the end of the buffer. The
// bytes are read by offset each time because appending may move the buffer.
void appendSpaceToText(Scanner& scanner, Node* text) {
    if (text->textEnd == scanner.textLength) {
        addByteToText(scanner, ' ');
        text->textEnd = scanner.textLength;
        return;
    }
    const std::uint32_t start = scanner.textLength;
    for (std::uint32_t i = text->textStart; i < text->textEnd; ++i) {
        addByteToText(scanner, static_cast<unsigned char>(scanner.text[i]));
    }
    addByteToText(scanner, ' ');
    text->textStart = start;
    text->textEnd = scanner.textLength;
}

bool wantsPreformatted(const TagDef* tag) { return tag != nullptr && tag->builder == BuilderId::Pre; }

}  // namespace

Builder builderFunction(BuilderId id) {
    auto index = std::size_t(id);
    return index < std::size(kBuilderFunctions) ? kBuilderFunctions[index] : nullptr;
}

// --- Shared helpers ------------------------------------------------------------

void buildElement(Document& doc, Node* element, TokenMode mode) {
    Scanner& scanner = *doc.scanner;
    const TagDef* tag = element->tag;
    if (hasModel(tag, Empty)) {
        scanner.lastWasSpace = false;
        if (tag->builder == BuilderId::None) return;
    } else if (!hasModel(tag, Inline)) {
        scanner.owedSpace = false;
    }
    if (wantsPreformatted(tag)) scanner.preformattedSeen = true;
    Builder builder = tag != nullptr ? builderFunction(tag->builder) : nullptr;
    if (builder == nullptr || element->kind == NodeKind::EmptyElementTag) return;  // never built
    // Every level of nesting takes builder frames; where the stack runs out, so does the
    // document, and the element stays empty.
    if (!stackHasRoomForNesting()) {
        abandonInput(doc, "document nested too deeply");
        return;
    }
    builder(doc, element, mode);
}

bool placeMiscNode(Document& doc, Node* parent, Node* token) {
    if (parent == nullptr || token == nullptr) return false;
    switch (token->kind) {
        case NodeKind::Comment:
        case NodeKind::ProcessingInstruction:
        case NodeKind::CdataSection:
        case NodeKind::MarkedSection:
        case NodeKind::AspBlock:
        case NodeKind::JsteBlock:
        case NodeKind::PhpBlock: appendChild(parent, token); return true;
        case NodeKind::XmlDeclaration: insertFirstChild(topOfChain(doc, parent), token); return true;
        default: break;
    }
    // A user-declared empty tag.
    if (isElementToken(token) && token->tag != nullptr && hasAny(token->tag->model, Empty) &&
        token->tag->id == TagId::Unknown && (token->tag->versions & VersionsProprietary) != 0) {
        appendChild(parent, token);
        return true;
    }
    return false;
}

void relocateToHead(Document& doc, Node* element, Node* token) {
    removeNode(token);
    if (!isElementToken(token)) {
        discard(doc, element, token);
        return;
    }
    reportTagWarning(doc, element, token, TagNotAllowedIn);
    Node* head = findHead(doc);
    if (head == nullptr) {
        // Only reachable before html has made its head; nothing else can take the element.
        freeNode(doc, token);
        return;
    }
    appendChild(head, token);
    if (token->tag == nullptr || token->tag->builder == BuilderId::None) return;
    // Inline elements waiting to be re-opened belong to the body, not to what is built in
    // head: the re-opening waits until the moved element is done.
    Scanner& scanner = *doc.scanner;
    const std::int32_t cursor = scanner.insertCursor;
    Node* pending = scanner.pendingInline;
    scanner.insertCursor = kNoInsertCursor;
    scanner.pendingInline = nullptr;
    buildElement(doc, token, TokenMode::TrimLeading);
    scanner.insertCursor =
        cursor != kNoInsertCursor && static_cast<std::uint32_t>(cursor) < scanner.inlineStackSize
            ? cursor
            : kNoInsertCursor;
    scanner.pendingInline = pending;
}

void placeStrayDoctype(Document& doc, Node* element, Node* token) {
    if (findDoctype(doc) != nullptr) {
        discard(doc, element, token);
        return;
    }
    reportTagWarning(doc, element, token, DoctypeAfterTags);
    Node* html = htmlAncestor(element);
    if (html == nullptr) html = findHtml(doc);
    if (html != nullptr && html->parent != nullptr) {
        insertBefore(html, token);
    } else {
        insertFirstChild(&doc.root, token);
    }
}

void coerceElement(Document& doc, Node* node, TagId id, bool obsolete, bool unexpected) {
    const TagDef* tag = tagById(id);
    if (node == nullptr || tag == nullptr) return;
    Node* named = inferElement(doc, id);
    if (obsolete) {
        reportInlineWarning(doc, node, named, ObsoleteElement);
    } else if (unexpected) {
        reportTagWarning(doc, node, named, ReplacingUnexpected);
    } else {
        reportReplaceWarning(doc, node, named, ReplacingElement);
    }
    freeNode(doc, named);
    node->previousTag = node->tag;
    retag(node, tag);
    node->kind = NodeKind::StartTag;
    node->implicit = true;
    if (wantsPreformatted(tag) && doc.scanner != nullptr) doc.scanner->preformattedSeen = true;
}

void trimEdgeSpaces(Document& doc, Node* element) {
    if (element == nullptr) return;
    Node* first = element->firstChild;
    Node* last = element->lastChild;
    // The cheap tests first: the ancestor walk is only worth it when there is text to
    // trim and the document has preformatted content at all.
    if (!isText(first) && !isText(last)) return;
    // A text area's content is form data, kept as typed.
    if (hasTagId(element, TagId::Pre) || hasTagId(element, TagId::Textarea)) return;
    if (doc.scanner->preformattedSeen && inPreformattedAncestor(element)) return;
    if (isText(first)) trimFirstTextSpace(doc, element, first);
    if (isText(last)) trimLastTextSpace(doc, element, last);
}

void trimFirstTextSpace(Document& doc, Node* element, Node* text) {
    Scanner& scanner = *doc.scanner;
    if (text == nullptr || textLength(text) == 0 || scanner.text[text->textStart] != ' ') return;
    // An inline element hands the space out in front of itself, where it still separates
    // the words.
    // (An element not yet linked has no place in front of it; the space just goes.)
    if (hasBits(element, Inline) && !hasBits(element, FormField) && element->parent != nullptr) {
        Node* before = element->prev;
        if (isText(before)) {
            if (textLength(before) == 0 || scanner.text[before->textEnd - 1] != ' ')
                appendSpaceToText(scanner, before);
        } else {
            Node* space = newTextNodeFromString(scanner, " ");
            insertBefore(element, space);
        }
    }
    ++text->textStart;
}

void trimLastTextSpace(Document& doc, Node* element, Node* text) {
    Scanner& scanner = *doc.scanner;
    if (text == nullptr || textLength(text) == 0 || scanner.text[text->textEnd - 1] != ' ') return;
    --text->textEnd;
    // The space moves out behind the element's end tag: the next text read begins with it.
    if (hasBits(element, Inline) && !hasBits(element, FormField)) scanner.owedSpace = true;
}

void relocateToBody(Document& doc, Node* node) {
    Node* body = findBody(doc);
    if (body == nullptr || node == nullptr || isWithin(body, node)) return;
    removeNode(node);
    appendChild(body, node);
}

void relocateHeadObjects(Document& doc, Node* html) {
    if (html == nullptr) return;
    Node* head = firstChildWithTag(html, TagId::Head);
    Node* body = firstChildWithTag(html, TagId::Body);
    if (head == nullptr || body == nullptr) return;
    Node* child = head->firstChild;
    while (child != nullptr) {
        Node* next = child->next;
        if (hasTagId(child, TagId::Object) && !holdsOnlyParams(doc, child)) {
            removeNode(child);
            insertFirstChild(body, child);
        }
        child = next;
    }
}

void decorateInferredList(Document& doc, Node* ul) {
    if (ul == nullptr || !getOptionBool(doc, OptionId::DecorateInferredUl)) return;
    // With `clean` the style belongs in a generated class, as every other style will.
    if (getOptionBool(doc, OptionId::Clean))
        attachStyleClass(doc, ul, kInferredListStyle);
    else
        putStyleProperty(doc, ul, kInferredListStyle);
}

}  // namespace vorl
