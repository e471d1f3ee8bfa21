#include "lib/report/report.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <iterator>

#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/io/bytes.h"
#include "lib/io/charsets.h"
#include "lib/io/input_stream.h"
#include "lib/io/output_stream.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"

namespace vorl {

namespace {

// --- The catalogue ---------------------------------------------------------

struct MessageRow {
    int code;
    const char* format;
};

// clang-format off
constexpr MessageRow kMessages[] = {
#define VORL_MESSAGE(code, enumerator, format) {code, format},
#include "lib/report/messages.def"
#undef VORL_MESSAGE
};
// clang-format on

constexpr bool codesAscend() {
    for (std::size_t i = 1; i < std::size(kMessages); ++i)
        if (kMessages[i - 1].code >= kMessages[i].code) return false;
    return true;
}
// The lookup is a binary search, so the rows must stay in ascending code order.
static_assert(codesAscend(), "messages.def rows must be in ascending code order");

// The typed operations fill catalogue formats with text arguments only, so a row may
// hold nothing but "%s" placeholders (at most three) and "%%".
constexpr bool placeholdersAreTexts(const char* format) {
    int texts = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        if (*p != 's') return false;
        ++texts;
    }
    return texts <= 3;
}
constexpr bool allPlaceholdersAreTexts() {
    for (const MessageRow& row : kMessages)
        if (!placeholdersAreTexts(row.format)) return false;
    return true;
}
static_assert(allPlaceholdersAreTexts(), "a message format may only use up to three %s");

// --- Lengths ---------------------------------------------------------------

constexpr std::size_t kMessageSize = 2048;    // message text cut to 2047 bytes
constexpr std::size_t kPrefixSize = 64;       // position prefix cut to 63 bytes
constexpr std::uint32_t kShortDescSize = 64;  // attribute reports: 63 bytes
constexpr std::uint32_t kLongDescSize = 256;  // every other description: 255 bytes
constexpr std::size_t kNumberSize = 32;

const char* levelPrefix(ReportLevel level) {
    switch (level) {
        case ReportLevel::Info: return "Info: ";
        case ReportLevel::Warning: return "Warning: ";
        case ReportLevel::Config: return "Config: ";
        case ReportLevel::Access: return "Access: ";
        case ReportLevel::Error: return "Error: ";
        case ReportLevel::Document: return "Document: ";
        case ReportLevel::Panic: return "panic: ";
    }
    return "";
}

// --- Report core -----------------------------------------------------------

// Counts the report and tells whether it is shown. Once `show-errors` errors have been
// counted nothing more is shown for the document; an error is judged by the count as it
// stood before this one.
bool countReport(Document& doc, ReportLevel level) {
    const bool belowLimit = doc.errorCount < optionInt(doc, OptionId::ShowErrors);
    switch (level) {
        case ReportLevel::Warning:
            ++doc.warningCount;
            return belowLimit && getOptionBool(doc, OptionId::ShowWarnings);
        case ReportLevel::Config: ++doc.configErrorCount; break;
        case ReportLevel::Access: ++doc.accessWarningCount; break;
        case ReportLevel::Error: ++doc.errorCount; break;
        default: break;
    }
    return belowLimit;
}

OutputStream& diagnosticStream(Document& doc) {
    return doc.diagnosticOutput != nullptr ? *doc.diagnosticOutput : *standardErrorStream();
}

// In these encodings every character below 128 is the byte of its own value and writing
// it changes no state, so ASCII text can go to the sink as it is.
bool writesAsciiAsItself(CharEncoding encoding) {
    switch (encoding) {
        case CharEncoding::Utf16le:
        case CharEncoding::Utf16be:
        case CharEncoding::Utf16:
        case CharEncoding::Iso2022: return false;
        default: return true;
    }
}

// Bytes of 128 and above go out as their own value, which the 8-bit encodings pass
// through unchanged; UTF-8 names therefore reach an 8-bit error stream byte for byte.
// Text of plain ASCII without line feeds goes to the sink in one piece: byte for byte
// what a writeChar per byte gives.
void writeBytes(OutputStream& out, const char* text, std::size_t length) {
    // One pass without an early exit over the whole text, which the compiler can do
    // many bytes at a time.
    unsigned special = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        special |= (b >> 7) | static_cast<unsigned>(b == '\n');
    }
    if (special == 0 && writesAsciiAsItself(out.encoding)) {
        emitBytes(out.sink, reinterpret_cast<const unsigned char*>(text), length);
        return;
    }
    for (std::size_t i = 0; i < length; ++i) writeChar(static_cast<unsigned char>(text[i]), out);
}

