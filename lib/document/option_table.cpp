// The constant option table, its pick lists and documentation, and the lookups over them.
#include <array>
#include <cstddef>
#include <iterator>

#include "lib/document/options.h"

namespace vorl {

namespace {

// clang-format off
constexpr OptionDef kOptions[] = {
#define VORL_OPTION(id, enumerator, category, name, type, dflt, parser, pick) \
    {OptionId::enumerator, OptionCategory::category, name, OptionType::type, dflt, OptionParser::parser, PickList::pick, nullptr},
#include "lib/document/options.def"
#undef VORL_OPTION
};
// clang-format on
static_assert(std::size(kOptions) == kOptionCount);

// Lookups index kOptions by id, and kNameIndex stores ids as positions, so a row out of place
// would silently answer for another option; the check below turns that into a build error.
constexpr bool idsArePositions() {
    for (int i = 0; i < kOptionCount; ++i)
        if (static_cast<int>(kOptions[i].id) != i) return false;
    return true;
}
static_assert(idsArePositions(), "every option row's id must equal its position");

// --- Pick lists --------------------------------------------------------------

constexpr const char* kBooleanWords[] = {"no", "yes"};
constexpr const char* kAutoBooleanWords[] = {"no", "yes", "auto"};
// Order matters: parseRepeatedAttributes stores 0 for keep-first and 1 for keep-last, and
// optionPickWord uses that number as the index here.
constexpr const char* kRepeatedAttributesWords[] = {"keep-first", "keep-last"};
// clang-format off
constexpr const char* kAccessibilityWords[] = {
    "0 (Vorl Classic)", "1 (Priority 1 Checks)", "2 (Priority 2 Checks)", "3 (Priority 3 Checks)"};
constexpr const char* kEncodingWords[] = {
    "raw", "ascii", "latin0", "latin1", "utf8", "iso2022", "mac", "win1252", "ibm858",
    "utf16le", "utf16be", "utf16", "big5", "shiftjis"};
constexpr const char* kNewlineWords[] = {"LF", "CRLF", "CR"};
constexpr const char* kDoctypeWords[] = {"omit", "auto", "strict", "transitional", "user"};

// An option without a pick list has null words and a count of 0, so readers must test the position
// against count before touching words.
struct PickWords {
    const char* const* words;
    int count;
};
// clang-format on

template <std::size_t N>
constexpr PickWords pick(const char* const (&words)[N]) {
    // N is deduced from the array itself, so the count follows when a word is added or removed.
    return {words, static_cast<int>(N)};
}

// Indexed by PickList, in its order.
// clang-format off
constexpr PickWords kPickLists[] = {
    {nullptr, 0},                     // None
    pick(kBooleanWords),              // Boolean
    pick(kAutoBooleanWords),          // AutoBoolean
    pick(kRepeatedAttributesWords),   // RepeatedAttributes
    pick(kAccessibilityWords),        // Accessibility
    pick(kEncodingWords),             // Encodings
    pick(kNewlineWords),              // Newline
    pick(kDoctypeWords),              // Doctype
};
// clang-format on
static_assert(std::size(kPickLists) == static_cast<std::size_t>(PickList::Doctype) + 1);

// The pick iterator is limited to 15 positions, so no list may be longer.
constexpr bool pickListsFitIterator() {
    for (const PickWords& p : kPickLists)
        if (p.count > 15) return false;
    return true;
}
static_assert(pickListsFitIterator());

// Indexed by the numeric value of a row's category in optionClassWord, so the order must follow
// OptionCategory.
constexpr const char* kClassWords[] = {"markup", "diagnostics", "print", "encoding", "misc"};

// --- Documentation -----------------------------------------------------------

inline constexpr int kMaxSeeAlso = 3;

struct OptionDoc {
    const char* description = nullptr;
    // Related options; the list ends at the first Unknown (which is never related).
    OptionId seeAlso[kMaxSeeAlso + 1] = {};
};

// A see-also list travels as one parenthesised macro argument so that its commas do not split it;
// this strips the parentheses, and (A, B) becomes the initialiser {A, B}.
#define VORL_UNPAREN(...) __VA_ARGS__

// Starts from empty entries, so an option that option_docs.def leaves out keeps a null
// description.
constexpr std::array<OptionDoc, kOptionCount> buildDocs() {
    std::array<OptionDoc, kOptionCount> docs{};
    using enum OptionId;
#define VORL_OPTION_DOC(enumerator, seeAlsoList, text) \
    docs[static_cast<int>(enumerator)] = OptionDoc{text, {VORL_UNPAREN seeAlsoList}};
#include "lib/document/option_docs.def"
#undef VORL_OPTION_DOC
    return docs;
}
constexpr std::array<OptionDoc, kOptionCount> kDocs = buildDocs();

// --- Name lookup -------------------------------------------------------------

constexpr unsigned char lowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Usable in constant expressions, which the sort and the uniqueness check need. The binary search
// must use this same ordering, or it could miss names that are present. A name that is a prefix of
// another sorts first, since its ending zero is the smaller byte.
constexpr int compareIgnoreCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = lowerAscii(static_cast<unsigned char>(*a));
        unsigned char y = lowerAscii(static_cast<unsigned char>(*b));
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

// Row ids ordered by name without regard to case, for a binary search.
constexpr std::array<int, kOptionCount> buildNameIndex() {
    std::array<int, kOptionCount> index{};
    for (int i = 0; i < kOptionCount; ++i) index[i] = i;
    // Insertion sort, run at compile time. Rows named b, a, C start as 0, 1, 2 and end as 1, 0, 2.
    for (int i = 1; i < kOptionCount; ++i) {
        int id = index[i];
        int j = i;
        for (; j > 0 && compareIgnoreCase(kOptions[index[j - 1]].name, kOptions[id].name) > 0; --j)
            index[j] = index[j - 1];
        index[j] = id;
    }
    return index;
}
constexpr std::array<int, kOptionCount> kNameIndex = buildNameIndex();

// Unique names make the binary search find the same row as a search in id order.
constexpr bool namesAreUnique() {
    // In a sorted index equal names are neighbours, so comparing adjacent pairs is enough; a
    // result of 0 means a duplicate.
    for (int i = 1; i < kOptionCount; ++i)
        if (compareIgnoreCase(kOptions[kNameIndex[i - 1]].name, kOptions[kNameIndex[i]].name) >= 0)
            return false;
    return true;
}
static_assert(namesAreUnique());

const OptionDoc* docOf(const OptionDef* row) {
    // A null row gets the id kOptionCount, so the one range test below covers it too.
    int id = optionRowId(row);
    return id < kOptionCount ? &kDocs[id] : nullptr;
}

}  // namespace

const OptionDef* optionById(OptionId id) {
    int i = static_cast<int>(id);
    return (i >= 0 && i < kOptionCount) ? &kOptions[i] : nullptr;
}

// Returns null for an unknown name and for a null one; setOptionByName passes its name on
// unchecked and relies on that.
const OptionDef* optionByName(const char* name) {
    if (name == nullptr) return nullptr;
    int low = 0;
    int high = kOptionCount - 1;
    // Both bounds are inclusive. For a name before the first row, high ends at -1, so the bounds
    // must stay signed.
    while (low <= high) {
        int mid = (low + high) / 2;
        const OptionDef& row = kOptions[kNameIndex[mid]];
        int order = compareIgnoreCase(row.name, name);
        if (order == 0) return &row;
        if (order < 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return nullptr;
}

// Iteration begins at row 1, so row 0 is not handed out; restoreOptionDefault likewise refuses ids
// below 1.
int firstOptionIterator(const Document&) { return 1; }

// The iterator holds the position of the next row, and 0 means finished. It becomes 0 together
// with the last row, so a caller can loop while it is nonzero; with three rows it goes 1, 2, 0.
const OptionDef* nextOption(const Document&, int& iterator) {
    if (iterator < 1 || iterator >= kOptionCount) {
        iterator = 0;
        return nullptr;
    }
    const OptionDef* row = &kOptions[iterator];
    iterator = (iterator == kOptionCount - 1) ? 0 : iterator + 1;
    return row;
}

// The iterator counts from 1, one ahead of the word's index, and 0 means finished. For the newline
// list, 1 gives LF, 2 gives CRLF, and 3 gives CR and resets it to 0.
const char* optionPickWords(const OptionDef* row, int& iterator) {
    if (row == nullptr || iterator < 1 || iterator > 15) {
        iterator = 0;
        return nullptr;
    }
    const PickWords& list = kPickLists[static_cast<int>(row->pickList)];
    int position = iterator - 1;
    // Also catches the empty list of an option without pick words, whose words pointer is null.
    if (position >= list.count) {
        iterator = 0;
        return nullptr;
    }
    iterator = (position == list.count - 1) ? 0 : iterator + 1;
    return list.words[position];
}

// Takes the stored number, counted from 0, unlike the iterator above: for the newline list 1 gives
// CRLF and 3 gives null. Comparing as unsigned 64-bit keeps huge values from wrapping into range.
const char* optionPickWord(const OptionDef* row, std::uint64_t value) {
    if (row == nullptr) return nullptr;
    const PickWords& list = kPickLists[static_cast<int>(row->pickList)];
    return value < static_cast<std::uint64_t>(list.count) ? list.words[value] : nullptr;
}

const char* optionClassWord(const OptionDef* row) {
    return row == nullptr ? nullptr : kClassWords[static_cast<int>(row->category)];
}

const char* optionDescription(const OptionDef* row) {
    const OptionDoc* doc = docOf(row);
    return doc == nullptr ? nullptr : doc->description;
}

// Unlike the other iterators this one starts at 0, and it is left unchanged at the end of the
// list, so further calls keep returning null.
const OptionDef* optionSeeAlso(const OptionDef* row, int& iterator) {
    const OptionDoc* doc = docOf(row);
    if (doc == nullptr || iterator < 0 || iterator >= kMaxSeeAlso) return nullptr;
    OptionId related = doc->seeAlso[iterator];
    if (related == OptionId::Unknown) return nullptr;
    ++iterator;
    return optionById(related);
}

// Accepts null so that callers can pass the result of optionByName straight in and treat unknown
// names and options without a parser alike.
bool hasParser(const OptionDef* row) { return row != nullptr && row->parser != OptionParser::None; }

// Null maps to one past the last valid id, which docOf relies on to reject it.
int optionRowId(const OptionDef* row) { return row == nullptr ? kOptionCount : static_cast<int>(row->id); }
const char* optionRowName(const OptionDef* row) { return row == nullptr ? nullptr : row->name; }
// Null gives -1 because 0 is itself a valid index into kClassWords.
int optionRowCategory(const OptionDef* row) { return row == nullptr ? -1 : static_cast<int>(row->category); }
int optionRowType(const OptionDef* row) { return row == nullptr ? -1 : static_cast<int>(row->type); }

}  // namespace vorl
