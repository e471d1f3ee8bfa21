// The passes over a finished HTML tree: attribute checks, obsolete elements, empty
// elements, white space at the edges of block content, and loose text wrapped in
// paragraphs. Each pass walks a node, its following siblings and everything below them,
// in document order, without recursion, so any depth of nesting can be walked.
#pragma once

namespace vorl {

struct Document;
struct Node;

// Runs the six passes in their order, each from the root's first child:
// checkTreeAttributes, modernizeObsoleteElements, dropEmptyElements, stripBlockEdgeSpace,
// then wrapBodyTextInParagraphs with `enclose-text` and wrapBlockTextInParagraphs with
// `enclose-block-text`. Called once the HTML tree is complete; never for XML input.
void runPostParsePasses(Document& doc);

// Runs every element's verifier (or the check of each of its attributes when its tag has
// none), an element before its descendants.
void checkTreeAttributes(Document& doc, Node* first);

// dir and menu become ul; xmp, listing and plaintext become pre; each is reported.
void modernizeObsoleteElements(Document& doc, Node* first);

// True when the node may be removed as empty: an empty text node, or a childless element
// whose emptiness carries no meaning (no block with attributes, no anchor with
// attributes, no cell or empty element, nothing with an id, name or datafld, ...).
bool isRemovableEmpty(Document& doc, const Node* node);

// Removes the node when isRemovableEmpty holds, reporting it unless it is text; returns
// the node's former next sibling either way.
Node* dropEmptyElement(Document& doc, Node* node);

// Removes removable empty elements and empty text nodes, children before their parent,
// so that elements left empty by the removal of theirs go as well.
void dropEmptyElements(Document& doc, Node* first);

// Strips the white space at the edges of text where it cannot show: at the start and end
// of block content, next to a br or a block. Preformatted, script and style content and
// document type declarations keep theirs. Text left empty goes.
void stripBlockEdgeSpace(Document& doc, Node* first);

// Wraps every run of loose inline content (text and inline elements) of the body in an
// implied p.
void wrapBodyTextInParagraphs(Document& doc);

// Wraps the run of loose inline content that starts a form, noscript or blockquote in an
// implied p.
void wrapBlockTextInParagraphs(Document& doc, Node* first);

}  // namespace vorl
