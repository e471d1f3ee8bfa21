// Cost of printing text through the pending line: a text run of N bytes wrapped at the
// default margin, with escapes and references for ascii output, and a wrappable attribute
// value of N bytes. Both must grow linearly with N. The output goes to a file stream over
// the null device, the kind of sink the save stage writes to.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/io/output_block.h"
#include "lib/io/output_stream.h"
#include "lib/print/line_buffer.h"
#include "lib/print/markup_printer.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"

namespace {

using namespace vorl;

std::string makeText(std::size_t size) {
    // Words of ordinary length with a markup character, an entity candidate and a
    // no-break space now and then.
    const std::string words[] = {"the ",        "quick ", "caf\xC3\xA9 ",         "a<b ",
                                 "fish&chips ", "over ",  "na\xC3\xAFve\xC2\xA0", "dog. "};
    std::string text;
    for (std::size_t i = 0; text.size() < size; ++i) text += words[i % std::size(words)];
    text.resize(size);
    return text;
}

struct Printing {
    Document* doc = createDocument();
    Node* node = nullptr;

    explicit Printing(const std::string& text, CharEncoding encoding) {
        Scanner* scanner = newScanner(*doc);
        storeOptionInt(*doc, OptionId::OutputEncoding, static_cast<std::uint64_t>(encoding));
        std::FILE* sink = std::fopen("/dev/null", "wb");
        if (sink == nullptr) std::abort();
        doc->printOutput = newFileOutputStream(sink, encoding, NewlineLf);
        node = newNode(nullptr);
        node->kind = NodeKind::Text;
        node->textStart = scanner->textLength;
        for (char c : text) addByteToText(*scanner, static_cast<unsigned char>(c));
        node->textEnd = scanner->textLength;
        appendChild(&doc->root, node);
    }
    ~Printing() {
        releaseOutputStream(doc->printOutput);  // closes the null device
        doc->printOutput = nullptr;
        releaseDocument(doc);
    }
};

void BM_PrintText(benchmark::State& state) {
    std::string text = makeText(static_cast<std::size_t>(state.range(0)));
    Printing printing(text, CharEncoding::Ascii);
    for (auto _ : state) {
        printText(*printing.doc, ModeNormal, 4, printing.node);
        flushLine(*printing.doc, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PrintText)->RangeMultiplier(8)->Range(1 << 10, 1 << 23)->Complexity(benchmark::oN);

void BM_PrintWrappedAttributeValue(benchmark::State& state) {
    std::string value = makeText(static_cast<std::size_t>(state.range(0)));
    Printing printing("", CharEncoding::Utf8);
    storeOptionInt(*printing.doc, OptionId::WrapAttributes, 1);
    for (auto _ : state) {
        addAscii(*printing.doc, "<img title");
        printAttrValue(*printing.doc, 4, value.c_str(), '"', true, false);
        flushLine(*printing.doc, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PrintWrappedAttributeValue)
    ->RangeMultiplier(8)
    ->Range(1 << 10, 1 << 23)
    ->Complexity(benchmark::oN);

// A line that may not break (a suspended margin) grows to the whole input.
void BM_PrintUnbrokenLine(benchmark::State& state) {
    std::string text = makeText(static_cast<std::size_t>(state.range(0)));
    Printing printing(text, CharEncoding::Utf8);
    for (auto _ : state) {
        std::uint64_t saved = suspendWrapping(*printing.doc);
        printText(*printing.doc, ModeNoWrap, 0, printing.node);
        restoreWrapping(*printing.doc, saved);
        flushLine(*printing.doc, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PrintUnbrokenLine)->RangeMultiplier(8)->Range(1 << 10, 1 << 23)->Complexity(benchmark::oN);

// The encoding of finished lines, as a wrap or flush hands them over: an indentation,
// some seventy characters of ASCII markup, a line end; N bytes in all, to a file stream
// over the null device.
void BM_WriteLines(benchmark::State& state) {
    std::string text = makeText(static_cast<std::size_t>(state.range(0)));
    std::vector<Char> chars;
    for (unsigned char c : text) chars.push_back(c < 0x80 ? c : '?');
    constexpr std::size_t kLine = 70;
    std::FILE* sink = std::fopen("/dev/null", "wb");
    if (sink == nullptr) std::abort();
    OutputStream* output = newFileOutputStream(sink, CharEncoding::Ascii, NewlineCrlf);
    for (auto _ : state) {
        for (std::size_t at = 0; at < chars.size(); at += kLine) {
            OutputBlock line(*output);
            line.writeSpaces(4);
            line.write(chars.data() + at, static_cast<std::uint32_t>(std::min(kLine, chars.size() - at)));
            line.write('\n');
        }
        benchmark::ClobberMemory();
    }
    releaseOutputStream(output);  // closes the null device
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_WriteLines)->Arg(1 << 16)->Arg(1 << 23);

}  // namespace
