// Test support shared by the suites: output streams whose bytes are kept in memory or in a
// temporary file and read back exactly, a document whose diagnostics are captured that
// way, and texts held in memory fed through an input stream.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/io/bytes.h"
#include "lib/io/charsets.h"
#include "lib/io/input_stream.h"
#include "lib/io/output_stream.h"

namespace vorl::testing_support {

// An option set for one case: id and value.
using OptionSetting = std::pair<OptionId, std::uint64_t>;

// Every byte of a file from its start. The file is left at its end, ready to be written on.
inline std::string fileContents(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string bytes;
    for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<char>(c));
    std::fseek(file, 0, SEEK_END);
    return bytes;
}

// A new temporary file holding `bytes`, rewound for reading; null when none can be made.
inline std::FILE* temporaryFileWith(std::string_view bytes) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return nullptr;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    return file;
}

// The text cut at each "\n", without the line ends; a last line without one counts too.
inline std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Characters as UTF-8.
inline void appendUtf8(std::string& out, Char c) {
    unsigned char buffer[8];
    const unsigned char* end = encodeUtf8ToBuffer(buffer, c);
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(end - buffer));
}
inline std::string utf8Of(const Char* chars, std::uint32_t count) {
    std::string out;
    for (std::uint32_t i = 0; i < count; ++i) appendUtf8(out, chars[i]);
    return out;
}

// Where captured bytes are kept: a buffer sink and a file sink take different roads
// through the output stream.
enum class CaptureTo { Memory, TemporaryFile };

// The bytes written through output streams over it. The streams are their maker's to
// release; a stream over the file leaves the file open, and the capture closes it, so
// it must outlive every stream over it.
class ByteCapture {
  public:
    explicit ByteCapture(CaptureTo where = CaptureTo::Memory) {
        if (where == CaptureTo::TemporaryFile) {
            file_ = std::tmpfile();
            if (file_ == nullptr) {
                std::perror("no temporary file for the captured bytes");
                std::abort();
            }
        }
    }
    ~ByteCapture() {
        if (file_ != nullptr) std::fclose(file_);
        releaseByteBuffer(buffer_);
    }
    ByteCapture(const ByteCapture&) = delete;
    ByteCapture& operator=(const ByteCapture&) = delete;

    OutputStream* newStream(CharEncoding encoding, int newline) {
        if (file_ == nullptr) return newBufferOutputStream(buffer_, encoding, newline);
        OutputStream* stream = newFileOutputStream(file_, encoding, newline);
        stream->keepFileOpen = true;
        return stream;
    }

    // Every byte that has reached the capture; what a stream still holds only once it
    // has been flushed.
    std::string bytes() const {
        if (file_ != nullptr) return fileContents(file_);
        return std::string(reinterpret_cast<const char*>(buffer_.bytes), buffer_.size);
    }

    // Forgets the bytes captured so far; a stream over the capture goes on writing.
    void clear() {
        if (file_ == nullptr) {
            buffer_.size = 0;
            return;
        }
        std::fflush(file_);
        if (ftruncate(fileno(file_), 0) != 0) std::perror("truncating the captured bytes");
        std::rewind(file_);
    }

  private:
    std::FILE* file_ = nullptr;  // null when the bytes are kept in memory
    ByteBuffer buffer_;
};

// A document from `createDocument` whose diagnostics go to a capture, so a test reads
// back the exact bytes of every report; released at the end.
class CapturedDocument {
  public:
    explicit CapturedDocument(CharEncoding encoding = CharEncoding::Ascii, int newline = NewlineLf,
                              CaptureTo where = CaptureTo::TemporaryFile)
        : doc(createDocument()), where_(where) {
        captureDiagnostics(encoding, newline);
    }
    // The document releases its diagnostic stream, which flushes it, before the capture
    // under it goes.
    ~CapturedDocument() { releaseDocument(doc); }
    CapturedDocument(const CapturedDocument&) = delete;
    CapturedDocument& operator=(const CapturedDocument&) = delete;

    // Sends the diagnostics to a new, empty capture with this encoding and line end.
    void captureDiagnostics(CharEncoding encoding, int newline) {
        releaseOutputStream(doc->diagnosticOutput);
        doc->diagnosticOutput = nullptr;
        capture_.emplace(where_);
        doc->diagnosticOutput = capture_->newStream(encoding, newline);
    }

    // Every byte of diagnostics written so far.
    std::string reports() {
        flushOutputStream(*doc->diagnosticOutput);
        return capture_->bytes();
    }
    // The same, one line each, without the line ends.
    std::vector<std::string> reportLines() { return splitLines(reports()); }

    void setOptions(const std::vector<OptionSetting>& options) {
        for (const auto& [id, value] : options) storeOptionInt(*doc, id, value);
    }

    Document* const doc;

  private:
    CaptureTo where_;
    std::optional<ByteCapture> capture_;
};

// A fixture around a captured document, made afresh by SetUp and released by TearDown
// (so a test may run both again for a clean start). Fixtures that override them call
// these first and last.
class DiagnosticsTest : public ::testing::Test {
  protected:
    explicit DiagnosticsTest(CharEncoding encoding = CharEncoding::Ascii) : encoding_(encoding) {}

    void SetUp() override {
        captured_.emplace(encoding_);
        doc = captured_->doc;
    }
    void TearDown() override {
        captured_.reset();
        doc = nullptr;
    }

    void captureDiagnostics(CharEncoding encoding, int newline) {
        captured_->captureDiagnostics(encoding, newline);
    }
    std::string reports() { return captured_->reports(); }
    std::vector<std::string> reportLines() { return captured_->reportLines(); }

    void setInt(OptionId id, std::uint64_t value) { storeOptionInt(*doc, id, value); }
    void setText(OptionId id, const char* text) { storeOptionText(*doc, id, text); }
    void setOptions(const std::vector<OptionSetting>& options) { captured_->setOptions(options); }

    Document* doc = nullptr;

  private:
    CharEncoding encoding_;
    std::optional<CapturedDocument> captured_;
};

// A text held in memory, read through an input stream made for the document.
class MemoryInput {
  public:
    MemoryInput(Document& doc, std::string_view text, CharEncoding encoding) : source_(text) {
        initByteBufferOver(bytes_, source_.data(), static_cast<std::uint32_t>(source_.size()));
        stream_ = newBufferInputStream(doc, bytes_, encoding);
    }
    ~MemoryInput() { releaseInputStreamAndSource(stream_, false); }
    MemoryInput(const MemoryInput&) = delete;
    MemoryInput& operator=(const MemoryInput&) = delete;

    InputStream& stream() { return *stream_; }

  private:
    std::string source_;
    ByteBuffer bytes_;
    InputStream* stream_ = nullptr;
};

}  // namespace vorl::testing_support
