// Images, image maps and image buttons: alt texts and whether they look real, long
// descriptions and description links, server-side maps, and text links for the areas
// of client-side maps.
#include <cstdlib>
#include <string_view>

#include "lib/access/access_checks.h"
#include "lib/access/access_support.h"
#include "lib/document/document.h"

namespace vorl {

namespace {

using enum MessageCode;

constexpr std::size_t kLongAlt = 150;
constexpr long kNarrow = 30;  // narrower or lower than this is small
constexpr long kWide = 150;   // wider than this is a rule

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The integer that the value's leading digits make (0 without any).
long leadingNumber(const char* value) { return std::strtol(value, nullptr, 10); }

// An "a" whose first child is a node without a tag whose text is just "d" or "D": the
// usual link to an image's description.
bool isDescriptionLink(const Document& doc, AccessState& state, const Node* node) {
    if (!hasTagId(node, TagId::A) || node->firstChild == nullptr || node->firstChild->tag != nullptr)
        return false;
    const std::string_view text = nodeTextPrefix(doc, state, node->firstChild);
    return text == "d" || text == "D";
}

bool hasDescriptionLink(const Document& doc, AccessState& state, const Node& img) {
    if (isDescriptionLink(doc, state, img.next)) return true;
    // A text may stand between: after the image itself, or after an "a" right after it.
    const Node* from = hasTagId(img.next, TagId::A) ? img.next : &img;
    const Node* between = from->next;
    return between != nullptr && between->tag == nullptr && isDescriptionLink(doc, state, between->next);
}

void gatherLinkTargets(const Document& doc, AccessFacts& facts) {
    // Every "a" outside another "a"; the walk does not go below an "a".
    const Node* node = doc.root.firstChild;
    while (node != nullptr) {
        const bool isLink = hasTagId(node, TagId::A);
        if (isLink) {
            for (const AttrValue* a = node->attributes; a != nullptr; a = a->next)
                if (isAttribute(*a, AttrId::Href) && a->value != nullptr) facts.linkTargets.insert(a->value);
        }
        node = nextInDocumentOrder(node, &doc.root, !isLink);
    }
}

}  // namespace

const AccessFacts& documentFacts(Document& doc, AccessFacts& facts) {
    if (!facts.gathered) {
        gatherLinkTargets(doc, facts);
        facts.gathered = true;
    }
    return facts;
}

void checkImage(Document& doc, AccessState& state, const Node& img) {
    if (!runsAt(state, kPriority1)) return;
    bool hasAlt = false, narrow = false, wide = false, low = false, hasLongdesc = false, serverMap = false;
    for (const AttrValue* a = img.attributes; a != nullptr; a = a->next) {
        if (isAttribute(*a, AttrId::Alt) && a->value != nullptr) {
            const std::string_view alt = a->value;
            const bool placeholder = alt.find("image") != alt.npos || alt.find("photo") != alt.npos;
            const bool fileName = isImageFile(alt);
            const bool fileSize = endsWith(alt, "bytes");
            if (alt.size() < kLongAlt && !placeholder && alt.find("object") == alt.npos && !fileSize &&
                !fileName) {
                hasAlt = true;
                continue;
            }
            // A text of exactly 150 bytes, or one that only names an object, is no alt
            // text at all, and the image is reported as lacking one.
            MessageCode suspicious = MessageCode{0};
            if (alt.size() > kLongAlt)
                suspicious = ImgAltSuspiciousTooLong;
            else if (fileName)
                suspicious = ImgAltSuspiciousFilename;
            else if (placeholder)
                suspicious = ImgAltSuspiciousPlaceholder;
            else if (fileSize)
                suspicious = ImgAltSuspiciousFileSize;
            if (suspicious != MessageCode{0}) {
                reportAccess(doc, img, suspicious);
                hasAlt = true;
            }
        } else if (isAttribute(*a, AttrId::Width) && hasNonBlankValue(a)) {
            const long width = leadingNumber(a->value);
            narrow = narrow || width < kNarrow;
            wide = wide || width > kWide;
        } else if (isAttribute(*a, AttrId::Height) && hasNonBlankValue(a)) {
            low = low || leadingNumber(a->value) < kNarrow;
        } else if (isAttribute(*a, AttrId::Longdesc) && hasNonBlankValue(a)) {
            hasLongdesc = hasLongdesc || std::string_view(a->value).size() > 1;
        } else if (isAttribute(*a, AttrId::Ismap)) {
            serverMap = true;
        }
    }
    const bool dLink = hasDescriptionLink(doc, state, img);
    if (!hasAlt) reportAccess(doc, img, ImgMissingAlt);
    // A small picture or a thin rule needs no long description.
    const bool decoration = !hasLongdesc && low && (narrow || wide);
    if (!decoration) {
        if (dLink && !hasLongdesc)
            reportAccess(doc, img, ImgMissingLongdesc);
        else if (hasLongdesc && !dLink)
            reportAccess(doc, img, ImgMissingDlink);
        else if (!hasLongdesc && !dLink)
            reportAccess(doc, img, ImgMissingLongdescDlink);
    }
    if (serverMap) {
        reportAccess(doc, img, ServerMapRequiresConversion);
        reportAccess(doc, img, ServerMapRequiresTextLinks);
    }
}

void checkMapLinks(Document& doc, AccessState&, const Node& map, AccessFacts& facts) {
    for (const Node* child = map.firstChild; child != nullptr; child = child->next) {
        if (!hasTagId(child, TagId::Area)) continue;
        const char* href = attributeValue(*child, AttrId::Href);
        if (isBlank(href)) continue;
        if (!documentFacts(doc, facts).linkTargets.contains(href))
            reportAccess(doc, map, ClientMapMissingTextLinks);
    }
}

void checkArea(Document& doc, AccessState& state, const Node& area) {
    if (!runsAt(state, kPriority1)) return;
    if (attributeValue(area, AttrId::Alt) == nullptr) reportAccess(doc, area, AreaMissingAlt);
    if (!runsAt(state, kPriority2)) return;
    for (const AttrValue* a = area.attributes; a != nullptr; a = a->next)
        if (isAttribute(*a, AttrId::Target)) reportNewWindowTarget(doc, area, *a);
}

void checkImageButton(Document& doc, AccessState& state, const Node& input) {
    if (!runsAt(state, kPriority1)) return;
    const char* type = attributeValue(input, AttrId::Type);
    if (type == nullptr || !equalsIgnoreCase(type, "image")) return;
    for (const AttrValue* a = input.attributes; a != nullptr; a = a->next)
        if (isAttribute(*a, AttrId::Alt) && hasNonBlankValue(a)) return;
    reportAccess(doc, input, ImgButtonMissingAlt);
}

}  // namespace vorl
