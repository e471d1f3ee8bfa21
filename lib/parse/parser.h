// The HTML parser: the content builders that link tokens into the document tree by each
// element's content model, and the helpers they share.
//
// Every builder reads tokens until its element ends, links what belongs inside it, hands
// back (ungetToken) the token that ends it and returns to its parent's builder. Nothing
// fails: each token lands in the tree, is moved or converted, or is freed, and every
// repair is reported at the token's line and column.
#pragma once

#include "lib/dict/tags.h"
#include "lib/parse/ancestors.h"
#include "lib/scan/scanner.h"

namespace vorl {

struct Document;
struct Node;
enum class TagId : std::int32_t;

// --- The document driver ---------------------------------------------------
// Parses the whole input under the root (implied html, head, title and body included)
// and runs the passes over the finished tree.
void buildDocumentTree(Document& doc);

// --- Builders (the routines behind BuilderId, in that order) -----------------
// Document structure.
void buildHtml(Document& doc, Node* html, TokenMode mode);
void buildHead(Document& doc, Node* head, TokenMode mode);
void buildTitle(Document& doc, Node* title, TokenMode mode);
void buildBody(Document& doc, Node* body, TokenMode mode);
void buildFrameSet(Document& doc, Node* frameset, TokenMode mode);
void buildNoFrames(Document& doc, Node* noframes, TokenMode mode);
// Block, inline and text content.
void buildInline(Document& doc, Node* element, TokenMode mode);
void buildBlock(Document& doc, Node* element, TokenMode mode);
void buildEmpty(Document& doc, Node* element, TokenMode mode);
void buildPre(Document& doc, Node* element, TokenMode mode);
void buildRawText(Document& doc, Node* element, TokenMode mode);
// svg and math in an HTML5 document: the content is read as XML, case and "/>" kept.
void buildForeign(Document& doc, Node* element, TokenMode mode);
// Lists, tables and forms.
void buildList(Document& doc, Node* list, TokenMode mode);
void buildDefList(Document& doc, Node* dl, TokenMode mode);
void buildTable(Document& doc, Node* table, TokenMode mode);
void buildRowGroup(Document& doc, Node* group, TokenMode mode);
void buildRow(Document& doc, Node* row, TokenMode mode);
void buildColGroup(Document& doc, Node* colgroup, TokenMode mode);
void buildSelect(Document& doc, Node* select, TokenMode mode);
void buildOptGroup(Document& doc, Node* optgroup, TokenMode mode);
void buildFieldText(Document& doc, Node* element, TokenMode mode);

// --- Shared helpers ----------------------------------------------------------
// Runs the element's builder with the scanner flag upkeep: an empty element clears
// `lastWasSpace`, a non-inline one clears `owedSpace`; a self-closing element is never
// built.
void buildElement(Document& doc, Node* element, TokenMode mode);

// The routine behind a builder identity of the tag dictionary; null for BuilderId::None.
using Builder = void (*)(Document&, Node*, TokenMode);
Builder builderFunction(BuilderId id);
// Places comments, processing instructions, marked sections, server-page blocks, the
// XML declaration (as the root's first child) and user-declared empty tags; true when
// it took the token.
bool placeMiscNode(Document& doc, Node* parent, Node* token);
// Moves a head-only element met in the body or a table into head (and builds it); any
// other token is discarded.
void relocateToHead(Document& doc, Node* element, Node* token);
// A document type declaration met inside the document: moved before html, or discarded
// when the document already has one.
void placeStrayDoctype(Document& doc, Node* element, Node* token);
// Turns the node into an implicit element of another tag, reporting the replacement
// (as obsolete, as unexpected, or plain).
void coerceElement(Document& doc, Node* node, TagId id, bool obsolete, bool unexpected);
// Trims the leading space of the element's first text child and the trailing space of
// its last; nothing in preformatted content.
void trimEdgeSpaces(Document& doc, Node* element);
// Drops a leading space of the text; for an inline element (not a form field) the space
// moves out in front of the element.
void trimFirstTextSpace(Document& doc, Node* element, Node* text);
// Drops a trailing space of the text; for an inline element (not a form field) the
// space is owed to the next text read, behind the element's end tag.
void trimLastTextSpace(Document& doc, Node* element, Node* text);
// Unlinks the node and appends it to the document's body; nothing without a body.
void relocateToBody(Document& doc, Node* node);
// Moves every object in head that holds more than params and blank text to the start of
// body (when html has both).
void relocateHeadObjects(Document& doc, Node* html);
// Styles an implied ul when `decorate-inferred-ul` is on.
void decorateInferredList(Document& doc, Node* ul);

// Table helpers shared by the row-group and row builders.
// Inserts the token before the nearest table ancestor of the element (searching from its
// parent), or before the element's parent when there is none.
void relocateBeforeTable(Document& doc, Node* element, Node* token);
// Gives a row without children an implied td, reporting it.
void fillEmptyRow(Document& doc, Node* row);

}  // namespace vorl
