#include "lib/clean/presentation.h"

#include <cstddef>
#include <string>

#include "lib/clean/style_sheet.h"
#include "lib/dict/attributes.h"
#include "lib/dict/style_properties.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/scan/node.h"

namespace vorl {

namespace {

using enum ContentModel;

// The options of the pass, read once.
struct PresentationSettings {
    bool clean = false;
    bool dropFontTags = false;
    bool logicalEmphasis = false;
    std::uint64_t mergeDivs = AutoBool::Auto;
};

PresentationSettings settingsOf(const Document& doc) {
    return {getOptionBool(doc, OptionId::Clean), getOptionBool(doc, OptionId::DropFontTags),
            getOptionBool(doc, OptionId::LogicalEmphasis), optionInt(doc, OptionId::MergeDivs)};
}

bool onlyChildIsElement(const Node* node) {
    return node->firstChild != nullptr && node->firstChild == node->lastChild && isElement(node->firstChild);
}

// --- Tree edits -----------------------------------------------------------------------

void setTag(Node* element, TagId id) {
    const TagDef* tag = tagById(id);
    if (tag == nullptr) return;
    if (element->tag != tag) forgetAncestorFactsBelow(element);
    element->tag = tag;
    replaceString(element->elementName, tag->name);
}

// The node's only child goes, with its attributes; the child's children become the
// node's own.
void liftChildContent(Document& doc, Node* node) {
    Node* child = node->firstChild;
    while (Node* grandchild = child->firstChild) {
        removeNode(grandchild);
        appendChild(node, grandchild);
    }
    discardNode(doc, child);
}

// The element's children take its place and the element goes; returns the first of them,
// or the element's former next sibling when it had none.
Node* unwrap(Document& doc, Node* element) {
    Node* first = element->firstChild;
    Node* following = element->next;
    while (Node* child = element->firstChild) {
        removeNode(child);
        insertBefore(element, child);
    }
    discardNode(doc, element);
    return first != nullptr ? first : following;
}

// --- Style properties from presentational attributes ----------------------------------

// "name: value" cut to `limit` bytes, never inside a character.
std::string property(const char* name, const char* value, std::size_t limit) {
    std::string text = std::string(name) + value;
    if (text.size() > limit) {
        std::size_t cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    return text;
}

void fontSizeToStyle(Document& doc, const char* value, Node* target) {
    if (hasTagId(target, TagId::P) && value[0] >= '4' && value[0] <= '6' && value[1] == '\0') {
        // A paragraph in a large font is a heading.
        setTag(target, value[0] == '6' ? TagId::H1 : value[0] == '5' ? TagId::H2 : TagId::H3);
        return;
    }
    if (const char* size = fontSizeName(value))
        putStyleProperty(doc, target, property("font-size: ", size, 255).c_str());
}

void fontAttributesToStyle(Document& doc, const AttrValue* attributes, Node* target) {
    for (const AttrValue* a = attributes; a != nullptr; a = a->next) {
        if (a->value == nullptr || a->def == nullptr) continue;
        switch (a->def->id) {
            case AttrId::Face:
                putStyleProperty(doc, target, property("font-family: ", a->value, 255).c_str());
                break;
            case AttrId::Size: fontSizeToStyle(doc, a->value, target); break;
            case AttrId::Color:
                putStyleProperty(doc, target, property("color: ", a->value, 127).c_str());
                break;
            default: break;
        }
    }
}

void moveAlignToStyle(Document& doc, Node* element) {
    AttrValue* align = findAttribute(element, AttrId::Align);
    if (align == nullptr) return;
    if (align->value != nullptr) {
        std::string text = property("text-align: ", align->value, 127);
        for (std::size_t i = 12; i < text.size(); ++i)
            if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
        putStyleProperty(doc, element, text.c_str());
    }
    removeAndFreeAttribute(doc, element, align);
}

// Block-level elements whose look a style can carry.
bool isStyleBlock(const Node* element) {
    return hasModel(element->tag, Block | ListItem | DefListItem | TablePart) &&
           !hasTagId(element, TagId::Table) && !hasTagId(element, TagId::Tr) && !hasTagId(element, TagId::Li);
}

// A b, i or font only child gives its look to the element and goes.
bool absorbEmphasisChild(Document& doc, Node* element, bool emphasis) {
    Node* child = element->firstChild;
    if (emphasis && hasTagId(child, TagId::B)) {
        joinStyleValues(doc, child, element);
        putStyleProperty(doc, element, "font-weight: bold");
    } else if (emphasis && hasTagId(child, TagId::I)) {
        joinStyleValues(doc, child, element);
        putStyleProperty(doc, element, "font-style: italic");
    } else if (hasTagId(child, TagId::Font)) {
        joinStyleValues(doc, child, element);
        fontAttributesToStyle(doc, child->attributes, element);
    } else {
        return false;
    }
    liftChildContent(doc, element);
    return true;
}

// --- The rules ----------------------------------------------------------------------
// Each returns whether it changed the tree; `node` is left at what stands at its place.

bool listToIndentedDiv(Document& doc, Node*& node) {
    if (!hasTagId(node, TagId::Dir) && !hasTagId(node, TagId::Ul) && !hasTagId(node, TagId::Ol)) return false;
    Node* item = node->firstChild;
    if (item == nullptr || item != node->lastChild || !hasTagId(item, TagId::Li) || !item->implicit)
        return false;
    setTag(node, TagId::Div);
    putStyleProperty(doc, node, "margin-left: 2em");
    liftChildContent(doc, node);
    return true;
}

bool collapseNestedList(Document& doc, Node*& node) {
    if (!hasTagId(node, TagId::Ul) && !hasTagId(node, TagId::Ol)) return false;
    Node* item = node->firstChild;
    if (item == nullptr || item != node->lastChild) return false;
    Node* inner = item->firstChild;
    if (inner == nullptr || inner != item->lastChild || inner->tag != node->tag) return false;
    removeNode(inner);
    insertBefore(node, inner);
    discardNode(doc, node);
    // A list that only continues the list before it goes into that list's last item.
    Node* previous = inner->prev;
    if ((hasTagId(previous, TagId::Ul) || hasTagId(previous, TagId::Ol)) && previous->lastChild != nullptr) {
        removeNode(inner);
        appendChild(previous->lastChild, inner);
    }
    node = inner;
    return true;
}

// With drop-font-tags the element goes and a line break ends what it held; returns the
// node now at its place.
Node* dropCenter(Document& doc, Node* center) {
    Node* lineBreak = inferElement(doc, TagId::Br);
    if (center->lastChild != nullptr) {
        insertAfter(center->lastChild, lineBreak);
        return unwrap(doc, center);
    }
    insertBefore(center, lineBreak);
    discardNode(doc, center);
    return lineBreak;
}

bool centerAsDiv(Document& doc, const PresentationSettings& settings, Node*& node) {
    if (!hasTagId(node, TagId::Center)) return false;
    if (settings.dropFontTags) {
        node = dropCenter(doc, node);
        return true;
    }
    setTag(node, TagId::Div);
    putStyleProperty(doc, node, "text-align: center");
    return true;
}

int anchorAttributeCount(const Node* element) {
    int count = 0;
    for (const AttrValue* a = element->attributes; a != nullptr; a = a->next)
        if (a->def != nullptr && isIdOrNameAttribute(a->def)) ++count;
    return count;
}

// The inner div's attributes other than style and class go to the end of the outer
// div's list, replacing the outer one's of the same kind; refused when both have an id.
bool moveDivAttributes(Document& doc, Node* inner, Node* outer) {
    if (findAttribute(inner, AttrId::Id) != nullptr && findAttribute(outer, AttrId::Id) != nullptr)
        return false;
    // The anchors that the two divs' id and name attributes registered are withdrawn and
    // registered again for the attributes that now stand on the outer div, so that none
    // is left pointing at the inner div once it is freed.
    const int registered = anchorAttributeCount(inner) + anchorAttributeCount(outer);
    for (int i = 0; i < registered; ++i) {
        removeAnchor(doc, inner);
        removeAnchor(doc, outer);
    }
    AttrValue* attribute = inner->attributes;
    while (attribute != nullptr) {
        AttrValue* next = attribute->next;
        const AttrDef* def = attribute->def;
        if (def == nullptr || (def->id != AttrId::Style && def->id != AttrId::Class)) {
            if (def != nullptr) {
                if (AttrValue* same = findAttribute(outer, def->id)) removeAndFreeAttribute(doc, outer, same);
            }
            removeAttribute(inner, attribute);
            appendAttribute(outer, attribute);
        }
        attribute = next;
    }
    for (const AttrValue* a = outer->attributes; a != nullptr; a = a->next)
        if (a->def != nullptr && isIdOrNameAttribute(a->def) && a->value != nullptr)
            registerAnchor(doc, a->value, outer);
    return true;
}

bool collapseNestedDivs(Document& doc, const PresentationSettings& settings, Node*& node) {
    if (settings.mergeDivs == AutoBool::No || !hasTagId(node, TagId::Div) || !onlyChildIsElement(node))
        return false;
    Node* inner = node->firstChild;
    if (!hasTagId(inner, TagId::Div)) return false;
    if (settings.mergeDivs == AutoBool::Auto && !moveDivAttributes(doc, inner, node)) return false;
    joinStyleValues(doc, inner, node);
    liftChildContent(doc, node);
    return true;
}

bool blockElementStyle(Document& doc, Node*& node) {
    if (!isStyleBlock(node)) return false;
    if (!hasTagId(node, TagId::Caption)) moveAlignToStyle(doc, node);
    return onlyChildIsElement(node) && absorbEmphasisChild(doc, node, true);
}

bool inlineElementStyle(Document& doc, const PresentationSettings& settings, Node*& node) {
    if (hasTagId(node, TagId::Font) || !hasModel(node->tag, Inline | Cell) || !onlyChildIsElement(node))
        return false;
    return absorbEmphasisChild(doc, node, settings.logicalEmphasis);
}

bool fontAsSpan(Document& doc, const PresentationSettings& settings, Node*& node) {
    if (!hasTagId(node, TagId::Font)) return false;
    if (settings.dropFontTags) {
        node = unwrap(doc, node);
        return true;
    }
    Node* parent = node->parent;
    if (parent != nullptr && parent->firstChild == node && parent->lastChild == node &&
        parent->tag != nullptr && isStyleBlock(parent))
        return false;  // the parent takes the font's look instead
    fontAttributesToStyle(doc, node->attributes, node);
    // The presentational attributes have become the style; the last style attribute (the
    // one the properties went into when there were several) stays, and so does every
    // attribute that says something else about the element, such as its id or class.
    AttrValue* lastStyle = nullptr;
    for (AttrValue* a = node->attributes; a != nullptr; a = a->next)
        if (a->def != nullptr && a->def->id == AttrId::Style) lastStyle = a;
    AttrValue* attribute = node->attributes;
    while (attribute != nullptr) {
        AttrValue* next = attribute->next;
        const AttrId id = attribute->def != nullptr ? attribute->def->id : AttrId::Unknown;
        const bool presentational = id == AttrId::Face || id == AttrId::Size || id == AttrId::Color;
        if (presentational || (id == AttrId::Style && attribute != lastStyle))
            removeAndFreeAttribute(doc, node, attribute);
        attribute = next;
    }
    setTag(node, TagId::Span);
    return true;
}

// With drop-font-tags every font and center goes before the other rules run. Done from
// the top down, the content of a deep nest of them moves up once; from the bottom up it
// would climb every level. No other rule looks at a font or center, so the result is the
// same.
void dropFontsAndCenters(Document& doc) {
    Node* node = doc.root.firstChild;
    while (node != nullptr) {
        if (hasTagId(node, TagId::Font) || hasTagId(node, TagId::Center)) {
            Node* next = node->next;
            Node* parent = node->parent;
            Node* stands = hasTagId(node, TagId::Font) ? unwrap(doc, node) : dropCenter(doc, node);
            if (stands != nullptr) {
                node = stands;
                continue;
            }
            // Nothing took its place: go on after it.
            node = next;
            while (node == nullptr && parent != nullptr && parent != &doc.root) {
                node = parent->next;
                parent = parent->parent;
            }
            continue;
        }
        if (node->firstChild != nullptr) {
            node = node->firstChild;
            continue;
        }
        while (node != nullptr && node != &doc.root && node->next == nullptr) node = node->parent;
        if (node == nullptr || node == &doc.root) break;
        node = node->next;
    }
}

Node* rewriteNode(Document& doc, const PresentationSettings& settings, Node* node) {
    while (isElement(node)) {
        if (listToIndentedDiv(doc, node)) continue;
        if (collapseNestedList(doc, node)) continue;
        if (centerAsDiv(doc, settings, node) || collapseNestedDivs(doc, settings, node) ||
            blockElementStyle(doc, node) || inlineElementStyle(doc, settings, node) ||
            fontAsSpan(doc, settings, node))
            continue;
        break;
    }
    return node;
}

// Every node below `top`, children before their parent. Each node's next sibling and
// parent are taken before its rules run: the rules change only the node, what lies below
// it and (when a list moves into the list before it) the subtree before it, so what
// follows is still there to be cleaned.
void rewriteBelow(Document& doc, const PresentationSettings& settings, Node* top) {
    Node* node = top->firstChild;
    if (node == nullptr) return;
    for (;;) {
        while (node->firstChild != nullptr) node = node->firstChild;
        for (;;) {
            Node* next = node->next;
            Node* parent = node->parent;
            rewriteNode(doc, settings, node);
            if (next != nullptr) {
                node = next;
                break;
            }
            if (parent == nullptr || parent == top) return;
            node = parent;
        }
    }
}

}  // namespace

const char* fontSizeName(const char* value) {
    // clang-format off
    static constexpr const char* kPlain[]    = {"60%",  "70%",  "80%",  nullptr, "120%", "150%", "200%"};
    static constexpr const char* kMinus[]    = {"100%", "80%",  "64%",  "51%",   "40%",  "32%",  "26%"};
    static constexpr const char* kRelative[] = {"100%", "120%", "144%", "172%",  "207%", "248%", "298%"};
    // clang-format on
    if (value == nullptr || value[0] == '\0') return nullptr;
    const auto digit = [](char c) { return c >= '0' && c <= '6' ? c - '0' : -1; };
    if (digit(value[0]) >= 0) return kPlain[digit(value[0])];
    const int second = digit(value[1]);
    if (value[0] == '-') return second >= 0 ? kMinus[second] : "smaller";
    return second >= 0 ? kRelative[second] : "larger";
}

Node* rewritePresentationNode(Document& doc, Node* node) { return rewriteNode(doc, settingsOf(doc), node); }

void cleanPresentation(Document& doc) {
    const PresentationSettings settings = settingsOf(doc);
    if (settings.dropFontTags) dropFontsAndCenters(doc);
    rewriteBelow(doc, settings, &doc.root);
    if (settings.clean) {
        collectStyleRules(doc, &doc.root);
        buildStyleElement(doc);
    }
}

}  // namespace vorl
