// Attribute lookup by name (every known name in turn, and names the table does not
// know), and the repair of repeated attributes as the number of attributes in one tag
// grows, which must stay linear.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "lib/dict/attributes.h"
#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/io/output_stream.h"
#include "lib/scan/node.h"

namespace {

using namespace vorl;

void BM_LookupKnownAttribute(benchmark::State& state) {
    std::vector<std::string> names;
    for (int id = 1; id <= kAttributeCount; ++id) names.push_back(attributeById(AttrId(id))->name);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookupAttribute(names[i].c_str()));
        if (++i == names.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupKnownAttribute);

void BM_LookupUnknownAttribute(benchmark::State& state) {
    const std::vector<std::string> names = {"colour", "HREF",       "data-id",  "onclik",
                                            "x",      "aria-label", "ng-model", "Width"};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookupAttribute(names[i].c_str()));
        if (++i == names.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupUnknownAttribute);

// One tag holding n attributes drawn from a few names, so most are repeats.
void BM_RepairRepeatedAttributes(benchmark::State& state) {
    Document* doc = createDocument();
    std::FILE* sink = std::tmpfile();
    doc->diagnosticOutput = newFileOutputStream(sink, CharEncoding::Ascii, NewlineLf);
    doc->diagnosticOutput->keepFileOpen = true;
    storeOptionInt(*doc, OptionId::ShowWarnings, 0);
    const char* const names[] = {"title", "id", "class", "style", "lang", "dir", "colour"};
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Node* p = inferElement(*doc, TagId::P);
        // Linked directly: appending walks the list, which would make the set-up quadratic.
        AttrValue** tail = &p->attributes;
        for (int i = 0; i < n; ++i) {
            *tail = newAttribute(*doc, names[i % 7], std::to_string(i).c_str(), '"');
            tail = &(*tail)->next;
        }
        state.ResumeTiming();
        repairRepeatedAttributes(*doc, p);
        state.PauseTiming();
        freeNode(*doc, p);
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
    releaseDocument(doc);
    std::fclose(sink);
}
BENCHMARK(BM_RepairRepeatedAttributes)->RangeMultiplier(8)->Range(8, 32768)->Complexity();

}  // namespace
