// The Document: all state of a run, and the four pipeline stages (parse, clean and
// repair, diagnostics, save) that the driver runs over it for every input.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

#include "lib/access/access_state.h"
#include "lib/dict/attributes.h"
#include "lib/dict/tags.h"
#include "lib/document/options.h"
#include "lib/print/line_buffer.h"
#include "lib/scan/node.h"

namespace vorl {

class OutputBlock;

struct Scanner;
struct InputStream;
enum class InputProblem : std::uint8_t;
struct OutputStream;
struct TargetFile;

// Status values of stages and entry points.
inline constexpr int kStatusClean = 0;
inline constexpr int kStatusWarnings = 1;
inline constexpr int kStatusErrors = 2;
inline constexpr int kStatusCantOpen = -2;
inline constexpr int kStatusInvalidArgument = -22;

// A place in the input: 1-based line and column.
struct SourcePosition {
    std::int32_t line = 1;
    std::int32_t column = 1;
};

struct FileTimes {
    std::timespec access{};
    std::timespec modification{};
};

// A file read or written in this run, by device and inode.
struct FileOfRun {
    dev_t device = 0;
    ino_t inode = 0;
    bool input = false;
};

// The advice printed after a document is chosen by bits that its processing sets: one
// enum for each advice field of the Document. A new kind of advice takes the next free bit.

// Document::charAdvice
enum CharAdvice : unsigned {
    CharAdviceVendorSpecific = 1u << 0,  // characters of a vendor-specific encoding
    CharAdviceInvalidSgml = 1u << 1,     // character codes 128 to 159
    CharAdviceInvalidUtf8 = 1u << 2,
    CharAdviceInvalidUtf16 = 1u << 3,
    CharAdviceEncodingMismatch = 1u << 4,  // the document announced another encoding
    CharAdviceIllegalUri = 1u << 5,        // a URI with characters that must be escaped
    CharAdviceInvalidNcr = 1u << 6,        // a numeric reference to a code of 128 to 159
};

// Document::accessAdvice
enum AccessAdvice : unsigned {
    AccessAdviceImageAlt = 1u << 0,  // an img without alt
    // With the accessibility checks on, any of their reports: only the pointer to the
    // guidelines is printed then, so it may share the first bit.
    AccessAdviceChecksReported = 1u << 0,
    AccessAdviceAreaAlt = 1u << 1,       // an area without alt
    AccessAdviceTableSummary = 1u << 2,  // a table without summary
    AccessAdviceServerMap = 1u << 3,     // a server-side image map without a client-side one
    AccessAdviceFrames = 1u << 4,        // a frameset
    AccessAdviceNoFrames = 1u << 5,      // a noframes alternative
};

// Document::layoutAdvice
enum LayoutAdvice : unsigned {
    LayoutAdviceSpacer = 1u << 0,
    LayoutAdviceLayer = 1u << 1,
    LayoutAdviceNobr = 1u << 2,
    LayoutAdviceFont = 1u << 3,
    LayoutAdviceBodyColors = 1u << 4,  // page and link colors given as attributes
};

struct Document {
    Node root;
    Scanner* scanner = nullptr;
    // The version evidence of the current parse, which its scanner holds, for the
    // dictionary that sits below the scanner; null while there is no scanner.
    VersionEvidence* versionEvidence = nullptr;
    // Where the token being read began, while a parse has its scanner: the reports of the
    // parse that concern no node stand here. The tokenizer moves it to each token's start,
    // the input stream to each character it repairs on the way.
    SourcePosition scanPosition;
    OptionValue optionValues[kOptionCount];
    OptionValue optionSnapshot[kOptionCount];
    // Set while a parse's snapshot waits to be restored (by the save stage, or by the driver
    // when the save is skipped), so that no document's option changes reach the next one.
    bool optionSnapshotPending = false;
    unsigned declaredTagKinds = 0;
    int configChar = -1;
    InputStream* configInput = nullptr;
    TagState tagState;
    AttrState attrState;
    AccessState accessState;
    LineBuffer printState;
    InputStream* parseInput = nullptr;
    // Reports what an input stream of this document repaired or noticed while decoding
    // (lib/io/input_stream.h); createDocument installs the report module's, and without
    // one nothing is reported.
    void (*reportInputProblem)(Document& doc, InputProblem problem, std::uint32_t value,
                               bool discarded) = nullptr;
    OutputStream* printOutput = nullptr;
    // While a whole document is printed, the lines gather in one block on printOutput and
    // reach its sink a kilobyte at a time; null otherwise (each line then goes on its own).
    OutputBlock* printBlock = nullptr;
    OutputStream* diagnosticOutput = nullptr;
    unsigned configErrorCount = 0;
    unsigned errorCount = 0;
    unsigned warningCount = 0;
    unsigned accessWarningCount = 0;
    unsigned accessAdvice = 0;  // AccessAdvice bits
    unsigned layoutAdvice = 0;  // LayoutAdvice bits
    unsigned charAdvice = 0;    // CharAdvice bits
    bool formAdvice = false;
    unsigned styleClassCounter = 0;
    bool inputStartedWithBom = false;
    // Set once the command line or a configuration file names the input encoding; until
    // then a document is read in the encoding it declares.
    bool inputEncodingGiven = false;
    FileTimes savedFileTimes;
    char* inputPublicId = nullptr;
    // The error file while diagnostics go to it: a temporary file that takes the named
    // file's place when it is closed, so that a failed or stopped run leaves the old one.
    TargetFile* errorFile = nullptr;
    // Every file read or written so far: the error file must be none of them, and a file
    // that was read is written back only when it is a regular file.
    std::vector<FileOfRun> filesOfRun;
};

Document* createDocument();
void releaseDocument(Document* doc);
// Lets go of the tree without freeing it node by node, for a process about to end, whose
// memory goes back to the system at once.
void forgetTree(Document& doc);
const char* releaseText();
std::FILE* openErrorFile(Document& doc, const char* path);
// Ends the error file, if there is one, and sends diagnostics to standard error again.
// With `close` the file takes its name's place; without it only a failed write ends it
// (the failure is then reported on standard error). False when the diagnostics did not
// reach the file.
bool finishErrorFile(Document& doc, bool close);

inline unsigned errorCount(const Document& doc) { return doc.errorCount; }
inline unsigned warningCount(const Document& doc) { return doc.warningCount; }
inline unsigned accessWarningCount(const Document& doc) { return doc.accessWarningCount; }
int currentStatus(const Document& doc);

int parseInputStream(Document& doc, InputStream& input);
int parseDocumentFile(Document& doc, const char* path);
int parseStandardInput(Document& doc);
int repairTree(Document& doc);
int diagnoseDocument(Document& doc);
int writeOutputStream(Document& doc, OutputStream& output);
int writeDocumentFile(Document& doc, const char* path);
int writeStandardOutput(Document& doc);

// True when every parent, child and sibling link below the root agrees with its partner.
bool checkTreeIntegrity(const Document& doc);

}  // namespace vorl
