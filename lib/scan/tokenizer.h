// The tokenizer: turns the characters of the document's input stream into tokens, each
// a freshly allocated Node: runs of text, start and end tags, comments, document type and
// XML declarations, processing instructions, marked sections and server-page blocks.
//
// The parser pulls one token per call and says, with the token mode, how white space and
// markup are to be treated. Everything kept between calls lives in the document's
// Scanner: a call that returns text pending before a construct leaves the construct
// half-read in `state`, and the next call finishes it.
#pragma once

#include "lib/io/charsets.h"
#include "lib/scan/scanner.h"

namespace vorl {

struct Document;
struct Node;

// The next token, or null at the end of the token stream. A token handed back with
// ungetToken is returned again first. The caller owns what it gets; the scanner keeps
// the last token only to be able to return it again.
Node* getToken(Document& doc, TokenMode mode);

// Hands the last token back, so that the next getToken returns it again.
void ungetToken(Document& doc);

// Reads the rest of a tag name whose first character is the last byte of the text
// buffer: HTML names are lower-cased, XML names are kept as written. Sets the scanner's
// `textEnd` after the name and returns the character that ended it (consumed).
Char readTagName(Document& doc);

// The content of a script or style element as one text token, read up to the element's
// own end tag, which is left in the input for the parser. Null when a script with a
// "src" attribute is followed directly by markup: its content is then abandoned.
Node* readRawText(Document& doc, Node* element);

// True when the script element's content is JavaScript: it has no attributes at all, or
// a "language" or "type" attribute that mentions javascript (ASCII case ignored).
bool namesJavascript(const Node* element);

}  // namespace vorl
