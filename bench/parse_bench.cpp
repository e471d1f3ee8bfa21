// The whole parse stage over documents that nest deep or repeat one repair many times,
// at 10k, 100k and 1M units each: the time per unit should stay flat as the size grows
// (wall time, since the parse runs on a thread of its own; the Complexity lines fit the
// growth to N, and a small RMS says it is linear).
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

using TextOptions = std::vector<std::pair<OptionId, const char*>>;

// Parses `text` once per iteration on the deep stack; diagnostics are counted, not shown.
void parseRepeatedly(benchmark::State& state, const std::string& text, const TextOptions& options = {}) {
    Document* doc = createDocument();
    ByteBuffer diagnostics;
    initByteBuffer(diagnostics);
    doc->diagnosticOutput = newBufferOutputStream(diagnostics, CharEncoding::Ascii, NewlineLf);
    storeOptionInt(*doc, OptionId::ShowWarnings, 0);
    storeOptionInt(*doc, OptionId::ShowErrors, 0);
    for (const auto& [id, value] : options) setOptionFromText(*doc, id, value);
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

// Repairs that ask whether the element being built lies inside some element, repeated
// once per level at the bottom of a document nested as deep: N levels, then N repairs.
struct DeepRepair {
    const char* name;
    const char* before;    // once
    const char* nested;    // N times
    const char* middle;    // once
    const char* repeated;  // N times
    TextOptions options;
};

// clang-format off
const DeepRepair kDeepRepairs[] = {
    {"BM_DeepStrayInlineEndTagsInDivs", "", "<div>", "", "</b>", {}},
    {"BM_DeepStrayBodyTagsInDivs", "", "<div>", "", "<body>", {}},
    {"BM_DeepStrayEndTagsInPre", "", "<div>", "<pre>", "</b>", {}},
    {"BM_DeepParagraphBelowSpans", "", "<span>", "x<p>", "", {}},
    {"BM_DeepStrayParagraphEndsInSpans", "", "<span>", "", "</p>", {}},
    {"BM_DeepAnchorsInSpans", "", "<span>", "", "<a>x</a>", {}},
    {"BM_DeepStrayBlockEndsInSpans", "", "<span>", "", "</div>", {}},
    {"BM_DeepEdgeSpacesAfterPre", "<pre>x</pre>", "<div> x ", "", "</div>", {}},
    {"BM_DeepStrayEndTagsInTable", "", "<div>", "<table><tr>", "</head>", {}},
    {"BM_DeepStrayEndTagsInSelect", "", "<div>x", "<select>", "</head>", {}},
    {"BM_DeepStrayEndTagsInList", "", "<div>", "<ul>", "</table>", {}},
    {"BM_DeepXmlDeclarations", "", "<div>", "", "<?xml version=\"1.0\"?>", {}},
    {"BM_DeepFontsSwappingWithAnchors", "", "<div>", "", "<font><a href=x>y</a></font></b>", {}},
    {"BM_DeepHeaderCellsAroundForms", "", "<div>", "", "<table><tr><form><th>x</table></b>", {}},
    {"BM_DeepStrayEndTagsInDeclaredBlocks", "", "<foo>", "", "</b>", {{OptionId::NewBlocklevelTags, "foo bar"}}},
    {"BM_DeepStrayDeclaredEndTagsInDivs", "", "<div>", "", "</bar>", {{OptionId::NewBlocklevelTags, "foo bar"}}},
};
// clang-format on

void BM_DeepRepair(benchmark::State& state, const DeepRepair& repair) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::string text =
        repair.before + repeat(repair.nested, count, repair.middle) + repeat(repair.repeated, count, "x");
    parseRepeatedly(state, text, repair.options);
}

#define VORL_GROWTH(bench)              \
    BENCHMARK(bench)                    \
        ->Arg(10'000)                   \
        ->Arg(100'000)                  \
        ->Arg(1'000'000)                \
        ->Unit(benchmark::kMillisecond) \
        ->UseRealTime()                 \
        ->Complexity(benchmark::oN)

VORL_GROWTH(BM_NestedDivs);
VORL_GROWTH(BM_NestedBs);
VORL_GROWTH(BM_NestedFontsReopened);
VORL_GROWTH(BM_MisnestedPairs);
VORL_GROWTH(BM_NestedTables);
VORL_GROWTH(BM_FlatContent);

const bool kDeepRepairsRegistered = [] {
    for (const DeepRepair& repair : kDeepRepairs) {
        benchmark::RegisterBenchmark(repair.name, BM_DeepRepair, repair)
            ->Arg(10'000)
            ->Arg(100'000)
            ->Arg(1'000'000)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Complexity(benchmark::oN);
    }
    return true;
}();

}  // namespace
}  // namespace vorl
