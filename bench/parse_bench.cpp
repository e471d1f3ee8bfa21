// The whole parse stage over documents that nest deep or repeat one repair many times,
// at 10k, 100k and 1M units each: the time per unit should stay flat as the size grows
// (wall time, since the parse runs on a thread of its own; the Complexity lines fit the
// growth to N, and a small RMS says it is linear).
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "lib/document/deep_stack.h"
#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/io/bytes.h"
#include "lib/io/input_stream.h"
#include "lib/io/output_stream.h"

namespace vorl {
namespace {

std::string repeat(std::string_view unit, std::size_t count, std::string_view tail) {
    std::string out;
    out.reserve(unit.size() * count + tail.size());
    for (std::size_t i = 0; i < count; ++i) out += unit;
    out += tail;
    return out;
}

// Parses `text` once per iteration on the deep stack; diagnostics are counted, not shown.
void parseRepeatedly(benchmark::State& state, const std::string& text) {
    Document* doc = createDocument();
    ByteBuffer diagnostics;
    initByteBuffer(diagnostics);
    doc->diagnosticOutput = newBufferOutputStream(diagnostics, CharEncoding::Ascii, NewlineLf);
    storeOptionInt(*doc, OptionId::ShowWarnings, 0);
    storeOptionInt(*doc, OptionId::ShowErrors, 0);
    for (auto _ : state) {
        ByteBuffer bytes;
        initByteBufferOver(bytes, text.data(), static_cast<std::uint32_t>(text.size()));
        InputStream* input = newBufferInputStream(*doc, bytes, CharEncoding::Utf8);
        runWithDeepStack([&] { benchmark::DoNotOptimize(parseInputStream(*doc, *input)); });
        releaseInputStreamAndSource(input, false);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    releaseDocument(doc);
    releaseByteBuffer(diagnostics);
}

void BM_NestedDivs(benchmark::State& state) {
    parseRepeatedly(state, repeat("<div>", static_cast<std::size_t>(state.range(0)), "x"));
}

void BM_NestedBs(benchmark::State& state) {
    parseRepeatedly(state, repeat("<b>", static_cast<std::size_t>(state.range(0)), "x"));
}

// Every font is remembered and re-opened inside the div: the inline stack at full depth.
void BM_NestedFontsReopened(benchmark::State& state) {
    parseRepeatedly(state, repeat("<font>", static_cast<std::size_t>(state.range(0)), "x<div>y"));
}

void BM_MisnestedPairs(benchmark::State& state) {
    parseRepeatedly(state, repeat("<b><i>x</b>y</i>", static_cast<std::size_t>(state.range(0)), ""));
}

void BM_NestedTables(benchmark::State& state) {
    parseRepeatedly(state, repeat("<table><tr><td>", static_cast<std::size_t>(state.range(0)), "x"));
}

// An ordinary page body, repeated: paragraphs, inline markup, lists and a small table.
void BM_FlatContent(benchmark::State& state) {
    parseRepeatedly(state, repeat("<p>Some <b>bold</b> and <i>italic</i> text, <a href=\"#x\">a link</a>.\n"
                                  "<ul><li>one<li>two</ul><table summary=s><tr><td>a<td>b</table>\n",
                                  static_cast<std::size_t>(state.range(0)), ""));
}

#define VORL_GROWTH(bench) \
    BENCHMARK(bench)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity(benchmark::oN)

VORL_GROWTH(BM_NestedDivs);
VORL_GROWTH(BM_NestedBs);
VORL_GROWTH(BM_NestedFontsReopened);
VORL_GROWTH(BM_MisnestedPairs);
VORL_GROWTH(BM_NestedTables);
VORL_GROWTH(BM_FlatContent);

}  // namespace
}  // namespace vorl