void writeBytes(OutputStream& out, const char* text) { writeBytes(out, text, stringLength(text)); }

// Appends the decimal digits of a positive number.
char* appendNumber(char* out, int value) {
    char digits[16];
    int n = 0;
    auto v = static_cast<unsigned>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0) *out++ = digits[--n];
    return out;
}

char* appendText(char* out, const char* text) {
    const std::size_t length = stringLength(text);
    std::memcpy(out, text, length);
    return out + length;
}

void writeReportLine(Document& doc, ReportLevel level, int line, int column, const char* message) {
    OutputStream& out = diagnosticStream(doc);
    // The whole line is put together first and written in one go.
    char text[kPrefixSize + 16 + kMessageSize];
    char* end = text;
    if (line > 0 && column > 0) {
        const char* file = optionText(doc, OptionId::GnuEmacsFile);
        if (getOptionBool(doc, OptionId::GnuEmacs) && file != nullptr) {
            char prefix[kPrefixSize];
            formatString(prefix, sizeof prefix, "%s:%d:%d: ", file, line, column);
            end = appendText(end, prefix);
        } else {
            // Never longer than the 63 bytes a prefix may have.
            end = appendText(end, "line ");
            end = appendNumber(end, line);
            end = appendText(end, " column ");
            end = appendNumber(end, column);
            end = appendText(end, " - ");
        }
    }
    end = appendText(end, levelPrefix(level));
    end = appendText(end, message);
    writeBytes(out, text, static_cast<std::size_t>(end - text));
    writeChar('\n', out);
    // Standard output and the diagnostics may share a terminal: whatever writes there
    // next flushes these lines first.
    holdOutput(out);
}

void reportFormattedV(Document& doc, ReportLevel level, int line, int column, const char* format,
                      std::va_list args) {
    if (!countReport(doc, level)) return;
    char message[kMessageSize];
    formatStringV(message, sizeof message, format, args);
    writeReportLine(doc, level, line, column, message);
}

void scannerPosition(const Document& doc, int& line, int& column) {
    line = doc.scanner != nullptr ? doc.scanner->line : 0;
    column = doc.scanner != nullptr ? doc.scanner->column : 0;
}

void nodePosition(const Document& doc, const Node* node, int& line, int& column) {
    if (node == nullptr) {
        scannerPosition(doc, line, column);
    } else {
        line = node->line;
        column = node->column;
    }
}

// Fills a catalogue format: each "%s" takes the next argument ("" once they run out),
// "%%" is one "%". The result is cut to the buffer.
void fillFormat(char* buffer, std::size_t size, const char* format, const char* const* args, int argCount) {
    std::size_t used = 0;
    int next = 0;
    auto put = [&](char c) {
        if (used + 1 < size) buffer[used++] = c;
    };
    for (const char* p = format; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            const char* arg = next < argCount && args[next] != nullptr ? args[next] : "";
            ++next;
            for (; *arg != '\0' && used + 1 < size; ++arg) put(*arg);
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            put('%');
            ++p;
        } else {
            put(*p);
        }
    }
    buffer[used] = '\0';
}

// A typed report: the catalogue format of `code` filled with `args`. A code without a row
// produces nothing and is not counted.
void reportCode(Document& doc, ReportLevel level, int line, int column, MessageCode code,
                const char* const* args, int argCount) {
    const char* format = messageFormat(code);
    if (format == nullptr) return;
    if (!countReport(doc, level)) return;
    char message[kMessageSize];
    fillFormat(message, sizeof message, format, args, argCount);
    writeReportLine(doc, level, line, column, message);
}

