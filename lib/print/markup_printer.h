// The smallest pieces of printed markup: characters with their escapes and references,
// text runs, attribute values with their quoting and wrapping, attributes, start and end
// tags. Everything goes into the pending line (lib/print/line_buffer.h); none of these
// writes to the output directly.
#pragma once

#include <cstdint>

#include "lib/io/charsets.h"
#include "lib/print/line_buffer.h"

namespace vorl {

struct Document;
struct Node;
struct AttrValue;

// Appends the character, an entity or numeric reference for it, and/or sets a wrap point,
// by the mode, the escaping options and the output encoding.
void printChar(Document& doc, Char c, PrintMode mode);
// Prints the node's text [textStart, textEnd) from the scanner's text buffer; each line
// feed ends the output line with flushLine(indent).
void printText(Document& doc, PrintMode mode, std::uint32_t indent, const Node* node);
// Appends "=" and the quoted value (`quote` 0 means the double quote); a null value
// prints as two quotes. `wrappable` lets the value break at its spaces; `isEvent` lets it
// track string literals for wrap-script-literals.
void printAttrValue(Document& doc, std::uint32_t indent, const char* value, int quote, bool wrappable,
                    bool isEvent);
// Appends the separator, the name and the value of one attribute of the node; the name is
// upper case when `upperCaseName` is set (the four-argument form: as uppercase-attributes
// says).
void printAttribute(Document& doc, std::uint32_t indent, Node* node, AttrValue* attribute,
                    bool upperCaseName);
void printAttribute(Document& doc, std::uint32_t indent, Node* node, AttrValue* attribute);
// All attributes of the node in list order (server-page blocks in attribute position
// included); may add an xml:space attribute to the node first.
void printAttributes(Document& doc, std::uint32_t indent, Node* node);
// "<", the name, the attributes, the closing, and whether the line may break after it. The
// tag is written as self-closed when `selfClosed` is set (the four-argument form: when the
// node is an empty-element tag).
void printTag(Document& doc, PrintMode mode, std::uint32_t indent, Node* node, bool selfClosed);
void printTag(Document& doc, PrintMode mode, std::uint32_t indent, Node* node);
// "</", the name, ">".
void printEndTag(Document& doc, const Node* node);
// The extra indentation of attribute lines under indent-attributes.
std::uint32_t attrIndentWidth(Document& doc, const Node* node);
// True when the source had white space (or a line break element) just before the node,
// so that breaking the line after its start tag adds none.
bool followsSpace(Document& doc, const Node* node);
// Whether a line end just before (or just after) a comment or processing instruction
// adds no white space that the source did not have: the neighbour there is white space,
// a line break or a block, not text or inline markup that the node stood against.
bool mayBreakBefore(Document& doc, const Node* node);
bool mayBreakAfter(Document& doc, const Node* node);

}  // namespace vorl
