// The rewrites of the save stage, run just before the tree is printed. Each walks the
// chain from `first` and everything below it, without recursion.
#pragma once

namespace vorl {

struct Document;
struct Node;

// Every CDATA section becomes a text node with the same text, escaped when printed.
void cdataToText(Document& doc, Node* first);

// Every comment is unlinked and freed.
void removeComments(Document& doc, Node* first);

// Every font element is replaced by its content; fonts inside it go as well.
void removeFontElements(Document& doc, Node* first);

// Every wbr element is replaced by a text of one space.
void replaceWbrBySpace(Document& doc, Node* first);

// Typographic dashes and quotation marks in every text become their ASCII forms: en and
// em dash "-", single quotation marks "'", double quotation marks '"'.
void plainPunctuation(Document& doc, Node* first);

// Every no-break space in the content of preformatted elements (those built as pre:
// pre, listing, plaintext and declared pre tags) becomes a space.
void nbspToSpaceInPre(Document& doc, Node* first);

}  // namespace vorl