// The first half of a typed report whose arguments take work to make: true when the
// report has a format and is to be shown (it has been counted either way).
bool countTypedReport(Document& doc, ReportLevel level, MessageCode code) {
    return messageFormat(code) != nullptr && countReport(doc, level);
}

// The second half: the counted report written at the node, or at the scanner without one.
void writeTypedReportAtNode(Document& doc, ReportLevel level, const Node* node, MessageCode code,
                            const char* const* args, int argCount) {
    int line, column;
    nodePosition(doc, node, line, column);
    char message[kMessageSize];
    fillFormat(message, sizeof message, messageFormat(code), args, argCount);
    writeReportLine(doc, level, line, column, message);
}

void reportCodeAtScanner(Document& doc, ReportLevel level, MessageCode code, const char* const* args,
                         int argCount) {
    int line, column;
    scannerPosition(doc, line, column);
    reportCode(doc, level, line, column, code, args, argCount);
}

void reportCodeAtNode(Document& doc, ReportLevel level, const Node* node, MessageCode code,
                      const char* const* args, int argCount) {
    int line, column;
    nodePosition(doc, node, line, column);
    reportCode(doc, level, line, column, code, args, argCount);
}

const char* textOrNull(const char* text) { return text != nullptr ? text : "NULL"; }

// --- Shapes of the parser messages ------------------------------------------

// Where a parser message is placed: at the element being parsed when one is given and
// otherwise at the node (Either), at the node (AtNode), or at the element (AtElement).
enum class Place : std::uint8_t { Either, AtNode, AtElement };
// What fills each "%s": a name is the element name, a desc comes from `describeNode`.
enum class Arg : std::uint8_t { None, ElementName, ElementDesc, NodeName, NodeDesc };

struct TagMessageShape {
    MessageCode code;
    Place place;
    Arg first;
    Arg second;
};

using enum MessageCode;
// clang-format off
constexpr TagMessageShape kTagShapes[] = {
    {MissingEndTagFor,      Place::Either,    Arg::ElementName, Arg::None},
    {MissingEndTagBefore,   Place::Either,    Arg::ElementName, Arg::NodeDesc},
    {DiscardingUnexpected,  Place::AtNode,    Arg::NodeDesc,    Arg::None},
    {NestedEmphasis,        Place::Either,    Arg::NodeDesc,    Arg::None},
    {NonMatchingEndTag,     Place::Either,    Arg::NodeName,    Arg::NodeName},
    {TagNotAllowedIn,       Place::Either,    Arg::NodeDesc,    Arg::ElementName},
    {MissingStartTag,       Place::AtNode,    Arg::NodeName,    Arg::None},
    {UnexpectedEndTag,      Place::AtNode,    Arg::NodeName,    Arg::None},
    {UsingBr,               Place::AtNode,    Arg::NodeDesc,    Arg::None},
    {InsertingTag,          Place::AtNode,    Arg::NodeName,    Arg::None},
    {CantBeNested,          Place::AtNode,    Arg::NodeDesc,    Arg::None},
    {ObsoleteElement,       Place::Either,    Arg::ElementDesc, Arg::NodeDesc},
    {ProprietaryElement,    Place::AtNode,    Arg::NodeDesc,    Arg::None},
    {UnknownElement,        Place::AtNode,    Arg::NodeDesc,    Arg::None},
    {TrimEmptyElement,      Place::AtElement, Arg::ElementDesc, Arg::None},
    {CoerceToEndTag,        Place::Either,    Arg::NodeName,    Arg::NodeName},
    {IllegalNesting,        Place::AtElement, Arg::ElementDesc, Arg::None},
    {NoframesContent,       Place::AtNode,    Arg::NodeDesc,    Arg::None},
    {UnexpectedEndOfFile,   Place::AtElement, Arg::ElementDesc, Arg::None},
    {TooManyElements,       Place::AtNode,    Arg::NodeName,    Arg::None},
    {UnescapedElement,      Place::AtNode,    Arg::NodeDesc,    Arg::None},
    {ElementNotEmpty,       Place::AtElement, Arg::ElementDesc, Arg::None},
    {EncodingIoConflict,    Place::AtNode,    Arg::None,        Arg::None},
    {MissingDoctype,        Place::AtNode,    Arg::None,        Arg::None},
    {SpacePrecedesXmlDecl,  Place::AtNode,    Arg::None,        Arg::None},
    {TooManyElementsIn,     Place::AtNode,    Arg::NodeName,    Arg::ElementName},
    {UnexpectedEndTagIn,    Place::AtNode,    Arg::NodeName,    Arg::ElementName},
    {ReplacingElement,      Place::Either,    Arg::ElementDesc, Arg::NodeDesc},
    {ReplacingUnexpected,   Place::Either,    Arg::ElementDesc, Arg::NodeDesc},
    {CoerceToEndTagInline,  Place::Either,    Arg::NodeName,    Arg::NodeName},
    {ScriptCharsReferenced, Place::AtElement, Arg::ElementDesc, Arg::None},
};
// clang-format on

