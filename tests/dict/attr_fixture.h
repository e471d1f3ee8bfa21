// A real document with a scanner whose diagnostics are captured, and helpers to build
// elements with attributes and to read back the exact report lines.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "lib/dict/attributes.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/io/output_stream.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"
#include "tests/support/diagnostics.h"

namespace vorl::testing_support {

class AttrFixture : public DiagnosticsTest {
  protected:
    void SetUp() override {
        DiagnosticsTest::SetUp();
        newScanner(*doc);
    }

    // A start tag of a built-in element at the given position, owned by the tree.
    Node* element(TagId id, int line = 4, int column = 2) {
        Node* node = inferElement(*doc, id);
        node->implicit = false;
        node->line = line;
        node->column = column;
        appendChild(&doc->root, node);
        return node;
    }

    // A start tag of a name the dictionary does not know.
    Node* unknownElement(const char* name, int line = 4, int column = 2) {
        Node* node = newTokenNode(*doc, NodeKind::StartTag);
        node->elementName = duplicateString(name);
        node->line = line;
        node->column = column;
        appendChild(&doc->root, node);
        return node;
    }

    AttrValue* attribute(Node* node, const char* name, const char* value) {
        return addAttribute(*doc, node, name, value);
    }

    // The element's attributes as name="value" (name alone without a value), space-separated.
    static std::string attributesOf(const Node* node) {
        std::string text;
        for (const AttrValue* a = node->attributes; a; a = a->next) {
            if (!text.empty()) text += ' ';
            text += a->name ? a->name : "(block)";
            if (a->value) text += std::string("=\"") + a->value + "\"";
        }
        return text;
    }

    // Report lines for warnings at line 4 column 2, one per "\n"-separated message text.
    static std::string warningsAt(const std::string& messages, int line = 4, int column = 2) {
        std::string lines;
        std::size_t start = 0;
        while (start < messages.size()) {
            std::size_t end = messages.find('\n', start);
            if (end == std::string::npos) end = messages.size();
            lines += "line " + std::to_string(line) + " column " + std::to_string(column) +
                     " - Warning: " + messages.substr(start, end - start) + "\n";
            start = end + 1;
        }
        return lines;
    }
};

}  // namespace vorl::testing_support
