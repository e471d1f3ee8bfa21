/*
 * Builds the entity and document type tables from their .def lists and answers lookups in them.
 * Two indexes over the entity rows are computed at compile time, one hashed by name and one sorted
 * by code point, so lookups need no setup call. Parsing a named reference goes through the first,
 * finding the name of a character through the second. Document type queries walk their table up to
 * its closing row, and the choice of version weighs that table against the options and the
 * evidence of the parse.
 */
#include "lib/dict/entities.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"

namespace vorl {

namespace {

// clang-format off
constexpr EntityDef kEntities[] = {
#define VORL_ENTITY(name, versions, codePoint) {name, versions, codePoint},
#include "lib/dict/entities.def"
#undef VORL_ENTITY
    {nullptr, 0, 0},
};
// clang-format on
static_assert(std::size(kEntities) == kEntityCount + 1);

// clang-format off
constexpr DoctypeDef kDoctypes[] = {
#define VORL_DOCTYPE(preference, version, displayName, publicId, systemId) \
    {preference, version, displayName, publicId, systemId},
#include "lib/dict/doctypes.def"
#undef VORL_DOCTYPE
    {0, 0, nullptr, nullptr, nullptr},
};
// clang-format on
static_assert(std::size(kDoctypes) == kDoctypeCount + 1);

// 32-bit FNV-1a. The unsigned product wraps, and the cast keeps bytes above 0x7F from being
// sign-extended where char is signed.
constexpr std::uint32_t hashName(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// Entity names in an open-addressed table (slot holds row index + 1). Rows go in in
// table order and a name already present is skipped, so the first row of a name wins.
constexpr std::size_t kEntitySlots = 1024;
using EntityIndex = std::array<std::uint16_t, kEntitySlots>;

constexpr EntityIndex buildEntityIndex() {
    EntityIndex index{};
    for (int i = 0; i < kEntityCount; ++i) {
        std::string_view name = kEntities[i].name;
        std::size_t slot = hashName(name) % kEntitySlots;
        bool present = false;
        // Probes from the home slot to the next empty one, comparing names on the way. A match
        // ends the loop one slot further on, where nothing is stored. At most 253 of the 1024
        // slots fill, so an empty one is always met.
        while (index[slot] != 0 && !present) {
            present = name == kEntities[index[slot] - 1].name;
            slot = (slot + 1) % kEntitySlots;
        }
        if (!present) index[slot] = std::uint16_t(i + 1);
    }
    return index;
}
constexpr EntityIndex kEntityIndex = buildEntityIndex();

// Names are a few bytes long: comparing them in place beats a call.
inline bool sameBytes(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The length of every name, so that a lookup compares lengths before bytes.
constexpr auto kEntityNameLengths = [] {
    std::array<std::uint8_t, kEntityCount> lengths{};
    for (int i = 0; i < kEntityCount; ++i)
        lengths[i] = std::uint8_t(std::string_view(kEntities[i].name).size());
    return lengths;
}();

// Row indices ordered by code point, earlier rows first among equal code points, so
// the first row of a code point is the lower bound.
using CodePointIndex = std::array<std::uint16_t, kEntityCount>;

constexpr CodePointIndex buildCodePointIndex() {
    CodePointIndex order{};
    for (int i = 0; i < kEntityCount; ++i) order[i] = std::uint16_t(i);
    // std::sort is not stable, so the row index breaks ties; without it entityNameFor could land
    // on a later row of a shared code point.
    std::sort(order.begin(), order.end(), [](std::uint16_t a, std::uint16_t b) {
        if (kEntities[a].codePoint != kEntities[b].codePoint)
            return kEntities[a].codePoint < kEntities[b].codePoint;
        return a < b;
    });
    return order;
}
constexpr CodePointIndex kCodePointIndex = buildCodePointIndex();

// Tests equality, not overlapping bits, so a mask of several versions finds no row. Version 0
// marks the closing row and finds none either.
const DoctypeDef* doctypeFor(VersionMask version) {
    for (const DoctypeDef* row = kDoctypes; row->version; ++row)
        if (row->version == version) return row;
    return nullptr;
}

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads digits of the base from the start of the text; no digits give 0, a value past
// 32 bits sticks at 0xFFFFFFFF.
std::uint32_t readNumber(std::string_view digits, bool hex) {
    std::uint64_t value = 0;
    for (char c : digits) {
        int d = hex ? hexDigitValue(c) : (isDecimalDigit(c) ? c - '0' : -1);
        if (d < 0) break;
        value = value * (hex ? 16 : 10) + std::uint64_t(d);
        // Clamping after each digit keeps the next product within 64 bits. Hex 100000000 is
        // clamped at its ninth digit, and further digits cannot bring the value down again.
        if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
    }
    return std::uint32_t(value);
}

}  // namespace

const EntityDef* entityTable() { return kEntities; }
const DoctypeDef* doctypeTable() { return kDoctypes; }

const char* publicIdFor(VersionMask version) {
    const DoctypeDef* row = doctypeFor(version);
    return row ? row->publicId : nullptr;
}

const char* systemIdFor(VersionMask version) {
    const DoctypeDef* row = doctypeFor(version);
    return row ? row->systemId : nullptr;
}

const char* displayNameFor(VersionMask version) {
    // HTML5 has no public identifier, so no row of the declaration table.
    if (version == VersionHtml5) return "HTML5";
    const DoctypeDef* row = doctypeFor(version);
    return row ? row->displayName : nullptr;
}

VersionMask versionForPublicId(const char* publicId) {
    if (!publicId) return 0;
    for (const DoctypeDef* row = kDoctypes; row->version; ++row)
        if (row->publicId && compareStringsIgnoreCase(row->publicId, publicId) == 0) return row->version;
    return 0;
}

VersionMask bestVersion(const Document& doc) {
    const VersionEvidence* evidence = doc.versionEvidence;
    VersionMask running = evidence ? evidence->versions : VersionsAllHtml;
    bool xhtmlEvidence = evidence && evidence->xhtmlSeen;
    VersionMask declared = evidence ? evidence->declaredVersion : 0;

    // Asking for HTML output overrides both the XML output option and XHTML evidence. When this is
    // false, XHTML rows are not excluded; preference decides.
    bool xhtml = !getOptionBool(doc, OptionId::OutputHtml) &&
                 (getOptionBool(doc, OptionId::OutputXml) || xhtmlEvidence);
    auto mode = optionInt(doc, OptionId::DoctypeMode);
    // A strict or loose doctype mode, or a declared version from HTML 4.0 on, rules out the older
    // rows.
    bool html4 = mode == DoctypeStrict || mode == DoctypeLoose || (declared & VersionsFromHtml40) != 0;

    const DoctypeDef* best = nullptr;
    for (const DoctypeDef* row = kDoctypes; row->version; ++row) {
        if (xhtml && !(row->version & VersionsXhtml)) continue;
        if (html4 && !(row->version & VersionsFromHtml40)) continue;
        if (!(row->version & running)) continue;
        // The strict comparison keeps the earlier row when two preferences are equal.
        if (!best || row->preference < best->preference) best = row;
    }
    return best ? best->version : 0;
}

void narrowVersions(Document& doc, VersionMask versions) {
    if (doc.versionEvidence) narrowVersions(*doc.versionEvidence, versions);
}

void narrowVersionsForMarkup(Document& doc, VersionMask versions) {
    if (doc.versionEvidence) narrowVersionsForTree(*doc.versionEvidence, versions);
}

const EntityDef* lookupEntity(const char* name) {
    // A string_view must not be built from a null pointer, hence the test first.
    return name ? lookupEntity(std::string_view(name)) : nullptr;
}

const EntityDef* lookupEntity(std::string_view name) {
    if (name.empty()) return nullptr;
    std::size_t slot = hashName(name) % kEntitySlots;
    while (std::uint16_t entry = kEntityIndex[slot]) {
        const EntityDef* row = &kEntities[entry - 1];
        // The length test comes first so that sameBytes stays inside both names; the view need not
        // end in a null byte.
        if (kEntityNameLengths[entry - 1] == name.size() && sameBytes(row->name, name.data(), name.size()))
            return row;
        slot = (slot + 1) % kEntitySlots;
    }
    return nullptr;
}

EntityReference parseEntityReference(std::string_view text, bool xml) {
    if (text.size() >= 2 && text[1] == '#') {
        // XML accepts only a lower-case x. "&#x41" reads 41 as hex and gives 65; with xml set,
        // "&#X41" is read as decimal, stops at the X and gives 0.
        bool hex = text.size() >= 3 && (text[2] == 'x' || (text[2] == 'X' && !xml));
        std::uint32_t value = readNumber(text.substr(hex ? 3 : 2), hex);
        return {true, value, VersionsAllW3c};
    }
    // Drops the leading "&" unchecked. Empty text is passed on as it is, since substr(1) would
    // throw on it.
    const EntityDef* row = lookupEntity(text.empty() ? text : text.substr(1));
    if (row) return {true, row->codePoint, row->versions};
    return {false, 0, xml ? VersionXml : VersionsProprietary};
}

const char* entityNameFor(std::uint32_t codePoint, VersionMask versions) {
    const std::uint16_t* first =
        std::lower_bound(kCodePointIndex.begin(), kCodePointIndex.end(), codePoint,
                         [](std::uint16_t row, std::uint32_t c) { return kEntities[row].codePoint < c; });
    // The lower bound may be the next higher code point, so equality is tested too.
    if (first == kCodePointIndex.end() || kEntities[*first].codePoint != codePoint) return nullptr;
    const EntityDef& row = kEntities[*first];
    return (row.versions & versions) ? row.name : nullptr;
}

}  // namespace vorl
