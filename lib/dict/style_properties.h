// Style texts: the "name: value" items of a style attribute as a property list (sorted
// by name, one entry per name), merging two texts so that the earlier one wins per
// property, formatting a list back to text, and the element-level merges of style and
// class values that the parser and the clean-up rewrites share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorl {

struct Document;
struct Node;
struct AttrValue;

struct StyleProperty {
    std::string name;
    std::string value;
    bool hasValue = true;  // an item without a value is formatted as its name alone
};

// Sorted by name in ascending byte order, at most one entry per name (as the parse and
// addPropertyInOrder keep it); formatStyleProperties also takes a list in any order.
using StylePropertyList = std::vector<StyleProperty>;

// Adds the properties of a style text to the list. A name the list already has keeps
// its value, and within the text the first value of a name wins. The name runs from
// the first non-space up to the next ":", the value from after the ":" and its spaces up
// to the next ";"; nothing else is trimmed or case-folded, and an item without a ":"
// ends the parse.
void parseStyleProperties(std::string_view text, StylePropertyList& list);
// Inserts the pair before the first greater name; returns false (and changes nothing)
// when the name is already there.
bool addPropertyInOrder(StylePropertyList& list, std::string_view name, std::string_view value);
// Each entry as name, ": " and value (the name alone when it has no value), joined by "; ".
std::string formatStyleProperties(const StylePropertyList& list);
// The properties of both texts, sorted by name; where both name a property, `first`'s
// value stays.
std::string mergeStyleTexts(std::string_view first, std::string_view second);

// The plain-text join of a repeated style attribute: after a value ending in ";" the
// text follows a space; a value ending in "}" (a rule set) gets the text as a block of
// its own, " { text }", since a bare declaration after a rule set would be lost to it;
// otherwise "; " separates them (an empty value takes the text as it is).
void appendStyleText(std::string& value, std::string_view text);
// appendStyleText on the attribute's value (none counts as empty).
void appendStyleValue(const char* text, AttrValue* attribute);

// Merges the property text into the element's style attribute: a new style attribute
// at the head of the list when there is none, a copy of the text when it has no value,
// otherwise the merge of old value and text in which the old properties win.
void putStyleProperty(Document& doc, Node* element, const char* property);
// The first class value of `from` joins `to`'s: after a space when `to` has one, else as
// `to`'s value (a new class attribute at the head of its list when it has none).
void joinClassValues(Document& doc, const Node* from, Node* to);
// joinClassValues, then `from`'s style value merges into `to`'s, `to`'s own properties
// winning; without a style value on `to` it takes `from`'s (a new style attribute at the
// head of its list when it has none).
void joinStyleValues(Document& doc, const Node* from, Node* to);

}  // namespace vorl
