// A document whose printed output is kept in memory, with helpers to build small trees
// by hand and to read both the pending line and the bytes written so far.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "lib/dict/attributes.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/io/bytes.h"
#include "lib/io/charsets.h"
#include "lib/io/output_stream.h"
#include "lib/print/line_buffer.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"
#include "tests/support/diagnostics.h"

namespace vorl::testing_print {

using testing_support::OptionSetting;
using testing_support::utf8Of;

class PrintTest : public ::testing::Test {
  public:
    void SetUp() override {
        doc = createDocument();
        scanner = newScanner(*doc);
        printed.emplace();
        useEncoding(CharEncoding::Utf8);
    }

    void TearDown() override {
        releaseOutputStream(doc->printOutput);
        doc->printOutput = nullptr;
        releaseDocument(doc);
        printed.reset();
    }

    // Output encoding for the printer's decisions and for the stream alike; line ends LF.
    void useEncoding(CharEncoding encoding) {
        releaseOutputStream(doc->printOutput);
        storeOptionInt(*doc, OptionId::OutputEncoding, static_cast<std::uint64_t>(encoding));
        doc->printOutput = printed->newStream(encoding, NewlineLf);
    }

    void set(OptionId id, std::uint64_t value) { storeOptionInt(*doc, id, value); }
    void set(std::initializer_list<OptionSetting> settings) {
        for (const auto& [id, value] : settings) set(id, value);
    }
    template <typename Settings>
    void setAll(const Settings& settings) {
        for (const auto& [id, value] : settings) set(id, value);
    }

    // An element under `parent` (the root by default), with its dictionary entry.
    Node* element(const char* name, Node* parent = nullptr, NodeKind kind = NodeKind::StartTag) {
        Node* node = newNode(nullptr);
        node->kind = kind;
        node->elementName = duplicateString(name);
        node->tag = lookupTag(doc->tagState, name);
        appendChild(parent != nullptr ? parent : &doc->root, node);
        return node;
    }

    // A text node holding exactly these UTF-8 bytes.
    Node* text(const char* bytesOfText, Node* parent = nullptr, NodeKind kind = NodeKind::Text) {
        Node* node = newNode(nullptr);
        node->kind = kind;
        node->textStart = scanner->textLength;
        for (const char* at = bytesOfText; *at != 0; ++at)
            addByteToText(*scanner, static_cast<unsigned char>(*at));
        node->textEnd = scanner->textLength;
        appendChild(parent != nullptr ? parent : &doc->root, node);
        return node;
    }

    AttrValue* attr(Node* node, const char* name, const char* value, int quote = '"') {
        AttrValue* attribute = addAttribute(*doc, node, name, value);
        attribute->quote = quote;
        return attribute;
    }

    // The pending line as UTF-8.
    std::string pending() const { return utf8Of(doc->printState.chars, doc->printState.length); }
    // The pending line as characters.
    std::u32string pendingChars() const {
        return std::u32string(doc->printState.chars, doc->printState.chars + doc->printState.length);
    }
    // Every byte written to the output so far.
    std::string output() const { return printed->bytes(); }
    // The output after the last line has been flushed.
    std::string flushed() {
        flushLine(*doc, 0);
        return output();
    }

    LineBuffer& line() { return doc->printState; }
    // Forgets the output so far and returns the line buffer to its initial state.
    void restart() {
        printed->clear();
        freeLineBuffer(*doc);
    }

    Document* doc = nullptr;
    Scanner* scanner = nullptr;
    // The printed bytes, in memory.
    std::optional<testing_support::ByteCapture> printed;
};

}  // namespace vorl::testing_print
