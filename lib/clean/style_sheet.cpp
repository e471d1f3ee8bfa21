#include "lib/clean/style_sheet.h"

#include <cstdint>

#include "lib/dict/attributes.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"
#include "lib/scan/style_rules.h"

namespace vorl {

namespace {

constexpr AttrId kBodyColourAttributes[] = {AttrId::Background, AttrId::Bgcolor, AttrId::Text,
                                            AttrId::Link,       AttrId::Vlink,   AttrId::Alink};

// Attribute values and rules are UTF-8 already: their bytes go in as they are (widening
// each byte as a character would mangle every non-ASCII colour name or URL).
void appendBytes(Scanner& scanner, const char* text) {
    if (text == nullptr) return;
    for (const char* p = text; *p != '\0'; ++p) addByteToText(scanner, static_cast<unsigned char>(*p));
}

// The attribute's value, taken over from it, and the attribute itself removed; null
// when there is none or it has no value.
char* takeAttributeValue(Document& doc, Node* element, AttrId id) {
    AttrValue* attribute = findAttribute(element, id);
    if (attribute == nullptr) return nullptr;
    char* value = attribute->value;
    attribute->value = nullptr;
    removeAndFreeAttribute(doc, element, attribute);
    return value;
}

}  // namespace

void collectStyleRules(Document& doc, Node* top) {
    if (top == nullptr) return;
    // Children first, without recursion: go down the first children, and after each node
    // go on to the deepest first descendant of its next sibling, or up to its parent.
    Node* node = top;
    for (;;) {
        while (node->firstChild != nullptr) node = node->firstChild;
        for (;;) {
            Node* next = node->next;
            Node* parent = node->parent;
            styleAttributeToClass(doc, node);
            if (node == top) return;
            if (next != nullptr) {
                node = next;
                break;
            }
            node = parent;
        }
    }
}

bool isBodyUncoloured(Document& doc) {
    Node* body = findBody(doc);
    if (body == nullptr) return true;
    for (AttrId id : kBodyColourAttributes) {
        if (findAttribute(body, id) != nullptr) {
            doc.layoutAdvice |= LayoutAdviceBodyColors;
            return false;
        }
    }
    return true;
}

void bodyColourRules(Document& doc, Node* body) {
    Scanner* scanner = doc.scanner;
    if (scanner == nullptr || body == nullptr) return;
    char* background = takeAttributeValue(doc, body, AttrId::Background);
    char* colour = takeAttributeValue(doc, body, AttrId::Bgcolor);
    char* text = takeAttributeValue(doc, body, AttrId::Text);
    if (background != nullptr || colour != nullptr || text != nullptr) {
        appendBytes(*scanner, " body {\n");
        if (background != nullptr) {
            appendBytes(*scanner, "  background-image: url(");
            appendBytes(*scanner, background);
            appendBytes(*scanner, ");\n");
        }
        if (colour != nullptr) {
            appendBytes(*scanner, "  background-color: ");
            appendBytes(*scanner, colour);
            appendBytes(*scanner, ";\n");
        }
        if (text != nullptr) {
            appendBytes(*scanner, "  color: ");
            appendBytes(*scanner, text);
            appendBytes(*scanner, ";\n");
        }
        appendBytes(*scanner, " }\n");
    }
    release(background);
    release(colour);
    release(text);

    struct LinkRule {
        AttrId id;
        const char* selector;
    };
    constexpr LinkRule kLinkRules[] = {
        {AttrId::Link, " :link"}, {AttrId::Vlink, " :visited"}, {AttrId::Alink, " :active"}};
    for (const LinkRule& rule : kLinkRules) {
        char* value = takeAttributeValue(doc, body, rule.id);
        if (value == nullptr) continue;
        appendBytes(*scanner, rule.selector);
        appendBytes(*scanner, " { color: ");
        appendBytes(*scanner, value);
        appendBytes(*scanner, " }\n");
        release(value);
    }
}

void buildStyleElement(Document& doc) {
    Scanner* scanner = doc.scanner;
    if (scanner == nullptr) return;
    // The body is looked at even when there are rules, so that its colours always earn
    // the advice about page and link colours.
    const bool uncoloured = isBodyUncoloured(doc);
    if (scanner->styleRules == nullptr && uncoloured) return;

    Node* style = inferElement(doc, TagId::Style);
    prependAttribute(style, newAttribute(doc, "type", "text/css", '"'));

    const std::uint32_t start = scanner->textLength;
    if (Node* body = findBody(doc)) bodyColourRules(doc, body);
    for (const StyleRule* rule = scanner->styleRules; rule != nullptr; rule = rule->next) {
        appendBytes(*scanner, " ");
        appendBytes(*scanner, rule->elementName);
        appendBytes(*scanner, ".");
        appendBytes(*scanner, rule->className);
        appendBytes(*scanner, " {");
        appendBytes(*scanner, rule->properties);
        appendBytes(*scanner, "}\n");
    }
    const std::uint32_t end = scanner->textLength;
    if (end > start) {
        Node* text = newNode(scanner);
        text->textStart = start;
        text->textEnd = end;
        appendChild(style, text);
    }

    Node* head = findHead(doc);
    if (head == nullptr) {
        freeNode(doc, style);
        return;
    }
    appendChild(head, style);
}

}  // namespace vorl
