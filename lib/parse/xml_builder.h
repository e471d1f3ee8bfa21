// The XML parser: well-formed input linked into the tree exactly as its tags nest, with
// none of the HTML repairs. Every element carries the generic XML dictionary entry; an
// end tag closes the innermost open element only when its name matches exactly.
#pragma once

#include "lib/scan/scanner.h"

namespace vorl {

struct Document;
struct Node;

// Parses the whole input under the root. Several top-level elements are accepted and
// none is inferred; stray end tags and text between the top-level elements are dropped
// with a message. Leaves `input-xml` on for the rest of the document's processing.
void buildXmlDocumentTree(Document& doc);

// Reads the element's content, with its descendants, until its own end tag or the end
// of the input (which closes every open element silently). White space is preserved
// below an element that asks for it; elsewhere one space at each edge of an element's
// content goes. Iterative, so any depth of nesting can be read.
void buildXmlElement(Document& doc, Node* element, TokenMode mode);

// True when the element's white space is preserved: an xml:space attribute decides
// when there is one ("preserve", ASCII case ignored); otherwise pre, script, style, the
// elements built as preformatted, and "xsl:text" in any case.
bool preservesSpace(Document& doc, const Node* element);

}  // namespace vorl
