// The scanner's life cycle and its text buffer.
#include "lib/scan/scanner.h"

#include <cstdint>

#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/io/charsets.h"
#include "lib/io/input_stream.h"
#include "lib/report/report.h"
#include "lib/scan/node.h"
#include "lib/scan/style_rules.h"

namespace vorl {

namespace {

std::uint64_t gTextLimit = kTextLimitBytes;

void appendBytes(Scanner& scanner, const unsigned char* bytes, std::uint32_t count) {
    reserveText(scanner, count);
    for (std::uint32_t i = 0; i < count; ++i)
        scanner.text[scanner.textLength++] = static_cast<char>(bytes[i]);
    scanner.text[scanner.textLength] = '\0';
}

}  // namespace

void setTextLimit(std::uint64_t bytes) { gTextLimit = bytes < kTextLimitBytes ? bytes : kTextLimitBytes; }

void abandonInput(Document& doc, const char* message) {
    InputStream* input = doc.parseInput;
    if (input == nullptr || input->cutOff) return;
    reportAtScanner(doc, ReportLevel::Error, "%s", message);
    cutOffInput(*input);
}

void reserveText(Scanner& scanner, std::uint32_t extra) {
    const std::uint64_t needed = std::uint64_t{scanner.textLength} + extra + 2;
    if (scanner.text != nullptr && scanner.textCapacity > needed) return;
    Document* doc = scanner.document;
    if (needed > gTextLimit && doc != nullptr) abandonInput(*doc, "document too large");
    // Offsets into the buffer are 32-bit: a larger text cannot be represented at all. Until
    // the input is cut off the buffer stays within the limit, so that passing it is seen.
    const bool reading = doc != nullptr && doc->parseInput != nullptr && !doc->parseInput->cutOff;
    const std::uint64_t largest = reading ? gTextLimit + 3 : gTextLimit + kTextReserveBytes;
    if (needed >= largest) fatalStop("document too large");
    std::uint64_t capacity = scanner.textCapacity == 0 ? kInitialTextCapacity : scanner.textCapacity;
    while (capacity <= needed) capacity *= 2;
    if (capacity > largest) capacity = largest;
    const std::uint32_t oldCapacity = scanner.text == nullptr ? 0 : scanner.textCapacity;
    scanner.text = static_cast<char*>(reallocate(scanner.text, static_cast<std::size_t>(capacity)));
    clearMemory(scanner.text + oldCapacity, static_cast<std::size_t>(capacity - oldCapacity));
    scanner.textCapacity = static_cast<std::uint32_t>(capacity);
}

Scanner* newScanner(Document& doc) {
    if (doc.scanner != nullptr) releaseScanner(doc);
    Scanner* scanner = new Scanner{};
    doc.scanPosition = SourcePosition{};
    scanner->versions = VersionsAllHtml;
    scanner->versionsBesideTree = VersionsAllHtml;
    scanner->state = ScanState::Content;
    scanner->document = &doc;
    doc.scanner = scanner;
    doc.versionEvidence = scanner;
    return scanner;
}

void releaseScanner(Document& doc) {
    Scanner* scanner = doc.scanner;
    if (scanner == nullptr) return;
    if (scanner->releaseInlines != nullptr) scanner->releaseInlines(*scanner);
    releaseStyleRules(*scanner);
    // A token handed back to the scanner was never linked by the parser, so nobody else
    // frees it; a token that did make it into the tree belongs to the tree.
    Node* token = scanner->token;
    if (scanner->tokenGivenBack && token != nullptr && token != &doc.root && token->parent == nullptr &&
        token->prev == nullptr && token->next == nullptr) {
        freeNode(doc, token);
    }
    scanner->token = nullptr;
    release(scanner->text);
    delete scanner;
    doc.scanner = nullptr;
    doc.versionEvidence = nullptr;
}

void addWideCharToText(Scanner& scanner, std::uint32_t c) {
    // Room for the longest sequence the encoder writes (6 bytes) even when it then
    // refuses the value.
    unsigned char bytes[8];
    const unsigned char* end = encodeUtf8ToBuffer(bytes, c);
    appendBytes(scanner, bytes, static_cast<std::uint32_t>(end - bytes));
}

void addStringToText(Scanner& scanner, const char* text) {
    if (text == nullptr) return;
    for (const char* p = text; *p != '\0'; ++p) addCharToText(scanner, static_cast<unsigned char>(*p));
}

}  // namespace vorl
