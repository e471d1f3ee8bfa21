// Runs of characters taken straight from the input's window into the text buffer.
//
// Reading text one character at a time costs a call, a class test and an append per
// character. Most characters of a document need nothing but the append, so the readers
// take whole runs of them at once, and fall back to reading one character at a time at
// the first one that needs more (markup, a reference, white space to collapse, a tab,
// anything the input stream must decode or report). What they deliver is exactly what
// the one-at-a-time path would have built.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lib/io/input_stream.h"
#include "lib/scan/scanner.h"

namespace vorl {

// For each byte, the byte a run appends for it, or 0 where the run ends.
using RunMap = std::array<unsigned char, 256>;

// A map that takes the printable ASCII bytes `accept` lets through, appending `map` of
// each. Nothing else can be taken this way: control characters, tabs, line ends and bytes
// of 128 and above all need the input stream's own steps.
template <typename Accept, typename Map>
constexpr RunMap makeRunMap(Accept accept, Map map) {
    RunMap table{};
    for (int b = 32; b < 128; ++b) {
        if (accept(static_cast<unsigned char>(b))) table[b] = map(static_cast<unsigned char>(b));
    }
    return table;
}
template <typename Accept>
constexpr RunMap makeRunMap(Accept accept) {
    return makeRunMap(accept, [](unsigned char b) { return b; });
}

// The room a run may fill: what the buffer has without growing, grown first when that is
// little. A run appends at most one byte per byte it takes.
inline const unsigned char* runLimit(Scanner& scanner, const InputStream& in) {
    constexpr std::uint32_t kLeastRoom = 256;
    if (textRoom(scanner) < kLeastRoom) reserveText(scanner, kLeastRoom);
    const std::uint32_t room = textRoom(scanner);
    return in.fastEnd - in.fastNext > room ? in.fastNext + room : in.fastEnd;
}

// Takes the longest run of bytes that `map` accepts (one column each, on the current
// line), appending the mapped bytes; returns how many were taken.
inline std::uint32_t takeMappedRun(Scanner& scanner, InputStream& in, const RunMap& map) {
    const unsigned char* p = in.fastNext;
    if (p >= in.fastEnd || map[*p] == 0) return 0;
    const unsigned char* const limit = runLimit(scanner, in);
    const unsigned char* const start = p;
    char* out = scanner.text + scanner.textLength;
    for (unsigned char o; p < limit && (o = map[*p]) != 0; ++p) *out++ = static_cast<char>(o);
    const auto count = static_cast<std::uint32_t>(p - start);
    scanner.textLength += count;
    scanner.text[scanner.textLength] = '\0';
    advanceWindow(in, p, in.line, in.column + static_cast<std::int32_t>(count),
                  in.column + static_cast<std::int32_t>(count) - 1);
    return count;
}

// Sixteen bytes at a time, the stretch at `p` that a text run takes without a second
// look: printable ASCII but "<" and "&" (bytes 33 to 127), and spaces that do not follow a
// space (any space when `keepWhite`). Copies it to `out`, which must have room for 16
// bytes more than the stretch, and moves `p`, `out`, `lastWasSpace` and `textSeen` past
// it; stops at the first byte that needs the byte-by-byte steps, or where fewer than 16
// bytes are left before `limit`.
inline const unsigned char* takeWordsAndSpaces(const unsigned char* p, const unsigned char* limit, char*& out,
                                               bool& lastWasSpace, bool& textSeen, bool keepWhite) {
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi8(32);
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i less = _mm_set1_epi8('<');
    const __m128i ampersand = _mm_set1_epi8('&');
    while (limit - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Signed, bytes of 128 and above are below 32 as well: they stop the stretch too.
        const __m128i stops = _mm_or_si128(
            _mm_cmplt_epi8(v, below), _mm_or_si128(_mm_cmpeq_epi8(v, less), _mm_cmpeq_epi8(v, ampersand)));
        const unsigned spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, space)));
        unsigned bad = static_cast<unsigned>(_mm_movemask_epi8(stops));
        if (!keepWhite) bad |= spaces & ((spaces << 1) | (lastWasSpace ? 1u : 0u));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
        const unsigned taken = bad == 0 ? 16 : static_cast<unsigned>(__builtin_ctz(bad));
        if (taken == 0) return p;
        const unsigned takenMask = taken == 16 ? 0xFFFFu : (1u << taken) - 1;
        textSeen |= (~spaces & takenMask) != 0;
        lastWasSpace = (spaces >> (taken - 1)) & 1u;
        p += taken;
        out += taken;
        if (taken < 16) return p;
    }
#else
    (void)limit;
    (void)out;
    (void)lastWasSpace;
    (void)textSeen;
    (void)keepWhite;
#endif
    return p;
}

struct TextRun {
    bool taken = false;     // at least one character was taken
    bool nonWhite = false;  // one of them was neither a space nor a line end
};

// Takes the longest run of text: bytes that `map` accepts, line ends (each as one line
// feed) with `lineEnds`, and, with `utf8`, whole UTF-8 sequences, which the buffer keeps
// as they are.
inline TextRun takeTextRun(Scanner& scanner, InputStream& in, const RunMap& map, bool lineEnds, bool utf8) {
    TextRun run;
    const unsigned char* p = in.fastNext;
    if (p >= in.fastEnd) return run;
    const unsigned char* const end = in.fastEnd;
    const unsigned char* const limit = runLimit(scanner, in);
    char* out = scanner.text + scanner.textLength;
    char* const outStart = out;
    std::int32_t line = in.line;
    std::int32_t column = in.column;
    std::int32_t lastColumn = in.lastColumn;
    bool nonWhite = false;
    while (p < limit) {
        const unsigned char b = *p;
        if (const unsigned char o = map[b]; o != 0) {
            *out++ = static_cast<char>(o);
            nonWhite |= b != ' ';
            ++p;
            lastColumn = column++;
            continue;
        }
        if (lineEnds && (b == '\n' || (b == '\r' && end - p >= 2 && p[1] == '\n'))) {
            *out++ = '\n';
            p += b == '\r' ? 2 : 1;
            ++line;
            lastColumn = column;
            column = 1;
            continue;
        }
        int length = 0;
        if (b < 128 || !utf8 || windowUtf8Sequence(p, end, length) == 0 || limit - p < length) break;
        for (int i = 0; i < length; ++i) *out++ = static_cast<char>(p[i]);
        p += length;
        nonWhite = true;
        lastColumn = column++;
    }
    if (p == in.fastNext) return run;
    scanner.textLength += static_cast<std::uint32_t>(out - outStart);
    scanner.text[scanner.textLength] = '\0';
    advanceWindow(in, p, line, column, lastColumn);
    run.taken = true;
    run.nonWhite = nonWhite;
    return run;
}

}  // namespace vorl
