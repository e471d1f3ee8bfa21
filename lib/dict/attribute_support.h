// Helpers shared by the files of the attribute dictionary (attributes.cpp,
// attribute_checks.cpp, attribute_repeats.cpp, attribute_anchors.cpp); the rest of the
// system goes through lib/dict/attributes.h.
#pragma once

#include <string>
#include <string_view>

#include "lib/dict/attributes.h"
#include "lib/scan/node.h"

namespace vorl {

inline bool hasDefId(const AttrValue* attribute, AttrId id) {
    return attribute->def != nullptr && attribute->def->id == id;
}

// A server-page block standing among the attributes is not an attribute at all.
inline bool isServerPageBlock(const AttrValue* attribute) {
    return attribute->aspNode != nullptr || attribute->phpNode != nullptr;
}

// Repeated classes join after a space; repeated styles as appendStyleText says.
inline void joinClassText(std::string& value, std::string_view text) { value.append(" ").append(text); }

// Takes an entry out of the list and out of both chains, and frees it.
void withdrawAnchor(AttrState& state, AnchorEntry* entry);

}  // namespace vorl
