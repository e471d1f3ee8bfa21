// Feeds arbitrary bytes through the whole pipeline in memory: parse, repair, diagnose and
// save. The first two bytes choose the options, so one corpus covers many configurations.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/io/bytes.h"
#include "lib/io/input_stream.h"
#include "lib/io/output_stream.h"

namespace {

// Spreads the bits of two bytes over the options, and some bits serve twice. Indent takes the top
// five bits of a modulo 3, which overlap Clean, Word2000 and UppercaseTags: a = 40 gives Indent 5
// % 3 = 2 and also Clean 1. Bit 4 of b likewise feeds both AccessibilityCheck and the encoding.
void chooseOptions(vorl::Document& doc, std::uint8_t a, std::uint8_t b) {
    using vorl::OptionId;
    vorl::storeOptionInt(doc, OptionId::InputXml, a & 1);
    vorl::storeOptionInt(doc, OptionId::OutputXhtml, (a >> 1) & 1);
    vorl::storeOptionInt(doc, OptionId::OutputXml, (a >> 2) & 1);
    vorl::storeOptionInt(doc, OptionId::Indent, (a >> 3) % 3);
    vorl::storeOptionInt(doc, OptionId::Clean, (a >> 5) & 1);
    vorl::storeOptionInt(doc, OptionId::Word2000, (a >> 6) & 1);
    vorl::storeOptionInt(doc, OptionId::UppercaseTags, (a >> 7) & 1);
    static const std::uint64_t kWraps[] = {0, 1, 20, 68};
    vorl::storeOptionInt(doc, OptionId::Wrap, kWraps[b & 3]);
    // Fixed to 1 so that input with errors still produces markup and exercises the printers.
    vorl::storeOptionInt(doc, OptionId::ForceOutput, 1);
    vorl::storeOptionInt(doc, OptionId::ShowBodyOnly, (b >> 2) & 1);
    vorl::storeOptionInt(doc, OptionId::AccessibilityCheck, (b >> 3) & 3);
    // The modulo keeps the number below kEncodingCount, so the cast yields a listed encoding;
    // input and output share it.
    const auto encoding = static_cast<vorl::CharEncoding>((b >> 4) % vorl::kEncodingCount);
    vorl::storeOptionInt(doc, OptionId::InputEncoding, static_cast<std::uint64_t>(encoding));
    vorl::storeOptionInt(doc, OptionId::OutputEncoding, static_cast<std::uint64_t>(encoding));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // Opened once and shared by all inputs in the process, which is why the streams laid over it
    // set keepFileOpen.
    static std::FILE* sink = std::fopen("/dev/null", "wb");
    vorl::Document* doc = vorl::createDocument();
    doc->diagnosticOutput = vorl::newFileOutputStream(sink, vorl::CharEncoding::Utf8, 0);
    doc->diagnosticOutput->keepFileOpen = true;
    chooseOptions(*doc, data[0], data[1]);

    vorl::ByteBuffer bytes;
    // The size check above keeps this subtraction from wrapping; an input of exactly two bytes
    // runs as an empty document.
    vorl::initByteBufferOver(bytes, data + 2, static_cast<std::uint32_t>(size - 2));
    // Reads the encoding back from the document, so chooseOptions has to run first.
    vorl::InputStream* input = vorl::newBufferInputStream(
        *doc, bytes, static_cast<vorl::CharEncoding>(vorl::optionInt(*doc, vorl::OptionId::InputEncoding)));
    int status = vorl::parseInputStream(*doc, *input);
    vorl::releaseInputStreamAndSource(input, false);
    // A negative status skips the remaining stages, but the document is still released at the end.
    if (status >= 0) status = vorl::repairTree(*doc);
    if (status >= 0) status = vorl::diagnoseDocument(*doc);
    if (status >= 0) {
        vorl::OutputStream* output = vorl::newFileOutputStream(sink, vorl::CharEncoding::Utf8, 0);
        output->keepFileOpen = true;
        vorl::writeOutputStream(*doc, *output);
        vorl::releaseOutputStream(output);
    }
    vorl::releaseDocument(doc);
    return 0;
}
