#include "lib/document/document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/access/access.h"
#include "lib/clean/passes.h"
#include "lib/document/memory.h"
#include "lib/io/declared_charset.h"
#include "lib/io/input_stream.h"
#include "lib/io/output_block.h"
#include "lib/io/output_stream.h"
#include "lib/io/std_streams.h"
#include "lib/io/target_file.h"
#include "lib/parse/parser.h"
#include "lib/parse/xml_builder.h"
#include "lib/print/line_buffer.h"
#include "lib/print/tree_printer.h"
#include "lib/print/xml_printer.h"
#include "lib/report/report.h"
#include "lib/report/summary.h"
#include "lib/scan/doctype.h"
#include "lib/scan/scanner.h"

namespace vorl {

namespace {

void resetRoot(Document& doc, int line, int column) {
    doc.root = Node{};
    doc.root.kind = NodeKind::Root;
    doc.root.line = line;
    doc.root.column = column;
}

void discardTree(Document& doc) {
    if (doc.root.firstChild != nullptr) freeNode(doc, doc.root.firstChild);
    resetRoot(doc, 1, 1);
}

void clearCounters(Document& doc) {
    doc.errorCount = 0;
    doc.warningCount = 0;
    doc.accessWarningCount = 0;
}

CharEncoding optionEncoding(const Document& doc, OptionId id) {
    return static_cast<CharEncoding>(optionInt(doc, id));
}

int optionNewline(const Document& doc) { return static_cast<int>(optionInt(doc, OptionId::Newline)); }

void panicIfTreeBroken(const Document& doc) {
    if (!checkTreeIntegrity(doc)) fatalStop("\nPanic - tree has lost its integrity\n");
}

// --- Files of the run ----------------------------------------------------------------

void noteFileOfRun(Document& doc, const struct stat& st, bool input) {
    for (const FileOfRun& seen : doc.filesOfRun)
        if (seen.device == st.st_dev && seen.inode == st.st_ino && seen.input == input) return;
    doc.filesOfRun.push_back(FileOfRun{st.st_dev, st.st_ino, input});
}

bool isFileOfRun(const Document& doc, const struct stat& st, bool inputsOnly) {
    for (const FileOfRun& seen : doc.filesOfRun)
        if (seen.device == st.st_dev && seen.inode == st.st_ino && (seen.input || !inputsOnly)) return true;
    return false;
}

bool pathIsFileOfRun(const Document& doc, const char* path, bool inputsOnly) {
    struct stat st;
    return ::stat(path, &st) == 0 && isFileOfRun(doc, st, inputsOnly);
}

// --- Reporting what went wrong with a file ----------------------------------------------

void reportTargetFailure(Document& doc, const TargetFile& target) {
    const char* path = target.path.c_str();
    const char* reason = failureReason(target.error);
    switch (target.failure) {
        case TargetFailure::None:
        case TargetFailure::CantOpen: reportFileFailure(doc, "Can't open \"%s\"\n", path); return;
        case TargetFailure::NoTemporary:
            reportFileFailure(doc, "Can't write \"%s\": no temporary file can be made in its folder: %s",
                              path, reason);
            return;
        case TargetFailure::CantWrite: reportFileFailure(doc, "Can't write \"%s\": %s", path, reason); return;
        case TargetFailure::CantReplace:
            reportFileFailure(doc, "Can't replace \"%s\": %s", path, reason);
            return;
    }
}

// The file behind a stream failed to take a byte: the new file is abandoned, whatever
// else went well.
void abandonAfterWriteError(TargetFile& target, int error) {
    abandonTargetFile(target);
    target.failure = TargetFailure::CantWrite;
    target.error = error;
}

// The diagnostics a refused error file holds go to standard error instead, so that they
// are not lost with it.
void copyToStandardError(TargetFile& target) {
    if (target.file == nullptr || std::fflush(target.file) != 0) return;
    int fd = fileno(target.file);
    char block[16 * 1024];
    for (off_t at = 0;;) {
        ssize_t got = pread(fd, block, sizeof block, at);
        if (got <= 0) break;
        std::fwrite(block, 1, static_cast<std::size_t>(got), stderr);
        at += got;
    }
    std::fflush(stderr);
}

Document* gFatalStopDocument = nullptr;

// A fatal stop still leaves the diagnostics so far in the error file.
void closeErrorFileAtFatalStop() {
    flushHeldOutput();
    if (gFatalStopDocument != nullptr) finishErrorFile(*gFatalStopDocument, true);
}

}  // namespace

Document* createDocument() {
    installOutOfMemoryHandler();
    auto* doc = new Document();
    resetRoot(*doc, 1, 1);
    initTagState(*doc);
    initAttrState(*doc);
    initLineBuffer(*doc);
    restoreAllOptionDefaults(*doc);
    doc->diagnosticOutput = standardErrorStream();
    doc->reportInputProblem = reportInputProblem;
    return doc;
}

void forgetTree(Document& doc) { resetRoot(doc, 1, 1); }

void releaseDocument(Document* doc) {
    if (doc == nullptr) return;
    finishErrorFile(*doc, true);
    if (gFatalStopDocument == doc) gFatalStopDocument = nullptr;
    releaseOutputStream(doc->diagnosticOutput);
    doc->diagnosticOutput = nullptr;
    if (doc->scanner != nullptr) releaseScanner(*doc);
    discardTree(*doc);
    release(doc->inputPublicId);
    doc->inputPublicId = nullptr;
    restoreAllOptionDefaults(*doc);
    freeOptionSnapshot(*doc);
    freeLineBuffer(*doc);
    releaseAttrState(*doc);
    releaseTagState(*doc);
    delete doc;
}

const char* releaseText() { return "14 February 2006 (dovaraz4)"; }

std::FILE* openErrorFile(Document& doc, const char* path) {
    auto* target = new TargetFile;
    if (!openTargetFile(*target, path, false)) {
        reportTargetFailure(doc, *target);
        delete target;
        return nullptr;
    }
    if (target->existed && isFileOfRun(doc, target->original, false)) {
        abandonTargetFile(*target);
        delete target;
        reportFileFailure(doc, "Can't write diagnostics to \"%s\": it is an input or output of this run",
                          path);
        return nullptr;
    }
    // The previous error file is complete now and takes its name's place.
    if (doc.diagnosticOutput != nullptr) flushOutputStream(*doc.diagnosticOutput);
    finishErrorFile(doc, true);
    releaseOutputStream(doc.diagnosticOutput);
    doc.diagnosticOutput =
        newFileOutputStream(target->file, optionEncoding(doc, OptionId::OutputEncoding), optionNewline(doc));
    doc.diagnosticOutput->keepFileOpen = true;  // closed where a failure can still be caught
    doc.errorFile = target;
    if (gFatalStopDocument == nullptr) {
        gFatalStopDocument = &doc;
        addFatalStopHook(closeErrorFileAtFatalStop);
    }
    return target->file;
}

bool finishErrorFile(Document& doc, bool close) {
    TargetFile* target = doc.errorFile;
    if (target == nullptr) return true;
    OutputStream* stream = doc.diagnosticOutput;
    flushOutputStream(*stream);
    int error = outputStreamError(*stream);
    if (error == 0 && !close) return true;

    doc.errorFile = nullptr;
    releaseOutputStream(stream);
    doc.diagnosticOutput = standardErrorStream();
    bool ok = true;
    if (error != 0) {
        abandonAfterWriteError(*target, error);
        reportTargetFailure(doc, *target);
        ok = false;
    } else if (pathIsFileOfRun(doc, target->target.c_str(), false)) {
        // Written since it was chosen (-f X -o X): the file keeps what the run wrote there.
        copyToStandardError(*target);
        abandonTargetFile(*target);
        reportFileFailure(doc, "Can't write diagnostics to \"%s\": it is an input or output of this run",
                          target->path.c_str());
        ok = false;
    } else if (!commitTargetFile(*target, nullptr)) {
        reportTargetFailure(doc, *target);
        ok = false;
    }
    delete target;
    return ok;
}

int currentStatus(const Document& doc) {
    if (doc.errorCount > 0) return kStatusErrors;
    if (doc.warningCount > 0 || doc.accessWarningCount > 0) return kStatusWarnings;
    return kStatusClean;
}

bool checkTreeIntegrity(const Document& doc) {
    // One iterative pass over the sibling chains (documents may nest a million levels deep):
    // every node must point back at the parent and the previous sibling it was reached
    // from, and every chain must end at its parent's last child.
    const Node* root = &doc.root;
    const Node* parent = root;
    const Node* prev = nullptr;
    const Node* node = root->firstChild;
    for (;;) {
        while (node != nullptr) {
            if (node->parent != parent || node->prev != prev) return false;
            if (node->firstChild != nullptr) {
                parent = node;
                prev = nullptr;
                node = node->firstChild;
                continue;
            }
            if (node->lastChild != nullptr) return false;
            prev = node;
            node = node->next;
        }
        if (parent->lastChild != prev) return false;
        if (parent == root) return true;
        prev = parent;
        node = parent->next;
        parent = parent->parent;
    }
}

int parseInputStream(Document& doc, InputStream& input) {
    const bool xmlInput = getOptionBool(doc, OptionId::InputXml);
    doc.parseInput = &input;
    saveOptionValues(doc);

    if (doc.scanner != nullptr) releaseScanner(doc);
    clearAnchors(doc);
    discardTree(doc);
    release(doc.inputPublicId);
    doc.inputPublicId = nullptr;

    newScanner(doc);
    resetRoot(doc, doc.scanPosition.line, doc.scanPosition.column);
    doc.tagState.html5 = false;
    dropCustomTags(doc.tagState);
    if (!xmlInput && optionInt(doc, OptionId::Html5) == Yes) startHtml5(doc);

    doc.inputStartedWithBom = false;
    int announced = readBom(input);
    if (announced != -1) {
        doc.inputStartedWithBom = true;
        input.encoding = static_cast<CharEncoding>(announced);
        storeOptionInt(doc, OptionId::InputEncoding, static_cast<std::uint64_t>(announced));
    }
    // Without a mark or an encoding the user chose, the document is read in the one it
    // declares (a caller that opened the stream in another encoding than the option's
    // chose that one).
    const bool encodingChosen =
        doc.inputEncodingGiven || input.encoding != optionEncoding(doc, OptionId::InputEncoding);
    if (announced == -1 && !encodingChosen) {
        const int declared = sniffDeclaredEncoding(input);
        if (declared != -1 && declared != static_cast<int>(input.encoding)) {
            input.encoding = static_cast<CharEncoding>(declared);
            storeOptionInt(doc, OptionId::InputEncoding, static_cast<std::uint64_t>(declared));
        }
    }
    // A mismatch warning from the mark is shown but belongs to no document's count.
    clearCounters(doc);

    if (xmlInput) {
        buildXmlDocumentTree(doc);
    } else {
        buildDocumentTree(doc);
    }

    panicIfTreeBroken(doc);
    doc.parseInput = nullptr;
    return currentStatus(doc);
}

int parseDocumentFile(Document& doc, const char* path) {
    clearCounters(doc);
    doc.savedFileTimes = FileTimes{};
    std::FILE* file = std::fopen(path, "rb");
    struct stat st;
    bool statOk = file != nullptr && fstat(fileno(file), &st) == 0;
    if (file != nullptr && statOk && S_ISDIR(st.st_mode)) {
        std::fclose(file);
        file = nullptr;
    }
    if (file == nullptr) {
        reportFileOpenError(doc, path, ReportLevel::Error);
        return kStatusCantOpen;
    }
    if (statOk) noteFileOfRun(doc, st, true);
    if (getOptionBool(doc, OptionId::KeepTime) && statOk) {
        doc.savedFileTimes.access = st.st_atim;
        doc.savedFileTimes.modification = st.st_mtim;
    }
    InputStream* input = newFileInputStream(doc, file, optionEncoding(doc, OptionId::InputEncoding));
    int status = parseInputStream(doc, *input);
    // A read that failed halfway leaves a tree of part of the document, which must not be
    // written anywhere, least of all over the document itself.
    int readError = fileSourceError(input->source);
    if (readError == 0 && std::ferror(file)) readError = EIO;
    releaseInputStreamAndSource(input, true);
    if (readError != 0) {
        reportFileFailure(doc, "Can't read \"%s\": %s", path, failureReason(readError));
        return kStatusCantOpen;
    }
    return status;
}

int parseStandardInput(Document& doc) {
    clearCounters(doc);
    if (standardStreamWasClosed(0)) {
        reportFileFailure(doc, "Can't read standard input: %s", failureReason(EBADF));
        return kStatusCantOpen;
    }
    // A folder fails at its first read; said before anything is made of the empty input.
    struct stat st;
    if (fstat(0, &st) == 0 && S_ISDIR(st.st_mode)) {
        reportFileFailure(doc, "Can't read standard input: %s", failureReason(EISDIR));
        return kStatusCantOpen;
    }
    InputStream* input = newFileInputStream(doc, stdin, optionEncoding(doc, OptionId::InputEncoding));
    int status = parseInputStream(doc, *input);
    int readError = fileSourceError(input->source);
    if (readError == 0 && std::ferror(stdin)) readError = EIO;
    releaseInputStreamAndSource(input, false);
    if (readError != 0) {
        std::clearerr(stdin);
        reportFileFailure(doc, "Can't read standard input: %s", failureReason(readError));
        return kStatusCantOpen;
    }
    return status;
}

int repairTree(Document& doc) {
    if (getOptionBool(doc, OptionId::InputXml)) return currentStatus(doc);
    runRepairPasses(doc);
    return currentStatus(doc);
}

int diagnoseDocument(Document& doc) {
    if (getOptionBool(doc, OptionId::Markup) &&
        (doc.errorCount == 0 || getOptionBool(doc, OptionId::ForceOutput)))
        reportUncarriedScriptChars(doc);
    if (!getOptionBool(doc, OptionId::Quiet)) {
        reportDoctypeInfo(doc);
        printErrorSummary(doc);
    }
    if (doc.errorCount > 0 && !getOptionBool(doc, OptionId::ForceOutput)) printNeedsFixing(doc);
    if (optionInt(doc, OptionId::AccessibilityCheck) > 0) runAccessibilityChecks(doc);
    return currentStatus(doc);
}

int writeOutputStream(Document& doc, OutputStream& output) {
    const bool markup = getOptionBool(doc, OptionId::Markup);
    const bool forceOutput = getOptionBool(doc, OptionId::ForceOutput);
    const std::uint64_t outputBom = optionInt(doc, OptionId::OutputBom);

    runSavePasses(doc, readPassSettings(doc));

    if (markup && (doc.errorCount == 0 || forceOutput)) {
        if (outputBom == AutoBool::Yes || (outputBom == AutoBool::Auto && doc.inputStartedWithBom))
            writeBom(output);
        doc.printOutput = &output;
        {
            // Only the printer writes to the stream while the block is open.
            OutputBlock block(output);
            doc.printBlock = &block;
            if (getOptionBool(doc, OptionId::OutputXml) && !getOptionBool(doc, OptionId::OutputXhtml)) {
                printXmlTree(doc, ModeNormal, 0, &doc.root);
            } else if (getOptionBool(doc, OptionId::ShowBodyOnly)) {
                printBodyContent(doc);
            } else {
                printTree(doc, ModeNormal, 0, &doc.root);
            }
            flushLine(doc, 0);  // the output always ends with a line end
            doc.printBlock = nullptr;
        }
        doc.printOutput = nullptr;
    }
    restoreOptionValues(doc);
    return currentStatus(doc);
}

int writeDocumentFile(Document& doc, const char* path) {
    if (doc.errorCount > 0 && getOptionBool(doc, OptionId::WriteBack) &&
        !getOptionBool(doc, OptionId::ForceOutput))
        return currentStatus(doc);

    // A file this run has read has been read to its end; only a regular file can take new
    // bytes then (a pipe would wait for a reader for ever).
    TargetFile target;
    if (!openTargetFile(target, path, pathIsFileOfRun(doc, path, true))) {
        reportTargetFailure(doc, target);
        return kStatusCantOpen;
    }
    OutputStream* output =
        newFileOutputStream(target.file, optionEncoding(doc, OptionId::OutputEncoding), optionNewline(doc));
    output->keepFileOpen = true;  // the file is closed below, where a failed write can still be caught
    int status = writeOutputStream(doc, *output);
    flushOutputStream(*output);
    const int error = outputStreamError(*output);
    releaseOutputStream(output);

    const FileTimes none{};
    const bool keepTimes = std::memcmp(&doc.savedFileTimes, &none, sizeof none) != 0;
    const std::timespec times[2] = {doc.savedFileTimes.access, doc.savedFileTimes.modification};
    doc.savedFileTimes = FileTimes{};
    if (error != 0) abandonAfterWriteError(target, error);
    if (error != 0 || !commitTargetFile(target, keepTimes ? times : nullptr)) {
        reportTargetFailure(doc, target);
        return currentStatus(doc);
    }
    struct stat st;
    if (::stat(target.target.c_str(), &st) == 0) noteFileOfRun(doc, st, false);
    return status;
}

int writeStandardOutput(Document& doc) {
    if (standardStreamWasClosed(1)) {
        reportFileFailure(doc, "Can't write to standard output: %s", failureReason(EBADF));
        return currentStatus(doc);
    }
    OutputStream* output =
        newFileOutputStream(stdout, optionEncoding(doc, OptionId::OutputEncoding), optionNewline(doc));
    // Standard output serves every document of the run, so releasing this stream must not close it.
    output->keepFileOpen = true;
    if (doc.diagnosticOutput != nullptr) flushOutputStream(*doc.diagnosticOutput);
    flushHeldOutput();
    std::fflush(stderr);
    int status = writeOutputStream(doc, *output);
    flushOutputStream(*output);
    int error = outputStreamError(*output);
    releaseOutputStream(output);
    if (error != 0) {
        // Reported once here, not again when the run ends.
        std::clearerr(stdout);
        reportFileFailure(doc, "Can't write to standard output: %s", failureReason(error));
        return currentStatus(doc);
    }
    return status;
}

}  // namespace vorl
