#include "lib/clean/versions.h"

#include "lib/dict/attributes.h"
#include "lib/dict/entities.h"
#include "lib/dict/tags.h"
#include "lib/dict/versions.h"
#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/scan/node.h"

namespace vorl {

namespace {

constexpr VersionMask kAllButStrict = VersionsAllHtml & ~VersionsStrict;

// What the parser concludes from where a node stands: text and inline elements directly
// in the body, text directly in a few block containers, a paragraph in an address.
VersionMask placeEvidence(const Node* node) {
    const Node* parent = node->parent;
    if (parent == nullptr || parent->tag == nullptr) return VersionsAllHtml;
    if (hasTagId(parent, TagId::Body)) {
        if (isText(node)) return ~(VersionsStrict | VersionHtml20);
        if (isElement(node) && node->tag != nullptr && hasModelBits(node, ContentModel::Inline) &&
            !hasModelBits(node, ContentModel::Mixed))
            return hasTagId(node, TagId::Img) ? ~VersionsStrict : ~(VersionsStrict | VersionHtml20);
        return VersionsAllHtml;
    }
    if (isText(node) && (hasTagId(parent, TagId::Map) || hasTagId(parent, TagId::Blockquote) ||
                         hasTagId(parent, TagId::Form) || hasTagId(parent, TagId::Noscript)))
        return kAllButStrict;
    if (hasTagId(node, TagId::P) && hasTagId(parent, TagId::Address)) return kAllButStrict;
    return VersionsAllHtml;
}

}  // namespace

void narrowVersionsToTree(Document& doc) {
    if (doc.versionEvidence == nullptr || getOptionBool(doc, OptionId::InputXml)) return;
    // Under clean no nobr, wbr or font stands in the output: the printer leaves out
    // nobr's tags, the save stage puts a space for wbr where one shows and replaces a
    // font by its content.
    const bool clean = getOptionBool(doc, OptionId::Clean);
    doc.versionEvidence->versions = doc.versionEvidence->versionsBesideTree;
    walkPreOrder(doc.root.firstChild, [&](Node* node) {
        if (clean && hasTagId(node, TagId::Wbr)) return node;
        narrowVersionsForMarkup(doc, placeEvidence(node));
        if (!isElement(node) || node->tag == nullptr) return node;
        if (!(clean && (hasTagId(node, TagId::Nobr) || hasTagId(node, TagId::Font))))
            narrowVersionsForMarkup(doc, node->tag->versions);
        for (const AttrValue* a = node->attributes; a != nullptr; a = a->next)
            if (a->def != nullptr) narrowVersionsForMarkup(doc, attributeVersionsOn(a, node));
        return node;
    });
}

}  // namespace vorl
