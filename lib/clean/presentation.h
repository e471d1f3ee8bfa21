// The presentation rewrites: center, font, dir and lists used for indentation, nested
// divs, and b, i or font elements that are the only child of another element become
// structural elements with style properties; with `clean` the properties then become
// generated classes in a style element in head.
#pragma once

namespace vorl {

struct Document;
struct Node;

// The whole pass, run when `clean` or `drop-font-tags` is on.
void cleanPresentation(Document& doc);
// Applies the rules to the node until none applies (the node's subtree being clean
// already); returns the node that now stands at its place, or null.
Node* rewritePresentationNode(Document& doc, Node* node);

// The size text of a font size attribute ("+2" gives "144%"); null for the normal size
// or an empty value.
const char* fontSizeName(const char* value);

}  // namespace vorl
