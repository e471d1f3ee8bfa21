// Writing many characters to an output stream at once. The result is byte for byte what
// one writeChar per character gives, but the encoding is chosen once for a whole block and
// the encoded bytes reach the sink in a few large hand-overs instead of one call each.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/io/charsets.h"
#include "lib/io/output_stream.h"

namespace vorl {

// Gathers the encoded bytes of several writes to one stream and hands them to the sink
// together: when its store is full, before a character whose encoding it leaves to
// writeChar, and when it goes out of scope. Nothing else may write to the stream while
// an OutputBlock on it is alive.
class OutputBlock {
  public:
    explicit OutputBlock(OutputStream& stream);
    OutputBlock(const OutputBlock&) = delete;
    OutputBlock& operator=(const OutputBlock&) = delete;
    ~OutputBlock() { handOver(); }

    // writeChar for each of chars[0 .. count), in order.
    void write(const Char* chars, std::uint32_t count);
    void write(Char c) { write(&c, 1); }
    // writeChar for `count` spaces.
    void writeSpaces(std::uint32_t count);
    // Gives the bytes gathered so far to the sink.
    void handOver();

  private:
    static constexpr std::size_t kSize = 1024;
    OutputStream& stream_;
    bool asciiAsItself_;  // every character below 128 is the one byte of its value
    bool lowByte_;        // every character below 256 is the one byte of its value
    std::size_t used_ = 0;
    unsigned char bytes_[kSize];
};

// One-off blocks.
void writeChars(const Char* chars, std::uint32_t count, OutputStream& stream);
void writeSpaces(std::uint32_t count, OutputStream& stream);

}  // namespace vorl
