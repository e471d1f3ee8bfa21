// Applying the value checker of each attribute's row to the attributes of an element,
// with what an attribute tells of the document's version.
#include "lib/dict/attribute_support.h"
#include "lib/dict/attributes.h"
#include "lib/dict/entities.h"
#include "lib/dict/html5_attributes.h"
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

enum class Html5Judgement { None, Allowed, Unknown };

// A row that only HTML5 has: its attributes have no older versions to fall back on.
bool isHtml5Row(const Node* element) {
    return element->tag != nullptr && int(element->tag->id) > kBuiltinTagCount;
}

Html5Judgement judgeHtml5Attribute(const Node* element, const AttrValue* attribute) {
    if (attribute->name == nullptr) return Html5Judgement::None;
    // svg and math bring their own attributes, and a custom element defines its own.
    if (element->tag != nullptr && element->tag->builder == BuilderId::Foreign)
        return Html5Judgement::Allowed;
    if (element->tag != nullptr && element->tag->id == TagId::Unknown &&
        !hasAny(element->tag->model, ContentModel::Declared))
        return Html5Judgement::Allowed;
    return html5AllowsAttribute(element, attribute->name) ? Html5Judgement::Allowed : Html5Judgement::Unknown;
}

}  // namespace

const AttrDef* applyAttributeChecker(Document& doc, Node* element, AttrValue* attribute) {
    const AttrDef* def = attribute->def;
    const VersionMask versions = attributeVersionsOn(attribute, element);
    const AnchorEntry* lastAnchor = doc.attrState.lastAnchor;
    // In an HTML5 document the elements HTML5 defines are judged by its attributes.
    const bool html5Element = doc.tagState.html5 && element != nullptr && isHtml5Element(element->tag);
    const Html5Judgement html5 =
        html5Element ? judgeHtml5Attribute(element, attribute) : Html5Judgement::None;
    if (html5 == Html5Judgement::Unknown && doc.versionEvidence)
        doc.versionEvidence->versions &= ~VersionHtml5;
    if (html5 == Html5Judgement::Allowed) {
        if (def != nullptr) {
            narrowVersions(doc, versions);
            const Html5AttrDef* row = lookupHtml5Attribute(attribute->name);
            const bool ownValues = row != nullptr && (row->kind & Html5AttrValues) != 0;
            if (def->checker != nullptr && !ownValues) def->checker(doc, element, attribute);
        }
        return def;
    }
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
    const bool reported = html5Element && isHtml5Row(element) ? html5 == Html5Judgement::Unknown
                                                              : (versions & VersionsAllW3c) == 0;
    if (!isServerPageBlock(attribute) && (hasTagVersionsInW3c(element) || html5Element) && reported) {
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
