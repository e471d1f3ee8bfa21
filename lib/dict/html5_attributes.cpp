/*
 * Decides whether HTML5 defines an attribute on an element and whether it is boolean there. Names
 * are found through an index built at compile time over the attribute rows, then the row's kind
 * and element list are matched against the node. Handler, data- and aria- names are accepted by
 * pattern, without a row.
 */
#include "lib/dict/html5_attributes.h"

#include <cstring>
#include <iterator>

#include "lib/dict/name_index.h"
#include "lib/scan/node.h"

namespace vorl {

namespace {

// clang-format off
constexpr Html5AttrDef kHtml5Attributes[] = {
#define VORL_HTML5_ATTR(name, kind, elements) {name, std::uint8_t(kind), elements},
#include "lib/dict/html5_attributes.def"
#undef VORL_HTML5_ATTR
};
// clang-format on

constexpr auto kHtml5AttributeIndex = buildNameIndex<512>(kHtml5Attributes);

bool startsWith(const char* name, const char* prefix) {
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

// True when `word` is one of the space-separated names of `list`; the lists hold a few
// short names.
bool listHolds(const char* list, const char* word) {
    const std::size_t length = std::strlen(word);
    // Whole names are compared: in "img input" the word "in" fails on both lengths, while "input"
    // matches after the step past the space. An empty list holds nothing.
    for (const char* at = list; *at != '\0';) {
        const char* end = std::strchr(at, ' ');
        const std::size_t span = end != nullptr ? std::size_t(end - at) : std::strlen(at);
        if (span == length && std::strncmp(at, word, length) == 0) return true;
        if (end == nullptr) break;
        at = end + 1;
    }
    return false;
}

// True for "on" followed by lower-case letters only: an event handler.
bool isEventHandlerName(const char* name) {
    // The prefix match guarantees that name[2] can be read; a bare "on" is refused.
    if (!startsWith(name, "on") || name[2] == '\0') return false;
    for (const char* at = name + 2; *at != '\0'; ++at)
        if (*at < 'a' || *at > 'z') return false;
    return true;
}

const Html5AttrDef* rowOn(const Node* element, const char* name) {
    const Html5AttrDef* row = lookupHtml5Attribute(name);
    if (row == nullptr) return nullptr;
    // Global rows are returned before the element is looked at, so they hold even for a null or
    // unnamed element.
    if ((row->kind & Html5AttrGlobal) != 0) return row;
    if (element == nullptr || element->elementName == nullptr) return nullptr;
    return listHolds(row->elements, element->elementName) ? row : nullptr;
}

}  // namespace

const Html5AttrDef* lookupHtml5Attribute(const char* name) {
    if (name == nullptr) return nullptr;
    return findByName(kHtml5AttributeIndex, kHtml5Attributes, name, std::strlen(name));
}

bool html5AllowsAttribute(const Node* element, const char* name) {
    if (name == nullptr) return false;
    if (startsWith(name, "data-") || startsWith(name, "aria-") || isEventHandlerName(name)) return true;
    return rowOn(element, name) != nullptr;
}

bool isHtml5BooleanAttribute(const Node* element, const char* name) {
    if (name == nullptr) return false;
    // Going through rowOn means a boolean attribute counts only on elements its row covers.
    const Html5AttrDef* row = rowOn(element, name);
    return row != nullptr && (row->kind & Html5AttrBoolean) != 0;
}

}  // namespace vorl
