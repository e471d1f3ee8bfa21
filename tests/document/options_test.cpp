/*
 * Checks the option table and the functions that parse, store, derive, save and restore option
 * values on a document. The first tests look at the static rows: lookup, iteration, pick lists and
 * descriptions. The later ones feed text or numbers to a fixture document and read back the stored
 * value, the tags declared on the way and the Config reports. Values, tags, snapshot and reports
 * belong to that one document, so the loops over tag kinds and encodings restore the defaults
 * between rounds. Derivation runs after the values are stored, and a snapshot has to be saved
 * before it can be restored.
 */
#include "lib/document/options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/io/charsets.h"
#include "tests/document/option_fixture.h"
#include "tests/support/case_names.h"

namespace vorl {
namespace {

using testing_support::ByLabel;

// Maps ASCII letters only and leaves other characters alone, so "char-encoding" becomes
// "CHAR-ENCODING" whatever the locale. It builds the upper-case names for the tests of lookups
// that ignore case.
std::string upper(const char* name) {
    std::string s = name;
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// --- The table -------------------------------------------------------------------------

TEST(OptionTable, EveryRowSitsAtItsIdAndIsFoundByItsNameInAnyCase) {
    // Starts at 0, so the row of OptionId::Unknown is covered as well.
    for (int i = 0; i < kOptionCount; ++i) {
        const OptionDef* row = optionById(static_cast<OptionId>(i));
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(optionRowId(row), i);
        // Compares addresses, not contents. This also proves that names are unique without regard
        // to case: of two rows sharing a name, one lookup would return the wrong row.
        EXPECT_EQ(optionByName(row->name), row) << row->name;
        EXPECT_EQ(optionByName(upper(row->name).c_str()), row) << row->name;
    }
    // The first id past the end and a negative one must both be caught before they index the
    // table.
    EXPECT_EQ(optionById(static_cast<OptionId>(kOptionCount)), nullptr);
    EXPECT_EQ(optionById(static_cast<OptionId>(-1)), nullptr);
    EXPECT_EQ(optionByName("WrAp"), optionById(OptionId::Wrap));
    EXPECT_EQ(optionByName("unknown!"), optionById(OptionId::Unknown));
    // Only a whole name matches. A prefix, a longer word and a blank on either side all miss, so
    // callers have to trim a name before they look it up.
    for (const char* name : {"", "wra", "wrapx", "wrap ", " wrap", "zzz", "aaa"})
        EXPECT_EQ(optionByName(name), nullptr) << name;
    EXPECT_EQ(optionByName(nullptr), nullptr);
}

// A failed lookup gives null, and the getters take that null without a check by the caller. The id
// of a missing row is kOptionCount and not 0, because 0 is the id of a real row, Unknown.
TEST(OptionTable, GettersOfAMissingRow) {
    EXPECT_EQ(optionRowId(nullptr), kOptionCount);
    EXPECT_EQ(optionRowName(nullptr), nullptr);
    EXPECT_EQ(optionRowCategory(nullptr), -1);
    EXPECT_EQ(optionRowType(nullptr), -1);
    EXPECT_FALSE(hasParser(nullptr));
    EXPECT_EQ(optionClassWord(nullptr), nullptr);
    EXPECT_EQ(optionDescription(nullptr), nullptr);
    const OptionDef* wrap = optionById(OptionId::Wrap);
    EXPECT_STREQ(optionRowName(wrap), "wrap");
    // Categories and types are given out as plain numbers, so renumbering either enumeration
    // changes what callers of these getters see.
    EXPECT_EQ(optionRowCategory(wrap), 2);
    EXPECT_EQ(optionRowType(wrap), 1);
    EXPECT_STREQ(optionClassWord(wrap), "print");
}

// Rows whose columns disagree with each other point at a mistyped row.
TEST(OptionTable, TypeParserPickListAndDefaultAgree) {
    // Row 0, Unknown, is left out here. It has no parser and would break the rules below.
    for (int i = 1; i < kOptionCount; ++i) {
        const OptionDef& row = *optionById(static_cast<OptionId>(i));
        SCOPED_TRACE(row.name);
        // No option has a default text, so a text option that was not set reads as null.
        EXPECT_EQ(row.defaultText, nullptr);
        switch (row.type) {
            case OptionType::Boolean:
                EXPECT_EQ(row.parser, OptionParser::Boolean);
                EXPECT_EQ(row.pickList, PickList::Boolean);
                EXPECT_LE(row.defaultInt, 1u);
                break;
            case OptionType::String:
                // A text option leaves its number unused, and the default must not suggest
                // otherwise.
                EXPECT_EQ(row.defaultInt, 0u);
                // These parsers produce text. A number parser in a text row would store its result
                // where readers of the text do not look.
                EXPECT_TRUE(row.parser == OptionParser::String || row.parser == OptionParser::Word ||
                            row.parser == OptionParser::CssPrefix || row.parser == OptionParser::TagNames ||
                            row.parser == OptionParser::Doctype);
                break;
            case OptionType::Integer:
                // The check goes one way only: an integer row may use another parser, but the yes,
                // no or auto parser requires the list that names its three values.
                if (row.parser == OptionParser::AutoBoolean) {
                    EXPECT_EQ(row.pickList, PickList::AutoBoolean);
                }
                // A default without a word in its own pick list could not be shown by name.
                if (row.pickList != PickList::None) {
                    EXPECT_NE(optionPickWord(&row, row.defaultInt), nullptr);
                }
                break;
        }
        // doctype-mode is the one row after 0 without a parser. Its value is set as a side effect
        // of parsing doctype.
        EXPECT_EQ(hasParser(&row), i != static_cast<int>(OptionId::DoctypeMode));
    }
    EXPECT_FALSE(hasParser(optionById(OptionId::Unknown)));
}

// The iterator holds the id of the next row, and 0 means the end. That works because the walk
// starts at 1 and leaves out row 0.
TEST(OptionTable, IterationVisitsOneToEightyThreeThenStops) {
    Document* doc = createDocument();
    int iterator = firstOptionIterator(*doc);
    EXPECT_EQ(iterator, 1);
    std::vector<int> seen;
    // The iterator turns 0 together with the last row, so the loop body still handles that row
    // before the condition ends the loop.
    while (iterator != 0) {
        const OptionDef* row = nextOption(*doc, iterator);
        ASSERT_NE(row, nullptr);
        seen.push_back(optionRowId(row));
    }
    ASSERT_EQ(seen.size(), std::size_t(kOptionCount - 1));
    for (int i = 0; i < kOptionCount - 1; ++i) EXPECT_EQ(seen[i], i + 1);
    // A further call after the end gives null and stays at the end; it does not start again.
    EXPECT_EQ(nextOption(*doc, iterator), nullptr);
    EXPECT_EQ(iterator, 0);
    // An iterator outside the table is reset to 0, so a loop that tests for 0 still stops.
    int beyond = kOptionCount;
    EXPECT_EQ(nextOption(*doc, beyond), nullptr);
    EXPECT_EQ(beyond, 0);
    // This test has no fixture, so it has to release the document it created.
    releaseDocument(doc);
}

// --- Pick lists ---------------------------------------------------------------------------

struct PickCase {
    OptionId id;
    std::uint64_t value;
    // Null when the value has no word: merge-divs knows only 0 to 2, so 3 has none, and wrap has
    // no pick list at all.
    const char* word;
};

TEST(OptionPickLists, WordOfAValue) {
    // clang-format off
    const PickCase cases[] = {
        {OptionId::Indent, 2, "auto"},
        {OptionId::Newline, 1, "CRLF"},
        {OptionId::Markup, 0, "no"},
        {OptionId::RepeatedAttributes, 0, "keep-first"},
        {OptionId::AccessibilityCheck, 0, "0 (Vorl Classic)"},
        {OptionId::AccessibilityCheck, 3, "3 (Priority 3 Checks)"},
        {OptionId::DoctypeMode, 3, "transitional"},
        {OptionId::Doctype, 4, "user"},
        {OptionId::OutputEncoding, 13, "shiftjis"},
        {OptionId::MergeDivs, 3, nullptr},
        {OptionId::Wrap, 0, nullptr},
    };
    // clang-format on
    for (const PickCase& c : cases) {
        // The words shown need not be the only ones accepted. Mode 3 of doctype-mode reads
        // "transitional", though the doctype parser also takes "loose" for it.
        const char* word = optionPickWord(optionById(c.id), c.value);
        if (c.word == nullptr)
            EXPECT_EQ(word, nullptr) << optionById(c.id)->name;
        else
            EXPECT_STREQ(word, c.word) << optionById(c.id)->name;
    }
}

// The iterator is the position of the next word, counted from 1, so position 1 is the word of
// value 0. It becomes 0 along with the last word and not one call later.
TEST(OptionPickLists, IteratorEndsWithTheLastWord) {
    const OptionDef* newline = optionById(OptionId::Newline);
    int iterator = 1;
    EXPECT_STREQ(optionPickWords(newline, iterator), "LF");
    EXPECT_EQ(iterator, 2);
    EXPECT_STREQ(optionPickWords(newline, iterator), "CRLF");
    EXPECT_EQ(iterator, 3);
    EXPECT_STREQ(optionPickWords(newline, iterator), "CR");
    EXPECT_EQ(iterator, 0);
    EXPECT_EQ(optionPickWords(newline, iterator), nullptr);
    EXPECT_EQ(iterator, 0);
    // Position 4 is the first one after the three newline words, the others lie further out or
    // below the range. Each start ends the walk and does not read beyond the list.
    for (int start : {16, 17, -1, 4}) {
        iterator = start;
        EXPECT_EQ(optionPickWords(newline, iterator), nullptr) << start;
        EXPECT_EQ(iterator, 0) << start;
    }
    iterator = 1;
    // An option without a pick list behaves like one whose list is already at its end.
    EXPECT_EQ(optionPickWords(optionById(OptionId::Wrap), iterator), nullptr);
    EXPECT_EQ(iterator, 0);
}

// The encodings list names the values of the encoding options, as the charset table does.
TEST(OptionPickLists, EncodingWordsFollowTheEncodingNumbers) {
    // The list must follow the order of the CharEncoding values, because a word's position is its
    // number. An encoding inserted in only one of the two tables shifts the words after it and
    // fails here.
    const OptionDef* row = optionById(OptionId::CharEncoding);
    int iterator = 1;
    for (int v = 0; v < kEncodingCount; ++v) {
        const char* word = optionPickWords(row, iterator);
        ASSERT_NE(word, nullptr);
        EXPECT_STREQ(word, optionNameFor(static_cast<CharEncoding>(v)));
        // Together with the line before, this proves both directions: number to word and the same
        // word back to the number.
        EXPECT_EQ(encodingForOptionName(word), v);
    }
    // An iterator other than 0 would mean that the list has more words than there are encodings.
    EXPECT_EQ(iterator, 0);
}

// --- Documentation -------------------------------------------------------------------------

TEST(OptionDocs, EveryListedOptionIsDocumentedWithEscapedMarkup) {
    // The two rows that cannot be set from text have no description either, which is why the loop
    // below skips doctype-mode and starts after row 0.
    EXPECT_EQ(optionDescription(optionById(OptionId::Unknown)), nullptr);
    EXPECT_EQ(optionDescription(optionById(OptionId::DoctypeMode)), nullptr);
    for (int i = 1; i < kOptionCount; ++i) {
        if (i == static_cast<int>(OptionId::DoctypeMode)) continue;
        const OptionDef* row = optionById(static_cast<OptionId>(i));
        const char* text = optionDescription(row);
        ASSERT_NE(text, nullptr) << row->name;
        // A length above 20 rules out an empty text or a stub of one or two words.
        EXPECT_GT(std::strlen(text), 20u) << row->name;
        // Descriptions are written as markup text, so a bare angle bracket would be read as the
        // start or end of a tag.
        EXPECT_EQ(std::strpbrk(text, "<>"), nullptr) << row->name;
        // Each ampersand has to begin one of three entities. The search goes on one character
        // after the last hit, so an unescaped one later in the text is found as well.
        for (const char* amp = std::strchr(text, '&'); amp != nullptr; amp = std::strchr(amp + 1, '&'))
            EXPECT_TRUE(std::strncmp(amp, "&lt;", 4) == 0 || std::strncmp(amp, "&gt;", 4) == 0 ||
                        std::strncmp(amp, "&amp;", 5) == 0)
                << row->name << ": " << amp;
    }
}

TEST(OptionDocs, OptionsWithoutEffectSaySo) {
    // The phrase is matched literally, so rewording one of these descriptions means changing the
    // test too.
    for (OptionId id : {OptionId::Split, OptionId::SlideStyle, OptionId::Language})
        EXPECT_NE(std::strstr(optionDescription(optionById(id)), "currently not used"), nullptr) << int(id);
    EXPECT_NE(std::strstr(optionDescription(optionById(OptionId::GnuEmacsFile)), "used internally"), nullptr);
}

TEST(OptionDocs, SeeAlsoLists) {
    using enum OptionId;
    // clang-format off
    const std::vector<std::pair<OptionId, std::vector<OptionId>>> expected = {
        {AddXmlDecl, {CharEncoding, OutputEncoding}},
        {JoinClasses, {JoinStyles, RepeatedAttributes}},
        {JoinStyles, {JoinClasses, RepeatedAttributes}},
        {RepeatedAttributes, {JoinClasses, JoinStyles}},
        {MergeDivs, {Clean}},
        {AsciiChars, {Clean}},
        {NewBlocklevelTags, {NewEmptyTags, NewInlineTags, NewPreTags}},
        {NewEmptyTags, {NewBlocklevelTags, NewInlineTags, NewPreTags}},
        {NewInlineTags, {NewBlocklevelTags, NewEmptyTags, NewPreTags}},
        {NewPreTags, {NewBlocklevelTags, NewEmptyTags, NewInlineTags}},
        {NumericEntities, {Doctype}},
        {Indent, {IndentSpaces}},
        {IndentSpaces, {Indent}},
        {WrapAttributes, {WrapScriptLiterals}},
        {WrapScriptLiterals, {WrapAttributes}},
        {CharEncoding, {InputEncoding, OutputEncoding}},
        {InputEncoding, {CharEncoding}},
        {OutputEncoding, {CharEncoding}},
        {ErrorFile, {OutputFile}},
        {OutputFile, {ErrorFile}},
    };
    // clang-format on
    for (int i = 0; i < kOptionCount; ++i) {
        // The loop covers the whole table and not just the rows listed above, so a cross reference
        // added to another row fails until it is listed here.
        const OptionDef* row = optionById(static_cast<OptionId>(i));
        // Stays empty for a row without an entry, which then must yield no cross reference at all.
        std::vector<OptionId> want;
        for (const auto& [id, list] : expected)
            if (static_cast<int>(id) == i) want = list;
        std::vector<OptionId> got;
        // This iterator starts at 0, unlike those of the options and pick words, which start at 1.
        // It therefore cannot use 0 as its end mark, and the end is told by the null result.
        int iterator = 0;
        while (const OptionDef* other = optionSeeAlso(row, iterator)) got.push_back(other->id);
        // Compares the order as well as the members.
        EXPECT_EQ(got, want) << row->name;
        EXPECT_EQ(optionSeeAlso(row, iterator), nullptr) << "the end of the list stays the end";
    }
    int iterator = 0;
    EXPECT_EQ(optionSeeAlso(nullptr, iterator), nullptr);
}

// --- Value parsers -------------------------------------------------------------------------

// One value read from text. A failing case expects the malformed-argument report and the
// previous value (12345, or the text "previous") untouched.
struct ParseCase {
    // label names the case in the test output. The table runs from plain numbers to the special
    // parsers, and several rows come in pairs around a limit: a css-prefix escape of four digits,
    // "\1234", is taken, while five digits are refused.
    const char* label;
    OptionId id;
    // Blanks before the value are skipped by the parsers. What ends a value depends on the parser:
    // a number stops at the first non-digit, a word at a blank, a string at its closing quote or
    // the line end.
    const char* text;
    int result;
    // The number after bounding and not as written: tab-size given as 2147483647 is stored as 64,
    // and a wrap too large for an int as 2147483647. Not looked at for string options or failing
    // cases.
    std::uint64_t number;  // integer, boolean and pick options
    // Null for options that hold a number. For css-prefix it includes the hyphen that the parser
    // appends, so "foo" is stored as "foo-".
    const char* stored;    // string options
};

// The results of setOptionFromText, named so that the rows below read clearly.
constexpr int kFail = 0;
constexpr int kOk = 1;
// Matches no number expected below, so an untouched value cannot pass for a parsed one. Failing
// cases need an option without a low upper bound: storing 12345 in tab-size would leave 64, and
// the comparison with the previous value would fail.
constexpr std::uint64_t kPrevious = 12345;

// clang-format off
const ParseCase kParseCases[] = {
    {"integer",                 OptionId::Wrap,        "72",                       kOk,   72, nullptr},
    {"integer blanks",          OptionId::Wrap,        "  \t 8  ",                 kOk,   8, nullptr},
    {"integer leading zeros",   OptionId::TabSize,     "007",                      kOk,   7, nullptr},
    {"integer stops at letter", OptionId::ShowErrors,  "12abc",                    kOk,   12, nullptr},
    {"integer zero",            OptionId::Wrap,        "0",                        kOk,   0, nullptr},
    {"integer too large",       OptionId::Wrap,        "99999999999999999999999",  kOk,   2147483647, nullptr},
    {"integer letter",          OptionId::Wrap,        "x1",                       kFail, 0, nullptr},
    {"integer sign",            OptionId::ShowErrors,  "-1",                       kFail, 0, nullptr},
    {"tab-size at its bound",   OptionId::TabSize,     "64",                       kOk,   64, nullptr},
    {"tab-size above its bound", OptionId::TabSize,    "2147483647",               kOk,   64, nullptr},
    {"indent-spaces bound",     OptionId::IndentSpaces, "1073741824",              kOk,   64, nullptr},
    {"accessibility level 3",   OptionId::AccessibilityCheck, "3",                 kOk,   3, nullptr},
    {"accessibility above 3",   OptionId::AccessibilityCheck, "9",                 kOk,   3, nullptr},
    {"integer empty",           OptionId::Wrap,        "",                         kFail, 0, nullptr},
    {"integer blank only",      OptionId::Wrap,        "   ",                      kFail, 0, nullptr},

    {"boolean yes",             OptionId::Markup,      "yes",                      kOk,   1, nullptr},
    {"boolean no",              OptionId::Markup,      "no",                       kOk,   0, nullptr},
    {"boolean true",            OptionId::Quiet,       "True",                     kOk,   1, nullptr},
    {"boolean false",           OptionId::Quiet,       "false",                    kOk,   0, nullptr},
    {"boolean one",             OptionId::Quiet,       "1",                        kOk,   1, nullptr},
    {"boolean zero",            OptionId::Quiet,       "0",                        kOk,   0, nullptr},
    {"boolean first letter Y",  OptionId::Quiet,       "Yellow",                   kOk,   1, nullptr},
    {"boolean first letter n",  OptionId::Quiet,       "nonsense",                 kOk,   0, nullptr},
    {"boolean maybe",           OptionId::Quiet,       "maybe",                    kFail, 0, nullptr},
    {"boolean auto",            OptionId::Quiet,       "auto",                     kFail, 0, nullptr},
    {"boolean empty",           OptionId::Quiet,       "",                         kFail, 0, nullptr},

    {"auto-boolean auto",       OptionId::Indent,      "auto",                     kOk,   2, nullptr},
    {"auto-boolean A",          OptionId::OutputBom,   "A",                        kOk,   2, nullptr},
    {"auto-boolean yes",        OptionId::MergeDivs,   "yes",                      kOk,   1, nullptr},
    {"auto-boolean nonsense",   OptionId::Indent,      "nonsense",                 kOk,   0, nullptr},
    {"auto-boolean maybe",      OptionId::Indent,      "maybe",                    kFail, 0, nullptr},

    {"newline lf",              OptionId::Newline,     "lf",                       kOk,   0, nullptr},
    {"newline CRLF",            OptionId::Newline,     "CRLF",                     kOk,   1, nullptr},
    {"newline Cr",              OptionId::Newline,     " Cr",                      kOk,   2, nullptr},
    {"newline word then more",  OptionId::Newline,     "lf crlf",                  kOk,   0, nullptr},
    {"newline longer word",     OptionId::Newline,     "crlf2",                    kFail, 0, nullptr},
    {"newline unix",            OptionId::Newline,     "unix",                     kFail, 0, nullptr},
    {"newline empty",           OptionId::Newline,     "",                         kFail, 0, nullptr},

    {"word",                    OptionId::Language,    "en",                       kOk,   0, "en"},
    {"word up to blank",        OptionId::SlideStyle,  "  one two",                kOk,   0, "one"},
    {"word empty",              OptionId::Language,    "  ",                       kFail, 0, nullptr},

    {"css-prefix",              OptionId::CssPrefix,   "foo",                      kOk,   0, "foo-"},
    {"css-prefix digit later",  OptionId::CssPrefix,   "a1",                       kOk,   0, "a1-"},
    {"css-prefix hyphen later", OptionId::CssPrefix,   "a-b",                      kOk,   0, "a-b-"},
    {"css-prefix up to blank",  OptionId::CssPrefix,   "x y",                      kOk,   0, "x-"},
    {"css-prefix escape",       OptionId::CssPrefix,   "\\31x",                    kOk,   0, "\\31x-"},
    {"css-prefix escape 4",     OptionId::CssPrefix,   "\\1234",                   kOk,   0, "\\1234-"},
    {"css-prefix escape 5",     OptionId::CssPrefix,   "\\12345",                  kFail, 0, nullptr},
    {"css-prefix escaped mark", OptionId::CssPrefix,   "a\\_",                     kOk,   0, "a\\_-"},
    {"css-prefix high bytes",   OptionId::CssPrefix,   "\xE9t\xE9",                kOk,   0, "\xE9t\xE9-"},
    {"css-prefix byte 160",     OptionId::CssPrefix,   "a\xA0",                    kFail, 0, nullptr},
    {"css-prefix digit first",  OptionId::CssPrefix,   "1abc",                     kFail, 0, nullptr},
    {"css-prefix hyphen first", OptionId::CssPrefix,   "-a",                       kFail, 0, nullptr},
    {"css-prefix underscore",   OptionId::CssPrefix,   "a_b",                      kFail, 0, nullptr},
    {"css-prefix empty",        OptionId::CssPrefix,   "",                         kFail, 0, nullptr},

    {"string",                  OptionId::AltText,     "a  picture ",              kOk,   0, "a  picture "},
    {"string leading blanks",   OptionId::AltText,     "   lead",                  kOk,   0, "lead"},
    {"string double quotes",    OptionId::AltText,     "\"quoted text\" trailing", kOk,   0, "quoted text"},
    {"string single quotes",    OptionId::ErrorFile,   "'it \"is\"' x",            kOk,   0, "it \"is\""},
    {"string blanks in quotes", OptionId::OutputFile,  "\"  inner \"",             kOk,   0, "inner "},
    {"string unterminated",     OptionId::AltText,     "\"open",                   kOk,   0, "open"},
    {"string ends at line",     OptionId::AltText,     "first\nsecond",            kOk,   0, "first"},
    {"string empty",            OptionId::ErrorFile,   "",                         kOk,   0, ""},
    {"string empty quotes",     OptionId::GnuEmacsFile, "\"\"",                    kOk,   0, ""},

    {"repeated keep-first",     OptionId::RepeatedAttributes, "keep-first",        kOk,   0, nullptr},
    {"repeated KEEP-LAST",      OptionId::RepeatedAttributes, "KEEP-LAST",         kOk,   1, nullptr},
    {"repeated keep",           OptionId::RepeatedAttributes, "keep",              kFail, 0, nullptr},

    {"encoding utf8",           OptionId::OutputEncoding, "utf8",                  kOk,   4, nullptr},
    {"encoding upper case",     OptionId::InputEncoding,  "ShiftJIS",              kOk,   13, nullptr},
    {"encoding raw",            OptionId::InputEncoding,  "raw",                   kOk,   0, nullptr},
    {"encoding charset name",   OptionId::OutputEncoding, "utf-8",                 kFail, 0, nullptr},
    {"encoding latin-1",        OptionId::InputEncoding,  "latin-1",               kFail, 0, nullptr},
    {"encoding empty",          OptionId::OutputEncoding, "",                      kFail, 0, nullptr},
};
// clang-format on

class ParseValue : public OptionFixture, public testing::WithParamInterface<ParseCase> {};

// Puts a known value in place, parses the text, then checks the result, the reports and the stored
// value. Without the known value a refused text and one that happens to parse to the default would
// look alike.
TEST_P(ParseValue, StoresOrKeepsThePreviousValue) {
    const ParseCase& c = GetParam();
    const OptionDef* row = optionById(c.id);
    // The type of the row decides which half of the option value is filled before the call and
    // compared after it.
    bool isText = row->type == OptionType::String;
    if (isText)
        storeOptionText(*doc, c.id, "previous");
    else
        storeOptionInt(*doc, c.id, kPrevious);

    EXPECT_EQ(setOptionFromText(*doc, c.id, c.text), c.result);

    if (c.result == kOk) {
        // Success has to be silent, also where a number was cut down to its bound.
        EXPECT_EQ(reports(), "");
        if (isText)
            EXPECT_EQ(text(c.id), c.stored);
        else
            EXPECT_EQ(value(c.id), c.number);
    } else {
        // Compares the whole captured output, so a second report for the same failure would be
        // noticed.
        EXPECT_EQ(reports(), malformed(row->name));
        if (isText)
            EXPECT_EQ(text(c.id), "previous");
        else
            EXPECT_EQ(value(c.id), kPrevious);
    }
    // The input attached to the document for parsing must be detached again on success and on
    // failure. A pointer left behind would refer to text the caller may already have released.
    EXPECT_EQ(doc->configInput, nullptr);
}

// Labels such as "css-prefix escape 4" hold characters that googletest does not accept in test
// names, so the plain lambda used for identifier-like names would not do here.
INSTANTIATE_TEST_SUITE_P(Options, ParseValue, testing::ValuesIn(kParseCases), ByLabel());

// Adds nothing to the fixture and only gives the tests below a suite name. googletest builds a new
// fixture object for each test, so values set in one do not reach the next.
class OptionText : public OptionFixture {};

// One text sets two options: a known word stores a number in doctype-mode and leaves doctype
// without text, while a quoted text goes into doctype and puts the mode at 4, the user doctype.
TEST_F(OptionText, DoctypeWordsSetTheModeAndQuotedTextIsAUserDoctype) {
    struct {
        // Case is ignored, and "loose" and "Transitional" are two words for the same mode, 3.
        const char* text;
        std::uint64_t mode;
    } const words[] = {{"omit", 0}, {"AUTO", 1}, {"strict", 2}, {"loose", 3}, {"Transitional", 3}};
    for (const auto& w : words) {
        EXPECT_EQ(setOptionFromText(*doc, OptionId::Doctype, w.text), 1) << w.text;
        EXPECT_EQ(value(OptionId::DoctypeMode), w.mode) << w.text;
        EXPECT_EQ(text(OptionId::Doctype), "(null)") << w.text;
    }
    // The text ends at the closing quote, so the trailing x is dropped without a report.
    EXPECT_EQ(setOptionFromText(*doc, OptionId::Doctype, "\"-//ACME//DTD HTML 3.14159//EN\" x"), 1);
    EXPECT_EQ(value(OptionId::DoctypeMode), 4u);
    EXPECT_EQ(text(OptionId::Doctype), "-//ACME//DTD HTML 3.14159//EN");

    // An unquoted word outside the list is refused, and so is an empty text. Neither may touch the
    // mode or the doctype text, which both keep the values of the call before.
    EXPECT_EQ(setOptionFromText(*doc, OptionId::Doctype, "html5"), 0);
    EXPECT_EQ(setOptionFromText(*doc, OptionId::Doctype, ""), 0);
    EXPECT_EQ(value(OptionId::DoctypeMode), 4u);
    EXPECT_EQ(text(OptionId::Doctype), "-//ACME//DTD HTML 3.14159//EN");
    EXPECT_EQ(reports(), malformed("doctype") + malformed("doctype"));
}

// Four refusals with different reports. A missing text for a real option counts as malformed, a
// row without a parser is reported as unknown under its own name, and an id outside the table has
// no name to report and stays silent.
TEST_F(OptionText, MissingTextAndOptionsWithoutParserAreRefused) {
    EXPECT_EQ(setOptionFromText(*doc, OptionId::Wrap, nullptr), 0);
    EXPECT_EQ(setOptionFromText(*doc, OptionId::DoctypeMode, "strict"), 0);
    EXPECT_EQ(setOptionFromText(*doc, OptionId::Unknown, "1"), 0);
    EXPECT_EQ(setOptionFromText(*doc, static_cast<OptionId>(kOptionCount), "1"), 0);
    // 68 and 1 are the defaults, so the refused calls changed nothing.
    EXPECT_EQ(value(OptionId::Wrap), 68u);
    EXPECT_EQ(value(OptionId::DoctypeMode), 1u);
    EXPECT_EQ(reports(), malformed("wrap") + unknown("doctype-mode") + unknown("unknown!"));
    // Three and not four, because the id outside the table is not counted either.
    EXPECT_EQ(doc->configErrorCount, 3u);
}

// Names that are in the table but have no parser, such as doctype-mode, are treated like names
// that do not exist. For the caller they are not options that can be set.
TEST_F(OptionText, ByNameIgnoresCaseAndRefusesUnknownNames) {
    EXPECT_EQ(setOptionByName(*doc, "WRAP", "72"), 1);
    EXPECT_EQ(value(OptionId::Wrap), 72u);
    EXPECT_EQ(setOptionByName(*doc, "Output-Xhtml", "y"), 1);
    EXPECT_EQ(value(OptionId::OutputXhtml), 1u);
    EXPECT_EQ(setOptionByName(*doc, "nosuch", "1"), 0);
    EXPECT_EQ(setOptionByName(*doc, "doctype-mode", "strict"), 0);
    EXPECT_EQ(setOptionByName(*doc, "unknown!", "1"), 0);
    EXPECT_EQ(setOptionByName(*doc, "indent", nullptr), 0);
    EXPECT_EQ(value(OptionId::DoctypeMode), 1u);
    EXPECT_EQ(value(OptionId::Indent), 0u);
    // The reports arrive in the order of the calls. The name is known in the last one, so it is
    // the argument that is reported as missing.
    EXPECT_EQ(reports(),
              unknown("nosuch") + unknown("doctype-mode") + unknown("unknown!") + malformed("indent"));
}

// The parser replaces the option's text while it reads; reading from that same text
// must not read freed memory.
TEST_F(OptionText, TheOptionsOwnTextCanBeReadAgain) {
    storeOptionText(*doc, OptionId::AltText, "a b");
    // The argument points at the very block that the option owns and that the call replaces.
    EXPECT_EQ(setOptionFromText(*doc, OptionId::AltText, optionText(*doc, OptionId::AltText)), 1);
    EXPECT_EQ(text(OptionId::AltText), "a b");
    ASSERT_EQ(setOptionFromText(*doc, OptionId::NewInlineTags, "foo bar"), 1);
    // Harder than the case above: the stored form is "foo, bar" with a comma, and the old tags are
    // dropped while that text is still to be read. Reading it again must lead to the same list and
    // the same tags.
    EXPECT_EQ(setOptionFromText(*doc, OptionId::NewInlineTags, optionText(*doc, OptionId::NewInlineTags)), 1);
    EXPECT_EQ(text(OptionId::NewInlineTags), "foo, bar");
    EXPECT_TRUE(declaredAs("foo", UserTagKind::Inline));
    EXPECT_TRUE(declaredAs("bar", UserTagKind::Inline));
}

// --- Tag names ---------------------------------------------------------------------------------

struct TagListCase {
    // A list and what it should lead to, tried by the test below for each of the four kinds of tag
    // list.
    const char* label;
    // Blanks, tabs and commas in any number separate names. A line that starts with a blank or tab
    // continues the list, so "foo\n  baz" has two names, while "foo\nbar" ends after foo.
    const char* text;
    // 0 when the text holds no name at all.
    int result;
    // The names joined with a comma and a blank, however they were separated in the input.
    // "(null)" is how the fixture shows an option without text.
    const char* stored;
    std::vector<const char*> declared;
};

// clang-format off
const TagListCase kTagListCases[] = {
    {"one name",           "foo",                 1, "foo",            {"foo"}},
    {"comma and blank",    "foo, bar",            1, "foo, bar",       {"foo", "bar"}},
    {"blanks tabs commas", " x1,,y1\t z1 ,",      1, "x1, y1, z1",     {"x1", "y1", "z1"}},
    {"continuation line",  "foo, bar\n  baz",     1, "foo, bar, baz",  {"foo", "bar", "baz"}},
    {"crlf continuation",  "foo\r\n\tbar",        1, "foo, bar",       {"foo", "bar"}},
    {"list ends at line",  "foo\nbar",            1, "foo",            {"foo"}},
    {"names only below",   "\n  foo\n  bar",       1, "foo, bar",       {"foo", "bar"}},
    {"namespaced names",   "o:p, x-y",            1, "o:p, x-y",       {"o:p", "x-y"}},
    {"empty",              "",                    0, "(null)",         {}},
    {"only separators",    " , ,",                0, "(null)",         {}},
};
// clang-format on

class TagNames : public OptionFixture, public testing::WithParamInterface<TagListCase> {};

TEST_P(TagNames, DeclaresEachNameAndJoinsThem) {
    const TagListCase& c = GetParam();
    // Each kind of list, with tags of an earlier setting that the new one replaces.
    // clang-format off
    const std::pair<OptionId, UserTagKind> kinds[] = {
        {OptionId::NewInlineTags, UserTagKind::Inline},
        {OptionId::NewBlocklevelTags, UserTagKind::Block},
        {OptionId::NewEmptyTags, UserTagKind::Empty},
        {OptionId::NewPreTags, UserTagKind::Pre},
    };
    // clang-format on
    for (const auto& [id, kind] : kinds) {
        SCOPED_TRACE(optionById(id)->name);
        // Declares a tag that the list under test has to remove again.
        ASSERT_EQ(setOptionFromText(*doc, id, "earlier"), 1);
        // Clears the mark left by the line before, so that the check below sees the effect of the
        // next call alone.
        doc->declaredTagKinds = 0;
        EXPECT_EQ(setOptionFromText(*doc, id, c.text), c.result);
        EXPECT_EQ(text(id), c.stored);
        // The kind is marked even when the list turns out empty and the call returns 0.
        EXPECT_EQ(doc->declaredTagKinds, static_cast<unsigned>(kind));
        // The old tags go before the new names are read, so they are gone even if the new text
        // names none.
        EXPECT_FALSE(known("earlier"));
        for (const char* name : c.declared) EXPECT_TRUE(declaredAs(name, kind)) << name;
        // Removes this round's tags. The next kind uses the same names, and a leftover from this
        // round could be taken for its result.
        restoreAllOptionDefaults(*doc);
    }
    // A list without names returns 0 but reports nothing, unlike an empty text for a number or a
    // word option.
    EXPECT_EQ(reports(), "");
}

INSTANTIATE_TEST_SUITE_P(Options, TagNames, testing::ValuesIn(kTagListCases), ByLabel());

// Setting a list replaces the tags of its own kind only: "other" drives out "inlinish", while
// "blockish" stays.
TEST_F(OptionText, TagListsOfOtherKindsStay) {
    ASSERT_EQ(setOptionFromText(*doc, OptionId::NewBlocklevelTags, "blockish"), 1);
    ASSERT_EQ(setOptionFromText(*doc, OptionId::NewInlineTags, "inlinish"), 1);
    ASSERT_EQ(setOptionFromText(*doc, OptionId::NewInlineTags, "other"), 1);
    EXPECT_TRUE(declaredAs("blockish", UserTagKind::Block));
    EXPECT_FALSE(known("inlinish"));
    EXPECT_TRUE(declaredAs("other", UserTagKind::Inline));
    // declaredTagKinds collects one bit for each kind. The block bit is 4 and the inline bit 2;
    // setting the inline list twice leaves the same bit.
    EXPECT_EQ(doc->declaredTagKinds, 2u | 4u);
}

// --- Encodings --------------------------------------------------------------------------------

struct CharEncodingCase {
    // One name for char-encoding, and the pair of encodings that it sets.
    const char* name;
    CharEncoding input;
    // Differs from the input for some names: mac, win1252, ibm858 and latin0 are read as named but
    // written as ASCII, and "ascii" is read as Latin-1.
    CharEncoding output;
};

// clang-format off
const CharEncodingCase kCharEncodings[] = {
    {"raw", CharEncoding::Raw, CharEncoding::Raw},
    {"ascii", CharEncoding::Latin1, CharEncoding::Ascii},
    {"latin0", CharEncoding::Latin0, CharEncoding::Ascii},
    {"latin1", CharEncoding::Latin1, CharEncoding::Latin1},
    {"utf8", CharEncoding::Utf8, CharEncoding::Utf8},
    {"iso2022", CharEncoding::Iso2022, CharEncoding::Iso2022},
    {"mac", CharEncoding::Mac, CharEncoding::Ascii},
    {"win1252", CharEncoding::Win1252, CharEncoding::Ascii},
    {"ibm858", CharEncoding::Ibm858, CharEncoding::Ascii},
    {"utf16le", CharEncoding::Utf16le, CharEncoding::Utf16le},
    {"utf16be", CharEncoding::Utf16be, CharEncoding::Utf16be},
    {"utf16", CharEncoding::Utf16, CharEncoding::Utf16},
    {"big5", CharEncoding::Big5, CharEncoding::Big5},
    {"shiftjis", CharEncoding::ShiftJis, CharEncoding::ShiftJis},
};
// clang-format on

TEST_F(OptionText, CharEncodingSetsTheInputAndOutputEncodings) {
    for (const CharEncodingCase& c : kCharEncodings) {
        // char-encoding keeps the number of the name itself, not that of the input encoding. For
        // "ascii" it is 1, while the input encoding becomes 3.
        int expectedValue = encodingForOptionName(c.name);
        // Through the name operation and through the option's parser alike.
        EXPECT_EQ(setEncodingByName(*doc, upper(c.name).c_str()), 0) << c.name;
        EXPECT_EQ(value(OptionId::CharEncoding), static_cast<std::uint64_t>(expectedValue)) << c.name;
        EXPECT_EQ(value(OptionId::InputEncoding), static_cast<std::uint64_t>(c.input)) << c.name;
        EXPECT_EQ(value(OptionId::OutputEncoding), static_cast<std::uint64_t>(c.output)) << c.name;
        // Without this the second route would find the values of the first already in place and
        // would pass without doing anything.
        restoreAllOptionDefaults(*doc);
        // This route reports success with 1, where setEncodingByName uses 0. Code that swaps one
        // call for the other has to change its test of the result.
        EXPECT_EQ(setOptionFromText(*doc, OptionId::CharEncoding, c.name), 1) << c.name;
        EXPECT_EQ(value(OptionId::InputEncoding), static_cast<std::uint64_t>(c.input)) << c.name;
        EXPECT_EQ(value(OptionId::OutputEncoding), static_cast<std::uint64_t>(c.output)) << c.name;
        restoreAllOptionDefaults(*doc);
    }
    EXPECT_EQ(reports(), "");
}

// Setting one side leaves char-encoding as it was, so afterwards it no longer describes the
// output: it says 6 while the output is 4. In the opposite order char-encoding would overwrite the
// output encoding set before.
TEST_F(OptionText, OutputEncodingAfterCharEncodingChangesOnlyTheOutput) {
    ASSERT_EQ(setOptionFromText(*doc, OptionId::CharEncoding, "mac"), 1);
    EXPECT_EQ(value(OptionId::InputEncoding), 6u);
    EXPECT_EQ(value(OptionId::OutputEncoding), 1u);
    ASSERT_EQ(setOptionFromText(*doc, OptionId::OutputEncoding, "utf8"), 1);
    EXPECT_EQ(value(OptionId::CharEncoding), 6u);
    EXPECT_EQ(value(OptionId::InputEncoding), 6u);
    EXPECT_EQ(value(OptionId::OutputEncoding), 4u);
}

TEST_F(OptionText, UnknownEncodingNameIsRefused) {
    // Success is 0 here and failure a fixed negative number, so the result must not be read as a
    // truth value.
    EXPECT_EQ(setEncodingByName(*doc, "latin-1"), -22);
    EXPECT_EQ(setEncodingByName(*doc, ""), -22);
    EXPECT_EQ(setEncodingByName(*doc, nullptr), -22);
    // The defaults 1, 3 and 1 are what the name "ascii" would set. They stay as they were after
    // the three refusals.
    EXPECT_EQ(value(OptionId::CharEncoding), 1u);
    EXPECT_EQ(value(OptionId::InputEncoding), 3u);
    EXPECT_EQ(value(OptionId::OutputEncoding), 1u);
    // The report names the option char-encoding, not the rejected name, and a null name is
    // reported in the same way.
    EXPECT_EQ(reports(),
              malformed("char-encoding") + malformed("char-encoding") + malformed("char-encoding"));
}

// --- Adjustments --------------------------------------------------------------------------------

struct DeriveCase {
    // Options to store before the derivation and the values to find after it.
    const char* label;
    // Options not listed keep their defaults. In "input-xml" that includes the output encoding,
    // ASCII, for which no XML declaration is added.
    std::vector<std::pair<OptionId, std::uint64_t>> given;
    // Only the options the case is about. For XML output the declaration depends on the encoding:
    // Latin-1 and Big5 switch it on, UTF-8 and UTF-16 leave it off. UTF-16 also forces the byte
    // order mark from 0 to 1, while UTF-8 leaves it on auto, 2.
    std::vector<std::pair<OptionId, std::uint64_t>> expected;
};

// clang-format off
const DeriveCase kDeriveCases[] = {
    {"enclose-block-text", {{OptionId::EncloseBlockText, 1}}, {{OptionId::EncloseText, 1}}},
    {"indent no", {{OptionId::Indent, 0}, {OptionId::IndentSpaces, 4}}, {{OptionId::IndentSpaces, 0}}},
    {"indent auto", {{OptionId::Indent, 2}, {OptionId::IndentSpaces, 4}}, {{OptionId::IndentSpaces, 4}}},
    {"wrap 0", {{OptionId::Wrap, 0}}, {{OptionId::Wrap, 2147483647}}},
    {"wrap 5", {{OptionId::Wrap, 5}}, {{OptionId::Wrap, 5}}},
    {"output-xhtml",
     {{OptionId::OutputXhtml, 1}, {OptionId::UppercaseTags, 1}, {OptionId::UppercaseAttributes, 1}},
     {{OptionId::OutputXml, 1}, {OptionId::UppercaseTags, 0}, {OptionId::UppercaseAttributes, 0}}},
    // XML input turns XHTML output off before XHTML output would turn upper case off.
    {"input-xml",
     {{OptionId::InputXml, 1}, {OptionId::OutputXhtml, 1}, {OptionId::UppercaseTags, 1},
      {OptionId::HideEndtags, 1}, {OptionId::QuoteAmpersand, 0}},
     {{OptionId::OutputXhtml, 0}, {OptionId::UppercaseTags, 1}, {OptionId::OutputXml, 1},
      {OptionId::AssumeXmlProcins, 1}, {OptionId::HideEndtags, 0}, {OptionId::QuoteAmpersand, 1},
      {OptionId::AddXmlDecl, 0}}},
    {"xml in latin1", {{OptionId::OutputXml, 1}, {OptionId::OutputEncoding, 3}},
     {{OptionId::AddXmlDecl, 1}, {OptionId::OutputBom, 2}}},
    {"xml in utf8", {{OptionId::OutputXml, 1}, {OptionId::OutputEncoding, 4}},
     {{OptionId::AddXmlDecl, 0}, {OptionId::OutputBom, 2}}},
    {"xml in utf16le", {{OptionId::OutputXml, 1}, {OptionId::OutputEncoding, 9}, {OptionId::OutputBom, 0}},
     {{OptionId::AddXmlDecl, 0}, {OptionId::OutputBom, 1}}},
    {"xml in big5", {{OptionId::OutputXml, 1}, {OptionId::OutputEncoding, 12}}, {{OptionId::AddXmlDecl, 1}}},
    {"html in latin1", {{OptionId::OutputEncoding, 3}, {OptionId::HideEndtags, 1}},
     {{OptionId::AddXmlDecl, 0}, {OptionId::HideEndtags, 1}, {OptionId::OutputXml, 0}}},
};
// clang-format on

class Derive : public OptionFixture, public testing::WithParamInterface<DeriveCase> {};

TEST_P(Derive, DependentOptions) {
    // Stores numbers directly, past the parsers, so a failure here points at the derivation alone.
    for (const auto& [id, v] : GetParam().given) storeOptionInt(*doc, id, v);
    deriveDependentOptions(*doc);
    for (const auto& [id, v] : GetParam().expected) EXPECT_EQ(value(id), v) << optionById(id)->name;
    // None of these cases declares a tag, so the derivation must not mark a kind as declared.
    EXPECT_EQ(doc->declaredTagKinds, 0u);
}

INSTANTIATE_TEST_SUITE_P(Options, Derive, testing::ValuesIn(kDeriveCases), ByLabel());

// Derivation can add to the tag dictionary as well as change values: word-2000 declares o:p as an
// inline tag. It may run more than once on a document, so the second run has to leave the tag
// declared.
TEST_F(OptionText, Word2000DeclaresTheOfficeParagraphTag) {
    EXPECT_FALSE(known("o:p"));
    storeOptionInt(*doc, OptionId::Word2000, 1);
    deriveDependentOptions(*doc);
    EXPECT_TRUE(declaredAs("o:p", UserTagKind::Inline));
    // 2 is the bit of the inline kind, marked just as if the tag had come from a new-inline-tags
    // list.
    EXPECT_EQ(doc->declaredTagKinds, 2u);
    deriveDependentOptions(*doc);  // again before the next document
    EXPECT_TRUE(declaredAs("o:p", UserTagKind::Inline));
}

// --- Snapshot, restore, defaults ------------------------------------------------------------------

TEST_F(OptionText, RestoreBringsBackTheSnapshotAndItsTags) {
    // Texts, two kinds of tags and a number are set first, so the snapshot has something of each
    // sort to bring back.
    ASSERT_EQ(setOptionFromText(*doc, OptionId::AltText, "snap"), 1);
    ASSERT_EQ(setOptionFromText(*doc, OptionId::NewInlineTags, "foo bar"), 1);
    ASSERT_EQ(setOptionFromText(*doc, OptionId::NewPreTags, "listing2"), 1);
    // Zero is chosen because it does not survive saving: the snapshot checked below holds the
    // derived margin 2147483647 in its place.
    storeOptionInt(*doc, OptionId::Wrap, 0);
    saveOptionValues(*doc);
    saveOptionValues(*doc);  // a second snapshot replaces the first one's texts
    EXPECT_EQ(doc->optionSnapshot[int(OptionId::Wrap)].number, 2147483647u);
    ASSERT_NE(doc->optionSnapshot[int(OptionId::AltText)].text, nullptr);
    EXPECT_STREQ(doc->optionSnapshot[int(OptionId::AltText)].text, "snap");
    // The snapshot owns a copy. With a shared pointer the next change of alt-text would release
    // the text the snapshot still refers to.
    EXPECT_NE(doc->optionSnapshot[int(OptionId::AltText)].text, optionText(*doc, OptionId::AltText));

    // What a document's processing changes...
    ASSERT_EQ(setOptionFromText(*doc, OptionId::AltText, "changed"), 1);
    // Drops foo and bar from the dictionary, so restoring has to declare them again and not just
    // bring back the text of the list.
    ASSERT_EQ(setOptionFromText(*doc, OptionId::NewInlineTags, "other"), 1);
    // This option had no text when the snapshot was taken, so restoring has to clear it. A restore
    // that only copied the texts present would leave it behind.
    storeOptionText(*doc, OptionId::ErrorFile, "errs.txt");
    // A value that text cannot produce, as the parser stops at 2147483647.
    storeOptionInt(*doc, OptionId::Wrap, 4294967295u);
    EXPECT_FALSE(known("foo"));

    // ...the save stage undoes.
    restoreOptionValues(*doc);
    EXPECT_EQ(text(OptionId::AltText), "snap");
    EXPECT_EQ(text(OptionId::ErrorFile), "(null)");
    EXPECT_EQ(value(OptionId::Wrap), 2147483647u);
    EXPECT_EQ(text(OptionId::NewInlineTags), "foo, bar");
    EXPECT_EQ(text(OptionId::NewPreTags), "listing2");
    // The tags follow the restored lists: names of both kinds are declared again, and the one
    // added since the snapshot is gone.
    EXPECT_TRUE(declaredAs("foo", UserTagKind::Inline));
    EXPECT_TRUE(declaredAs("bar", UserTagKind::Inline));
    EXPECT_TRUE(declaredAs("listing2", UserTagKind::Pre));
    EXPECT_FALSE(known("other"));
    // Restoring copies again and does not hand over the snapshot's own text, so the snapshot
    // remains intact for another restore.
    EXPECT_NE(optionText(*doc, OptionId::AltText), doc->optionSnapshot[int(OptionId::AltText)].text);
    EXPECT_EQ(reports(), "");
}

// Goes from a fresh document to changed values, then back by single options and finally for the
// whole table.
TEST_F(OptionText, DefaultsReplaceEveryValueAndDropDeclaredTags) {
    // A fresh document already holds the defaults, row 0 included.
    for (int i = 0; i < kOptionCount; ++i) {
        const OptionDef* row = optionById(static_cast<OptionId>(i));
        EXPECT_EQ(doc->optionValues[i].number, row->defaultInt) << row->name;
        EXPECT_EQ(doc->optionValues[i].text, nullptr) << row->name;
    }
    ASSERT_EQ(setOptionFromText(*doc, OptionId::NewEmptyTags, "spacer2"), 1);
    storeOptionText(*doc, OptionId::AltText, "x");
    // Writes over every row, the text options and row 0 as well. Options with a lower bound store
    // less than 77, so the loop below compares with the defaults and not with this number.
    for (int i = 0; i < kOptionCount; ++i) storeOptionInt(*doc, static_cast<OptionId>(i), 77);

    // Resets the text too, not only the number: alt-text goes back to null.
    EXPECT_EQ(restoreOptionDefault(*doc, OptionId::AltText), 1);
    EXPECT_EQ(text(OptionId::AltText), "(null)");
    EXPECT_EQ(restoreOptionDefault(*doc, OptionId::Wrap), 1);
    EXPECT_EQ(value(OptionId::Wrap), 68u);
    // Row 0 cannot be reset on its own, and its 77 stays until the whole table is restored below.
    EXPECT_EQ(restoreOptionDefault(*doc, OptionId::Unknown), 0);
    EXPECT_EQ(value(OptionId::Unknown), 77u);
    EXPECT_EQ(restoreOptionDefault(*doc, static_cast<OptionId>(kOptionCount)), 0);

    restoreAllOptionDefaults(*doc);
    for (int i = 0; i < kOptionCount; ++i) {
        const OptionDef* row = optionById(static_cast<OptionId>(i));
        EXPECT_EQ(doc->optionValues[i].number, row->defaultInt) << row->name;
        EXPECT_EQ(doc->optionValues[i].text, nullptr) << row->name;
    }
    // Clearing the text of new-empty-tags is not enough, the tag it declared has to leave the
    // dictionary too.
    EXPECT_FALSE(known("spacer2"));
}

// Values stored directly (the command-line words, the printer) keep the same bounds as
// values read from text; the margin keeps its whole range, which the printer uses to
// suspend wrapping.
TEST_F(OptionText, StoredNumbersKeepTheBounds) {
    storeOptionInt(*doc, OptionId::TabSize, 2147483647);
    // 1u << 30 is 1073741824, the number the parser test gives as text, and both ways end at 64.
    storeOptionInt(*doc, OptionId::IndentSpaces, 1u << 30);
    storeOptionInt(*doc, OptionId::AccessibilityCheck, 4294967295u);
    // Wrap is the exception: storing keeps the full 32-bit value, while the parser cuts a number
    // that is too large down to 2147483647.
    storeOptionInt(*doc, OptionId::Wrap, 4294967295u);
    EXPECT_EQ(value(OptionId::TabSize), 64u);
    EXPECT_EQ(value(OptionId::IndentSpaces), 64u);
    EXPECT_EQ(value(OptionId::AccessibilityCheck), 3u);
    EXPECT_EQ(value(OptionId::Wrap), 4294967295u);
}

// Reading outside the table gives a zero or null value and storing does nothing. Unknown is inside
// the table, so storing a number there works and returns 1.
TEST_F(OptionText, AccessOutsideTheTableIsHarmless) {
    const OptionId beyond = static_cast<OptionId>(kOptionCount);
    EXPECT_EQ(storeOptionInt(*doc, beyond, 1), 0);
    EXPECT_EQ(storeOptionInt(*doc, OptionId::Unknown, 5), 1);
    EXPECT_EQ(optionInt(*doc, beyond), 0u);
    // Agrees with the number 0 above, so a caller cannot tell a missing option from one that is
    // off.
    EXPECT_FALSE(getOptionBool(*doc, beyond));
    EXPECT_EQ(optionText(*doc, beyond), nullptr);
    EXPECT_EQ(getOption(*doc, beyond).number, 0u);
    EXPECT_EQ(getOption(*doc, beyond).text, nullptr);
    // Returns nothing that is checked here. The reads that follow show that a regular option still
    // holds its default.
    storeOptionText(*doc, beyond, "x");
    EXPECT_EQ(getOption(*doc, OptionId::Wrap).number, 68u);
    EXPECT_TRUE(getOptionBool(*doc, OptionId::Markup));
    EXPECT_FALSE(getOptionBool(*doc, OptionId::Quiet));
}

}  // namespace
}  // namespace vorl
