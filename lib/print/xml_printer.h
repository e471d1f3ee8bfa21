// The XML walker: prints a tree as XML, where an element's content is indented unless it
// holds text, and elements that preserve their white space keep their content unindented.
#pragma once

#include <cstdint>

#include "lib/print/line_buffer.h"

namespace vorl {

struct Document;
struct Node;

// Prints the node and its subtree as XML (nothing for a null node). Recursive per nesting
// level, like the HTML walker.
void printXmlTree(Document& doc, PrintMode mode, std::uint32_t indent, Node* node);

}  // namespace vorl
