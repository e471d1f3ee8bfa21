// The scanner: the tokenizer state of one parse. It owns the text buffer that every
// node's text points into. The tokenizer itself fills in the rest of its fields.
#pragma once

#include <cstdint>

namespace vorl {

struct Document;
struct Node;

enum class TokenMode : int { TrimLeading = 0, Collapse = 1, Preformatted = 2, Literal = 3, RawText = 4 };

enum class ScanState : int {
    Content = 0, AfterLt = 1, EndTagName = 2, StartTagName = 3, InComment = 4, InDoctype = 5,
    InProcessingInstruction = 6, InCdata = 8, InSection = 9, InAsp = 10, InJste = 11, InPhp = 12,
    InXmlDeclaration = 13
};

inline constexpr std::uint32_t kVersionsAllHtmlMask = 0xFFFF;

struct Scanner {
    std::int32_t line = 1;
    std::int32_t column = 1;
    bool lastWasSpace = false;
    bool tokenGivenBack = false;
    bool owedSpace = false;
    bool blockClosesElement = false;
    bool relocatedContent = false;
    bool xhtmlSeen = false;
    std::uint32_t versions = kVersionsAllHtmlMask;
    std::uint32_t declaredVersion = 0;
    std::uint32_t chosenVersion = 0;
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
};

Scanner* newScanner(Document& doc);
// Frees the scanner's token, text buffer and the scanner itself, and clears doc.scanner.
void releaseScanner(Document& doc);

// The text buffer: always NUL-terminated after the last used byte.
void addCharToText(Scanner& scanner, std::uint32_t c);
void addByteToText(Scanner& scanner, unsigned char byte);
void addStringToText(Scanner& scanner, const char* text);

}  // namespace vorl
