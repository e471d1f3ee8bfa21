// A document whose diagnostics are captured, so tests read back the exact bytes, and a
// small cast of nodes and attributes at known positions.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/io/input_stream.h"
#include "lib/io/output_stream.h"
#include "lib/report/report.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"
#include "tests/support/diagnostics.h"

namespace vorl {

// A node on the stack; a null name leaves `elementName` null.
struct TestNode {
    TestNode(NodeKind kind, const char* name, int line, int column) {
        if (name != nullptr) {
            text = name;
            node.elementName = text.data();
        }
        node.kind = kind;
        node.line = line;
        node.column = column;
    }
    TestNode(const TestNode&) = delete;
    TestNode& operator=(const TestNode&) = delete;
    operator const Node*() const { return &node; }

    std::string text;
    Node node;
};

// An attribute on the stack; null name or value stay null.
struct TestAttribute {
    TestAttribute(const char* name, const char* value) {
        if (name != nullptr) {
            nameText = name;
            attribute.name = nameText.data();
        }
        if (value != nullptr) {
            valueText = value;
            attribute.value = valueText.data();
        }
    }
    TestAttribute(const TestAttribute&) = delete;
    TestAttribute& operator=(const TestAttribute&) = delete;
    operator const AttrValue*() const { return &attribute; }

    std::string nameText;
    std::string valueText;
    AttrValue attribute;
};

class ReportFixture : public testing_support::DiagnosticsTest {
  protected:
    void SetUp() override {
        DiagnosticsTest::SetUp();
        doc->scanPosition = {3, 7};
        input.line = 9;
        input.column = 20;
        input.encoding = CharEncoding::Latin1;
    }

    void TearDown() override {
        // The scanner and input stream live in the fixture: the document must not free them.
        doc->scanner = nullptr;
        doc->parseInput = nullptr;
        DiagnosticsTest::TearDown();
    }

    void withScanner() { doc->scanner = &scanner; }
    void withInput() { doc->parseInput = &input; }

  public:
    Scanner scanner;
    InputStream input;

    // The element being parsed and the tokens the messages are about.
    TestNode ul{NodeKind::StartTag, "ul", 5, 1};
    TestNode li{NodeKind::StartTag, "li", 6, 3};
    TestNode endDiv{NodeKind::EndTag, "div", 7, 2};
    TestNode b{NodeKind::StartTag, "b", 8, 4};
    TestNode p{NodeKind::StartTag, "p", 12, 4};
    TestNode img{NodeKind::EmptyElementTag, "img", 13, 1};
    TestAttribute colour{"colour", "red"};
    TestAttribute noValue{"alt", nullptr};
    TestAttribute noName{nullptr, "x"};
};

}  // namespace vorl
