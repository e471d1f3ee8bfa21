// Generated style rules: one class per element name and property text, named from the
// css-prefix option and the document's class counter, kept by the scanner of the parse
// (newest first) until the style element is built from them.
#pragma once

namespace vorl {

struct Document;
struct Node;
struct Scanner;
struct StyleRuleIndex;

struct StyleRule {
    char* elementName = nullptr;  // owned
    char* className = nullptr;    // owned
    char* properties = nullptr;   // owned: the text exactly as the element's style held it
    StyleRule* next = nullptr;    // owned; the next older rule
};

// Class names are cut to this many bytes (a very long css-prefix).
inline constexpr unsigned kMaxClassNameLength = 511;

// The class name of the rule for this element name and property text (both compared
// exactly), made with the next class number when there is none yet. Null without a
// scanner. The name lives as long as the scanner's rules.
const char* lookupStyleRule(Document& doc, const char* elementName, const char* properties);
// Gives the element the class for these properties: appended to its class attribute, or
// as a new class attribute at the end of its list.
void attachStyleClass(Document& doc, Node* element, const char* properties);
// Replaces the element's style attribute by the class of its properties (a style without
// a value just goes). Without a class attribute the style attribute itself becomes one,
// in its place in the list.
void styleAttributeToClass(Document& doc, Node* element);
// Frees the scanner's rules and their index.
void releaseStyleRules(Scanner& scanner);

}  // namespace vorl
