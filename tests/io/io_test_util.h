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
#include "tests/support/diagnostics.h"

namespace vorl::testing_io {

// A document whose diagnostics land in memory (LF line ends), with a scanner so reports
// carry a position.
class ReportingDocument : public testing_support::CapturedDocument {
  public:
    ReportingDocument()
        : CapturedDocument(CharEncoding::Ascii, NewlineLf, testing_support::CaptureTo::Memory) {
        newScanner(*doc);
    }
    // The input stream is the test's own.
    ~ReportingDocument() { doc->parseInput = nullptr; }
};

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

}  // namespace vorl::testing_io
