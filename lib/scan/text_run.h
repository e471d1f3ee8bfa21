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
