#include "lib/clean/repairs.h"

#include <cstring>

#include "lib/dict/attributes.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"

namespace vorl {

namespace {

constexpr const char* kSvgNamespace = "http://www.w3.org/2000/svg";
constexpr const char* kMathNamespace = "http://www.w3.org/1998/Math/MathML";

}  // namespace

void fixHtmlNamespace(Document& doc, bool add) {
    Node* html = findHtml(doc);
    if (html == nullptr) return;
    AttrValue* xmlns = findAttributeByName(html, "xmlns");
    if (!add) {
        if (xmlns != nullptr) removeAndFreeAttribute(doc, html, xmlns);
        return;
    }
    if (xmlns != nullptr && xmlns->value != nullptr &&
        compareStringsIgnoreCase(xmlns->value, kXhtmlNamespace) == 0)
        return;
    setAttribute(doc, html, "xmlns", kXhtmlNamespace);
}

void addForeignNamespaces(Document& doc) {
    if (!doc.tagState.html5) return;
    // svg and math written in HTML are in their namespaces without saying so; XML output
    // has to say it on their outermost elements.
    walkPreOrder(doc.root.firstChild, [&](Node* node) {
        if (node->tag == nullptr || node->tag->builder != BuilderId::Foreign || node->elementName == nullptr)
            return node;
        const bool svg = std::strcmp(node->elementName, "svg") == 0;
        if (findAttributeByName(node, "xmlns") == nullptr)
            addAttribute(doc, node, "xmlns", svg ? kSvgNamespace : kMathNamespace);
        return node;
    });
}

bool definedInChosenVersion(const Document& doc, const Node* element, AttrId id) {
    if (doc.scanner == nullptr) return false;
    // The versions of an attribute that the element does not carry yet: asked of a
    // stand-in with that attribute's dictionary entry.
    AttrValue probe;
    probe.def = attributeById(id);
    return (attributeVersionsOn(&probe, element) & doc.scanner->chosenVersion) != 0;
}

}  // namespace vorl
