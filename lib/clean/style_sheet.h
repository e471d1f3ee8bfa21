// The generated style sheet: style attributes turned into classes, the body's colour
// attributes turned into rules, and the style element in head that holds them all.
#pragma once

namespace vorl {

struct Document;
struct Node;

// Every style attribute of the subtree becomes a class, children before their parent,
// so class numbers are handed out innermost first.
void collectStyleRules(Document& doc, Node* top);
// True when the body has none of background, bgcolor, text, link, vlink and alink (or
// there is no body); otherwise the layout advice about body colours is asked for.
bool isBodyUncoloured(Document& doc);
// Writes the body rule and the link rules for the body's colour attributes into the
// scanner's text buffer and removes those attributes.
void bodyColourRules(Document& doc, Node* body);
// Puts a style element with the body rules and every generated rule, newest first, at
// the end of head; nothing when there are neither.
void buildStyleElement(Document& doc);

}  // namespace vorl
