// The document driver and the builders of the document structure (html, head, title,
// body, frameset, noframes), with the helpers every builder shares: the flag upkeep
// around a builder, the placing of comments and other markup that may stand anywhere,
// the moves into head, body and before html, element replacement and edge-space trimming.
#include <cstddef>
#include <cstring>
#include <iterator>

#include "lib/dict/entities.h"
#include "lib/dict/style_properties.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/parse/inline_stack.h"
#include "lib/parse/parser.h"
#include "lib/parse/post_parse.h"
#include "lib/report/report.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"
#include "lib/scan/style_rules.h"
#include "lib/scan/tokenizer.h"

namespace vorl {

namespace {

using enum ContentModel;
using enum MessageCode;

constexpr const char* kXhtmlNamespace = "http://www.w3.org/1999/xhtml";
constexpr const char* kInferredListStyle =
    "padding-left: 2ex; margin-left: 0ex; margin-top: 0ex; margin-bottom: 0ex";

bool has(const Node* node, ContentModel bits) { return node != nullptr && hasModel(node->tag, bits); }
bool isStart(const Node* node) { return node->kind == NodeKind::StartTag; }
bool isEnd(const Node* node) { return node->kind == NodeKind::EndTag; }
bool isElementToken(const Node* node) {
    return node->kind == NodeKind::StartTag || node->kind == NodeKind::EmptyElementTag;
}
std::uint32_t textLength(const Node* node) {
    return node->textEnd > node->textStart ? node->textEnd - node->textStart : 0;
}

void discard(Document& doc, const Node* element, Node* token) {
    reportTagWarning(doc, element, token, DiscardingUnexpected);
    freeNode(doc, token);
}

Node* lastChildWithTag(const Node* parent, TagId id) {
    for (Node* child = parent->lastChild; child != nullptr; child = child->prev) {
        if (hasTagId(child, id)) return child;
    }
    return nullptr;
}

Node* firstChildWithTag(const Node* parent, TagId id) {
    for (Node* child = parent->firstChild; child != nullptr; child = child->next) {
        if (hasTagId(child, id)) return child;
    }
    return nullptr;
}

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

// A processing instruction keeps its target as its name.
bool piTargetIs(const Node* pi, const char* target) {
    return pi->elementName != nullptr && std::strcmp(pi->elementName, target) == 0;
}

Node* htmlAncestor(Node* element) {
    for (Node* up = element; up != nullptr; up = up->parent) {
        if (hasTagId(up, TagId::Html)) return up;
    }
    return nullptr;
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
};
// clang-format on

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
    if (has(element, Inline) && !has(element, FormField) && element->parent != nullptr) {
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
    if (has(element, Inline) && !has(element, FormField)) scanner.owedSpace = true;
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

// --- The document driver -------------------------------------------------------

void buildDocumentTree(Document& doc) {
    Node* root = &doc.root;
    Node* html = nullptr;
    Node* token;
    while ((token = getToken(doc, TokenMode::TrimLeading)) != nullptr) {
        if (token->kind == NodeKind::XmlDeclaration) {
            if (findXmlDeclaration(doc) != nullptr) {
                discard(doc, nullptr, token);
                continue;
            }
            if (token->line != 1 || token->column != 1)
                reportTagWarning(doc, nullptr, token, SpacePrecedesXmlDecl);
        }
        if (placeMiscNode(doc, root, token)) continue;
        if (token->kind == NodeKind::Doctype && findDoctype(doc) == nullptr) {
            appendChild(root, token);
            continue;
        }
        if (isStart(token) && hasTagId(token, TagId::Html)) {
            const AttrValue* xmlns = findAttributeByName(token, "xmlns");
            if (xmlns != nullptr && xmlns->value != nullptr &&
                compareStringsIgnoreCase(xmlns->value, kXhtmlNamespace) == 0) {
                doc.scanner->xhtmlSeen = true;
                const bool htmlOut = getOptionBool(doc, OptionId::OutputHtml);
                storeOptionInt(doc, OptionId::OutputXhtml, htmlOut ? 0 : 1);
                storeOptionInt(doc, OptionId::OutputXml, htmlOut ? 0 : 1);
                if (!htmlOut) {
                    storeOptionInt(doc, OptionId::UppercaseTags, 0);
                    storeOptionInt(doc, OptionId::UppercaseAttributes, 0);
                }
            }
            html = token;
        } else if (token->kind != NodeKind::EndTag && token->kind != NodeKind::Doctype) {
            ungetToken(doc);
            html = inferElement(doc, TagId::Html);
        } else {
            // End tags before the document starts, and a second document type.
            discard(doc, nullptr, token);
            continue;
        }
        if (findDoctype(doc) == nullptr) reportTagWarning(doc, nullptr, html, MissingDoctype);
        appendChild(root, html);
        buildHtml(doc, html, TokenMode::TrimLeading);
        break;
    }

    if (html == nullptr) {
        html = inferElement(doc, TagId::Html);
        appendChild(root, html);
        buildHtml(doc, html, TokenMode::TrimLeading);
    }

    // The builders read to the end of the input; should anything still come, it is
    // discarded with a message rather than lost without one.
    while ((token = getToken(doc, TokenMode::TrimLeading)) != nullptr) discard(doc, html, token);

    Node* head = findHead(doc);
    if (head != nullptr && firstChildWithTag(head, TagId::Title) == nullptr) {
        reportTagWarning(doc, head, nullptr, MissingTitleElement);
        appendChild(head, inferElement(doc, TagId::Title));
    }

    runPostParsePasses(doc);
}

// --- Document structure --------------------------------------------------------

void buildHtml(Document& doc, Node* html, TokenMode mode) {
    storeOptionInt(doc, OptionId::InputXml, 0);

    Node* head = nullptr;
    Node* token;
    while (head == nullptr) {
        token = getToken(doc, TokenMode::TrimLeading);
        if (token == nullptr) {
            head = inferElement(doc, TagId::Head);
        } else if (hasTagId(token, TagId::Head)) {
            head = token;
        } else if (hasTagId(token, TagId::Html) && (isStart(token) || isEnd(token))) {
            discard(doc, html, token);
        } else if (!placeMiscNode(doc, html, token)) {
            ungetToken(doc);
            head = inferElement(doc, TagId::Head);
        }
    }
    appendChild(html, head);
    buildHead(doc, head, mode);

    Node* frameset = nullptr;
    Node* noframes = nullptr;
    while ((token = getToken(doc, TokenMode::TrimLeading)) != nullptr) {
        if (hasTagId(token, TagId::Html)) {
            if (!isStart(token) && frameset == nullptr)
                reportTagWarning(doc, html, token, DiscardingUnexpected);
            freeNode(doc, token);
            continue;
        }
        if (placeMiscNode(doc, html, token)) continue;

        if (hasTagId(token, TagId::Body)) {
            if (!isStart(token)) {
                discard(doc, html, token);
                continue;
            }
            if (frameset == nullptr || optionInt(doc, OptionId::AccessibilityCheck) > 0) {
                narrowVersions(doc, ~VersionsFrameset);
                appendChild(html, token);
                buildElement(doc, token, mode);
                return;
            }
            // A frameset document keeps its body inside noframes.
            ungetToken(doc);
            if (noframes == nullptr) {
                noframes = inferElement(doc, TagId::Noframes);
                appendChild(frameset, noframes);
                reportTagWarning(doc, html, noframes, InsertingTag);
            } else if (noframes->kind == NodeKind::EmptyElementTag) {
                noframes->kind = NodeKind::StartTag;
            }
            buildElement(doc, noframes, mode);
            continue;
        }

        if (hasTagId(token, TagId::Frameset)) {
            if (!isStart(token)) {
                discard(doc, html, token);
                continue;
            }
            if (frameset != nullptr) reportTagError(doc, html, token, DuplicateFrameset);
            appendChild(html, token);
            buildElement(doc, token, mode);
            if (frameset == nullptr) frameset = token;
            if (Node* last = lastChildWithTag(frameset, TagId::Noframes)) noframes = last;
            continue;
        }

        if (hasTagId(token, TagId::Noframes)) {
            if (!isStart(token)) {
                discard(doc, html, token);
                continue;
            }
            if (frameset == nullptr) {
                discard(doc, html, token);
                Node* body = inferElement(doc, TagId::Body);
                appendChild(html, body);
                buildElement(doc, body, mode);
                return;
            }
            // A second noframes start tag continues the first noframes element.
            if (noframes != nullptr) {
                freeNode(doc, token);
            } else {
                appendChild(frameset, token);
                noframes = token;
            }
            buildElement(doc, noframes, mode);
            continue;
        }

        if (isElementToken(token) && has(token, HeadContent)) {
            relocateToHead(doc, html, token);
            continue;
        }
        if (isElementToken(token) && hasTagId(token, TagId::Frame) && frameset != nullptr) {
            discard(doc, html, token);
            continue;
        }

        // The content of the document begins.
        ungetToken(doc);
        if (frameset == nullptr) {
            Node* body = inferElement(doc, TagId::Body);
            narrowVersions(doc, ~VersionsFrameset);
            appendChild(html, body);
            buildElement(doc, body, mode);
            return;
        }
        if (noframes != nullptr) {
            reportTagWarning(doc, html, token, NoframesContent);
            if (noframes->kind == NodeKind::EmptyElementTag) noframes->kind = NodeKind::StartTag;
        } else {
            noframes = inferElement(doc, TagId::Noframes);
            appendChild(frameset, noframes);
        }
        narrowVersions(doc, VersionsFrameset);
        // The frames that may still follow are read here again.
        buildElement(doc, noframes, mode);
    }

    if (frameset != nullptr) return;
    Node* body = inferElement(doc, TagId::Body);
    appendChild(html, body);
    buildBody(doc, body, mode);
}

void buildHead(Document& doc, Node* head, TokenMode) {
    unsigned titles = 0;
    unsigned bases = 0;
    Node* token;
    while ((token = getToken(doc, TokenMode::TrimLeading)) != nullptr) {
        if (hasTagId(token, TagId::Head) && isEnd(token)) {
            freeNode(doc, token);
            head->closed = true;
            return;
        }
        if ((hasTagId(token, TagId::Head) || hasTagId(token, TagId::Html)) && isStart(token)) {
            discard(doc, head, token);
            continue;
        }
        if (token->kind == NodeKind::Text) {
            reportTagWarning(doc, head, token, TagNotAllowedIn);
            ungetToken(doc);
            return;
        }
        if (token->kind == NodeKind::ProcessingInstruction && piTargetIs(token, "xml-stylesheet")) {
            reportTagWarning(doc, head, token, TagNotAllowedIn);
            Node* html = htmlAncestor(head);
            if (html != nullptr && html->parent != nullptr) {
                insertBefore(html, token);
            } else {
                appendChild(head, token);
            }
            continue;
        }
        if (placeMiscNode(doc, head, token)) continue;
        if (token->kind == NodeKind::Doctype) {
            placeStrayDoctype(doc, head, token);
            continue;
        }
        if (token->tag != nullptr && !hasAny(token->tag->model, HeadContent)) {
            if (doc.scanner->xhtmlSeen) reportTagWarning(doc, head, token, TagNotAllowedIn);
            ungetToken(doc);
            return;
        }
        if (isElementToken(token) && has(token, HeadContent)) {
            if ((hasTagId(token, TagId::Title) && titles++ > 0) ||
                (hasTagId(token, TagId::Base) && bases++ > 0)) {
                reportTagWarning(doc, head, token, TooManyElementsIn);
            }
            appendChild(head, token);
            buildElement(doc, token, TokenMode::TrimLeading);
            continue;
        }
        discard(doc, head, token);
    }
}

void buildTitle(Document& doc, Node* title, TokenMode) {
    for (;;) {
        Node* token = getToken(doc, TokenMode::Collapse);
        if (token == nullptr) {
            reportTagWarning(doc, title, nullptr, MissingEndTagFor);
            return;
        }
        if (hasTagId(token, TagId::Title) && isStart(token)) {
            reportTagWarning(doc, title, token, CoerceToEndTag);
            token->kind = NodeKind::EndTag;
            ungetToken(doc);
            continue;
        }
        if (hasTagId(token, TagId::Title) && isEnd(token)) {
            freeNode(doc, token);
            title->closed = true;
            trimEdgeSpaces(doc, title);
            return;
        }
        if (token->kind == NodeKind::Text) {
            if (title->firstChild == nullptr) trimFirstTextSpace(doc, title, token);
            if (textLength(token) > 0) {
                appendChild(title, token);
            } else {
                freeNode(doc, token);
            }
            continue;
        }
        if (placeMiscNode(doc, title, token)) continue;
        if (token->tag != nullptr) {
            reportTagWarning(doc, title, token, MissingEndTagBefore);
            ungetToken(doc);
            trimEdgeSpaces(doc, title);
            return;
        }
        discard(doc, title, token);
    }
}

void buildBody(Document& doc, Node* body, TokenMode) {
    Scanner& scanner = *doc.scanner;
    relocateHeadObjects(doc, body->parent);
    const bool inNoframes = hasTagId(body->parent, TagId::Noframes);
    TokenMode mode = TokenMode::TrimLeading;
    bool checkInline = true;
    Node* token;
    while ((token = getToken(doc, mode)) != nullptr) {
        if (hasTagId(token, TagId::Body) && isStart(token)) {
            discard(doc, body, token);
            continue;
        }
        if (hasTagId(token, TagId::Html)) {
            if (isElementToken(token) || scanner.htmlEndSeen) {
                reportTagWarning(doc, body, token, DiscardingUnexpected);
            } else {
                scanner.htmlEndSeen = true;
            }
            freeNode(doc, token);
            continue;
        }
        if (scanner.bodyEndSeen && (isElementToken(token) || isEnd(token))) {
            reportTagWarning(doc, body, token, ContentAfterBody);
        }
        if (hasTagId(token, TagId::Body) && isEnd(token)) {
            body->closed = true;
            trimEdgeSpaces(doc, body);
            freeNode(doc, token);
            scanner.bodyEndSeen = true;
            mode = TokenMode::TrimLeading;
            if (inNoframes) return;
            continue;
        }
        if (hasTagId(token, TagId::Noframes) && isStart(token)) {
            appendChild(body, token);
            buildBlock(doc, token, TokenMode::TrimLeading);
            continue;
        }
        if (inNoframes && ((hasTagId(token, TagId::Noframes) && isEnd(token)) ||
                           hasTagId(token, TagId::Frame) || hasTagId(token, TagId::Frameset))) {
            trimEdgeSpaces(doc, body);
            ungetToken(doc);
            return;
        }
        if (placeMiscNode(doc, body, token)) continue;

        if (token->kind == NodeKind::Text) {
            const std::uint32_t length = textLength(token);
            if (mode == TokenMode::TrimLeading &&
                (length == 0 || (length == 1 && scanner.text[token->textStart] == ' '))) {
                freeNode(doc, token);
                continue;
            }
            narrowVersionsForMarkup(doc, ~(VersionsStrict | VersionHtml20));
            if (checkInline) {
                checkInline = false;
                // The text comes back after the re-opened inline elements.
                if (reopenInlines(doc, token) > 0) continue;
            }
            appendChild(body, token);
            mode = TokenMode::Collapse;
            continue;
        }
        if (token->kind == NodeKind::Doctype) {
            placeStrayDoctype(doc, body, token);
            continue;
        }

        if (token->tag != nullptr && !hasTagId(token, TagId::Param)) {
            scanner.blockClosesElement = false;
            const TagDef* tag = token->tag;
            if (hasTagId(token, TagId::Input) || !hasAny(tag->model, Block | Inline)) {
                if (!hasAny(tag->model, HeadContent)) reportTagWarning(doc, body, token, TagNotAllowedIn);
                if (hasAny(tag->model, Structure)) {
                    // A body start tag's attributes go to the body that was implied before it.
                    if (hasTagId(token, TagId::Body) && body->implicit && body->attributes == nullptr) {
                        body->attributes = token->attributes;
                        token->attributes = nullptr;
                    }
                    freeNode(doc, token);
                    continue;
                }
                if (hasAny(tag->model, HeadContent)) {
                    relocateToHead(doc, body, token);
                    continue;
                }
                // A stray end tag of a list item, table part or form field implies no
                // container: only a start tag has content to put in one.
                if (!isElementToken(token)) {
                    freeNode(doc, token);
                    continue;
                }
                if (hasAny(tag->model, ListItem)) {
                    ungetToken(doc);
                    token = inferElement(doc, TagId::Ul);
                    decorateInferredList(doc, token);
                } else if (hasAny(tag->model, DefListItem)) {
                    ungetToken(doc);
                    token = inferElement(doc, TagId::Dl);
                } else if (hasAny(tag->model, TablePart | RowGroup | Cell)) {
                    ungetToken(doc);
                    token = inferElement(doc, TagId::Table);
                } else if (hasTagId(token, TagId::Input)) {
                    ungetToken(doc);
                    token = inferElement(doc, TagId::Form);
                } else if (hasAny(tag->model, FormField)) {
                    freeNode(doc, token);
                    continue;
                } else if (inNoframes) {
                    // A frame ends a body inside noframes; the frameset takes it.
                    ungetToken(doc);
                    return;
                } else {
                    // Nothing above this body could take it, so it goes here.
                    freeNode(doc, token);
                    continue;
                }
                scanner.blockClosesElement = true;
            } else if (isEnd(token)) {
                if (hasTagId(token, TagId::Br)) {
                    token->kind = NodeKind::StartTag;
                } else if (hasTagId(token, TagId::P)) {
                    // An empty paragraph, reported as inserted below.
                    token->kind = NodeKind::EmptyElementTag;
                    token->implicit = true;
                } else {
                    if (hasAny(tag->model, Inline)) closeInlineForEndTag(doc, token);
                    discard(doc, body, token);
                    continue;
                }
            }

            if (!has(token, Inline) || has(token, Mixed)) {
                mode = TokenMode::TrimLeading;
                checkInline = true;
            } else {
                narrowVersionsForMarkup(
                    doc, hasTagId(token, TagId::Img) ? ~VersionsStrict : ~(VersionsStrict | VersionHtml20));
                if (checkInline && !token->implicit) {
                    checkInline = false;
                    if (reopenInlines(doc, token) > 0) continue;
                }
                mode = TokenMode::Collapse;
            }
            if (token->implicit) reportTagWarning(doc, body, token, InsertingTag);
            appendChild(body, token);
            buildElement(doc, token, mode);
            continue;
        }

        discard(doc, body, token);
    }
}

void buildFrameSet(Document& doc, Node* frameset, TokenMode) {
    if (optionInt(doc, OptionId::AccessibilityCheck) == 0) doc.accessAdvice |= AccessAdviceFrames;
    Node* token;
    while ((token = getToken(doc, TokenMode::TrimLeading)) != nullptr) {
        if (hasTagId(token, TagId::Frameset) && isEnd(token)) {
            freeNode(doc, token);
            frameset->closed = true;
            trimEdgeSpaces(doc, frameset);
            return;
        }
        if (placeMiscNode(doc, frameset, token)) continue;
        if (isElementToken(token) && has(token, HeadContent)) {
            relocateToHead(doc, frameset, token);
            continue;
        }
        if (hasTagId(token, TagId::Body)) {
            ungetToken(doc);
            token = inferElement(doc, TagId::Noframes);
            reportTagWarning(doc, frameset, token, InsertingTag);
        }
        if (has(token, Frames) && isStart(token)) {
            appendChild(frameset, token);
            doc.scanner->blockClosesElement = false;
            buildElement(doc, token, TokenMode::Collapse);
            continue;
        }
        if (has(token, Frames) && token->kind == NodeKind::EmptyElementTag) {
            appendChild(frameset, token);
            continue;
        }
        discard(doc, frameset, token);
    }
    reportTagWarning(doc, frameset, nullptr, MissingEndTagFor);
}

void buildNoFrames(Document& doc, Node* noframes, TokenMode) {
    Scanner& scanner = *doc.scanner;
    if (optionInt(doc, OptionId::AccessibilityCheck) == 0) doc.accessAdvice |= AccessAdviceNoFrames;
    Node* token;
    for (;;) {
        token = getToken(doc, TokenMode::TrimLeading);
        if (token == nullptr) {
            reportTagWarning(doc, noframes, nullptr, MissingEndTagFor);
            return;
        }
        if (hasTagId(token, TagId::Noframes) && isEnd(token)) {
            freeNode(doc, token);
            noframes->closed = true;
            trimEdgeSpaces(doc, noframes);
            return;
        }
        if (hasTagId(token, TagId::Frame) || hasTagId(token, TagId::Frameset)) break;
        if (hasTagId(token, TagId::Html)) {
            if (isElementToken(token)) reportTagWarning(doc, noframes, token, DiscardingUnexpected);
            freeNode(doc, token);
            continue;
        }
        if (placeMiscNode(doc, noframes, token)) continue;
        if (hasTagId(token, TagId::Body) && isStart(token)) {
            const bool endSeenBefore = scanner.bodyEndSeen;
            appendChild(noframes, token);
            buildElement(doc, token, TokenMode::TrimLeading);
            if (endSeenBefore && token != findBody(doc)) {
                coerceElement(doc, token, TagId::Div, false, false);
                relocateToBody(doc, token);
            }
            continue;
        }
        if (token->kind == NodeKind::Text || (token->tag != nullptr && !isEnd(token))) {
            Node* body = findBody(doc);
            Node* parent;
            if (body == nullptr) {
                if (scanner.bodyEndSeen) {
                    discard(doc, noframes, token);
                    continue;
                }
                ungetToken(doc);
                token = inferElement(doc, TagId::Body);
                if (getOptionBool(doc, OptionId::OutputXml))
                    reportTagWarning(doc, noframes, token, InsertingTag);
                parent = noframes;
            } else if (token->kind == NodeKind::Text) {
                ungetToken(doc);
                token = inferElement(doc, TagId::P);
                reportTagWarning(doc, noframes, token, ContentAfterBody);
                parent = body;
            } else {
                parent = body;
            }
            appendChild(parent, token);
            buildElement(doc, token, TokenMode::TrimLeading);
            continue;
        }
        discard(doc, noframes, token);
    }

    // A frame or frameset token ends the noframes element.
    trimEdgeSpaces(doc, noframes);
    if (isEnd(token)) {
        discard(doc, noframes, token);
    } else {
        reportTagWarning(doc, noframes, token, MissingEndTagBefore);
        ungetToken(doc);
    }
}

}  // namespace vorl
