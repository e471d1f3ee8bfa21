#include "lib/print/line_buffer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/io/output_block.h"
#include "lib/io/output_stream.h"
#include "lib/print/print_support.h"

namespace vorl {

namespace {

constexpr Char kSpace = 32;
constexpr Char kLineFeed = 10;
constexpr Char kBackslash = 92;
constexpr std::uint32_t kFirstCapacity = 256;

struct PunctuationRun {
    Char first;
    Char last;
    int wrapClass;
};

// clang-format off
constexpr PunctuationRun kPunctuationRows[] = {
#define VORL_PUNCTUATION(first, last, wrapClass) {first, last, wrapClass},
#include "lib/print/punctuation.def"
#undef VORL_PUNCTUATION
};
// clang-format on

constexpr std::size_t countCodePoints(int wrapClass) {
    std::size_t n = 0;
    for (const PunctuationRun& run : kPunctuationRows)
        if (wrapClass == 0 || run.wrapClass == wrapClass) n += run.last - run.first + 1;
    return n;
}
static_assert(countCodePoints(1) == 64);
static_assert(countCodePoints(2) == 182);
static_assert(countCodePoints(0) == 246);

// The rows are listed by class; lookups need them in code point order.
constexpr auto kPunctuationRuns = [] {
    std::array<PunctuationRun, std::size(kPunctuationRows)> runs{};
    std::copy(std::begin(kPunctuationRows), std::end(kPunctuationRows), runs.begin());
    std::sort(runs.begin(), runs.end(),
              [](const PunctuationRun& a, const PunctuationRun& b) { return a.first < b.first; });
    return runs;
}();

constexpr bool runsAreDisjoint() {
    for (std::size_t i = 0; i < kPunctuationRuns.size(); ++i) {
        if (kPunctuationRuns[i].first > kPunctuationRuns[i].last) return false;
        if (i > 0 && kPunctuationRuns[i - 1].last >= kPunctuationRuns[i].first) return false;
    }
    return true;
}
static_assert(runsAreDisjoint());

LineBuffer& state(Document& doc) { return doc.printState; }

std::uint32_t currentIndent(const LineBuffer& line) {
    return line.indents[0].spaces > 0 ? static_cast<std::uint32_t>(line.indents[0].spaces) : 0;
}

// A position is open at the wrap point when the text it marks began on an earlier line
// (0) or before the wrap point: the line about to be written then ends inside it.
bool openAtWrapPoint(const LineBuffer& line, std::int32_t position) {
    return position == 0 || (position > 0 && static_cast<std::uint32_t>(position) < line.wrapPoint);
}

// What one wrap or flush writes: the indentation, the text, the line end, all handed to
// the stream together. Without an output stream the characters go nowhere.
class LineOutput {
  public:
    explicit LineOutput(Document& doc) : block_(doc.printBlock) {
        if (block_ == nullptr && doc.printOutput != nullptr) block_ = &own_.emplace(*doc.printOutput);
    }
    void spaces(std::uint32_t n) {
        if (block_) block_->writeSpaces(n);
    }
    void chars(const Char* chars, std::uint32_t n) {
        if (block_) block_->write(chars, n);
    }
    void character(Char c) {
        if (block_) block_->write(c);
    }

