// Reading the attribute list of a start tag (and the pseudo-attributes of an XML
// declaration), and resolving character and entity references in text and attribute
// values. Both repair what they can and report each repair.
//
// Everything is read from the document's input stream with its push-back; scratch text
// goes to the scanner's text buffer, which is cut back afterwards.
#pragma once

#include <cstdint>

#include "lib/io/charsets.h"
#include "lib/scan/scanner.h"

namespace vorl {

struct Document;
struct Node;
struct AttrValue;

// The attribute list of the tag being read (the scanner's `token`, which names the tag
// in the warnings and gives their position). The tag name has been read; reading stops
// at the ">" that ends the tag (consumed), at a "<" that starts the next tag (left for
// the tokenizer), or at the end of the input. `selfClosing` is set when the tag ended
// with "/>"; it is never cleared.
AttrValue* readAttributes(Document& doc, bool& selfClosing);
// The same when the caller already knows whether the input is XML (option input-xml).
AttrValue* readAttributes(Document& doc, bool& selfClosing, bool inputXml);

// A new name string, or null when the tag ended, a server-page block stood in place of
// the attribute (returned through `aspNode` or `phpNode`), or nothing readable came.
char* readAttributeName(Document& doc, bool& selfClosing, Node*& aspNode, Node*& phpNode);

// A new value string, or null when the attribute has no value (an empty one included).
// `quote` receives the delimiter: 34 for double-quoted, unquoted and absent values, 39
// for single-quoted ones (or a "<"-started value that holds a double-quoted string).
// `foldCase` lower-cases ASCII capitals (the XML declaration reads its values so).
char* readAttributeValue(Document& doc, const char* name, bool foldCase, bool& selfClosing, int& quote);

// Reads the rest of a value that began with "<" (already in the buffer) and leaves the
// text in the buffer; returns the quote to use for it (0 when the value was cut short).
int readAngleValue(Document& doc);

// A server-page block standing in a tag in place of an attribute, from the current end of
// the text buffer up to "%>" (or "?>") or the end of the input; null when it is empty.
Node* readAspInTag(Document& doc);
Node* readPhpInTag(Document& doc);

// True when the first character is an ASCII letter and every other one a name character.
bool isWellFormedAttributeName(const char* name);

// Called with the "&" of a reference just appended to the text buffer: reads the rest of
// the reference and replaces it in the buffer by the character it stands for, or leaves
// it as written, reporting each repair at the "&". Returns the character that now stands
// in place of the reference, or EndOfInput when the text was kept as written or dropped.
Char resolveReference(Document& doc, TokenMode mode);

}  // namespace vorl
