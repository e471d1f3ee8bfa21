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
inline constexpr int kOptionCount = 84;

enum class OptionCategory : int { Markup = 0, Diagnostics = 1, Print = 2, Encoding = 3, Misc = 4 };
enum class OptionType : int { String = 0, Integer = 1, Boolean = 2 };
enum class OptionParser : int {
    None, Integer, Boolean, AutoBoolean, Newline, Word, CssPrefix, String, Doctype,
    RepeatedAttributes, Encoding, TagNames
};
enum class PickList : int { None, Boolean, AutoBoolean, RepeatedAttributes, Accessibility, Encodings, Newline, Doctype };

// Values of the pick-list options that code tests by name.
enum AutoBool : int { No = 0, Yes = 1, Auto = 2 };
enum DoctypeMode : int { DoctypeOmit = 0, DoctypeAuto = 1, DoctypeStrict = 2, DoctypeLoose = 3, DoctypeUser = 4 };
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
const OptionDef* optionById(OptionId id);
const OptionDef* optionByName(const char* name);
int firstOptionIterator(const Document& doc);
const OptionDef* nextOption(const Document& doc, int& iterator);
const char* optionPickWords(const OptionDef* row, int& iterator);
const char* optionDescription(const OptionDef* row);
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

int setOptionFromText(Document& doc, OptionId id, const char* text);
int setOptionByName(Document& doc, const char* name, const char* text);
int loadConfigFile(Document& doc, const char* path);
int setEncodingByName(Document& doc, const char* name);
int restoreOptionDefault(Document& doc, OptionId id);
void restoreAllOptionDefaults(Document& doc);
void deriveDependentOptions(Document& doc);
void saveOptionValues(Document& doc);
void restoreOptionValues(Document& doc);
// Frees every text of the snapshot (used when the document is released).
void freeOptionSnapshot(Document& doc);

}  // namespace vorl
