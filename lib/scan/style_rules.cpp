/*
 * Turns style properties into generated class names. Both element operations ask lookupStyleRule
 * for a name, which returns the class of a matching rule or makes a new rule, and then they edit
 * the element's attributes. The scanner holds each rule twice: in a linked list that owns it, and
 * in a hash index that only points to it. The two must therefore be filled and released together.
 */
#include "lib/scan/style_rules.h"

#include <string>
#include <unordered_map>

#include "lib/dict/attributes.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"

namespace vorl {

// The rules by element name and property text, so that finding the class of a style
// costs the same however many rules the document has made.
struct StyleRuleIndex {
    std::unordered_map<std::string, StyleRule*> byKey;
};

namespace {

std::string ruleKey(const char* elementName, const char* properties) {
    std::string key(elementName);
    // Neither C string can contain a NUL, so it separates them unambiguously: "a" with "bc" and
    // "ab" with "c" get different keys.
    key.push_back('\0');
    key.append(properties);
    return key;
}

}  // namespace

const char* lookupStyleRule(Document& doc, const char* elementName, const char* properties) {
    Scanner* scanner = doc.scanner;
    if (scanner == nullptr || elementName == nullptr || properties == nullptr) return nullptr;
    if (scanner->styleRuleIndex == nullptr) scanner->styleRuleIndex = new StyleRuleIndex{};
    // A new key gets a null slot here, filled through this reference once the rule exists.
    StyleRule*& slot = scanner->styleRuleIndex->byKey[ruleKey(elementName, properties)];
    if (slot != nullptr) return slot->className;

    const char* prefix = optionText(doc, OptionId::CssPrefix);
    if (prefix == nullptr || prefix[0] == '\0') prefix = "c";
    char name[kMaxClassNameLength + 1];
    // The counter moves only when a rule is made: at 4, with the default prefix, the next class is
    // "c5".
    formatString(name, sizeof name, "%s%u", prefix, ++doc.styleClassCounter);

    auto* rule = new StyleRule{};
    rule->elementName = duplicateString(elementName);
    rule->className = duplicateString(name);
    rule->properties = duplicateString(properties);
    rule->next = scanner->styleRules;
    scanner->styleRules = rule;
    slot = rule;
    return rule->className;
}

void attachStyleClass(Document& doc, Node* element, const char* properties) {
    if (element == nullptr) return;
    const char* className = lookupStyleRule(doc, element->elementName, properties);
    if (className == nullptr) return;
    if (AttrValue* klass = findAttribute(element, AttrId::Class)) {
        appendToClassAttribute(klass, className);
        return;
    }
    appendAttribute(element, newAttribute(doc, "class", className, '"'));
}

void styleAttributeToClass(Document& doc, Node* element) {
    if (element == nullptr) return;
    AttrValue* style = findAttribute(element, AttrId::Style);
    if (style == nullptr) return;
    if (style->value == nullptr) {
        removeAndFreeAttribute(doc, element, style);
        return;
    }
    const char* className = lookupStyleRule(doc, element->elementName, style->value);
    // Without a class to take over, the style attribute stays as it is.
    if (className == nullptr) return;
    if (AttrValue* klass = findAttribute(element, AttrId::Class)) {
        appendToClassAttribute(klass, className);
        removeAndFreeAttribute(doc, element, style);
        return;
    }
    // The class name belongs to the rule, not to this attribute, so overwriting the value cannot
    // disturb it. The definition must change along with the name.
    replaceString(style->name, "class");
    replaceString(style->value, className);
    style->def = attributeById(AttrId::Class);
}

void releaseStyleRules(Scanner& scanner) {
    StyleRule* rule = scanner.styleRules;
    while (rule != nullptr) {
        StyleRule* next = rule->next;
        release(rule->elementName);
        release(rule->className);
        release(rule->properties);
        delete rule;
        rule = next;
    }
    // With both pointers cleared, a repeated call finds nothing to free.
    scanner.styleRules = nullptr;
    delete scanner.styleRuleIndex;
    scanner.styleRuleIndex = nullptr;
}

}  // namespace vorl
