// The pretty printer's pending line: characters wait here, with the positions at which
// the line may be broken and the indentation of the lines they will end up on, until a
// wrap or a flush writes them to the document's output stream.
#pragma once

#include <cstdint>

#include "lib/io/charsets.h"

namespace vorl {

struct Document;
struct Node;
struct TagDef;

// The last answer of followsSpace (lib/print/markup_printer.h). Nested first children
// share one answer, so remembering it lets a deep chain of inline elements be walked once
// instead of once per element. The node's tag and position guard against a node that was
// freed and whose storage now holds another.
struct SpaceAnswer {
    const Node* node = nullptr;
    const TagDef* tag = nullptr;
    std::int32_t line = 0;
    std::int32_t column = 0;
    bool startsEmpty = false;
    bool answer = false;
};

// Indentation bookkeeping of one output line; -1 means unset in every field.
struct IndentRecord {
    std::int32_t spaces = -1;  // indentation of the line, in spaces
    std::int32_t attrValueStart =
        -1;                         // where the attribute value being printed begins; 0: on an earlier line
    std::int32_t stringStart = -1;  // just after the quote opening a script string; 0: on an earlier line
};

struct LineBuffer {
    Char* chars = nullptr;         // the pending line chars[0 .. length), one character per slot
    std::uint32_t capacity = 0;    // slots allocated
    std::uint32_t length = 0;      // characters pending
    std::uint32_t wrapPoint = 0;   // where the line may be broken; 0: nowhere
    std::uint32_t indentSlot = 0;  // 1 once indents[1] describes the line that begins at wrapPoint
    IndentRecord indents[2];       // [0]: the line written next; [1]: its continuation
    SpaceAnswer lastSpaceAnswer;   // not part of the line: a memo of the tag printer
    bool wrapSuspended = false;    // a stretch that must not be broken is being printed
};

// The mode bits the printers pass down; they decide how each character is treated.
using PrintMode = std::uint32_t;
inline constexpr PrintMode ModeNormal = 0;
inline constexpr PrintMode ModePreformatted =
    1;                                         // no punctuation wrap points, no wrap point after start tags
inline constexpr PrintMode ModeComment = 2;    // copied unescaped, no wrap points at spaces
inline constexpr PrintMode ModeAttrValue = 4;  // inside an attribute value: no wrap points at spaces
inline constexpr PrintMode ModeNoWrap = 8;     // no wrap point at a space; a space becomes a no-break entity
inline constexpr PrintMode ModeCdata = 16;     // like ModeComment: script, style, wrappable server sections

// The margin value that makes every overflow test false while a stretch of output must
// not be broken.
inline constexpr std::uint64_t kWrapSuspended = 4294967295u;

// Run when the Document is created and when it is released.
void initLineBuffer(Document& doc);
void freeLineBuffer(Document& doc);

// --- Appending -------------------------------------------------------------
// Makes `capacity` exceed n.
void growLine(Document& doc, std::uint32_t n);
void addChar(Document& doc, Char c);
// addChar for callers that hold the document's line already: the common case inline.
inline void appendToLine(Document& doc, LineBuffer& line, Char c) {
    if (line.length + 1 >= line.capacity) growLine(doc, line.length + 1);
    line.chars[line.length++] = c;
}
// Appends each byte of a NUL-terminated text as one character (null appends nothing).
void addAscii(Document& doc, const char* text);

// --- Wrap points -----------------------------------------------------------
// The margin W, as an unsigned number (read on every call).
std::uint64_t wrapMargin(const Document& doc);
// True when length + max(indents[0].spaces, 0) reaches the margin.
bool lineOverflows(const Document& doc);
// Marks the end of the pending line as a break position while the line still fits
// (true); otherwise keeps the existing wrap point and records `indent` for the line that
// will continue after it (false).
bool setWrapPoint(Document& doc, std::uint32_t indent);
// As setWrapPoint, at a space inside a wrappable attribute value that began at
// `attrValueStart` and whose open string literal (or -1) began at `stringStart`.
bool setAttrWrapPoint(Document& doc, std::uint32_t indent, std::int32_t attrValueStart,
                      std::int32_t stringStart);
// Opens a string literal just after the quote appended last, or closes the open one;
// returns the new string start (-1 when closed).
std::int32_t toggleStringStart(Document& doc);

// --- Writing lines ---------------------------------------------------------
// Wraps when the line overflows and gives an unset line indentation the value `indent`.
bool wrapLineIfFull(Document& doc, std::uint32_t indent);
// Writes the line up to the wrap point and keeps the rest pending; nothing without one.
void wrapLine(Document& doc);
// wrapLine inside an attribute value: the broken line ends with a space (or a backslash
// inside a string literal) and the carried text keeps its leading spaces.
void wrapAttrValueLine(Document& doc);
// Writes the whole pending line and a line end; `indent` is the next line's indentation.
// On an empty line this writes a blank line.
void flushLine(Document& doc, std::uint32_t indent);
// flushLine when something is pending; otherwise nothing at all.
void flushLineIfPending(Document& doc, std::uint32_t indent);

// Makes the margin kWrapSuspended until restoreWrapping, so that the line cannot break in
// between; returns whether wrapping was suspended already, for restoreWrapping.
bool suspendWrapping(Document& doc);
void restoreWrapping(Document& doc, bool wasSuspended);

// --- Punctuation -----------------------------------------------------------
// 0: no break; 1: a break may come just before the character; 2: just after it.
int punctuationWrapClass(Char c);
// The same for Big5 character codes (lead byte in the high byte).
int big5PunctuationWrapClass(Char code);

}  // namespace vorl
