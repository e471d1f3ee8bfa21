// The reduction of pages saved by Microsoft Word 2000 to plain structural HTML:
// conditional sections, Office attributes and classes, empty o:p wrappers, and the
// paragraphs that only look like lists or program listings.
//
// Every walk covers the given node, its following siblings and everything below them,
// without recursion, so any depth of nesting can be walked.
#pragma once

namespace vorl {

struct Document;
struct Node;
struct Scanner;

// True when the page says it comes from Word: its html element declares the Office
// namespace prefix "o", or a generator meta of its head names Microsoft.
bool isWordGenerated(Document& doc);

// The whole reduction when `isWordGenerated` holds: conditional sections go, the tree is
// simplified, and the empty elements that leaves are trimmed (each reported).
void cleanWord2000(Document& doc);

// Removes the marked sections Word writes for its own renderer. The content of an
// "if !vml" section stays; any other "if" section goes with everything up to its
// matching "endif".
void removeConditionalSections(Document& doc, Node* first);

// Removes the run from the given "if" section through its matching "endif" and returns
// the node after it (null when the run reaches the end of the chain). Inside a table
// cell Word's empty-paragraph block leaves a no-break space behind.
Node* removeConditionalBlock(Document& doc, Node* section);

// The clean-up walk: Word's attributes, wrappers, style and meta elements and comments
// go; list paragraphs become items of real lists and code paragraphs one pre.
void simplifyWordMarkup(Document& doc, Node* first);

// Removes the Mso classes, every style and lang, the cell sizes of td, th and tr, and
// the spreadsheet, Office, VML and Word attributes ("x:...", "o:...", "v:...", "w:...")
// of the element.
void stripWordAttributes(Document& doc, Node* element);

// Replaces every U+00A0 by a space in every text node of the chain and below.
void nbspToSpace(Scanner& scanner, Node* first);

// True when the element's only child is a text of one space or one U+00A0.
bool hasOnlyBlankText(const Document& doc, const Node* element);

}  // namespace vorl
