#include "lib/io/output_block.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lib/io/bytes.h"

namespace vorl {

namespace {

constexpr Char kLineFeed = '\n';
constexpr Char kCarriageReturn = '\r';
constexpr Char kSpace = ' ';

// Encodings in which every character below 128 is the one byte of its own value and
// writing it changes no state: all but UTF-16 (two bytes) and ISO-2022 (whose escapes
// move the shift state).
bool writesAsciiAsItself(CharEncoding encoding) {
    switch (encoding) {
        case CharEncoding::Utf16le:
        case CharEncoding::Utf16be:
        case CharEncoding::Utf16:
        case CharEncoding::Iso2022: return false;
        default: return true;
    }
}

#if defined(__SSE2__)
// The bytes of the sixteen characters at `chars`, when each is below 128 and not a line
// feed (each is then the one byte of its own value).
inline bool plainBlock(const Char* chars, __m128i& bytes) {
    const __m128i high = _mm_set1_epi32(~0x7F);
    const __m128i lineFeed = _mm_set1_epi32(kLineFeed);
    const auto* from = reinterpret_cast<const __m128i*>(chars);
    const __m128i a = _mm_loadu_si128(from), b = _mm_loadu_si128(from + 1);
    const __m128i c = _mm_loadu_si128(from + 2), d = _mm_loadu_si128(from + 3);
    const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
    const __m128i feeds =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(a, lineFeed), _mm_cmpeq_epi32(b, lineFeed)),
                     _mm_or_si128(_mm_cmpeq_epi32(c, lineFeed), _mm_cmpeq_epi32(d, lineFeed)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(any, high), _mm_setzero_si128())) != 0xFFFF ||
        _mm_movemask_epi8(feeds) != 0)
        return false;
    // Every value is below 128: the saturating packs keep each as it is.
    bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
    return true;
}
#endif

// Stores the bytes of the characters from chars[0] on while each is below 128 and not a
// line feed (each is then the one byte of its own value), at most `count`; returns how
// many. Sixteen at a time where the machine has SSE2.
std::uint32_t storePlain(const Char* chars, std::uint32_t count, unsigned char* to) {
    std::uint32_t k = 0;
#if defined(__SSE2__)
    __m128i bytes;
    for (; count - k >= 16 && plainBlock(chars + k, bytes); k += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), bytes);
    // The last few go as the block that ends with them, which overlaps the one before:
    // storing those bytes again changes nothing.
    if (k < count && count - k < 16 && count >= 16 && plainBlock(chars + count - 16, bytes)) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + count - 16), bytes);
        return count;
    }
#endif
    for (; k < count; ++k) {
        const Char c = chars[k];
        if (c >= 128 || c == kLineFeed) break;
        to[k] = static_cast<unsigned char>(c);
    }
    return k;
}

}  // namespace

OutputBlock::OutputBlock(OutputStream& stream)
    : stream_(stream),
      asciiAsItself_(writesAsciiAsItself(stream.encoding)),
      lowByte_(stream.encoding == CharEncoding::Raw || stream.encoding == CharEncoding::Ascii ||
               stream.encoding == CharEncoding::Latin1) {}

void OutputBlock::handOver() {
    if (used_ > 0) emitBytes(stream_.sink, bytes_, used_);
    used_ = 0;
}

void OutputBlock::write(const Char* chars, std::uint32_t count) {
    if (!asciiAsItself_) {
        for (std::uint32_t i = 0; i < count; ++i) writeChar(chars[i], stream_);
        return;
    }
    const std::int32_t newline = stream_.newline;
    const bool utf8 = stream_.encoding == CharEncoding::Utf8;
    std::size_t used = used_;
    auto put = [&](Char byte) {
        if (used == kSize) {
            emitBytes(stream_.sink, bytes_, used);
            used = 0;
        }
        bytes_[used++] = static_cast<unsigned char>(byte);
    };
    // The common case: every character is its own byte. Copied in pieces of what the store
    // can take, up to the first character that needs more.
    std::uint32_t i = 0;
    while (i < count) {
        if (used == kSize) {
            emitBytes(stream_.sink, bytes_, used);
            used = 0;
        }
        const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(count - i, kSize - used));
        const std::uint32_t taken = storePlain(chars + i, n, bytes_ + used);
        used += taken;
        i += taken;
        if (taken < n) break;
    }
    for (; i < count; ++i) {
        const Char c = chars[i];
        if (c == kLineFeed) {
            // The line end convention, as writeChar applies it.
            if (newline == 1) put(kCarriageReturn);
            put(newline == 2 ? kCarriageReturn : kLineFeed);
        } else if (c < 128 || (lowByte_ && c < 256)) {
            put(c);
        } else if (utf8 && encodingCarries(CharEncoding::Utf8, c)) {
            // writeChar's UTF-8 case: the same encoder.
            unsigned char sequence[6];
            int length = 0;
            encodeUtf8(c, sequence, nullptr, length);
            for (int k = 0; k < length; ++k) put(sequence[k]);
        } else {
            // The tables of the other encodings, and the references for what an encoding
            // cannot carry, stay with the stream; what went before must reach the sink first.
            if (used > 0) emitBytes(stream_.sink, bytes_, used);
            used = 0;
            writeChar(c, stream_);
        }
    }
    used_ = used;
}

void OutputBlock::writeSpaces(std::uint32_t count) {
    if (!asciiAsItself_) {
        for (std::uint32_t i = 0; i < count; ++i) writeChar(kSpace, stream_);
        return;
    }
    while (count > 0) {
        if (used_ == kSize) handOver();
        const std::size_t n = std::min<std::size_t>(count, kSize - used_);
        std::memset(bytes_ + used_, static_cast<int>(kSpace), n);
        used_ += n;
        count -= static_cast<std::uint32_t>(n);
    }
}

void writeChars(const Char* chars, std::uint32_t count, OutputStream& stream) {
    OutputBlock block(stream);
    block.write(chars, count);
}

void writeSpaces(std::uint32_t count, OutputStream& stream) {
    OutputBlock block(stream);
    block.writeSpaces(count);
}

}  // namespace vorl
