// The attributes of HTML5 documents: which names HTML5 defines on which elements, and
// which of them are boolean.
#pragma once

#include <cstdint>

namespace vorl {

struct Node;

// clang-format off
enum Html5AttrKind : std::uint8_t {
    Html5AttrPlain   = 0,
    Html5AttrGlobal  = 0x1,  // on every element
    Html5AttrBoolean = 0x2,  // its presence is its value
    Html5AttrValues  = 0x4,  // the value checks of the older versions do not apply
};
// clang-format on

struct Html5AttrDef {
    const char* name;
    std::uint8_t kind;
    const char* elements;  // space-separated names; empty for a global attribute
};

// The row of exactly that name, or null.
const Html5AttrDef* lookupHtml5Attribute(const char* name);
// True when HTML5 defines the attribute of that name on the element: a global one, one of
// the element's own, a data-*, aria-* or on* name.
bool html5AllowsAttribute(const Node* element, const char* name);
// True when the attribute of that name is a boolean one of HTML5 on the element.
bool isHtml5BooleanAttribute(const Node* element, const char* name);

}  // namespace vorl
