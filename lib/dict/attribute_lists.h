// The per-element attribute lists: for each built-in element that has one, the
// attributes that each version allows on it, as (attribute id, VersionMask) pairs
// ended by attribute id 0.
#pragma once

#include "lib/dict/tags.h"

namespace vorl {

#define VORL_ATTR_LIST(element, group, ...) extern const AttrVersion kAttrs_##element[];
#include "lib/dict/attribute_lists.def"
#undef VORL_ATTR_LIST

// The list of a built-in element, or null for the tags that have none (the
// proprietary ones). Constant, so the tag table can be built from it at compile time.
constexpr const AttrVersion* attributeListFor(TagId id) {
    switch (id) {
#define VORL_ATTR_LIST(element, group, ...) \
    case TagId::element:                    \
        return kAttrs_##element;
#include "lib/dict/attribute_lists.def"
#undef VORL_ATTR_LIST
        default: return nullptr;
    }
}

}  // namespace vorl
