// The scanner: the tokenizer state of one parse. It owns the text buffer that every
// node's text points into. The tokenizer itself fills in the rest of its fields.
#pragma once

#include <cstdint>

#include "lib/dict/versions.h"

namespace vorl {

struct Document;
struct Node;
struct InlineStackEntry;
struct InlineTagIndex;
struct StyleRule;
struct StyleRuleIndex;

enum class TokenMode : int { TrimLeading = 0, Collapse = 1, Preformatted = 2, Literal = 3, RawText = 4 };

enum class ScanState : int {
    Content = 0,
    AfterLt = 1,
    EndTagName = 2,
    StartTagName = 3,
    InComment = 4,
    InDoctype = 5,
    InProcessingInstruction = 6,
    InCdata = 8,
    InSection = 9,
    InAsp = 10,
    InJste = 11,
    InPhp = 12,
    InXmlDeclaration = 13
};

inline constexpr VersionMask kVersionsAllHtmlMask = VersionsAllHtml;

// The text buffer starts at this size on first use and doubles from there.
inline constexpr std::uint32_t kInitialTextCapacity = 8192;

// The value of `Scanner::insertCursor` when no re-opening is armed.
inline constexpr std::int32_t kNoInsertCursor = -1;

// The version evidence (xhtmlSeen, versions, declaredVersion) is the base, so that the
// dictionary can reach it without the scanner. The position of the token being read is the
// document's `scanPosition`.
struct Scanner : VersionEvidence {
    bool lastWasSpace = false;
    bool tokenGivenBack = false;
    bool owedSpace = false;
    bool blockClosesElement = false;
    bool relocatedContent = false;
    VersionMask chosenVersion = 0;  // chosen for the output's document type
    std::uint32_t textStart = 0;
    std::uint32_t textEnd = 0;
    ScanState state = ScanState::Content;
    Node* token = nullptr;
    Document* document = nullptr;
    Node* rawTextElement = nullptr;
    bool bodyEndSeen = false;
    bool htmlEndSeen = false;
    char* text = nullptr;
    std::uint32_t textCapacity = 0;
    std::uint32_t textLength = 0;
    // Inline re-insertion: while `insertCursor` names an entry (an index into
    // `inlineStack`, or kNoInsertCursor) or `pendingInline` holds a token, getToken
    // serves `serveReopened` instead of reading the input.
    Node* pendingInline = nullptr;
    std::int32_t insertCursor = kNoInsertCursor;
    // The parser's part of the re-opening, which it installs before the inline stack
    // holds anything: what getToken serves while a re-opening is armed, and the release
    // of the stack's entries and index with the scanner (lib/parse/inline_stack.h).
    Node* (*serveReopened)(Document& doc) = nullptr;
    void (*releaseInlines)(Scanner& scanner) = nullptr;
    // The inline stack of open inline elements, bottom first.
    InlineStackEntry* inlineStack = nullptr;
    std::uint32_t inlineStackCapacity = 0;
    std::uint32_t inlineStackSize = 0;
    std::uint32_t inlineStackBase = 0;
    // Where each tag stands on the inline stack, so that membership tests and searches
    // do not walk the stack (owned; made on the first push).
    InlineTagIndex* inlineTagIndex = nullptr;
    // Set once an element with preformatted content has been built in this parse; until
    // then no node can have such an ancestor and the ancestor walk is skipped.
    bool preformattedSeen = false;
    // The first letter of a tag name (state StartTagName or EndTagName) that was read
    // from the input's window and kept instead of being given back, with the column
    // the input stands at after it; -1 (EndOfInput) when none is kept. Until the tag is
    // read on, the input's column is the one that giving the letter (and a start tag's
    // "<") back would leave, so positions taken from the input meanwhile are the same.
    std::uint32_t heldTagLetter = static_cast<std::uint32_t>(-1);
    std::int32_t heldTagColumn = 0;
    // The style rules generated in this parse, newest first, and their index by element
    // name and properties (both owned; lib/scan/style_rules.h).
    StyleRule* styleRules = nullptr;
    StyleRuleIndex* styleRuleIndex = nullptr;
};

// True while re-opened inline elements, or the token that waits behind them, are still
// to be delivered.
inline bool reinsertionPending(const Scanner& scanner) {
    return scanner.pendingInline != nullptr || scanner.insertCursor != kNoInsertCursor;
}

// Creates the scanner of a new parse and stores it in doc.scanner (releasing any
// scanner still there, so a forgotten release cannot leak the old text buffer).
Scanner* newScanner(Document& doc);
// Frees a handed-back token that is not in the tree, the text buffer and the scanner
// itself, and clears doc.scanner. Nothing happens when there is no scanner.
void releaseScanner(Document& doc);

// Ends the parse at the current position: reports `message` at level Error (once: nothing
// happens when the input was cut short already) and cuts the input off, so that every
// builder ends as it does at the end of the input. Nothing happens outside a parse.
void abandonInput(Document& doc, const char* message);

// The text buffer holds at most this many bytes of a document's text: offsets into it are
// 32 bits wide, and a little room stays above the limit for what the builders still add
// once the input is cut off there ("document too large").
inline constexpr std::uint64_t kTextReserveBytes = std::uint64_t{64} << 20;
inline constexpr std::uint64_t kTextLimitBytes = UINT32_MAX - kTextReserveBytes;
// Lowers (or restores) the text limit of the parses that follow, so that tests can reach it
// with small documents.
void setTextLimit(std::uint64_t bytes);

// The text buffer: always NUL-terminated after the last used byte, so a node's span can
// be read up to its end without a length check.
// Makes room for `extra` more bytes: afterwards the capacity exceeds the used length plus
// `extra` plus 2, so the NUL and one byte of slack still fit. Growth doubles from the
// initial size, which keeps appending linear.
void reserveText(Scanner& scanner, std::uint32_t extra);
// The bytes that can still be appended without growing the buffer. (Without a buffer the
// capacity is 0.)
inline std::uint32_t textRoom(const Scanner& scanner) {
    return scanner.textCapacity > scanner.textLength + 3 ? scanner.textCapacity - scanner.textLength - 3 : 0;
}
// Appends one byte as it is (for bytes of text that is already encoded).
inline void addByteToText(Scanner& scanner, unsigned char byte) {
    if (scanner.textLength + 3 >= scanner.textCapacity) reserveText(scanner, 1);
    scanner.text[scanner.textLength++] = static_cast<char>(byte);
    scanner.text[scanner.textLength] = '\0';
}
// Appends the UTF-8 form of a code point; one the encoder refuses becomes U+FFFD.
void addWideCharToText(Scanner& scanner, std::uint32_t c);
inline void addCharToText(Scanner& scanner, std::uint32_t c) {
    if (c < 128) {
        addByteToText(scanner, static_cast<unsigned char>(c));
        return;
    }
    // Two- and three-byte forms in place; the rest (and the two values without a form)
    // take the full encoder.
    if (c < 0x10000 && c != 0xFFFE && c != 0xFFFF && scanner.textLength + 5 < scanner.textCapacity) {
        char* out = scanner.text + scanner.textLength;
        if (c < 0x800) {
            out[0] = static_cast<char>(0xC0 | (c >> 6));
            out[1] = static_cast<char>(0x80 | (c & 0x3F));
            scanner.textLength += 2;
        } else {
            out[0] = static_cast<char>(0xE0 | (c >> 12));
            out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out[2] = static_cast<char>(0x80 | (c & 0x3F));
            scanner.textLength += 3;
        }
        scanner.text[scanner.textLength] = '\0';
        return;
    }
    addWideCharToText(scanner, c);
}
// Appends every byte of a NUL-terminated string as a code point, so bytes 128-255 widen
// to two-byte sequences. A null string appends nothing.
void addStringToText(Scanner& scanner, const char* text);
// Shortens the used text to `length` (ignored when longer than what is used) and keeps
// the NUL after the last used byte.
inline void cutTextTo(Scanner& scanner, std::uint32_t length) {
    if (scanner.text == nullptr || length > scanner.textLength) return;
    scanner.textLength = length;
    scanner.text[length] = '\0';
}

}  // namespace vorl