constexpr bool shapesAscend() {
    for (std::size_t i = 1; i < std::size(kTagShapes); ++i)
        if (kTagShapes[i - 1].code >= kTagShapes[i].code) return false;
    return true;
}
static_assert(shapesAscend(), "parser message shapes must be in ascending code order");

// Codes without a shape row (16 to 18, 27 to 35, ...) take no arguments and are placed
// at the element when one is given.
TagMessageShape tagShape(MessageCode code) {
    const auto* end = std::end(kTagShapes);
    const auto* it = std::lower_bound(std::begin(kTagShapes), end, code,
                                      [](const TagMessageShape& s, MessageCode c) { return s.code < c; });
    if (it != end && it->code == code) return *it;
    return {code, Place::Either, Arg::None, Arg::None};
}

const char* nameOf(const Node* node) {
    return node != nullptr && node->elementName != nullptr ? node->elementName : "";
}

void reportTagProblem(Document& doc, ReportLevel level, const Node* element, const Node* node,
                      MessageCode code) {
    // The descriptions are made only for a report that is shown.
    if (!countTypedReport(doc, level, code)) return;
    const TagMessageShape shape = tagShape(code);
    char elementDesc[kLongDescSize];
    char nodeDesc[kLongDescSize];
    describeNode(element, elementDesc, sizeof elementDesc);
    describeNode(node, nodeDesc, sizeof nodeDesc);
    auto text = [&](Arg arg) -> const char* {
        switch (arg) {
            case Arg::ElementName: return nameOf(element);
            case Arg::ElementDesc: return elementDesc;
            case Arg::NodeName: return nameOf(node);
            case Arg::NodeDesc: return nodeDesc;
            case Arg::None: break;
        }
        return "";
    };
    const char* args[] = {text(shape.first), text(shape.second)};
    const Node* at = shape.place == Place::AtNode ? node : (element != nullptr ? element : node);
    writeTypedReportAtNode(doc, level, at, code, args, 2);
}

}  // namespace

// --- Catalogue and descriptions --------------------------------------------

const char* messageFormat(MessageCode code) {
    const auto* end = std::end(kMessages);
    const auto* it = std::lower_bound(std::begin(kMessages), end, static_cast<int>(code),
                                      [](const MessageRow& row, int c) { return row.code < c; });
    return it != end && it->code == static_cast<int>(code) ? it->format : nullptr;
}

namespace {

// `open`, the name and ">", cut to the buffer.
void bracketName(char* buffer, std::uint32_t size, const char* open, const char* name) {
    std::uint32_t used = 0;
    auto put = [&](const char* text) {
        for (; *text != '\0' && used + 1 < size; ++text) buffer[used++] = *text;
    };
    put(open);
    put(name);
    put(">");
    buffer[used] = '\0';
}

}  // namespace

