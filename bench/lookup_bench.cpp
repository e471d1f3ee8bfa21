// Tag and entity lookups by name, as the tokenizer and the printer make them: once per
// tag token, once per named reference, once per character that may print as a name.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "lib/dict/entities.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"

namespace vorl {
namespace {

// Tag ids start at 1, so the loop includes kBuiltinTagCount itself.
std::vector<std::string> builtinTagNames() {
    std::vector<std::string> names;
    for (int id = 1; id <= kBuiltinTagCount; ++id) names.push_back(tagById(id)->name);
    return names;
}

// The table has no separate length; a row with a null name ends it.
std::vector<std::string> entityNames() {
    std::vector<std::string> names;
    for (const EntityDef* row = entityTable(); row->name; ++row) names.push_back(row->name);
    return names;
}

// Every name in turn; items are lookups.
template <typename Lookup>
void cycle(benchmark::State& state, const std::vector<std::string>& names, Lookup lookup) {
    // The list must not be empty, since the first pass reads names[0] unchecked. Wrapping by
    // comparison avoids a division in the timed loop.
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookup(names[i].c_str()));
        if (++i == names.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_LookupTagBuiltin(benchmark::State& state) {
    // No tags are declared in this state, so the lookups meet only the built-in ones.
    TagState tags;
    cycle(state, builtinTagNames(), [&](const char* n) { return lookupTag(tags, n); });
}
BENCHMARK(BM_LookupTagBuiltin);

// Names the dictionary does not know, with the four kinds of declared tags present.
void BM_LookupTagUnknown(benchmark::State& state) {
    Document doc;
    initTagState(doc);
    // The shift gives the kinds 1, 2, 4 and 8 in turn, so the 40 names make ten of each kind.
    for (int i = 0; i < 40; ++i)
        declareTag(doc, UserTagKind(1 << (i % 4)), ("x-" + std::to_string(i)).c_str());
    std::vector<std::string> names = builtinTagNames();
    // Raises the first letter only, so div becomes Div and the length stays as it was. The
    // arithmetic relies on names that start with a lowercase ASCII letter.
    for (std::string& n : names) n[0] = char(n[0] - 'a' + 'A');
    cycle(state, names, [&](const char* n) { return lookupTag(doc.tagState, n); });
    releaseTagState(doc);
}
BENCHMARK(BM_LookupTagUnknown);

// Each looked-up name was declared beforehand, so these lookups succeed through the declared tags,
// again ten of each kind.
void BM_LookupTagDeclared(benchmark::State& state) {
    Document doc;
    initTagState(doc);
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        names.push_back("x-tag-" + std::to_string(i));
        declareTag(doc, UserTagKind(1 << (i % 4)), names.back().c_str());
    }
    // The lambda refers to the document's own tag state, so that state may be released only after
    // the cycle ends.
    cycle(state, names, [&](const char* n) { return lookupTag(doc.tagState, n); });
    releaseTagState(doc);
}
BENCHMARK(BM_LookupTagDeclared);

void BM_LookupEntity(benchmark::State& state) {
    cycle(state, entityNames(), [](const char* n) { return lookupEntity(n); });
}
BENCHMARK(BM_LookupEntity);

void BM_ParseEntityReferenceNamed(benchmark::State& state) {
    std::vector<std::string> refs;
    // The ampersand is added before timing starts, so the loop measures the parsing and not the
    // string building. The references carry no closing semicolon.
    for (const std::string& n : entityNames()) refs.push_back("&" + n);
    cycle(state, refs, [](const char* r) { return parseEntityReference(r, false).codePoint; });
}
BENCHMARK(BM_ParseEntityReferenceNamed);

void BM_ParseEntityReferenceUnknown(benchmark::State& state) {
    std::vector<std::string> refs;
    for (std::string n : entityNames()) {
        // Flipping bit 0x20 turns a (0x61) into A (0x41) and back. A digit becomes a control
        // character instead: 2 (0x32) gives 0x12.
        for (char& c : n) c = char(c ^ 0x20);  // swap the case: no entity has such a name
        refs.push_back("&" + n);
    }
    cycle(state, refs, [](const char* r) { return parseEntityReference(r, false).found; });
}
BENCHMARK(BM_ParseEntityReferenceUnknown);

void BM_EntityNameFor(benchmark::State& state) {
    // The reverse direction, from code point to name. It has its own loop because cycle passes
    // strings, and it visits the code points in table order.
    std::vector<std::uint32_t> codes;
    for (const EntityDef* row = entityTable(); row->name; ++row) codes.push_back(row->codePoint);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(entityNameFor(codes[i], VersionsAllHtml));
        if (++i == codes.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EntityNameFor);

}  // namespace
}  // namespace vorl
