// A real document reading from a text in memory, with a scanner, and its diagnostics
// captured in a temporary file, for driving the attribute, reference and document type
// readers directly on the input stream.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

namespace vorl::testing_support {

// An option set for one case: id and value.
using OptionSetting = std::pair<OptionId, std::uint64_t>;

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc = createDocument();
        diagnostics = std::tmpfile();
        ASSERT_NE(diagnostics, nullptr);
        // Line feeds as they are, so the expected lines need no carriage returns.
        doc->diagnosticOutput = newFileOutputStream(diagnostics, CharEncoding::Latin1, NewlineLf);
        doc->diagnosticOutput->keepFileOpen = true;
        scanner = newScanner(*doc);
    }

    void TearDown() override {
        releaseDocument(doc);
        if (input != nullptr) releaseInputStreamAndSource(input, false);
        std::fclose(diagnostics);
    }

    void setOptions(const std::vector<OptionSetting>& options) {
        for (const auto& [id, value] : options) storeOptionInt(*doc, id, value);
    }

    // Makes `text` the document's input, in Latin-1 unless told otherwise.
    void feed(std::string_view text, CharEncoding encoding = CharEncoding::Latin1) {
        source.assign(text);
        initByteBufferOver(bytes, source.data(), static_cast<std::uint32_t>(source.size()));
        input = newBufferInputStream(*doc, bytes, encoding);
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
        for (Char c; (c = readChar(*input)) != EndOfInput;) {
            unsigned char buffer[8];
            unsigned char* end = encodeUtf8ToBuffer(buffer, c);
            out.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(end - buffer));
        }
        return out;
    }

    // Every diagnostic line written so far, without their line ends.
    std::vector<std::string> messages() {
        flushOutputStream(*doc->diagnosticOutput);
        std::fflush(diagnostics);
        std::rewind(diagnostics);
        std::vector<std::string> lines;
        std::string line;
        for (int c; (c = std::fgetc(diagnostics)) != EOF;) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line.push_back(static_cast<char>(c));
            }
        }
        if (!line.empty()) lines.push_back(line);
        std::fseek(diagnostics, 0, SEEK_END);
        return lines;
    }

    std::string bufferText(std::uint32_t from = 0) const {
        return scanner->text == nullptr ? std::string() : std::string(scanner->text + from, scanner->textLength - from);
    }

    Document* doc = nullptr;
    Scanner* scanner = nullptr;
    InputStream* input = nullptr;
    ByteBuffer bytes;
    std::string source;
    std::FILE* diagnostics = nullptr;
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