void describeNode(const Node* node, char* buffer, std::uint32_t size) {
    if (buffer == nullptr || size == 0) return;
    buffer[0] = '\0';
    if (node == nullptr) return;
    const char* name = node->elementName != nullptr ? node->elementName : "";
    switch (node->kind) {
        case NodeKind::StartTag:
        case NodeKind::EmptyElementTag: bracketName(buffer, size, "<", name); return;
        case NodeKind::EndTag: bracketName(buffer, size, "</", name); return;
        case NodeKind::Doctype: copyStringLimited(buffer, "<!DOCTYPE>", size); return;
        case NodeKind::Text: copyStringLimited(buffer, "plain text", size); return;
        case NodeKind::XmlDeclaration: copyStringLimited(buffer, "XML declaration", size); return;
        default: break;
    }
    if (node->elementName != nullptr) copyStringLimited(buffer, node->elementName, size);
}

// --- General operations ----------------------------------------------------

void report(Document& doc, ReportLevel level, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    reportFormattedV(doc, level, 0, 0, format, args);
    va_end(args);
}

void reportAtScanner(Document& doc, ReportLevel level, const char* format, ...) {
    int line, column;
    scannerPosition(doc, line, column);
    std::va_list args;
    va_start(args, format);
    reportFormattedV(doc, level, line, column, format, args);
    va_end(args);
}

void reportAtNode(Document& doc, ReportLevel level, const Node* node, const char* format, ...) {
    int line, column;
    nodePosition(doc, node, line, column);
    std::va_list args;
    va_start(args, format);
    reportFormattedV(doc, level, line, column, format, args);
    va_end(args);
}

void printInfoText(Document& doc, const char* format, ...) {
    if (getOptionBool(doc, OptionId::Quiet)) return;
    char text[kMessageSize];
    std::va_list args;
    va_start(args, format);
    formatStringV(text, sizeof text, format, args);
    va_end(args);
    OutputStream& out = diagnosticStream(doc);
    writeBytes(out, text);
    flushOutputStream(out);
}

void reportFileOpenError(Document& doc, const char* path, ReportLevel level) {
    report(doc, level, "Can't open \"%s\"\n", textOrNull(path));
}

void reportFileFailure(Document& doc, const char* format, ...) {
    ++doc.errorCount;
    char message[kMessageSize];
    std::va_list args;
    va_start(args, format);
    formatStringV(message, sizeof message, format, args);
    va_end(args);
    writeReportLine(doc, ReportLevel::Error, 0, 0, message);
}

void reportUnknownOptionName(Document& doc, const char* name) {
    report(doc, ReportLevel::Config, "unknown option: %s", textOrNull(name));
}

void reportBadOptionValue(Document& doc, const char* name) {
    report(doc, ReportLevel::Config, "missing or malformed argument for option: %s", textOrNull(name));
}

// --- Typed operations ------------------------------------------------------

void reportReferenceProblem(Document& doc, MessageCode code, const char* entityText) {
    const char* args[] = {textOrNull(entityText)};
    reportCodeAtScanner(doc, ReportLevel::Warning, code, args, 1);
}

void reportCharacterProblem(Document& doc, MessageCode code, std::uint32_t charCode, bool discarded) {
    char number[kNumberSize];
    switch (code) {
        case VendorSpecificChars: doc.charAdvice |= CharAdviceVendorSpecific; break;
        case InvalidSgmlChars: doc.charAdvice |= CharAdviceInvalidSgml; break;
        case InvalidUtf8: doc.charAdvice |= CharAdviceInvalidUtf8; break;
        case InvalidUtf16: doc.charAdvice |= CharAdviceInvalidUtf16; break;
        case InvalidNcr: doc.charAdvice |= CharAdviceInvalidNcr; break;
        default: break;
    }
    if (code == InvalidUtf8 || code == InvalidUtf16)
        formatString(number, sizeof number, "U+%04X", charCode);
    else
        formatString(number, sizeof number, "%u", charCode);
    const char* args[] = {discarded ? "discarding" : "replacing", number};
    reportCodeAtScanner(doc, ReportLevel::Warning, code, args, 2);
}

namespace {
const char* encodingName(int encoding) {
    const char* name = nullptr;
    if (encoding >= 0 && encoding < kEncodingCount)
        name = charsetNameFor(static_cast<CharEncoding>(encoding));
    return name != nullptr ? name : "unknown";
}
}  // namespace

