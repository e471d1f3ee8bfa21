#include "lib/clean/repairs.h"

#include "lib/dict/attributes.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"

namespace vorl {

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

bool definedInChosenVersion(const Document& doc, const Node* element, AttrId id) {
    if (doc.scanner == nullptr) return false;
    // The versions of an attribute that the element does not carry yet: asked of a
    // stand-in with that attribute's dictionary entry.
    AttrValue probe;
    probe.def = attributeById(id);
    return (attributeVersionsOn(&probe, element) & doc.scanner->chosenVersion) != 0;
}

}  // namespace vorl
