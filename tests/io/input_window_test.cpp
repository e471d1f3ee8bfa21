// The input stream's window, the bytes of the source that readers may take or look at
// in place, and the sinks that take many bytes at once. Whatever goes through the window
// must come out exactly as the full steps give it, whichever source the bytes come from.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "lib/document/document.h"
#include "lib/io/bytes.h"
#include "lib/io/input_stream.h"
#include "lib/io/output_stream.h"
#include "lib/scan/scanner.h"

namespace vorl {
namespace {

// How the bytes reach the stream: a buffer source or a file source (both give the stream
// a window), or a source of a kind the stream does not know (no window at all).
enum class Via { Buffer, File, Plain };

int plainNext(void* state) {
    auto* b = static_cast<ByteBuffer*>(state);
    return b->readPos < b->size ? b->bytes[b->readPos++] : -1;
}
void plainPushBack(void* state, int) {
    auto* b = static_cast<ByteBuffer*>(state);
    if (b->readPos > 0) --b->readPos;
}
bool plainExhausted(void* state) {
    auto* b = static_cast<ByteBuffer*>(state);
    return b->readPos >= b->size;
}

class Input {
  public:
    Input(std::string_view bytes, CharEncoding encoding, Via via, Document* doc) : bytes_(bytes) {
        initByteBufferOver(buffer_, bytes_.data(), static_cast<std::uint32_t>(bytes_.size()));
        if (via == Via::File) {
            file_ = std::tmpfile();
            std::fwrite(bytes_.data(), 1, bytes_.size(), file_);
            std::rewind(file_);
            stream_ = newInputStreamOver(newFileSource(file_), 0, encoding);
        } else if (via == Via::Buffer) {
            stream_ = newInputStreamOver(newBufferSource(buffer_), 1, encoding);
        } else {
            stream_ = newInputStreamOver(ByteSource{&buffer_, plainNext, plainPushBack, plainExhausted}, 1,
                                         encoding);
        }
        stream_->document = doc;
    }
    ~Input() {
        releaseInputStreamAndSource(stream_, false);
        if (file_ != nullptr) std::fclose(file_);
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    InputStream& operator*() { return *stream_; }
    InputStream* operator->() { return stream_; }

  private:
    std::string bytes_;
    ByteBuffer buffer_;
    std::FILE* file_ = nullptr;
    InputStream* stream_ = nullptr;
};

class EveryVia : public testing::TestWithParam<Via> {};

// Bytes 128-159 in Windows-1252 input are replaced silently, but the scanner's position
// moves to each of them first, as for every character of that range: where a token
// starts must not depend on whether the byte came through the window.
TEST_P(EveryVia, AWindowsCharacterMovesTheScannerToItself) {
    Document* doc = createDocument();
    newScanner(*doc);
    {
        Input input("ab\n  \x93q", CharEncoding::Win1252, GetParam(), doc);
        std::vector<Char> chars;
        for (Char c; (c = readChar(*input)) != EndOfInput;) chars.push_back(c);
        EXPECT_EQ(chars, (std::vector<Char>{'a', 'b', '\n', ' ', ' ', 0x201C, 'q'}));
        EXPECT_EQ(doc->scanPosition.line, 2);
        EXPECT_EQ(doc->scanPosition.column, 3);
    }
    releaseDocument(doc);
}

// Looking at a character in the window leaves the stream as reading it and giving it
// back would: the same character comes next, at the same line and column.
TEST_P(EveryVia, LookingAtTheNextCharacterLeavesItToBeRead) {
    const std::string text = "ab \xC3\xA9\n\tc\r\nd\re";
    Input looked(text, CharEncoding::Utf8, GetParam(), nullptr);
    Input given(text, CharEncoding::Utf8, GetParam(), nullptr);
    for (;;) {
        const Char seen = peekChar(*looked);
        const Char read = readChar(*given);
        if (seen != 0) {
            EXPECT_EQ(seen, read);
            ungetChar(read, *given);
            EXPECT_EQ(looked->column, given->column);
            EXPECT_EQ(looked->lastColumn, given->lastColumn);
            readChar(*given);
        }
        const Char c = readChar(*looked);
        ASSERT_EQ(c, read);
        ASSERT_EQ(looked->line, given->line);
        ASSERT_EQ(looked->column, given->column);
        ASSERT_EQ(looked->lastColumn, given->lastColumn);
        if (c == EndOfInput) break;
    }
}

INSTANTIATE_TEST_SUITE_P(InputWindow, EveryVia, testing::Values(Via::Buffer, Via::File, Via::Plain),
                         [](const testing::TestParamInfo<Via>& info) {
                             return info.param == Via::Buffer ? "buffer"
                                    : info.param == Via::File ? "file"
                                                              : "plain";
                         });

// Only characters the window gives in a single step can be looked at; the others, and
// anything while characters are given back, must be read.
TEST(InputWindow, LooksOnlyAtCharactersOfASingleStep) {
    struct Case {
        const char* bytes;
        CharEncoding encoding;
        Char seen;
    };
    // clang-format off
    const Case kCases[] = {
        {"a", CharEncoding::Latin1, 'a'},          {"~", CharEncoding::Ascii, '~'},
        {"\xE9", CharEncoding::Latin1, 0xE9},      {"\x93", CharEncoding::Latin1, 0},
        {"\x93", CharEncoding::Win1252, 0},        {"\n", CharEncoding::Latin1, 0},
        {"\t", CharEncoding::Latin1, 0},           {"\r\n", CharEncoding::Latin1, 0},
        {"\x01x", CharEncoding::Latin1, 0},        {"\xC3\xA9", CharEncoding::Utf8, 0},
        {"\x1B", CharEncoding::Latin1, 0},         {"a", CharEncoding::Utf16le, 0},
    };
    // clang-format on
    for (const Case& c : kCases) {
        Input input(c.bytes, c.encoding, Via::Buffer, nullptr);
        readChar(*input);  // the window opens with the first read
        ungetChar(readChar(*input), *input);
        EXPECT_EQ(peekChar(*input), 0u) << c.bytes << ": a character given back is not in the window";
        readChar(*input);
        Input fresh(std::string("x") + c.bytes, c.encoding, Via::Buffer, nullptr);
        readChar(*fresh);
        EXPECT_EQ(peekChar(*fresh), c.seen) << c.bytes;
    }
}

// A run of bytes written at once reaches the sink exactly as one byte at a time does,
// also across the file sink's block boundary.
TEST(ByteSinks, ManyBytesAtOnceAreTheBytesOneAtATime) {
    std::string bytes;
    for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7 + i / 256);
    const std::size_t cuts[] = {0, 1, 65535, 65536, 65537, 131072, 150000, bytes.size()};

    ByteBuffer one;
    ByteSink oneSink = newBufferSink(one);
    for (unsigned char b : bytes) oneSink.emitByte(oneSink.sinkState, b);
    ByteBuffer many;
    ByteSink manySink = newBufferSink(many);
    std::FILE* file = std::tmpfile();
    ByteSink fileSink = newFileSink(file);
    for (std::size_t i = 1; i < std::size(cuts); ++i) {
        const auto* from = reinterpret_cast<const unsigned char*>(bytes.data()) + cuts[i - 1];
        emitBytes(manySink, from, cuts[i] - cuts[i - 1]);
        emitBytes(fileSink, from, cuts[i] - cuts[i - 1]);
    }
    freeFileSink(fileSink);

    EXPECT_EQ(std::string(reinterpret_cast<const char*>(many.bytes), many.size),
              std::string(reinterpret_cast<const char*>(one.bytes), one.size));
    std::rewind(file);
    std::string written(bytes.size() + 1, '\0');
    written.resize(std::fread(written.data(), 1, written.size(), file));
    EXPECT_EQ(written, bytes);
    std::fclose(file);
    releaseByteBuffer(one);
    releaseByteBuffer(many);
}

}  // namespace
}  // namespace vorl
