// Test support for parsing: a text dump of a document tree, and a document that parses a
// text held in memory on the deep stack and collects every diagnostic line.
//
// The dump has one line per node, indented two spaces per level below the node it
// starts from:
//   <name a="v" b>            an element (kind StartTag); " implicit" follows when inferred
//   <name/>                   a self-closing element (EmptyElementTag)
//   </name>                   an end-tag node kept in the tree
//   "text"                    a text node; \n \r \t \" \\ are escaped
//   <!--text-->  <!DOCTYPE text>  <?text>  <![CDATA[text]]>  <![text]]>
//   <%text%>  <#text#>  <?php text?>  <?xml a="v"?>
// Lines end with "\n". The walk uses no recursion, so a tree of any depth can be dumped.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "lib/dict/tags.h"
#include "lib/document/deep_stack.h"
#include "lib/document/document.h"
#include "lib/io/charsets.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"
#include "tests/support/diagnostics.h"

namespace vorl::testing_support {

inline void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
}

inline void appendDumpAttributes(std::string& out, const Node* node) {
    for (const AttrValue* a = node->attributes; a != nullptr; a = a->next) {
        out += ' ';
        out += a->name != nullptr ? a->name : "?";
        if (a->value != nullptr) {
            out += "=\"";
            appendEscaped(out, a->value);
            out += '"';
        }
    }
}

inline std::string dumpElementName(const Node* node) {
    if (node->elementName != nullptr) return node->elementName;
    if (node->tag != nullptr && node->tag->name != nullptr) return node->tag->name;
    return "?";
}

// One node's own line, without indentation or line end.
inline std::string dumpNodeLine(const Document& doc, const Node* node) {
    std::string out;
    const std::string_view text = nodeText(doc, node).view();
    switch (node->kind) {
        case NodeKind::Root: out += "(root)"; break;
        case NodeKind::StartTag:
            out += '<' + dumpElementName(node);
            appendDumpAttributes(out, node);
            out += '>';
            break;
        case NodeKind::EmptyElementTag:
            out += '<' + dumpElementName(node);
            appendDumpAttributes(out, node);
            out += "/>";
            break;
        case NodeKind::EndTag: out += "</" + dumpElementName(node) + '>'; break;
        case NodeKind::Text:
            out += '"';
            appendEscaped(out, text);
            out += '"';
            break;
        case NodeKind::Comment: out += "<!--" + std::string(text) + "-->"; break;
        case NodeKind::Doctype: out += "<!DOCTYPE " + std::string(text) + '>'; break;
        case NodeKind::ProcessingInstruction: out += "<?" + std::string(text) + '>'; break;
        case NodeKind::CdataSection: out += "<![CDATA[" + std::string(text) + "]]>"; break;
        case NodeKind::MarkedSection: out += "<![" + std::string(text) + "]]>"; break;
        case NodeKind::AspBlock: out += "<%" + std::string(text) + "%>"; break;
        case NodeKind::JsteBlock: out += "<#" + std::string(text) + "#>"; break;
        case NodeKind::PhpBlock: out += "<?php " + std::string(text) + "?>"; break;
        case NodeKind::XmlDeclaration:
            out += "<?xml";
            appendDumpAttributes(out, node);
            out += "?>";
            break;
    }
    if (node->implicit) out += " implicit";
    return out;
}

// The node and everything below it (not its following siblings).
inline std::string dumpSubtree(const Document& doc, const Node* top) {
    std::string out;
    if (top == nullptr) return out;
    const Node* node = top;
    int depth = 0;
    for (;;) {
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
        out += dumpNodeLine(doc, node);
        out += '\n';
        if (node->firstChild != nullptr) {
            node = node->firstChild;
            ++depth;
            continue;
        }
        while (node != top && node->next == nullptr) {
            node = node->parent;
            --depth;
        }
        if (node == top) break;
        node = node->next;
    }
    return out;
}

// Every child of the root, each with its subtree, at depth 0.
inline std::string dumpTree(const Document& doc) {
    std::string out;
    for (const Node* child = doc.root.firstChild; child != nullptr; child = child->next)
        out += dumpSubtree(doc, child);
    return out;
}

// The children of `parent`, each with its subtree, at depth 0; "(none)" when there is no
// parent.
inline std::string dumpChildren(const Document& doc, const Node* parent) {
    std::string out;
    if (parent == nullptr) return "(none)\n";
    for (const Node* child = parent->firstChild; child != nullptr; child = child->next)
        out += dumpSubtree(doc, child);
    return out;
}

// "line 2 column 5 - Warning: x" becomes "2:5 Warning: x"; other lines stay as they are.
inline std::string shortMessage(const std::string& line) {
    int lineNumber = 0, column = 0, used = 0;
    if (std::sscanf(line.c_str(), "line %d column %d - %n", &lineNumber, &column, &used) == 2 && used > 0)
        return std::to_string(lineNumber) + ":" + std::to_string(column) + " " + line.substr(used);
    return line;
}

// A document whose diagnostics go, with bare line feeds, to a temporary file.
// `parse` runs the whole parse stage over a text held in memory, on the deep stack.
class ParsedDocument : public CapturedDocument {
  public:
    // Parses `text` (UTF-8 unless told otherwise) and returns the parse stage's status.
    int parse(std::string_view text, CharEncoding encoding = CharEncoding::Utf8) {
        MemoryInput input(*doc, text, encoding);
        int status = 0;
        runWithDeepStack([&] { status = parseInputStream(*doc, input.stream()); });
        return status;
    }

    std::string tree() const { return dumpTree(*doc); }

    // Every diagnostic line so far in the short form.
    std::vector<std::string> shortMessages() {
        std::vector<std::string> out;
        for (const std::string& line : reportLines()) out.push_back(shortMessage(line));
        return out;
    }
};

// Joins lines, each followed by "\n", so expected dumps can be written one line per
// string.
inline std::string lines(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts) {
        out += part;
        out += '\n';
    }
    return out;
}

}  // namespace vorl::testing_support
