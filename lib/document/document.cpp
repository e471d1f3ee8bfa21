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
#include "lib/io/input_stream.h"
#include "lib/io/output_block.h"
#include "lib/io/output_stream.h"
#include "lib/parse/parser.h"
#include "lib/parse/xml_builder.h"
#include "lib/print/line_buffer.h"
#include "lib/print/tree_printer.h"
#include "lib/print/xml_printer.h"
#include "lib/report/report.h"
#include "lib/report/summary.h"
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

// Where the bytes of a file written back or to an output file really go: a link is
// followed so that the link itself survives the replacement.
std::string resolveTarget(const char* path) {
    char resolved[PATH_MAX];
    struct stat st;
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode) && realpath(path, resolved) != nullptr) return resolved;
    return path;
}

// Writes the document into a temporary file beside the target and renames it over the
// target only once everything is written, so an interrupted or failed run never leaves
// the user's file half-written. Targets that are not regular files (a terminal, a pipe,
// /dev/null) are written directly.
struct SafeOutputFile {
    std::string target;
    std::string temporary;
    std::FILE* file = nullptr;
    bool direct = false;
    mode_t mode = 0666;
    bool keepMode = false;

    bool open(const char* path) {
        target = resolveTarget(path);
        struct stat st;
        bool exists = ::stat(target.c_str(), &st) == 0;
        if (exists && !S_ISREG(st.st_mode)) {
            if (S_ISDIR(st.st_mode)) return false;
            direct = true;
            file = std::fopen(target.c_str(), "wb");
            return file != nullptr;
        }
        if (exists) {
            mode = st.st_mode & 07777;
            keepMode = true;
        }
        temporary = target + ".vorl-XXXXXX";
        std::vector<char> name(temporary.begin(), temporary.end());
        name.push_back('\0');
        int fd = mkstemp(name.data());
        if (fd < 0) {
            // No room for a temporary beside the target (a read-only folder holding a
            // writable file): fall back to writing the target itself.
            direct = true;
            file = std::fopen(target.c_str(), "wb");
            return file != nullptr;
        }
        temporary.assign(name.data());
        if (keepMode) {
            fchmod(fd, mode);
        } else {
            mode_t mask = umask(0);
            umask(mask);
            fchmod(fd, 0666 & ~mask);
        }
        file = fdopen(fd, "wb");
        if (file == nullptr) {
            ::close(fd);
            ::unlink(temporary.c_str());
            return false;
        }
        return true;
    }

    // Closes the file; returns false (and leaves the target untouched) if anything failed.
    bool commit(std::FILE* stillOpen) {
        bool ok = true;
        if (stillOpen != nullptr) ok = std::fclose(stillOpen) == 0;
        if (direct) return ok;
        if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) ok = false;
        if (!ok) ::unlink(temporary.c_str());
        return ok;
    }
};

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
    return doc;
}

void releaseDocument(Document* doc) {
    if (doc == nullptr) return;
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
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        reportFileOpenError(doc, path, ReportLevel::Error);
        return nullptr;
    }
    if (doc.diagnosticOutput != nullptr) flushOutputStream(*doc.diagnosticOutput);
    releaseOutputStream(doc.diagnosticOutput);
    doc.diagnosticOutput =
        newFileOutputStream(file, optionEncoding(doc, OptionId::OutputEncoding), optionNewline(doc));
    return file;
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

    Scanner* scanner = newScanner(doc);
    resetRoot(doc, scanner->line, scanner->column);

    doc.inputStartedWithBom = false;
    int announced = readBom(input);
    if (announced != -1) {
        doc.inputStartedWithBom = true;
        input.encoding = static_cast<CharEncoding>(announced);
        storeOptionInt(doc, OptionId::InputEncoding, static_cast<std::uint64_t>(announced));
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
    if (getOptionBool(doc, OptionId::KeepTime) && statOk) {
        doc.savedFileTimes.access = st.st_atim;
        doc.savedFileTimes.modification = st.st_mtim;
    }
    InputStream* input = newFileInputStream(doc, file, optionEncoding(doc, OptionId::InputEncoding));
    int status = parseInputStream(doc, *input);
    releaseInputStreamAndSource(input, true);
    return status;
}

int parseStandardInput(Document& doc) {
    clearCounters(doc);
    InputStream* input = newFileInputStream(doc, stdin, optionEncoding(doc, OptionId::InputEncoding));
    int status = parseInputStream(doc, *input);
    releaseInputStreamAndSource(input, false);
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

    SafeOutputFile target;
    if (!target.open(path)) {
        reportFileOpenError(doc, path, ReportLevel::Error);
        return kStatusCantOpen;
    }
    OutputStream* output =
        newFileOutputStream(target.file, optionEncoding(doc, OptionId::OutputEncoding), optionNewline(doc));
    output->keepFileOpen = true;  // the file is closed below, where a failed write can still be caught
    int status = writeOutputStream(doc, *output);
    flushOutputStream(*output);
    releaseOutputStream(output);
    if (!target.commit(target.file)) {
        reportFileOpenError(doc, path, ReportLevel::Error);
        return kStatusCantOpen;
    }

    const FileTimes none{};
    if (std::memcmp(&doc.savedFileTimes, &none, sizeof none) != 0) {
        const struct timespec times[2] = {doc.savedFileTimes.access, doc.savedFileTimes.modification};
        utimensat(AT_FDCWD, target.target.c_str(), times, 0);
        doc.savedFileTimes = FileTimes{};
    }
    return status;
}

int writeStandardOutput(Document& doc) {
    OutputStream* output =
        newFileOutputStream(stdout, optionEncoding(doc, OptionId::OutputEncoding), optionNewline(doc));
    // Standard output serves every document of the run, so releasing this stream must not close it.
    output->keepFileOpen = true;
    if (doc.diagnosticOutput != nullptr) flushOutputStream(*doc.diagnosticOutput);
    flushHeldOutput();
    std::fflush(stderr);
    int status = writeOutputStream(doc, *output);
    flushOutputStream(*output);
    std::fflush(stdout);
    releaseOutputStream(output);
    return status;
}

}  // namespace vorl
