/*
 * Turns style texts into property lists sorted by name and back, and builds on that to merge style
 * and class values between elements. mergeStyleTexts parses two texts into one list and formats
 * it; a name already in the list keeps its value, so the order of the two parse calls decides
 * which text wins. The element-level functions at the end find the attributes, pass their texts
 * through these helpers and store the result with replaceString or giveValue.
 */
#include "lib/dict/style_properties.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "lib/dict/attributes.h"
#include "lib/document/memory.h"
#include "lib/scan/node.h"

namespace vorl {

namespace {

// Compares names only, so entries with equal names count as equivalent and a stable sort leaves
// them in text order.
bool nameBefore(const StyleProperty& a, const StyleProperty& b) { return a.name < b.name; }

// Skips the space character alone; tabs and line breaks stay part of the name or value. The result
// is at most text.size(), which find and substr both accept.
std::size_t skipSpaces(std::string_view text, std::size_t at) {
    while (at < text.size() && text[at] == ' ') ++at;
    return at;
}

// Gives `to` the value: into its first attribute of that identity when that one has no
// value, which would otherwise leave the element with the attribute twice; else as a new
// attribute at the head of its list.
void giveValue(Document& doc, Node* to, AttrId id, const char* name, const char* value) {
    if (AttrValue* bare = findAttribute(to, id)) {
        replaceString(bare->value, value);
        return;
    }
    prependAttribute(to, newAttribute(doc, name, value, '"'));
}

}  // namespace

void parseStyleProperties(std::string_view text, StylePropertyList& list) {
    // The pairs are gathered first and merged in one step: inserting them one by one into
    // the sorted list would cost the square of their number for a long style.
    StylePropertyList added;
    std::size_t at = 0;
    for (;;) {
        at = skipSpaces(text, at);
        const std::size_t colon = text.find(':', at);
        if (colon == std::string_view::npos) break;
        const std::size_t valueStart = skipSpaces(text, colon + 1);
        const std::size_t semicolon = text.find(';', valueStart);
        // For "color:" the value starts at 6, the size of the text, so substr yields an empty
        // value instead of throwing. The entry still has hasValue set and is formatted with its
        // colon.
        const std::size_t valueEnd = semicolon == std::string_view::npos ? text.size() : semicolon;
        added.push_back({std::string(text.substr(at, colon - at)),
                         std::string(text.substr(valueStart, valueEnd - valueStart)), true});
        if (semicolon == std::string_view::npos || semicolon + 1 >= text.size()) break;
        at = semicolon + 1;
    }
    if (added.empty()) return;
    // Stable, so that the first value of a repeated name comes first and stays.
    std::stable_sort(added.begin(), added.end(), nameBefore);
    // unique drops only neighbours with equal names, so it depends on the sort before it: "color:
    // red; color: blue" leaves color with red.
    added.erase(std::unique(added.begin(), added.end(),
                            [](const StyleProperty& a, const StyleProperty& b) { return a.name == b.name; }),
                added.end());
    if (list.empty()) {
        list = std::move(added);
        return;
    }
    // A merge of two sorted lists, which relies on the caller's list being sorted with unique
    // names. With color: red and width: 1 in the list and color: blue and margin: 0 added, the
    // result is color: red, margin: 0, width: 1.
    StylePropertyList merged;
    merged.reserve(list.size() + added.size());
    auto old = list.begin();
    auto fresh = added.begin();
    while (old != list.end() || fresh != added.end()) {
        if (fresh == added.end() || (old != list.end() && old->name <= fresh->name)) {
            // The duplicate is skipped before the old entry is moved from, because the comparison
            // still needs its name.
            if (fresh != added.end() && old->name == fresh->name) ++fresh;  // the list's value wins
            merged.push_back(std::move(*old++));
        } else {
            merged.push_back(std::move(*fresh++));
        }
    }
    list = std::move(merged);
}

bool addPropertyInOrder(StylePropertyList& list, std::string_view name, std::string_view value) {
    auto at =
        std::lower_bound(list.begin(), list.end(), name,
                         [](const StyleProperty& entry, std::string_view key) { return entry.name < key; });
    // lower_bound gives the first entry whose name is not less than the new one, so it is either
    // the same name or the place that keeps the list sorted.
    if (at != list.end() && at->name == name) return false;
    list.insert(at, StyleProperty{std::string(name), std::string(value), true});
    return true;
}

std::string formatStyleProperties(const StylePropertyList& list) {
    std::string text;
    bool first = true;
    for (const StyleProperty& entry : list) {
        if (!first) text.append("; ");
        first = false;
        text.append(entry.name);
        if (entry.hasValue) text.append(": ").append(entry.value);
    }
    return text;
}

std::string mergeStyleTexts(std::string_view first, std::string_view second) {
    StylePropertyList list;
    // The first text goes into the empty list, so its values are in place when the second is
    // parsed: "width: 1; color: red" with "color: blue" gives "color: red; width: 1".
    parseStyleProperties(first, list);
    parseStyleProperties(second, list);
    return formatStyleProperties(list);
}

void appendStyleText(std::string& value, std::string_view text) {
    // The empty case has to come first, since back() is undefined on an empty string.
    if (value.empty())
        value.assign(text);
    else if (value.back() == ';')
        value.append(" ").append(text);
    else if (value.back() == '}')
        value.append(" { ").append(text).append(" }");
    else
        value.append("; ").append(text);
}

void appendStyleValue(const char* text, AttrValue* attribute) {
    // The join is built in a string of its own, so the old value is not read while it is being
    // replaced. A null pointer becomes "" because std::string cannot be built from null.
    std::string joined = attribute->value != nullptr ? attribute->value : "";
    appendStyleText(joined, text != nullptr ? text : "");
    replaceString(attribute->value, joined.c_str());
}

void putStyleProperty(Document& doc, Node* element, const char* property) {
    if (element == nullptr || property == nullptr) return;
    AttrValue* style = findAttribute(element, AttrId::Style);
    if (style == nullptr) {
        // Here the text is stored as given; parsing and sorting by name happen only once there is
        // an old value to merge with.
        prependAttribute(element, newAttribute(doc, "style", property, '"'));
    } else if (style->value == nullptr) {
        style->value = duplicateString(property);
    } else {
        replaceString(style->value, mergeStyleTexts(style->value, property).c_str());
    }
}

void joinClassValues(Document& doc, const Node* from, Node* to) {
    if (from == nullptr || to == nullptr) return;
    const AttrValue* source = findAttribute(from, AttrId::Class);
    if (source == nullptr || source->value == nullptr) return;
    AttrValue* target = findAttribute(to, AttrId::Class);
    if (target != nullptr && target->value != nullptr) {
        appendToClassAttribute(target, source->value);
        return;
    }
    // Reached when `to` has no class attribute or has one without a value; giveValue tells the two
    // apart.
    giveValue(doc, to, AttrId::Class, "class", source->value);
}

void joinStyleValues(Document& doc, const Node* from, Node* to) {
    if (from == nullptr || to == nullptr) return;
    // Classes are joined before the style checks, so they are carried over even when `from` has no
    // style and the function returns early.
    joinClassValues(doc, from, to);
    const AttrValue* source = findAttribute(from, AttrId::Style);
    if (source == nullptr || source->value == nullptr) return;
    AttrValue* target = findAttribute(to, AttrId::Style);
    if (target != nullptr && target->value != nullptr) {
        replaceString(target->value, mergeStyleTexts(target->value, source->value).c_str());
        return;
    }
    giveValue(doc, to, AttrId::Style, "style", source->value);
}

}  // namespace vorl
