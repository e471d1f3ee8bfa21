// Writing many characters to an output stream at once. The result is byte for byte what
// one writeChar per character gives, but the encoding is chosen once for the whole block
// and the encoded bytes reach the sink in a few large hand-overs instead of one call each.
#pragma once

#include <cstdint>

#include "lib/io/charsets.h"
#include "lib/io/output_stream.h"

namespace vorl {

// writeChar for each of chars[0 .. count), in order.
void writeChars(const Char* chars, std::uint32_t count, OutputStream& stream);
// writeChar for `count` spaces.
void writeSpaces(std::uint32_t count, OutputStream& stream);

}  // namespace vorl
