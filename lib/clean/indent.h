// Lists and blockquotes that only indent: a list whose one item the parser inferred
// holds no list at all, and an implied blockquote is only a margin.
#pragma once

namespace vorl {

struct Document;
struct Node;

// A ul, ol, dir or menu whose only child is an inferred item becomes an implied
// blockquote holding the item's content. Children go first, so lists nested that way
// become nested blockquotes.
void implicitListToIndent(Document& doc, Node* first);

// An implied blockquote becomes a div with a left margin of 2em for itself and for each
// blockquote nested in it as its only child, which it absorbs.
void indentBlockquoteAsDiv(Document& doc, Node* first);

}  // namespace vorl
