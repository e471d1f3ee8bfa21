// XML output: element content is indented one step when it holds no text, and printed
// inline with the tags when it does; elements that preserve white space print their
// content at column 0, between a line end after the start tag and one before the end tag.
#include "lib/print/xml_printer.h"

#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/parse/xml_builder.h"
#include "lib/print/markup_printer.h"
#include "lib/print/print_support.h"
#include "lib/print/tree_printer.h"
#include "lib/scan/node.h"

namespace vorl {

namespace {

// Works in mutual recursion with printXmlTree: each child goes back through that function, which
// sends nested elements here again, so stack use grows with nesting depth.
void printXmlElement(Document& doc, PrintMode mode, std::uint32_t indent, Node* node) {
    if (modelHas(node, ContentModel::Empty) || node->kind == NodeKind::EmptyElementTag) {
        flushLineIfPending(doc, indent);
        printTag(doc, mode, indent, node);
        return;
    }
    // Only direct children count, and the scan stops at the first text node. In <a><b>x</b></a>, a
    // is not mixed, so b gets a line of its own one step deeper; b is mixed, so x stays between
    // its tags.
    bool mixed = false;
    for (const Node* child = node->firstChild; child != nullptr && !mixed; child = child->next)
        mixed = isText(child);
    flushLineIfPending(doc, indent);
    std::uint32_t inner;
    // This must come after the scan: clearing mixed gives preserved content its own lines even
    // when it holds text. Zeroing indent as well as inner also affects the start tag and the flush
    // before the end tag.
    if (preservesSpace(doc, node)) {
        indent = 0;
        inner = 0;
        mixed = false;
    } else {
        inner = mixed ? indent : deeperIndent(doc, indent);
    }
    printTag(doc, mode, indent, node);
    // An element without children gets no line end between its start and end tags.
    const bool ownLines = !mixed && node->firstChild != nullptr;
    if (ownLines) flushLine(doc, inner);
    for (Node* child = node->firstChild; child != nullptr; child = child->next)
        printXmlTree(doc, mode, inner, child);
    // Conditional, unlike the flush after the start tag, because the last child may already have
    // ended its line.
    if (ownLines) flushLineIfPending(doc, indent);
    printEndTag(doc, node);
}

}  // namespace

void printXmlTree(Document& doc, PrintMode mode, std::uint32_t indent, Node* node) {
    if (node == nullptr) return;
    switch (node->kind) {
        case NodeKind::Text: printText(doc, mode, indent, node); return;
        case NodeKind::Comment:
            if (mayBreakBefore(doc, node)) flushLineIfPending(doc, indent);
            printComment(doc, indent, node);
            return;
        // The root prints nothing itself and adds no indentation, so top-level nodes keep the
        // caller's indent.
        case NodeKind::Root:
            for (Node* child = node->firstChild; child != nullptr; child = child->next)
                printXmlTree(doc, mode, indent, child);
            return;
        case NodeKind::Doctype: printDoctype(doc, indent, node); return;
        case NodeKind::ProcessingInstruction: printProcessingInstruction(doc, indent, node); return;
        case NodeKind::XmlDeclaration: printXmlDeclaration(doc, indent, node); return;
        case NodeKind::CdataSection: printCdataSection(doc, indent, node); return;
        case NodeKind::MarkedSection: printMarkedSection(doc, indent, node); return;
        case NodeKind::AspBlock: printAspBlock(doc, indent, node); return;
        case NodeKind::JsteBlock: printJsteBlock(doc, indent, node); return;
        case NodeKind::PhpBlock: printPhpBlock(doc, indent, node); return;
        case NodeKind::StartTag:
        case NodeKind::EndTag:
        case NodeKind::EmptyElementTag: printXmlElement(doc, mode, indent, node); return;
    }
}

}  // namespace vorl