void reportEncodingMismatch(Document& doc, MessageCode code, CharEncoding announced) {
    if (code != EncodingMismatch) return;
    doc.charAdvice |= CharAdviceEncodingMismatch;
    // The stream has not yet been switched to the announced encoding; without a stream
    // the configured encoding is the option's.
    const int configured = doc.parseInput != nullptr
                               ? static_cast<int>(doc.parseInput->encoding)
                               : static_cast<int>(optionInt(doc, OptionId::InputEncoding));
    const char* args[] = {encodingName(configured), encodingName(static_cast<int>(announced))};
    reportCodeAtScanner(doc, ReportLevel::Warning, code, args, 2);
}

void reportAttributeProblem(Document& doc, const Node* node, const AttrValue* attribute, MessageCode code) {
    if (code == MissingImagemap) doc.accessAdvice |= AccessAdviceServerMap;
    if (code == UnexpectedEndOfFileAttr) {
        // The tag was cut off by the end of the input: point at where the input ended,
        // not at the start of the tag.
        if (doc.scanner != nullptr && doc.parseInput != nullptr) {
            doc.scanner->line = doc.parseInput->line;
            doc.scanner->column = doc.parseInput->column;
        }
    }
    // The description is made only for a report that is shown.
    if (!countTypedReport(doc, ReportLevel::Warning, code)) return;
    char desc[kShortDescSize];
    describeNode(node, desc, sizeof desc);
    const char* name = textOrNull(attribute != nullptr ? attribute->name : nullptr);
    const char* value = textOrNull(attribute != nullptr ? attribute->value : nullptr);
    const char* args[3] = {desc, "", ""};
    switch (code) {
        case UnknownAttribute:
        case InsertingAttribute:
        case MissingAttrValue:
        case ProprietaryAttribute:
        case XmlAttributeValue:
        case JoiningAttribute: args[1] = name; break;
        case BadAttributeValue:
        case InvalidAttribute:
        case BadAttributeValueReplaced:
            args[1] = name;
            args[2] = value;
            break;
        case ProprietaryAttrValue:
        case AnchorNotUnique:
        case AttrValueNotLowerCase:
        case XmlIdSyntax: args[1] = value; break;
        case RepeatedAttribute:
            args[1] = value;
            args[2] = name;
            break;
        default: break;
    }
    const Node* at = code == UnexpectedEndOfFileAttr ? nullptr : node;  // null: at the scanner
    writeTypedReportAtNode(doc, ReportLevel::Warning, at, code, args, 3);
}

void reportRequiredAttribute(Document& doc, const Node* node, const char* attributeName) {
    if (!countTypedReport(doc, ReportLevel::Warning, MissingRequiredAttribute)) return;
    char desc[kShortDescSize];
    describeNode(node, desc, sizeof desc);
    const char* args[] = {desc, textOrNull(attributeName)};
    writeTypedReportAtNode(doc, ReportLevel::Warning, node, MissingRequiredAttribute, args, 2);
}

void reportInlineWarning(Document& doc, const Node* element, const Node* node, MessageCode code) {
    reportTagProblem(doc, ReportLevel::Warning, element, node, code);
}

void reportReplaceWarning(Document& doc, const Node* element, const Node* node, MessageCode code) {
    reportTagProblem(doc, ReportLevel::Warning, element, node, code);
}

void reportTagWarning(Document& doc, const Node* element, const Node* node, MessageCode code) {
    // Once misplaced form tags have been met, every discarded tag counts as an error.
    const bool asError = code == DiscardingUnexpected && doc.formAdvice;
    reportTagProblem(doc, asError ? ReportLevel::Error : ReportLevel::Warning, element, node, code);
}

void reportTagError(Document& doc, const Node* element, const Node* node, MessageCode code) {
    reportTagProblem(doc, ReportLevel::Error, element, node, code);
}

void reportAccessProblem(Document& doc, const Node* node, MessageCode code) {
    doc.accessAdvice = AccessAdviceChecksReported;
    reportCodeAtNode(doc, ReportLevel::Access, node, code, nullptr, 0);
}

}  // namespace vorl
