// A real document reading from a text in memory, with a scanner, and its diagnostics
// captured, for driving the attribute, reference and document type readers directly on
// the input stream.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "lib/dict/attributes.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/io/bytes.h"
#include "lib/io/charsets.h"
#include "lib/io/input_stream.h"
#include "lib/io/output_stream.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"
#include "tests/support/diagnostics.h"

namespace vorl::testing_support {

class ReaderTest : public DiagnosticsTest {
  protected:
    // Latin-1 diagnostics, line feeds as they are, so the expected lines need no carriage
    // returns.
    ReaderTest() : DiagnosticsTest(CharEncoding::Latin1) {}

    void SetUp() override {
        DiagnosticsTest::SetUp();
        scanner = newScanner(*doc);
    }

    void TearDown() override {
        DiagnosticsTest::TearDown();
        source.reset();
        input = nullptr;
    }

    // Makes `text` the document's input, in Latin-1 unless told otherwise.
    void feed(std::string_view text, CharEncoding encoding = CharEncoding::Latin1) {
        source.emplace(*doc, text, encoding);
        input = &source->stream();
        doc->parseInput = input;
    }

    // Reads and keeps `count` characters in the text buffer, as the tokenizer would have
    // before handing over to a reader.
    void readIntoBuffer(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            Char c = readChar(*input);
            if (c == EndOfInput) return;
            addCharToText(*scanner, c);
        }
    }

    // What the input still holds, as UTF-8; reading it empties the input.
    std::string rest() {
        std::string out;
        for (Char c; (c = readChar(*input)) != EndOfInput;) appendUtf8(out, c);
        return out;
    }

    std::string bufferText(std::uint32_t from = 0) const {
        return scanner->text == nullptr ? std::string()
                                        : std::string(scanner->text + from, scanner->textLength - from);
    }

    Scanner* scanner = nullptr;
    InputStream* input = nullptr;
    std::optional<MemoryInput> source;
};

// An attribute list written out: name, then ="value" or ='value' by its quote (=value
// for quote 0); a missing value shows only the name, followed by (') when its quote is a
// single one. Server-page blocks show as <%...%> and <?...?>.
inline std::string describeAttributes(const Document& doc, const AttrValue* list) {
    std::string out;
    for (const AttrValue* a = list; a != nullptr; a = a->next) {
        if (!out.empty()) out += ' ';
        if (a->aspNode != nullptr) {
            out += "<%" + std::string(nodeText(doc, a->aspNode).view()) + "%>";
            continue;
        }
        if (a->phpNode != nullptr) {
            out += "<?" + std::string(nodeText(doc, a->phpNode).view()) + "?>";
            continue;
        }
        out += a->name != nullptr ? a->name : "(null)";
        if (a->value == nullptr) {
            if (a->quote == '\'') out += "(')";
            if (a->quote == 0) out += "(0)";
            continue;
        }
        const std::string quote = a->quote == '"' ? "\"" : a->quote == '\'' ? "'" : "";
        out += "=" + quote + a->value + quote;
    }
    return out;
}

}  // namespace vorl::testing_support
