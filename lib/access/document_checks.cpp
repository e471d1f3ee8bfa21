// Checks of the document as a whole: mouse handlers without keyboard counterparts,
// style attributes, the document type, whether any style or presentation markup is
// used at all; and, at their elements, the metadata of the head, the language of the
// document and the style sheets it links.
#include <cstring>
#include <string_view>

#include "lib/access/access_checks.h"
#include "lib/access/access_support.h"
#include "lib/document/document.h"

namespace vorl {

namespace {

using enum MessageCode;

// The mouse handlers and their keyboard counterparts, by the group each counts in, and
// the message for a group with only one of them; in the order the groups are reported.
struct HandlerGroup {
    AttrId mouse;
    AttrId keyboard;  // Unknown: a handler without a counterpart
    MessageCode code;
};
// clang-format off
constexpr HandlerGroup kHandlerGroups[] = {
    {AttrId::Onmousedown, AttrId::Onkeydown,  KeyboardOnMouseDown},
    {AttrId::Onmouseup,   AttrId::Onkeyup,    KeyboardOnMouseUp},
    {AttrId::Onclick,     AttrId::Onkeypress, KeyboardOnClick},
    {AttrId::Onmouseout,  AttrId::Onblur,     KeyboardOnMouseOut},
    {AttrId::Onmouseover, AttrId::Unknown,    KeyboardOnMouseOver},
    {AttrId::Onmousemove, AttrId::Unknown,    KeyboardOnMouseMove},
};
// clang-format on

void checkHandlers(Document& doc, const Node& element) {
    // One counter per entry of kHandlerGroups, at the same index, so a new group needs no change
    // here.
    int counts[std::size(kHandlerGroups)] = {};
    for (const AttrValue* a = element.attributes; a != nullptr; a = a->next) {
        // An attribute without a dictionary entry has no id to compare, and def would be null in
        // the loop below.
        if (a->def == nullptr) continue;
        for (std::size_t g = 0; g < std::size(kHandlerGroups); ++g)
            if (a->def->id == kHandlerGroups[g].mouse || a->def->id == kHandlerGroups[g].keyboard)
                ++counts[g];
    }
    // A count of one means a handler without its partner. An element with only onclick counts 1 in
    // the third group and is reported; adding onkeypress makes it 2 and silences the group.
    // Onmouseover has no partner to raise its count, so on its own it is reported.
    for (std::size_t g = 0; g < std::size(kHandlerGroups); ++g)
        if (counts[g] == 1) reportAccess(doc, element, kHandlerGroups[g].code);
}

// A link element counts whatever its rel says. The rel test in isStyleAttribute therefore decides
// only for other elements.
bool isStyleElement(const Node& node) {
    return hasTagId(&node, TagId::Link) || hasTagId(&node, TagId::Style) || hasTagId(&node, TagId::Font) ||
           hasTagId(&node, TagId::Basefont);
}

bool isStyleAttribute(const AttrValue& a) {
    // The whole value must be "stylesheet" in any case, while the attributes below count by being
    // present, even without a value. The null test protects the conversion to string_view.
    if (isAttribute(a, AttrId::Rel)) return a.value != nullptr && equalsIgnoreCase(a.value, "stylesheet");
    return isAttribute(a, AttrId::Style) || isAttribute(a, AttrId::Text) || isAttribute(a, AttrId::Vlink) ||
           isAttribute(a, AttrId::Alink) || isAttribute(a, AttrId::Link);
}

// A meta element that refreshes or redirects the page; reports whether it set any
// metadata.
bool checkMeta(Document& doc, const Node& meta) {
    // The two flags answer different questions: found goes back to checkMetadata, while redirects
    // only gathers the reports below into one closing message. A meta with http-equiv "Refresh"
    // and content "http:..." gets RemoveAutoRefresh, RemoveAutoRedirect and then a single
    // MetadataMissingRedirect.
    bool found = false, redirects = false;
    for (const AttrValue* a = meta.attributes; a != nullptr; a = a->next) {
        // Blank attributes do not count as metadata, and this test also guarantees a non-null
        // value for the comparisons below.
        if (!hasNonBlankValue(a)) continue;
        if (isAttribute(*a, AttrId::HttpEquiv)) {
            found = true;
            if (equalsIgnoreCase(a->value, "refresh")) {
                reportAccess(doc, meta, RemoveAutoRefresh);
                redirects = true;
            }
        } else if (isAttribute(*a, AttrId::Content)) {
            found = true;
            // Content is judged on its own, whether or not the element has http-equiv. The match
            // is case-sensitive and starts at the first byte.
            if (std::strncmp(a->value, "http:", 5) == 0) {
                reportAccess(doc, meta, RemoveAutoRedirect);
                redirects = true;
            }
        }
    }
    if (redirects) reportAccess(doc, meta, MetadataMissingRedirect);
    return found;
}

}  // namespace

void checkKeyboardAccess(Document& doc, AccessState& state) {
    if (!runsAt(state, kPriority2)) return;
    for (const Node* node = &doc.root; node != nullptr; node = nextInDocumentOrder(node, &doc.root))
        if (isElement(node)) checkHandlers(doc, *node);
}

void checkStyleAttributes(Document& doc, AccessState& state) {
    if (!runsAt(state, kPriority1)) return;
    for (const Node* node = &doc.root; node != nullptr; node = nextInDocumentOrder(node, &doc.root)) {
        if (!isElement(node)) continue;
        // Blank style attributes are passed over here, though usesStyleSheets counts them as style
        // markup.
        for (const AttrValue* a = node->attributes; a != nullptr; a = a->next)
            if (isAttribute(*a, AttrId::Style) && hasNonBlankValue(a))
                reportAccess(doc, *node, StyleSheetTestingAttribute);
    }
}

void checkDoctype(Document& doc, AccessState& state) {
    if (!runsAt(state, kPriority2)) return;
    const Node* doctype = findDoctype(doc);
    if (doctype != nullptr) {
        // Only the first 127 bytes of the doctype are searched, and the view points into
        // state.nodeText, so it must be used before that buffer is filled again.
        const std::string_view text = nodeTextPrefix(doc, state, doctype);
        // Just these two spellings are accepted. A doctype with neither falls through and gets the
        // same report as a document without one.
        if (text.find("HTML PUBLIC") != text.npos || text.find("html PUBLIC") != text.npos) return;
    }
    reportAccess(doc, doc.root, DoctypeMissing);
}

// Takes no state and so knows no level. The walk ends at the first sign of style markup, so the
// whole tree is read only when there is none.
bool usesStyleSheets(Document& doc) {
    for (const Node* node = &doc.root; node != nullptr; node = nextInDocumentOrder(node, &doc.root)) {
        if (!isElement(node)) continue;
        if (isStyleElement(*node)) return true;
        for (const AttrValue* a = node->attributes; a != nullptr; a = a->next)
            if (isStyleAttribute(*a)) return true;
    }
    return false;
}

void checkMetadata(Document& doc, AccessState& state, const Node& head) {
    if (!runsAt(state, kPriority2)) return;
    bool found = false;
    // Passing head as the limit keeps the walk inside its subtree.
    for (const Node* node = &head; node != nullptr; node = nextInDocumentOrder(node, &head)) {
        if (hasTagId(node, TagId::Meta)) {
            // The call must stay on the left of the "or". With found first, a meta after the first
            // piece of metadata would be skipped and its refresh or redirect never reported.
            found = checkMeta(doc, *node) || found;
        } else if (hasTagId(node, TagId::Link)) {
            // Any link counts as metadata, and this branch runs even when found is already true
            // because it may have a report to make. The address and title branches only set found,
            // so they can be skipped once it is set.
            found = true;
            const char* rel = attributeValue(*node, AttrId::Rel);
            if (rel != nullptr && containsIgnoreCase(rel, "stylesheet"))
                reportAccess(doc, *node, MetadataMissingLink);
        } else if (!found && hasTagId(node, TagId::Address)) {
            found = hasTagId(node->firstChild, TagId::A);
        } else if (!found && hasTagId(node, TagId::Title)) {
            const char* title = firstChildText(doc, state, *node);
            // A title counts only if its first child is a text with something other than white
            // space in its first 127 bytes.
            found = title != nullptr && !isBlank(title);
        }
    }
    if (!found) reportAccess(doc, head, MetadataMissing);
}

void checkLanguage(Document& doc, AccessState& state, const Node& html) {
    if (!runsAt(state, kPriority3)) return;
    // Keeps the attribute and not its value, because attributeValue returns null both for a
    // missing lang and for one without a value, and the two get different messages. The first lang
    // ends the search.
    const AttrValue* lang = nullptr;
    for (const AttrValue* a = html.attributes; a != nullptr && lang == nullptr; a = a->next)
        if (isAttribute(*a, AttrId::Lang)) lang = a;
    if (lang == nullptr)
        reportAccess(doc, html, LanguageNotIdentified);
    else if (!hasNonBlankValue(lang))
        reportAccess(doc, html, LanguageInvalid);
}

void checkStyleSheetLink(Document& doc, AccessState& state, const Node& link) {
    if (!runsAt(state, kPriority1)) return;
    const char* rel = attributeValue(link, AttrId::Rel);
    // The blank test on rel also keeps null away from containsIgnoreCase. The link is reported
    // only if it has a non-blank type as well.
    if (!isBlank(rel) && containsIgnoreCase(rel, "stylesheet") &&
        !isBlank(attributeValue(link, AttrId::Type)))
        reportAccess(doc, link, StyleSheetTestingLink);
}

}  // namespace vorl
