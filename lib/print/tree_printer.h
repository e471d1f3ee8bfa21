// The node printers: the walk over an HTML or XHTML document tree, the printer of every
// node kind, and the decisions where lines end, where blank lines go and how deep each
// line is indented. Everything goes through the character and tag printers
// (lib/print/markup_printer.h) into the pending line (lib/print/line_buffer.h).
#pragma once

#include <cstdint>

#include "lib/print/line_buffer.h"

namespace vorl {

struct Document;
struct Node;

// Prints the node and its subtree as HTML or XHTML. The walk recurses once per nesting
// level, so it runs on the deep stack of the per-document work.
void printTree(Document& doc, PrintMode mode, std::uint32_t indent, Node* node);
// Prints the children of the body element only (nothing without a body).
void printBodyContent(Document& doc);

// --- Printers of the node kinds (shared with the XML walker) ---------------
void printComment(Document& doc, std::uint32_t indent, const Node* node);
void printDoctype(Document& doc, std::uint32_t indent, const Node* node);
void printProcessingInstruction(Document& doc, std::uint32_t indent, const Node* node);
void printXmlDeclaration(Document& doc, std::uint32_t indent, Node* node);
// Server-page blocks, also used for blocks that stand in attribute position.
void printAspBlock(Document& doc, std::uint32_t indent, const Node* node);
void printJsteBlock(Document& doc, std::uint32_t indent, const Node* node);
void printPhpBlock(Document& doc, std::uint32_t indent, const Node* node);
void printCdataSection(Document& doc, std::uint32_t indent, const Node* node);
void printMarkedSection(Document& doc, std::uint32_t indent, const Node* node);
// A script or style element with its content, always at indentation 0.
void printScriptStyle(Document& doc, PrintMode mode, Node* node);

// Reports each script and style element whose content holds a character that the output
// encoding cannot carry: the printer writes such characters as numeric references, so the
// script that comes out is not the one that went in. Runs before the summary, since the
// printing comes after it.
void reportUncarriedScriptChars(Document& doc);

// Whether the element's content goes on lines of its own, indented one step deeper.
bool wantsIndentedContent(const Document& doc, const Node* node);

}  // namespace vorl
