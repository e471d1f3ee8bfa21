// The library call: the driver's run of one document, with the document, the markup and
// the diagnostics in memory instead of on files and standard streams.
#include <cerrno>
#include <cstdint>
#include <string>

#include "include/vorl/vorl.h"
#include "lib/document/deep_stack.h"
#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/io/bytes.h"
#include "lib/io/input_stream.h"
#include "lib/io/output_stream.h"
#include "lib/io/target_file.h"
#include "lib/report/report.h"
#include "lib/report/summary.h"
#include "lib/scan/record_pool.h"

namespace vorl {

namespace {

void appendToString(void* state, int byte) {
    static_cast<std::string*>(state)->push_back(static_cast<char>(byte));
}

// A stream whose bytes go to the end of `text`.
OutputStream* newStringOutputStream(std::string& text, CharEncoding encoding, int newline) {
    ByteBuffer unused;
    OutputStream* stream = newBufferOutputStream(unused, encoding, newline);
    stream->sink = ByteSink{&text, appendToString};
    return stream;
}

CharEncoding encodingOption(const Document& doc, OptionId id) {
    return static_cast<CharEncoding>(optionInt(doc, id));
}
int newlineOption(const Document& doc) { return static_cast<int>(optionInt(doc, OptionId::Newline)); }

// As the driver processes one document that it read from standard input and would write to
// standard output, followed by the end of its run.
void run(Document& doc, std::string_view input,
         const std::vector<std::pair<std::string, std::string>>& options, Result& result) {
    bool refused = false;
    for (const auto& [name, value] : options)
        if (setOptionByName(doc, name.c_str(), value.c_str()) == 0) refused = true;
    if (refused) {
        result.status = kStatusErrors;
        return;
    }
    // The buffer stream counts its bytes in 32 bits.
    if (input.size() >= UINT32_MAX) {
        reportFileFailure(doc, "Can't read the document: %s", failureReason(EFBIG));
        result.status = kStatusErrors;
        return;
    }

    ByteBuffer bytes;
    initByteBufferOver(bytes, input.data(), static_cast<std::uint32_t>(input.size()));
    InputStream* stream = newBufferInputStream(doc, bytes, encodingOption(doc, OptionId::InputEncoding));
    int status = parseInputStream(doc, *stream);
    releaseInputStreamAndSource(stream, false);
    if (status >= 0) status = repairTree(doc);
    if (status >= 0) status = diagnoseDocument(doc);
    if (status >= 0 && (status <= 1 || getOptionBool(doc, OptionId::ForceOutput)) &&
        getOptionBool(doc, OptionId::Markup)) {
        OutputStream* output = newStringOutputStream(
            result.output, encodingOption(doc, OptionId::OutputEncoding), newlineOption(doc));
        writeOutputStream(doc, *output);
        releaseOutputStream(output);
    }
    if (doc.optionSnapshotPending) restoreOptionValues(doc);

    const bool quiet = getOptionBool(doc, OptionId::Quiet);
    if (doc.errorCount + doc.warningCount > 0 && !quiet) printAdvice(doc);
    if (!quiet) printGeneralInfo(doc);
    result.status =
        doc.errorCount > 0 ? kStatusErrors : (doc.warningCount > 0 ? kStatusWarnings : kStatusClean);
}

}  // namespace

Result processDocument(std::string_view input,
                       const std::vector<std::pair<std::string, std::string>>& options) {
    Result result;
    // The builders recurse once per nesting level: the work gets a deep stack of its own.
    runWithDeepStack([&] {
        // The document's nodes are made and freed on this thread alone.
        const ThreadRecordPools pools;
        Document* doc = createDocument();
        // Diagnostics as the program writes them on standard error.
        const OutputStream* standardError = doc->diagnosticOutput;
        doc->diagnosticOutput =
            newStringOutputStream(result.diagnostics, standardError->encoding, standardError->newline);
        run(*doc, input, options, result);
        releaseDocument(doc);
    });
    return result;
}

}  // namespace vorl
