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

namespace vorl {

namespace {

// --- The catalogue ---------------------------------------------------------

// The place and argument columns of messages.def (its header says what each means).
enum class Place : std::uint8_t { Scanner, Input, Node, Element, Either };
enum class Arg : std::uint8_t {
    None,
    EntityText,
    ElementName,
    ElementDesc,
    NodeName,
    NodeDesc,
    AttrName,
    AttrValue,
    Action,
    DecimalCode,
    HexCode,
    ConfiguredEncoding,
    AnnouncedEncoding,
};
constexpr int kMaxArgs = 3;

struct MessageRow {
    int code;
    Place place;
    Arg args[kMaxArgs];
    const char* format;
};

// clang-format off
constexpr MessageRow kMessages[] = {
#define VORL_MESSAGE(code, enumerator, place, first, second, third, format) \
    {code, Place::place, {Arg::first, Arg::second, Arg::third}, format},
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

// The typed operations fill catalogue formats with texts only: a row may hold no
// placeholder but "%s" and "%%", one "%s" for each argument column that is not None,
// and the unused columns come last.
constexpr bool argumentsMatchFormat(const MessageRow& row) {
    int texts = 0;
    for (const char* p = row.format; *p != '\0'; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        if (*p != 's') return false;
        ++texts;
    }
    int used = 0;
    while (used < kMaxArgs && row.args[used] != Arg::None) ++used;
    for (int i = used; i < kMaxArgs; ++i)
        if (row.args[i] != Arg::None) return false;
    return texts == used;
}
constexpr bool allArgumentsMatchFormats() {
    for (const MessageRow& row : kMessages)
        if (!argumentsMatchFormat(row)) return false;
    return true;
}
static_assert(allArgumentsMatchFormats(),
              "a message format holds one %s per argument column of its row, and no other placeholder");

const MessageRow* findMessage(MessageCode code) {
    const auto* end = std::end(kMessages);
    const auto* it = std::lower_bound(std::begin(kMessages), end, static_cast<int>(code),
                                      [](const MessageRow& row, int c) { return row.code < c; });
    return it != end && it->code == static_cast<int>(code) ? it : nullptr;
}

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

// The scan position while a parse has its scanner; no position otherwise.
void scannerPosition(const Document& doc, int& line, int& column) {
    line = doc.scanner != nullptr ? doc.scanPosition.line : 0;
    column = doc.scanner != nullptr ? doc.scanPosition.column : 0;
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

using enum MessageCode;

const char* textOrNull(const char* text) { return text != nullptr ? text : "NULL"; }

const char* nameOf(const Node* node) {
    return node != nullptr && node->elementName != nullptr ? node->elementName : "";
}

const char* encodingName(int encoding) {
    const char* name = nullptr;
    if (encoding >= 0 && encoding < kEncodingCount)
        name = charsetNameFor(static_cast<CharEncoding>(encoding));
    return name != nullptr ? name : "unknown";
}

// Everything a typed operation knows about its report; the argument columns of the
// message's row pick what fills the format.
struct ReportSubject {
    const Node* element = nullptr;  // the element being built
    const Node* node = nullptr;     // the token or element the message is about
    const char* entityText = nullptr;
    const char* attributeName = nullptr;
    const char* attributeValue = nullptr;
    std::uint32_t charCode = 0;
    bool discarded = false;
    CharEncoding announced{};
    bool shortDescriptions = false;  // attribute reports cut descriptions to 63 bytes
    // Where the report stands instead of where its place column says, when set.
    const SourcePosition* position = nullptr;
};

// A typed report: counted at `level`, and when shown, the row's format filled as its
// argument columns say and placed as its place column says. A code without a row
// produces nothing and is not counted.
void reportMessage(Document& doc, ReportLevel level, MessageCode code, const ReportSubject& subject) {
    const MessageRow* row = findMessage(code);
    if (row == nullptr) return;
    if (!countReport(doc, level)) return;

    // Descriptions, numbers and names are made only for a report that is shown.
    char elementDesc[kLongDescSize];
    char nodeDesc[kLongDescSize];
    char number[kNumberSize];
    const std::uint32_t descSize = subject.shortDescriptions ? kShortDescSize : kLongDescSize;
    auto text = [&](Arg arg) -> const char* {
        switch (arg) {
            case Arg::None: break;
            case Arg::EntityText: return textOrNull(subject.entityText);
            case Arg::ElementName: return nameOf(subject.element);
            case Arg::ElementDesc: describeNode(subject.element, elementDesc, descSize); return elementDesc;
            case Arg::NodeName: return nameOf(subject.node);
            case Arg::NodeDesc: describeNode(subject.node, nodeDesc, descSize); return nodeDesc;
            case Arg::AttrName: return textOrNull(subject.attributeName);
            case Arg::AttrValue: return textOrNull(subject.attributeValue);
            case Arg::Action: return subject.discarded ? "discarding" : "replacing";
            case Arg::DecimalCode: formatString(number, sizeof number, "%u", subject.charCode); return number;
            case Arg::HexCode: formatString(number, sizeof number, "U+%04X", subject.charCode); return number;
            case Arg::ConfiguredEncoding: {
                // The stream has not yet been switched to the announced encoding; without a
                // stream the configured encoding is the option's.
                const int configured = doc.parseInput != nullptr
                                           ? static_cast<int>(doc.parseInput->encoding)
                                           : static_cast<int>(optionInt(doc, OptionId::InputEncoding));
                return encodingName(configured);
            }
            case Arg::AnnouncedEncoding: return encodingName(static_cast<int>(subject.announced));
        }
        return "";
    };
    const char* args[kMaxArgs];
    for (int i = 0; i < kMaxArgs; ++i) args[i] = text(row->args[i]);

    // Without a node to stand at, a report stands at the scanner.
    const Node* at = nullptr;
    switch (row->place) {
        case Place::Scanner:
        case Place::Input: break;
        case Place::Node: at = subject.node; break;
        case Place::Element:
        case Place::Either: at = subject.element != nullptr ? subject.element : subject.node; break;
    }
    int line, column;
    nodePosition(doc, at, line, column);
    if (row->place == Place::Input && doc.scanner != nullptr && doc.parseInput != nullptr) {
        line = doc.parseInput->line;
        column = doc.parseInput->column;
    }
    if (subject.position != nullptr) {
        line = subject.position->line;
        column = subject.position->column;
    }
    char message[kMessageSize];
    fillFormat(message, sizeof message, row->format, args, kMaxArgs);
    writeReportLine(doc, level, line, column, message);
}

void reportTagProblem(Document& doc, ReportLevel level, const Node* element, const Node* node,
                      MessageCode code) {
    ReportSubject subject;
    subject.element = element;
    subject.node = node;
    reportMessage(doc, level, code, subject);
}

}  // namespace

// --- Catalogue and descriptions --------------------------------------------

const char* messageFormat(MessageCode code) {
    const MessageRow* row = findMessage(code);
    return row != nullptr ? row->format : nullptr;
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
    ReportSubject subject;
    subject.entityText = entityText;
    reportMessage(doc, ReportLevel::Warning, code, subject);
}

void reportReferenceProblem(Document& doc, SourcePosition at, MessageCode code, const char* entityText) {
    ReportSubject subject;
    subject.entityText = entityText;
    subject.position = &at;
    reportMessage(doc, ReportLevel::Warning, code, subject);
}

namespace {
// A character report at `at`, or at the scan position when it is null.
void reportCharacterAt(Document& doc, MessageCode code, std::uint32_t charCode, bool discarded,
                       const SourcePosition* at) {
    switch (code) {
        case VendorSpecificChars: doc.charAdvice |= CharAdviceVendorSpecific; break;
        case InvalidSgmlChars: doc.charAdvice |= CharAdviceInvalidSgml; break;
        case InvalidUtf8: doc.charAdvice |= CharAdviceInvalidUtf8; break;
        case InvalidUtf16: doc.charAdvice |= CharAdviceInvalidUtf16; break;
        case InvalidNcr: doc.charAdvice |= CharAdviceInvalidNcr; break;
        default: break;
    }
    ReportSubject subject;
    subject.charCode = charCode;
    subject.discarded = discarded;
    subject.position = at;
    reportMessage(doc, ReportLevel::Warning, code, subject);
}
}  // namespace

void reportCharacterProblem(Document& doc, MessageCode code, std::uint32_t charCode, bool discarded) {
    reportCharacterAt(doc, code, charCode, discarded, nullptr);
}

void reportCharacterProblem(Document& doc, SourcePosition at, MessageCode code, std::uint32_t charCode,
                            bool discarded) {
    reportCharacterAt(doc, code, charCode, discarded, &at);
}

void reportEncodingMismatch(Document& doc, MessageCode code, CharEncoding announced) {
    if (code != EncodingMismatch) return;
    doc.charAdvice |= CharAdviceEncodingMismatch;
    ReportSubject subject;
    subject.announced = announced;
    reportMessage(doc, ReportLevel::Warning, code, subject);
}

void reportInputProblem(Document& doc, InputProblem problem, std::uint32_t value, bool discarded) {
    switch (problem) {
        case InputProblem::InvalidUtf8: reportCharacterProblem(doc, InvalidUtf8, value, discarded); break;
        case InputProblem::InvalidUtf16: reportCharacterProblem(doc, InvalidUtf16, value, discarded); break;
        case InputProblem::VendorSpecificChars:
            reportCharacterProblem(doc, VendorSpecificChars, value, discarded);
            break;
        case InputProblem::InvalidSgmlChars:
            reportCharacterProblem(doc, InvalidSgmlChars, value, discarded);
            break;
        case InputProblem::EncodingMismatch:
            reportEncodingMismatch(doc, EncodingMismatch, static_cast<CharEncoding>(value));
            break;
    }
}

void reportAttributeProblem(Document& doc, const Node* node, const AttrValue* attribute, MessageCode code) {
    if (code == MissingImagemap) doc.accessAdvice |= AccessAdviceServerMap;
    ReportSubject subject;
    subject.node = node;
    if (attribute != nullptr) {
        subject.attributeName = attribute->name;
        subject.attributeValue = attribute->value;
    }
    subject.shortDescriptions = true;
    reportMessage(doc, ReportLevel::Warning, code, subject);
}

void reportRequiredAttribute(Document& doc, const Node* node, const char* attributeName) {
    ReportSubject subject;
    subject.node = node;
    subject.attributeName = attributeName;
    subject.shortDescriptions = true;
    reportMessage(doc, ReportLevel::Warning, MissingRequiredAttribute, subject);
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

void reportTagWarning(Document& doc, SourcePosition at, MessageCode code) {
    const bool asError = code == DiscardingUnexpected && doc.formAdvice;
    ReportSubject subject;
    subject.position = &at;
    reportMessage(doc, asError ? ReportLevel::Error : ReportLevel::Warning, code, subject);
}

void reportTagError(Document& doc, const Node* element, const Node* node, MessageCode code) {
    reportTagProblem(doc, ReportLevel::Error, element, node, code);
}

void reportAccessProblem(Document& doc, const Node* node, MessageCode code) {
    doc.accessAdvice = AccessAdviceChecksReported;
    ReportSubject subject;
    subject.node = node;
    reportMessage(doc, ReportLevel::Access, code, subject);
}

}  // namespace vorl
