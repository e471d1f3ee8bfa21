/*
 * Brings the name and id attributes of anchor elements into line. One walk in document order
 * visits the nodes, and each element that can carry an anchor name is settled on its own, from
 * whichever of the two attributes it has.
 */
#include "lib/clean/ids.h"

#include <cstring>

#include "lib/clean/repairs.h"
#include "lib/dict/attributes.h"
#include "lib/dict/checks.h"
#include "lib/document/document.h"
#include "lib/report/report.h"
#include "lib/scan/node.h"

namespace vorl {

namespace {

bool sameValue(const char* a, const char* b) {
    // Two missing values count as equal, and a missing one differs from any text, even an empty
    // one.
    if (a == nullptr || b == nullptr) return a == b;
    return std::strcmp(a, b) == 0;
}

void fixAnchor(Document& doc, Node* element) {
    AttrValue* name = findAttribute(element, AttrId::Name);
    AttrValue* id = findAttribute(element, AttrId::Id);
    if (name == nullptr && id == nullptr) {
        removeAnchor(doc, element);
    } else if (name == nullptr) {
        if (definedInChosenVersion(doc, element, AttrId::Name)) setAttribute(doc, element, "name", id->value);
    } else if (id != nullptr) {
        if (!sameValue(name->value, id->value))
            reportAttributeProblem(doc, element, id, MessageCode::IdNameMismatch);
    } else if (definedInChosenVersion(doc, element, AttrId::Id)) {
        // A name may hold text that does not have the form of an id; such a name stays and the
        // element gets no id.
        if (hasHtmlIdForm(name->value)) {
            setAttribute(doc, element, "id", name->value);
        } else {
            reportAttributeProblem(doc, element, name, MessageCode::CantCopyNameToId);
        }
    }
}

}  // namespace

void fixNameAndId(Document& doc, Node* first) {
    if (first == nullptr) return;
    const Node* boundary = first->parent;
    for (Node* node = first; node != nullptr; node = nextInDocumentOrder(node, boundary, true))
        if (isElement(node) && takesAnchorName(node)) fixAnchor(doc, node);
}

}  // namespace vorl
