// The document type declaration: reading it into a Doctype node, the version it declares
// and the version the content looks like, and the fix-ups after cleaning that make the
// declaration match the content and the requested output, together with the XML
// declaration and the generator meta element.
#pragma once

#include "lib/dict/versions.h"

namespace vorl {

struct Document;
struct Node;

// Reads the declaration body; the input stands after the keyword and the white space
// that follows it. Returns a Doctype node whose element name is the root name as
// written, with "PUBLIC" and "SYSTEM" attributes for its literals and a Text child for
// an internal subset, or null (with a warning) when the declaration is malformed or cut
// off by the end of the input.
Node* readDoctypeDeclaration(Document& doc);

// The version bit named by the declaration's public identifier, or 0. An XHTML version
// switches the output to XHTML; a known identifier is rewritten to the table's form.
VersionMask declaredVersionOf(Document& doc, Node* doctype);

// True for the HTML5 declaration: root name html in any case, no public identifier, no
// internal subset, and no system identifier but "about:legacy-compat".
bool isHtml5Doctype(const Node* doctype);

// Turns HTML5 handling on for the rest of the document: its elements become known and
// the running mask gains the HTML5 bit.
void startHtml5(Document& doc);

// The version the content looks like.
VersionMask contentVersion(Document& doc);

// The Info reports after a parse: the public identifier the input declared, if any, and
// (unless the input is XML) the version the content looks like.
void reportDoctypeInfo(Document& doc);

// A new, empty Doctype node in front of the first top-level html element, or null when
// there is no such element.
Node* newDoctypeBeforeHtml(Document& doc);

// Rewrite the declaration for XHTML or HTML output after cleaning; both set the scanner's
// `chosenVersion`, so without the scanner of a parse they do nothing.
void fixDoctypeForXhtml(Document& doc);
void fixDoctypeForHtml(Document& doc);

// Makes sure an XML declaration is the root's first child, with "version" and (for output
// encodings other than UTF-8) "encoding".
void ensureXmlDeclaration(Document& doc);

// Inserts the generator meta element at the start of head, or refreshes the one already
// there.
void addGeneratorMeta(Document& doc);

}  // namespace vorl
