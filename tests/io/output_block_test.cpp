#include "lib/io/output_block.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "lib/io/bytes.h"
#include "lib/io/output_stream.h"
#include "tests/support/diagnostics.h"

namespace vorl {
namespace {

using testing_support::ByteCapture;
using testing_support::CaptureTo;

std::vector<Char> chars(std::u32string_view text) { return std::vector<Char>(text.begin(), text.end()); }

// A text that touches every way a character can be written: plain ASCII, line ends and
// carriage returns, ISO-2022 escapes with shifted runs (the last one left open), Latin-1
// and the specials of the 8-bit tables, a Big5-sized code, astral and non-characters,
// values beyond Unicode.
const std::u32string kMixed =
    std::u32string(U"ab c\n\r\nd\x1B$Bx\u00B1y\x1B(Bz \u00E9\u00A0\u20AC\u0152\u2013\u4E00") +
    std::u32string{0xA15D, 0x1F600, 0xFFFE, 0x110000, 0x80000000, '\n', 0x7F,
                   0,      0x1B,    '$',    'B',      'q',        0xB0, 0xA1};

std::u32string repeated(const std::u32string& piece, int times) {
    std::u32string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Plain characters go sixteen at a time: what needs more than its own byte (a line feed,
// anything from 128 on, values beyond Unicode or with the top bit set) at every offset.
std::u32string specialsAtEveryOffset() {
    const Char specials[] = {'\n', 0x7F, 0x80, 0xE9, 0x20AC, 0x110000, 0x80000000};
    std::u32string out;
    for (Char special : specials)
        for (int offset = 0; offset < 34; ++offset)
            out += std::u32string(offset, U'w') + static_cast<char32_t>(special) + U"tail ";
    return out;
}

struct BlockCase {
    const char* name;
    std::vector<Char> text;
    std::uint32_t spaces;  // written after the text
};

// Short, and longer than the bytes gathered for one hand-over to the sink.
// clang-format off
const BlockCase kBlockCases[] = {
    {"mixed", chars(kMixed), 3},
    {"long mixed", chars(repeated(kMixed, 100)), 2000},
    {"long ascii lines", chars(repeated(U"<p class=x>text and more text</p>\n", 80)), 0},
    {"long ascii without line ends", chars(repeated(U"<td>x</td> ", 300)), 5},
    {"what needs more at every offset", chars(specialsAtEveryOffset()), 0},
};
// clang-format on

struct Written {
    std::string bytes;
    std::int32_t decoderState = 0;
};

template <typename Write>
Written writeWith(CharEncoding encoding, int newline, Write write) {
    ByteCapture capture;
    OutputStream* stream = capture.newStream(encoding, newline);
    write(*stream);
    Written out{capture.bytes(), stream->decoderState};
    releaseOutputStream(stream);
    return out;
}

TEST(OutputBlock, WritesWhatOneCharacterWriteAtATimeWrites) {
    for (const BlockCase& c : kBlockCases) {
        for (int encoding = 0; encoding <= 13; ++encoding) {
            for (int newline = 0; newline <= 2; ++newline) {
                SCOPED_TRACE(testing::Message()
                             << c.name << ", encoding " << encoding << ", newline " << newline);
                const auto e = static_cast<CharEncoding>(encoding);
                const Written expected = writeWith(e, newline, [&](OutputStream& s) {
                    for (Char ch : c.text) writeChar(ch, s);
                    for (std::uint32_t i = 0; i < c.spaces; ++i) writeChar(' ', s);
                });
                const Written written = writeWith(e, newline, [&](OutputStream& s) {
                    // Split in two so that a block ends inside the ISO-2022 shifted run and
                    // the next block must carry the shift state on.
                    writeChars(c.text.data(), 11, s);
                    writeChars(c.text.data() + 11, static_cast<std::uint32_t>(c.text.size() - 11), s);
                    writeSpaces(c.spaces, s);
                });
                ASSERT_EQ(written.bytes, expected.bytes);
                EXPECT_EQ(written.decoderState, expected.decoderState);
            }
        }
    }
}

// One block taking several writes: spaces, plain runs and characters left to writeChar
// come out in the order written, however the store fills.
TEST(OutputBlock, SeveralWritesKeepTheirOrder) {
    const std::vector<Char> plain = chars(repeated(U"<td>cell</td>", 100));
    const std::vector<Char> mixed = chars(kMixed);
    for (int encoding = 0; encoding <= 13; ++encoding) {
        SCOPED_TRACE(testing::Message() << "encoding " << encoding);
        const auto e = static_cast<CharEncoding>(encoding);
        const Written expected = writeWith(e, 1, [&](OutputStream& s) {
            for (Char ch : plain) writeChar(ch, s);
            for (int i = 0; i < 1500; ++i) writeChar(' ', s);
            writeChar('\n', s);
            for (Char ch : mixed) writeChar(ch, s);
            for (Char ch : plain) writeChar(ch, s);
        });
        const Written written = writeWith(e, 1, [&](OutputStream& s) {
            OutputBlock block(s);
            block.write(plain.data(), static_cast<std::uint32_t>(plain.size()));
            block.writeSpaces(1500);
            block.write('\n');
            block.write(mixed.data(), static_cast<std::uint32_t>(mixed.size()));
            block.write(plain.data(), static_cast<std::uint32_t>(plain.size()));
        });
        ASSERT_EQ(written.bytes, expected.bytes);
        EXPECT_EQ(written.decoderState, expected.decoderState);
    }
}

TEST(OutputBlock, NothingToWriteWritesNothing) {
    const Written written = writeWith(CharEncoding::Utf16, 1, [](OutputStream& s) {
        writeChars(nullptr, 0, s);
        writeSpaces(0, s);
    });
    EXPECT_EQ(written.bytes, "");
}

TEST(OutputBlock, GoesThroughTheStreamsOwnFileSink) {
    ByteCapture file(CaptureTo::TemporaryFile);
    OutputStream* stream = file.newStream(CharEncoding::Utf8, 1);
    writeChar('<', *stream);
    const std::vector<Char> text = chars(U"p\u00E9\n");
    writeChars(text.data(), static_cast<std::uint32_t>(text.size()), *stream);
    writeSpaces(2, *stream);
    writeChar('>', *stream);
    releaseOutputStream(stream);
    EXPECT_EQ(file.bytes(), "<p\xC3\xA9\r\n  >");
}

}  // namespace
}  // namespace vorl
