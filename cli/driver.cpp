#include "cli/driver.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/help.h"
#include "cli/words.h"
#include "lib/document/deep_stack.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/io/bytes.h"
#include "lib/io/char_class.h"
#include "lib/io/output_stream.h"
#include "lib/io/std_streams.h"
#include "lib/io/target_file.h"
#include "lib/report/report.h"
#include "lib/report/summary.h"

namespace vorl {

namespace {

// The last document's tree dies with the process: freeing a large page's tree node by node
// is a share of its run for nothing. Sanitizer builds free it, so that leak checks stay exact.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFreeLastTree = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kFreeLastTree = true;
#else
constexpr bool kFreeLastTree = false;
#endif
#else
constexpr bool kFreeLastTree = false;
#endif

class Driver {
  public:
    Driver(int argc, char** argv) : argc_(argc), argv_(argv) {}
    int run();

  private:
    void message(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Returns how many arguments the option at `index` consumed, or -1 when the run ends now.
    int handleOption(int index);
    int findHelpOrVersion() const;
    bool applyWord(const WordRow& row, const char* value, int& consumed);
    void applyLetters(const char* letters);
    void recheckErrorFile();
    void installErrorFile(const char* name);
    void setIndentAuto();
    void processDocument(const char* path);
    void runPipeline(const char* path);
    std::FILE* messageStream() const;
    int finishRun(int status);

    int argc_;
    char** argv_;
    Document* doc_ = nullptr;
    std::string lastErrorFile_;
    bool haveLastErrorFile_ = false;
    unsigned long long totalErrors_ = 0;
    unsigned long long totalWarnings_ = 0;
    bool endNow_ = false;
    int optionIndex_ = 0;  // the argument of the option being applied
};

bool equalsIgnoreCase(const char* a, const char* b) { return compareStringsIgnoreCase(a, b) == 0; }

// The value of wrap and access: an unsigned decimal number, like scanf's %u.
bool readUnsigned(const char* text, std::uint64_t& value) {
    const char* p = text;
    while (isWhite(static_cast<unsigned char>(*p))) ++p;
    if (*p == '+') ++p;
    if (!isDigit(static_cast<unsigned char>(*p))) return false;
    std::uint64_t v = 0;
    for (; isDigit(static_cast<unsigned char>(*p)); ++p) {
        v = v * 10 + static_cast<unsigned>(*p - '0');
        if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
    }
    value = v;
    return true;
}

void Driver::message(const char* format, ...) {
    // Reports may still sit in the diagnostic stream's buffer; keep the order of lines.
    if (doc_->diagnosticOutput != nullptr) flushOutputStream(*doc_->diagnosticOutput);
    flushHeldOutput();
    std::va_list args;
    va_start(args, format);
    std::FILE* stream = messageStream();
    std::vfprintf(stream, format, args);
    va_end(args);
    std::fflush(stream);
}

// The driver's messages go where the diagnostics go: standard error, or the error file
// while one is being written.
std::FILE* Driver::messageStream() const {
    std::FILE* file = doc_->diagnosticOutput != nullptr ? fileOfSink(doc_->diagnosticOutput->sink) : nullptr;
    return file != nullptr ? file : stderr;
}

void Driver::installErrorFile(const char* name) {
    lastErrorFile_ = name;
    haveLastErrorFile_ = true;
    openErrorFile(*doc_, name);
}

void Driver::recheckErrorFile() {
    const char* name = optionText(*doc_, OptionId::ErrorFile);
    if (name == nullptr || *name == '\0') return;
    if (haveLastErrorFile_ && equalsIgnoreCase(name, lastErrorFile_.c_str())) return;
    std::string copy = name;  // opening the file may report, and reports read the options
    installErrorFile(copy.c_str());
}

void Driver::setIndentAuto() {
    storeOptionInt(*doc_, OptionId::Indent, AutoBool::Auto);
    if (optionInt(*doc_, OptionId::IndentSpaces) == 0) restoreOptionDefault(*doc_, OptionId::IndentSpaces);
}

bool Driver::applyWord(const WordRow& row, const char* value, int& consumed) {
    Document& doc = *doc_;
    consumed = 1;
    if (row.takesValue && value == nullptr) return true;  // nothing to take: the word does nothing
    switch (row.action) {
        case Word::Xml: storeOptionInt(doc, OptionId::InputXml, 1); break;
        case Word::AsXhtml: storeOptionInt(doc, OptionId::OutputXhtml, 1); break;
        case Word::AsHtml: storeOptionInt(doc, OptionId::OutputHtml, 1); break;
        case Word::Indent: setIndentAuto(); break;
        case Word::Omit: storeOptionInt(doc, OptionId::HideEndtags, 1); break;
        case Word::Upper: storeOptionInt(doc, OptionId::UppercaseTags, 1); break;
        case Word::Clean: storeOptionInt(doc, OptionId::Clean, 1); break;
        case Word::Bare: storeOptionInt(doc, OptionId::Bare, 1); break;
        case Word::Encoding: break;  // handled by the caller, which knows the word as typed
        case Word::Numeric: storeOptionInt(doc, OptionId::NumericEntities, 1); break;
        case Word::Modify: storeOptionInt(doc, OptionId::WriteBack, 1); break;
        case Word::Errors: storeOptionInt(doc, OptionId::Markup, 0); break;
        case Word::Quiet: storeOptionInt(doc, OptionId::Quiet, 1); break;
        // The listings end the run at once.
        case Word::Help:
            printUsage(doc, argv_[0]);
            endNow_ = true;
            break;
        case Word::XmlHelp:
            printXmlHelp(doc);
            endNow_ = true;
            break;
        case Word::HelpConfig:
            printConfigHelp(doc);
            endNow_ = true;
            break;
        case Word::XmlConfig:
            printXmlConfig(doc);
            endNow_ = true;
            break;
        case Word::ShowConfig:
            printCurrentConfig(doc);
            endNow_ = true;
            break;
        case Word::Version:
            printOut("HTML Vorl for %s released on %s\n", "Windows", releaseText());
            // The release text is the same for every build; the double-hyphen form also
            // names the version, so that builds can be told apart.
            if (optionIndex_ > 0 && argv_[optionIndex_][1] == '-') printOut("vorl %s\n", VORL_VERSION);
            endNow_ = true;
            break;
        case Word::Config:
            consumed = 2;
            loadConfigFile(doc, value);
            recheckErrorFile();
            break;
        case Word::Language:
            consumed = 2;
            setOptionFromText(doc, OptionId::Language, value);
            break;
        case Word::Output:
            consumed = 2;
            // A file name as the shell passed it: quotes, blanks and tabs are part of it.
            storeOptionText(doc, OptionId::OutputFile, value);
            break;
        case Word::ErrorFile:
            consumed = 2;
            installErrorFile(value);
            break;
        case Word::Wrap: {
            std::uint64_t number = 0;
            bool isNumber = readUnsigned(value, number);
            storeOptionInt(doc, OptionId::Wrap, isNumber ? number : 0);
            consumed = isNumber ? 2 : 1;
            break;
        }
    }
    return true;
}

void Driver::applyLetters(const char* letters) {
    for (const char* p = letters; *p != '\0'; ++p) {
        switch (*p) {
            case 'b': storeOptionInt(*doc_, OptionId::Bare, 1); break;
            case 'c': storeOptionInt(*doc_, OptionId::Clean, 1); break;
            case 'e': storeOptionInt(*doc_, OptionId::Markup, 0); break;
            case 'i': setIndentAuto(); break;
            case 'm': storeOptionInt(*doc_, OptionId::WriteBack, 1); break;
            case 'n': storeOptionInt(*doc_, OptionId::NumericEntities, 1); break;
            case 'q': storeOptionInt(*doc_, OptionId::Quiet, 1); break;
            case 'u': storeOptionInt(*doc_, OptionId::UppercaseTags, 1); break;
            default: message("HTML Vorl: unknown option: %c\n", *p); break;
        }
    }
}

int Driver::handleOption(int index) {
    // Listings and the version line go straight to standard output, after any diagnostic
    // written so far.
    flushHeldOutput();
    const char* arg = argv_[index];
    if (arg[1] == '\0') return 1;  // a lone "-" is skipped
    optionIndex_ = index;
    // "--help" is what most people type first; it is -help, not the long form of an option.
    const char* word = equalsIgnoreCase(arg, "--help") ? "help" : arg + 1;
    const char* value = index + 1 < argc_ ? argv_[index + 1] : nullptr;

    for (const WordRow& row : kWords) {
        bool match = row.action == Word::Help && word[0] == '?' ? true : equalsIgnoreCase(word, row.word);
        if (!match) continue;
        int consumed = 1;
        if (row.action == Word::Encoding) {
            setEncodingByName(*doc_, word);
        } else {
            applyWord(row, value, consumed);
        }
        return endNow_ ? -1 : consumed;
    }

    if (arg[0] == '-' && arg[1] == '-') {
        if (setOptionByName(*doc_, arg + 2, value) != 0) {
            recheckErrorFile();
            return value != nullptr ? 2 : 1;
        }
        return 1;
    }

    if (equalsIgnoreCase(word, "access")) {
        if (value == nullptr) return 1;
        std::uint64_t number = 0;
        bool isNumber = readUnsigned(value, number);
        storeOptionInt(*doc_, OptionId::AccessibilityCheck, isNumber ? number : 0);
        return isNumber ? 2 : 1;
    }

    applyLetters(word);
    return 1;
}

void Driver::processDocument(const char* path) {
    runPipeline(path);
    // Each document's diagnostics reach their file or terminal when it is done.
    flushHeldOutput();
}

void Driver::runPipeline(const char* path) {
    Document& doc = *doc_;
    int status;
    if (path != nullptr) {
        if (getOptionBool(doc, OptionId::GnuEmacs)) setOptionFromText(doc, OptionId::GnuEmacsFile, path);
        status = parseDocumentFile(doc, path);
    } else {
        status = parseStandardInput(doc);
    }
    if (status >= 0) status = repairTree(doc);
    if (status >= 0) status = diagnoseDocument(doc);

    if (status >= 0 && (status <= 1 || getOptionBool(doc, OptionId::ForceOutput)) &&
        getOptionBool(doc, OptionId::Markup)) {
        const char* outputFile = optionText(doc, OptionId::OutputFile);
        if (getOptionBool(doc, OptionId::WriteBack) && path != nullptr) {
            writeDocumentFile(doc, path);
        } else if (outputFile != nullptr && *outputFile != '\0') {
            std::string target = outputFile;
            writeDocumentFile(doc, target.c_str());
        } else {
            writeStandardOutput(doc);
        }
    }
    // An error file that failed to take this document's diagnostics fails the document.
    finishErrorFile(doc, false);
    // A skipped save leaves the document's own option changes in force; they must not reach
    // the next document.
    if (doc.optionSnapshotPending) restoreOptionValues(doc);
    totalErrors_ += doc.errorCount;
    totalWarnings_ += doc.warningCount;
}

// The error file takes its name's place and standard output is flushed: a run whose
// output did not all arrive fails, whatever else went well.
int Driver::finishRun(int status) {
    if (!finishErrorFile(*doc_, true)) status = 2;
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        int error = firstStandardOutputError();
        if (error == 0) error = errno != 0 ? errno : EIO;
        std::clearerr(stdout);
        reportFileFailure(*doc_, "Can't write to standard output: %s", failureReason(error));
        flushHeldOutput();
        status = 2;
    }
    if (!kFreeLastTree) forgetTree(*doc_);
    releaseDocument(doc_);
    return status;
}

// The index of a "--help" or "--version" anywhere among the arguments, or 0. Only the value
// of a word that takes one (a file name given to -o, say) is not looked at.
int Driver::findHelpOrVersion() const {
    for (int index = 1; index < argc_; ++index) {
        const char* arg = argv_[index];
        if (arg[0] != '-') continue;
        if (equalsIgnoreCase(arg, "--help") || equalsIgnoreCase(arg, "--version")) return index;
        const char* word = arg + 1;
        if (equalsIgnoreCase(word, "access")) {
            ++index;
            continue;
        }
        for (const WordRow& row : kWords) {
            if (equalsIgnoreCase(word, row.word)) {
                if (row.takesValue) ++index;
                break;
            }
        }
    }
    return 0;
}

int Driver::run() {
    doc_ = createDocument();
    // They answer at once: no configuration is read, no document processed, standard input
    // never touched.
    if (const int index = findHelpOrVersion(); index != 0) {
        handleOption(index);
        return finishRun(0);
    }
    if (const char* path = std::getenv("HTML_VORL")) {
        int result = loadConfigFile(*doc_, path);
        if (result != 0) message("Loading config file \"%s\" failed, err = %d\n", path, result);
    }

    int index = 1;
    for (;;) {
        if (index < argc_ && argv_[index][0] == '-') {
            int consumed = handleOption(index);
            if (consumed < 0) {
                // Listings and the version line end the run: no advice, no further documents.
                return finishRun(0);
            }
            index += consumed;
            continue;
        }
        if (index < argc_) {
            processDocument(argv_[index]);
            ++index;
            if (index >= argc_) break;
            continue;
        }
        processDocument(nullptr);
        break;
    }

    const bool quiet = getOptionBool(*doc_, OptionId::Quiet);
    if (totalErrors_ + totalWarnings_ > 0 && !quiet) printAdvice(*doc_);
    if (!quiet) printGeneralInfo(*doc_);
    return finishRun(totalErrors_ > 0 ? 2 : (totalWarnings_ > 0 ? 1 : 0));
}

}  // namespace

int runDriver(int argc, char** argv) {
    openClosedStandardStreams();
    // Past a file size limit a write fails like one on a full disk, instead of the signal
    // ending the program with a temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    // The builders and tree passes recurse once per nesting level, so the whole run goes on
    // one thread with a deep stack, which holds any depth a document can reach. One thread
    // for all documents, not one each: a new thread may start on another core, and the
    // caches would be cold for every document.
    int status = 0;
    runWithDeepStack([&] { status = Driver(argc, argv).run(); });
    return status;
}

}  // namespace vorl