  private:
    OutputBlock* block_;
    std::optional<OutputBlock> own_;  // when no document-wide block is open
};

// Whether the line about to be written starts with the current indentation: not when it
// continues an attribute value (unless indent-attributes asks for it) and never when it
// continues a string literal, whose continuation must start in column 0.
bool lineWantsIndent(const Document& doc) {
    const LineBuffer& line = doc.printState;
    if (currentIndent(line) == 0) return false;
    if (openAtWrapPoint(line, line.indents[0].attrValueStart) && !printFlag(doc, OptionId::IndentAttributes))
        return false;
    if (openAtWrapPoint(line, line.indents[0].stringStart)) return false;
    return true;
}

// Moves the text after the wrap point to the start of the line. Outside attribute values
// the spaces at the break are dropped, so that the next line does not begin with them.
void carryOverLine(LineBuffer& line) {
    if (line.length <= line.wrapPoint) {
        line.length = 0;
        return;
    }
    if (!openAtWrapPoint(line, line.indents[0].attrValueStart)) {
        while (line.wrapPoint < line.length && line.chars[line.wrapPoint] == kSpace) ++line.wrapPoint;
    }
    std::uint32_t rest = line.length - line.wrapPoint;
    std::copy(line.chars + line.wrapPoint, line.chars + line.length, line.chars);
    line.length = rest;
}

void clearRecord(IndentRecord& record) { record = IndentRecord{}; }

// Promotes the continuation record and rebases the open positions onto the new line.
void resetLineState(LineBuffer& line) {
    if (line.indentSlot == 1) {
        line.indents[0] = line.indents[1];
        clearRecord(line.indents[1]);
    }
    IndentRecord& record = line.indents[0];
    if (line.wrapPoint > 0) {
        auto wrap = static_cast<std::int32_t>(line.wrapPoint);
        if (record.stringStart > wrap) record.stringStart -= wrap;
        if (record.attrValueStart > wrap) record.attrValueStart -= wrap;
    } else {
        if (record.stringStart > 0) record.stringStart = 0;
        if (record.attrValueStart > 0) record.attrValueStart = 0;
    }
    line.indentSlot = 0;
    line.wrapPoint = 0;
}

// Writes the indentation and the text before the wrap point; the caller ends the line.
void writeLineHead(Document& doc, LineOutput& out) {
    LineBuffer& line = state(doc);
    if (lineWantsIndent(doc)) out.spaces(currentIndent(line));
    out.chars(line.chars, line.wrapPoint);
}

bool fitsWith(const Document& doc, std::uint32_t indent) {
    return std::uint64_t(doc.printState.length) + indent < wrapMargin(doc);
}

}  // namespace

void initLineBuffer(Document& doc) {
    LineBuffer& line = state(doc);
    line.chars = nullptr;
    line.capacity = 0;
    line.length = 0;
    line.wrapPoint = 0;
    line.indentSlot = 0;
    line.wrapSuspended = false;
    clearRecord(line.indents[0]);
    clearRecord(line.indents[1]);
    line.lastSpaceAnswer = SpaceAnswer{};
}

void freeLineBuffer(Document& doc) {
    release(state(doc).chars);
    initLineBuffer(doc);
}

void growLine(Document& doc, std::uint32_t n) {
    LineBuffer& line = state(doc);
    std::uint64_t wanted = line.capacity != 0 ? line.capacity : kFirstCapacity;
    while (wanted <= n) wanted *= 2;
    if (wanted == line.capacity) return;
    if (wanted > 0xFFFFFFFFu) fatalStop("Out of memory!");
    auto* chars = static_cast<Char*>(reallocate(line.chars, sizeof(Char) * wanted));
    clearMemory(chars + line.capacity, sizeof(Char) * (wanted - line.capacity));
    line.chars = chars;
    line.capacity = static_cast<std::uint32_t>(wanted);
}

void addChar(Document& doc, Char c) { appendToLine(doc, state(doc), c); }

void addAscii(Document& doc, const char* text) {
    if (text == nullptr) return;
    LineBuffer& line = state(doc);
    std::size_t n = stringLength(text);
    if (line.length + n >= line.capacity) growLine(doc, static_cast<std::uint32_t>(line.length + n));
    for (std::size_t i = 0; i < n; ++i) line.chars[line.length++] = static_cast<unsigned char>(text[i]);
}

std::uint64_t wrapMargin(const Document& doc) {
    return doc.printState.wrapSuspended ? kWrapSuspended : printOption(doc, OptionId::Wrap);
}

bool lineOverflows(const Document& doc) { return !fitsWith(doc, currentIndent(doc.printState)); }

bool setWrapPoint(Document& doc, std::uint32_t indent) {
    LineBuffer& line = state(doc);
    if (fitsWith(doc, indent)) {
        if (line.indents[0].spaces < 0) line.indents[0].spaces = static_cast<std::int32_t>(indent);
        line.wrapPoint = line.length;
        return true;
    }
    // Too late to break here: the text after the existing wrap point is what will be
    // indented by `indent` once the line is broken.
    if (line.indentSlot == 0) {
        line.indents[1].spaces = static_cast<std::int32_t>(indent);
        line.indentSlot = 1;
    }
    return false;
}

bool setAttrWrapPoint(Document& doc, std::uint32_t indent, std::int32_t attrValueStart,
                      std::int32_t stringStart) {
    LineBuffer& line = state(doc);
    bool set = fitsWith(doc, indent);
    if (set) {
        if (line.indents[0].spaces < 0) line.indents[0].spaces = static_cast<std::int32_t>(indent);
        line.wrapPoint = line.length;
    } else if (line.indentSlot == 0) {
        line.indents[1].spaces = static_cast<std::int32_t>(indent);
        line.indentSlot = 1;
        // Positions that lie beyond the existing wrap point belong to the continuation.
        auto wrap = static_cast<std::int32_t>(line.wrapPoint);
        if (line.indents[0].stringStart > wrap) {
            line.indents[1].stringStart = line.indents[0].stringStart - wrap;
            line.indents[0].stringStart = -1;
        }
        if (line.indents[0].attrValueStart > wrap) {
            line.indents[1].attrValueStart = line.indents[0].attrValueStart - wrap;
            line.indents[0].attrValueStart = -1;
        }
    }
    line.indents[line.indentSlot].attrValueStart = attrValueStart;
    line.indents[line.indentSlot].stringStart = stringStart;
    return set;
}

std::int32_t toggleStringStart(Document& doc) {
    LineBuffer& line = state(doc);
    IndentRecord& record = line.indents[line.indentSlot];
    record.stringStart = record.stringStart >= 0 ? -1 : static_cast<std::int32_t>(line.length);
    return record.stringStart;
}

bool wrapLineIfFull(Document& doc, std::uint32_t indent) {
    if (!lineOverflows(doc)) return false;
    wrapLine(doc);
    LineBuffer& line = state(doc);
    if (line.indents[0].spaces < 0) line.indents[0].spaces = static_cast<std::int32_t>(indent);
    return true;
}

void wrapLine(Document& doc) {
    LineBuffer& line = state(doc);
    if (line.wrapPoint == 0) return;
    {
        LineOutput out(doc);
        writeLineHead(doc, out);
        // A string literal broken across lines is continued with a backslash.
        if (openAtWrapPoint(line, line.indents[0].stringStart)) out.character(kBackslash);
        out.character(kLineFeed);
    }
    carryOverLine(line);
    resetLineState(line);
}

void wrapAttrValueLine(Document& doc) {
    LineBuffer& line = state(doc);
    if (line.wrapPoint == 0) return;
    {
        LineOutput out(doc);
        writeLineHead(doc, out);
        // The carried text keeps its own leading space, so this one keeps the words apart.
        out.character(openAtWrapPoint(line, line.indents[0].stringStart) ? kBackslash : kSpace);
        out.character(kLineFeed);
    }
    carryOverLine(line);
    resetLineState(line);
}

void flushLine(Document& doc, std::uint32_t indent) {
    LineBuffer& line = state(doc);
    bool endLine = true;
    if (line.length > 0 && lineOverflows(doc)) {
        wrapLine(doc);
        // A wrap that leaves nothing behind (the break came before trailing spaces only)
        // has ended the line already; a second line end would add a blank line.
        endLine = line.length > 0;
    }
    if (endLine) {
        LineOutput out(doc);
        if (line.length > 0) {
            if (lineWantsIndent(doc)) out.spaces(currentIndent(line));
            out.chars(line.chars, line.length);
            std::int32_t stringStart = line.indents[0].stringStart;
            if (stringStart >= 0 && static_cast<std::uint32_t>(stringStart) < line.length)
                out.character(kBackslash);
            resetLineState(line);
            line.length = 0;
        }
        out.character(kLineFeed);
    }
    line.indents[0].spaces = static_cast<std::int32_t>(indent);
}

void flushLineIfPending(Document& doc, std::uint32_t indent) {
    if (state(doc).length > 0) flushLine(doc, indent);
}

bool suspendWrapping(Document& doc) {
    const bool was = doc.printState.wrapSuspended;
    doc.printState.wrapSuspended = true;
    return was;
}

void restoreWrapping(Document& doc, bool wasSuspended) { doc.printState.wrapSuspended = wasSuspended; }

int punctuationWrapClass(Char c) {
    if (c < kPunctuationRuns.front().first || c > kPunctuationRuns.back().last) return 0;
    auto after = std::upper_bound(kPunctuationRuns.begin(), kPunctuationRuns.end(), c,
                                  [](Char value, const PunctuationRun& run) { return value < run.first; });
    if (after == kPunctuationRuns.begin()) return 0;
    const PunctuationRun& run = *(after - 1);
    return c <= run.last ? run.wrapClass : 0;
}

int big5PunctuationWrapClass(Char code) {
    if ((code & 0xFFFFFF00u) != 0xA100u) return 0;
    Char low = code & 0xFF;
    // Row 0xA1 holds the bracket pairs; the opening member of each pair has the odd code.
    return (low & 1) != 0 && low > 0x5C && low < 0xAD ? 1 : 2;
}

}  // namespace vorl
