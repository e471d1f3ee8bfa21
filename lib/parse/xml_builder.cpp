#include "lib/parse/xml_builder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lib/dict/attributes.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/parse/parser.h"
#include "lib/report/report.h"
#include "lib/scan/doctype.h"
#include "lib/scan/node.h"
#include "lib/scan/tokenizer.h"

namespace vorl {

namespace {

// Names match exactly: XML keeps the case of what was written.
bool sameName(const Node* a, const Node* b) {
    return a->elementName != nullptr && b->elementName != nullptr &&
           std::strcmp(a->elementName, b->elementName) == 0;
}

void discardToken(Document& doc, Node* token) { freeNode(doc, token); }

bool isAllWhiteSpace(const Document& doc, const Node* text) {
    const TextSpan span = nodeText(doc, text);
    for (std::uint32_t i = 0; i < span.length; ++i) {
        const char c = span.data[i];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f') return false;
    }
    return true;
}

// Drops one space from the start (or end) of a text child; a text left empty goes.
void trimTextEdge(Document& doc, Node* text, bool atStart) {
    if (text == nullptr || text->kind != NodeKind::Text || text->textEnd <= text->textStart) return;
    const TextSpan span = nodeText(doc, text);
    if (atStart) {
        if (span.data[0] != ' ') return;
        ++text->textStart;
    } else {
        if (span.data[span.length - 1] != ' ') return;
        --text->textEnd;
    }
    if (text->textEnd <= text->textStart) {
        removeNode(text);
        freeNode(doc, text);
    }
}

// The tokenizer has already collapsed runs of white space; what is left at the edges of
// an element's content is one space on either side, which does not belong to the text.
void trimElementEdges(Document& doc, Node* element) {
    trimTextEdge(doc, element->firstChild, true);
    trimTextEdge(doc, element->lastChild, false);
}

constexpr std::size_t kNotPreserved = static_cast<std::size_t>(-1);

}  // namespace

bool preservesSpace(Document& doc, const Node* element) {
    if (element == nullptr) return false;
    if (const AttrValue* space = findAttribute(element, AttrId::XmlSpace))
        return space->value != nullptr && compareStringsIgnoreCase(space->value, "preserve") == 0;
    if (element->elementName == nullptr) return false;
    if (element->tag != nullptr) {
        const TagId id = element->tag->id;
        if (id == TagId::Pre || id == TagId::Script || id == TagId::Style) return true;
    }
    // By name, so that an XML element called "pre" (or a declared pre tag) counts too.
    if (builderFor(doc, element) == BuilderId::Pre) return true;
    return compareStringsIgnoreCase(element->elementName, "xsl:text") == 0;
}

void buildXmlElement(Document& doc, Node* element, TokenMode mode) {
    // The open elements are the chain of parents from `current` up to `element`. Their
    // token modes differ only in one way: from the outermost element that preserves its
    // white space downwards, everything is read preformatted. So the depth of that
    // element is all the state the walk keeps, whatever the nesting.
    Node* current = element;
    std::size_t depth = 0;
    std::size_t preservedFrom = kNotPreserved;
    auto enter = [&](Node* opened) {
        if (preservedFrom == kNotPreserved && preservesSpace(doc, opened)) preservedFrom = depth;
    };
    auto currentMode = [&] { return preservedFrom != kNotPreserved ? TokenMode::Preformatted : mode; };
    // Ends `current`: its edge spaces go unless it is read preformatted; true when it was
    // `element` itself, otherwise its parent becomes current.
    auto finish = [&] {
        if (currentMode() != TokenMode::Preformatted) trimElementEdges(doc, current);
        if (current == element) return true;
        if (preservedFrom == depth) preservedFrom = kNotPreserved;
        --depth;
        current = current->parent;
        return false;
    };

    enter(element);
    for (;;) {
        // Only the start of an element's content drops its leading white space. Text
        // that follows a child keeps the space that separates it from that child, or
        // "<p>one <b>two</b> three</p>" would lose a word boundary; white space alone
        // between two children still counts for nothing.
        const TokenMode elementMode = currentMode();
        const bool afterChild = elementMode == TokenMode::TrimLeading && current->lastChild != nullptr;
        Node* token = getToken(doc, afterChild ? TokenMode::Collapse : elementMode);
        if (token == nullptr) {
            // Elements still open at the end of the input simply end there.
            while (!finish()) {
            }
            return;
        }
        switch (token->kind) {
            case NodeKind::EndTag:
                if (sameName(token, current)) {
                    discardToken(doc, token);
                    current->closed = true;
                    if (finish()) return;
                } else {
                    reportTagError(doc, current, token, MessageCode::UnexpectedEndTagIn);
                    discardToken(doc, token);
                }
                break;
            case NodeKind::StartTag:
                appendChild(current, token);
                current = token;
                ++depth;
                enter(token);
                break;
            case NodeKind::Text:
                if (afterChild && isAllWhiteSpace(doc, token)) {
                    discardToken(doc, token);
                } else {
                    appendChild(current, token);
                }
                break;
            case NodeKind::EmptyElementTag:
                appendChild(current, token);
                // A self-closing element holds no text: the white space before it must not
                // swallow the space after it.
                doc.scanner->lastWasSpace = false;
                break;
            default:
                // Comments, instructions, sections and the rest: as they come.
                appendChild(current, token);
                break;
        }
    }
}

void buildForeign(Document& doc, Node* element, TokenMode mode) {
    // No HTML content model holds below svg and math: their elements nest as written.
    const std::uint64_t wasXml = optionInt(doc, OptionId::InputXml);
    storeOptionInt(doc, OptionId::InputXml, 1);
    buildXmlElement(doc, element, mode);
    storeOptionInt(doc, OptionId::InputXml, wasXml);
}

void buildXmlDocumentTree(Document& doc) {
    // The tokenizer keeps name case and every element gets the generic entry from here on.
    storeOptionInt(doc, OptionId::InputXml, 1);
    Node* root = &doc.root;
    for (Node* token; (token = getToken(doc, TokenMode::TrimLeading)) != nullptr;) {
        if (token->kind == NodeKind::EndTag) {
            reportTagWarning(doc, nullptr, token, MessageCode::UnexpectedEndTag);
            discardToken(doc, token);
            continue;
        }
        if (placeMiscNode(doc, root, token)) continue;
        switch (token->kind) {
            case NodeKind::Doctype:
                if (findDoctype(doc) != nullptr) {
                    reportTagWarning(doc, nullptr, token, MessageCode::DiscardingUnexpected);
                    discardToken(doc, token);
                } else {
                    appendChild(root, token);
                }
                break;
            case NodeKind::EmptyElementTag: appendChild(root, token); break;
            case NodeKind::StartTag:
                appendChild(root, token);
                buildXmlElement(doc, token, TokenMode::TrimLeading);
                break;
            default:
                // Text between the top-level elements belongs to none of them.
                reportTagWarning(doc, nullptr, token, MessageCode::DiscardingUnexpected);
                discardToken(doc, token);
                break;
        }
    }
    if (getOptionBool(doc, OptionId::AddXmlDecl)) ensureXmlDeclaration(doc);
}

}  // namespace vorl
