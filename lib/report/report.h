// Diagnostics: report levels and limits, the message catalogue, and the report
// operations through which every diagnostic of the system is counted and written.
#pragma once

#include <cstdint>

#include "lib/document/document.h"

namespace vorl {

struct Node;
struct AttrValue;
enum class CharEncoding : int;

enum class ReportLevel : int {
    Info = 0,
    Warning = 1,
    Config = 2,
    Access = 3,
    Error = 4,
    Document = 5,
    Panic = 6
};

enum class MessageCode : int {
#define VORL_MESSAGE(code, enumerator, place, first, second, third, format) enumerator = code,
#include "lib/report/messages.def"
#undef VORL_MESSAGE
};

// The catalogue format of a code, or null when the code has no row (such a code produces
// no report and is not counted).
const char* messageFormat(MessageCode code);
// "<%s>", "</%s>", "<!DOCTYPE>", "plain text", "XML declaration", the bare element name for
// other kinds, or empty; cut to `size` - 1 bytes.
void describeNode(const Node* node, char* buffer, std::uint32_t size);

// Every report is counted on the document whether or not it is shown. Once `show-errors`
// errors have been counted, nothing more is shown; warnings also need `show-warnings`.
// A shown report is one line on `diagnosticOutput`: the position ("line %d column %d - ",
// or "%s:%d:%d: " with `gnu-emacs` and `gnu-emacs-file`), the level prefix, the message cut
// to 2047 bytes and a newline; the stream is flushed after it.

// --- General operations ----------------------------------------------------
void report(Document& doc, ReportLevel level, const char* format, ...) __attribute__((format(printf, 3, 4)));
void reportAtScanner(Document& doc, ReportLevel level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void reportAtNode(Document& doc, ReportLevel level, const Node* node, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void printInfoText(Document& doc, const char* format, ...) __attribute__((format(printf, 2, 3)));
void reportFileOpenError(Document& doc, const char* path, ReportLevel level);
// A file that could not be read or written: an Error, counted, and shown whatever the
// limits say, since nobody may take an unwritten file for a written one.
void reportFileFailure(Document& doc, const char* format, ...) __attribute__((format(printf, 2, 3)));
void reportUnknownOptionName(Document& doc, const char* name);
void reportBadOptionValue(Document& doc, const char* name);

// --- Typed operations ------------------------------------------------------
// Each looks up the code's format and supplies the arguments, level and position that the
// code calls for. In the parser operations `element` is the element being built and `node`
// the token or element the message is about. A report about no node stands at the scan
// position during a parse (Document::scanPosition) and has none outside one; the
// operations that take a SourcePosition stand there instead.
void reportReferenceProblem(Document& doc, MessageCode code, const char* entityText);
void reportReferenceProblem(Document& doc, SourcePosition at, MessageCode code, const char* entityText);
void reportCharacterProblem(Document& doc, MessageCode code, std::uint32_t charCode, bool discarded);
void reportCharacterProblem(Document& doc, SourcePosition at, MessageCode code, std::uint32_t charCode,
                            bool discarded);
void reportEncodingMismatch(Document& doc, MessageCode code, CharEncoding announced);
// What an input stream repaired or noticed: the character problem or encoding mismatch it
// stands for (the hook createDocument installs as Document::reportInputProblem).
void reportInputProblem(Document& doc, InputProblem problem, std::uint32_t value, bool discarded);
void reportAttributeProblem(Document& doc, const Node* node, const AttrValue* attribute, MessageCode code);
void reportRequiredAttribute(Document& doc, const Node* node, const char* attributeName);
void reportInlineWarning(Document& doc, const Node* element, const Node* node, MessageCode code);
void reportReplaceWarning(Document& doc, const Node* element, const Node* node, MessageCode code);
void reportTagWarning(Document& doc, const Node* element, const Node* node, MessageCode code);
// A tag warning about no element or token, at a place of the input.
void reportTagWarning(Document& doc, SourcePosition at, MessageCode code);
void reportTagError(Document& doc, const Node* element, const Node* node, MessageCode code);
void reportAccessProblem(Document& doc, const Node* node, MessageCode code);

}  // namespace vorl
