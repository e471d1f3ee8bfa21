#include "lib/clean/repairs.h"

#include "lib/dict/attributes.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/scan/node.h"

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

}  // namespace vorl
