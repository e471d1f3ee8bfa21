// Helpers shared by the character input and output tests.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/io/bytes.h"
#include "lib/io/input_stream.h"
#include "lib/io/output_stream.h"
#include "lib/scan/scanner.h"

namespace vorl::testing_io {

// A document whose diagnostics land in memory (LF line ends), with a scanner so reports
// carry a position.
class ReportingDocument {
  public:
    ReportingDocument() {
        doc = createDocument();
        newScanner(*doc);
        doc->diagnosticOutput = newBufferOutputStream(reportBytes, CharEncoding::Ascii, 0);
    }
    ~ReportingDocument() {
        doc->parseInput = nullptr;
        releaseDocument(doc);
        releaseByteBuffer(reportBytes);
    }
    ReportingDocument(const ReportingDocument&) = delete;
    ReportingDocument& operator=(const ReportingDocument&) = delete;

    std::string reports() const {
        return std::string(reinterpret_cast<const char*>(reportBytes.bytes), reportBytes.size);
    }

    Document* doc = nullptr;
    ByteBuffer reportBytes;
};

// A temporary file holding `bytes`, rewound for reading.
inline std::FILE* fileWith(std::string_view bytes) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return nullptr;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    return file;
}

inline std::string contentsOf(std::FILE* file) {
    std::string out;
    std::rewind(file);
    int c;
    while ((c = std::fgetc(file)) != EOF) out.push_back(static_cast<char>(c));
    return out;
}

// Characters written as a readable string for failure messages: U+XXXX separated.
inline std::string describe(const std::u32string& chars) {
    std::string out;
    char buffer[16];
    for (char32_t c : chars) {
        std::snprintf(buffer, sizeof buffer, "%sU+%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
        out += buffer;
    }
    return out;
}

inline std::string hex(std::string_view bytes) {
    std::string out;
    char buffer[4];
    for (unsigned char b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%s%02X", out.empty() ? "" : " ", b);
        out += buffer;
    }
    return out;
}

// Test names may only hold letters, digits and underscores.
inline std::string sanitize(std::string_view name) {
    std::string out;
    for (char c : name)
        out.push_back((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_');
    return out;
}

}  // namespace vorl::testing_io
