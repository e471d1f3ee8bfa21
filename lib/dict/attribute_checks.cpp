// Applying the value checker of each attribute's row to the attributes of an element,
// with what an attribute tells of the document's version.
#include "lib/dict/attribute_support.h"
#include "lib/dict/attributes.h"
#include "lib/dict/entities.h"
#include "lib/dict/tags.h"
#include "lib/dict/versions.h"
#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/report/report.h"
#include "lib/scan/node.h"

namespace vorl {

namespace {

bool hasTagVersionsInW3c(const Node* element) {
    return element != nullptr && element->tag != nullptr && (element->tag->versions & VersionsAllW3c) != 0;
}

}  // namespace

const AttrDef* applyAttributeChecker(Document& doc, Node* element, AttrValue* attribute) {
    const AttrDef* def = attribute->def;
    const VersionMask versions = attributeVersionsOn(attribute, element);
    const AnchorEntry* lastAnchor = doc.attrState.lastAnchor;
    if (def != nullptr) {
        // An attribute that only XML defines is evidence of XHTML. "version" also belongs
        // to the XML declaration, but on html it is the HTML 2.0 and 3.2 attribute, so it
        // proves nothing.
        if ((def->versions & VersionXml) != 0 && (def->versions & VersionsAllW3c) == 0) {
            if (doc.versionEvidence) doc.versionEvidence->xhtmlSeen = true;
            if (!getOptionBool(doc, OptionId::OutputHtml)) {
                storeOptionInt(doc, OptionId::OutputXhtml, 1);
                storeOptionInt(doc, OptionId::OutputXml, 1);
            }
        }
        narrowVersionsForMarkup(doc, versions);
        if (def->checker != nullptr) def->checker(doc, element, attribute);
    }
    // A server-page block standing among the attributes is not an attribute at all.
    if (!isServerPageBlock(attribute) && hasTagVersionsInW3c(element) && (versions & VersionsAllW3c) == 0) {
        reportAttributeProblem(doc, element, attribute, MessageCode::ProprietaryAttribute);
        if (getOptionBool(doc, OptionId::DropProprietaryAttributes)) {
            // An anchor that the check just registered for this attribute goes with it.
            if (doc.attrState.lastAnchor != lastAnchor && doc.attrState.lastAnchor->node == element)
                withdrawAnchor(doc.attrState, doc.attrState.lastAnchor);
            removeAndFreeAttribute(doc, element, attribute);
        }
    }
    return def;
}

void verifyAttributes(Document& doc, Node* element) {
    if (element == nullptr) return;
    for (AttrValue* attribute = element->attributes; attribute;) {
        AttrValue* next = attribute->next;
        applyAttributeChecker(doc, element, attribute);
        attribute = next;
    }
}

}  // namespace vorl
