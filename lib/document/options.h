// The option table and option values: names, types, defaults, value parsers,
// configuration files, the adjustments made before every parse, snapshot and restore.
#pragma once

#include <cstdint>

namespace vorl {

struct Document;

enum class OptionId : int {
#define VORL_OPTION(id, enumerator, category, name, type, dflt, parser, pick) enumerator = id,
#include "lib/document/options.def"
#undef VORL_OPTION
};
inline constexpr int kOptionCount = 85;

enum class OptionCategory : int { Markup = 0, Diagnostics = 1, Print = 2, Encoding = 3, Misc = 4 };
enum class OptionType : int { String = 0, Integer = 1, Boolean = 2 };
enum class OptionParser : int {
    None,
    Integer,
    Boolean,
    AutoBoolean,
    Newline,
    Word,
    CssPrefix,
    String,
    Doctype,
    RepeatedAttributes,
    Encoding,
    TagNames
};
enum class PickList : int {
    None,
    Boolean,
    AutoBoolean,
    RepeatedAttributes,
    Accessibility,
    Encodings,
    Newline,
    Doctype
};

// Values of the pick-list options that code tests by name.
enum AutoBool : int { No = 0, Yes = 1, Auto = 2 };
enum DoctypeMode : int {
    DoctypeOmit = 0,
    DoctypeAuto = 1,
    DoctypeStrict = 2,
    DoctypeLoose = 3,
    DoctypeUser = 4
};
enum NewlineMode : int { NewlineLf = 0, NewlineCrlf = 1, NewlineCr = 2 };

struct OptionDef {
    OptionId id;
    OptionCategory category;
    const char* name;
    OptionType type;
    std::uint64_t defaultInt;
    OptionParser parser;
    PickList pickList;
    const char* defaultText;  // null for every option
};

// One option value: a number (integers, booleans, pick-list indices) or an owned text
// (string options; null means not set). Which one is in use follows from the row's type.
struct OptionValue {
    std::uint64_t number = 0;
    char* text = nullptr;
};

// --- The table -------------------------------------------------------------
// The row of an id, or null for ids outside 0..83.
const OptionDef* optionById(OptionId id);
// The row whose name equals `name` without regard to ASCII case (row 0 included), or null.
const OptionDef* optionByName(const char* name);
// Walks the options 1..83 in id order: start with firstOptionIterator (1); each call
// returns the row of the iterator's id and advances it; after id 83 the iterator is 0
// and further calls return null.
int firstOptionIterator(const Document& doc);
const OptionDef* nextOption(const Document& doc, int& iterator);
// Walks a row's pick list: start the iterator at 1; each call returns the next word and
// advances, setting the iterator to 0 with the last word. An iterator of 0, 16 or more,
// or a row without a pick list, returns null and sets it to 0.
const char* optionPickWords(const OptionDef* row, int& iterator);
// The pick word naming `value` in the row's pick list, or null.
const char* optionPickWord(const OptionDef* row, std::uint64_t value);
// "markup", "diagnostics", "print", "encoding" or "misc"; null for a missing row.
const char* optionClassWord(const OptionDef* row);
// The row's paragraph of documentation, markup characters escaped; null for 0 and 8.
const char* optionDescription(const OptionDef* row);
// Walks the row's see-also list: start the iterator at 0; each call returns the next
// related row, then null at the end of the list.
const OptionDef* optionSeeAlso(const OptionDef* row, int& iterator);
bool hasParser(const OptionDef* row);
// Getters that tolerate a missing row: 84, none, -1, -1.
int optionRowId(const OptionDef* row);
const char* optionRowName(const OptionDef* row);
int optionRowCategory(const OptionDef* row);
int optionRowType(const OptionDef* row);

// --- Values ----------------------------------------------------------------
OptionValue getOption(const Document& doc, OptionId id);
// The numeric value (integers, booleans, pick-list indices); 0 for ids outside the table.
std::uint64_t optionInt(const Document& doc, OptionId id);
// The text of a string option, or null.
const char* optionText(const Document& doc, OptionId id);
bool getOptionBool(const Document& doc, OptionId id);
int storeOptionInt(Document& doc, OptionId id, std::uint64_t value);
// Replaces a string option's text by a copy (or null), freeing the old text.
void storeOptionText(Document& doc, OptionId id, const char* text);

// Reads the option's value from `text` with the option's value parser: 1 when accepted,
// else 0 with a Config report (null text: "missing or malformed argument"; an option
// without a parser: "unknown option"). The text is copied first, so it may be the
// option's own current text.
int setOptionFromText(Document& doc, OptionId id, const char* text);
// As setOptionFromText for the option of that name; 0 and "unknown option: %s" when no
// option with a value parser has the name.
int setOptionByName(Document& doc, const char* name, const char* text);
// Reads a configuration file ("~/" stands for $HOME), then derives the dependent
// options: 0 without Config reports, 1 with, -1 when the file cannot be opened.
int loadConfigFile(Document& doc, const char* path);
// Sets char-encoding and the input and output encodings that follow from it: 0, or -22
// with a Config report naming char-encoding when `name` is no encoding name.
int setEncodingByName(Document& doc, const char* name);
int restoreOptionDefault(Document& doc, OptionId id);
// Every option to its default (texts freed), then every user-declared tag dropped.
void restoreAllOptionDefaults(Document& doc);
// The adjustments run before every parse and after every configuration file.
void deriveDependentOptions(Document& doc);
// Adjustments, then a copy of every value into the snapshot (texts copied).
void saveOptionValues(Document& doc);
// Copies the snapshot back (texts copied) and declares the user tags of the restored
// new-*-tags texts afresh.
void restoreOptionValues(Document& doc);
// Frees every text of the snapshot and takes the current numbers into it, leaving a
// snapshot without texts (used when the document is released, after the defaults).
void freeOptionSnapshot(Document& doc);

}  // namespace vorl
