/*
 * Builds the usage text and the option listings from two tables: the help rows included from
 * help_rows.def and the option rows reached through a Document. An option row first goes through
 * describeOption, which turns the row and its current value into display strings, so the text and
 * XML listings agree on types and allowed values. The text listings then cut those strings with
 * ColumnText and print them line by line in fixed columns. Standard output is written through
 * printOut, which remembers the first failed write in a variable shared by all listings.
 */
#include "cli/help.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/io/charsets.h"

namespace vorl {

namespace {

// Zero means no write has failed. Once set it keeps its value until the process ends, because
// printOut assigns it only while it is zero.
int gFirstOutputError = 0;

constexpr const char* kProjectSite = "https://vorl.example.org/";
constexpr const char* kMarkupPage = "https://www.w3.org/MarkUp/";

struct HelpRow {
    // Index into kHelpGroups, 0 to 3. printUsage compares it with its loop counter, and
    // printXmlHelp uses it as a subscript without a range check.
    int group;
    const char* mainName;
    // An absent second or third name must be an empty string, not null: both printers read its
    // first character straight away.
    const char* otherName1;
    const char* otherName2;
    const char* description;
    const char* equivalent;
};

// clang-format off
constexpr HelpRow kHelpRows[] = {
#define VORL_HELP(group, name, other1, other2, description, equivalent) \
    {group, name, other1, other2, description, equivalent},
#include "cli/help_rows.def"
#undef VORL_HELP
};
// clang-format on

struct HelpGroup {
    // Class attribute of the XML listing; the usage text shows the title instead.
    const char* classWord;
    const char* title;
};
// clang-format off
constexpr HelpGroup kHelpGroups[] = {
    {"file-manip", "File manipulation"},
    {"process-directives", "Processing directives"},
    {"char-encoding", "Character encodings"},
    {"misc", "Miscellaneous"},
};
// clang-format on

constexpr const char* kCategoryClassWords[] = {"markup", "diagnostics", "print", "encoding", "misc"};

// Cuts column text into pieces no wider than the column: at the last space that still
// fits (the space itself is dropped), or hard at the width when there is none.
class ColumnText {
  public:
    // Keeps a view, not a copy, so the text must outlive this object. The width must be at least
    // 1, or next() would never shorten a non-empty text.
    ColumnText(std::string_view text, std::size_t width) : rest_(text), width_(width) {}
    bool done() const { return rest_.empty(); }
    std::string next() {
        // Also covers a column that is already finished: it yields an empty piece, so callers can
        // keep asking while a neighbouring column still has text.
        if (rest_.size() <= width_) {
            std::string piece(rest_);
            rest_ = {};
            return piece;
        }
        // Starting at index width_ is in range because the text is longer than the width here, and
        // it lets a full-width word end right before a space. Stopping at 1 ignores a leading
        // space, so a piece is never empty and the loop of the caller advances.
        for (std::size_t i = width_; i >= 1; --i) {
            if (rest_[i] == ' ') {
                std::string piece(rest_.substr(0, i));
                rest_.remove_prefix(i + 1);
                return piece;
            }
        }
        // With width 5, "ab cdefgh" gives "ab" from the space at index 2, then "cdefg" by this
        // hard cut, then "h".
        std::string piece(rest_.substr(0, width_));
        rest_.remove_prefix(width_);
        return piece;
    }

  private:
    std::string_view rest_;
    std::size_t width_;
};

std::string escapeXml(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        switch (*p) {
            case '"': out += "&quot;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += *p; break;
        }
    }
    return out;
}

// The iterator starts at 1 and optionPickWords moves it on; it reads 0 once the last word has been
// handed out, so that word is still appended before the loop ends. A row without words gives an
// empty string.
std::string pickWordsJoined(const OptionDef* row) {
    std::string joined;
    int iterator = 1;
    while (iterator != 0) {
        const char* word = optionPickWords(row, iterator);
        if (word == nullptr) break;
        if (!joined.empty()) joined += ", ";
        joined += word;
    }
    return joined;
}

// Counts words from 0, so value 2 selects the third word of the list. A value past the end gives
// null, which describeOption records as having no value.
const char* pickWord(const OptionDef* row, std::uint64_t value) {
    int iterator = 1;
    for (std::uint64_t index = 0; iterator != 0; ++index) {
        const char* word = optionPickWords(row, iterator);
        if (word == nullptr) return nullptr;
        if (index == value) return word;
    }
    return nullptr;
}

// Lets describeOption tell an integer option with yes among its words from one that takes a plain
// number.
bool pickListHas(const OptionDef* row, const char* wanted) {
    int iterator = 1;
    while (iterator != 0) {
        const char* word = optionPickWords(row, iterator);
        if (word == nullptr) return false;
        if (std::strcmp(word, wanted) == 0) return true;
    }
    return false;
}

bool isNewTagsOption(OptionId id) {
    return id == OptionId::NewInlineTags || id == OptionId::NewBlocklevelTags ||
           id == OptionId::NewEmptyTags || id == OptionId::NewPreTags;
}

// Call it only for ids accepted by isNewTagsOption: every id not listed in the switch is taken as
// Pre.
UserTagKind userTagKindOf(OptionId id) {
    switch (id) {
        case OptionId::NewEmptyTags: return UserTagKind::Empty;
        case OptionId::NewInlineTags: return UserTagKind::Inline;
        case OptionId::NewBlocklevelTags: return UserTagKind::Block;
        default: return UserTagKind::Pre;
    }
}

// What the listings say about one option, computed from its row and its current value.
struct OptionDescription {
    const char* name = nullptr;
    const char* classWord = nullptr;
    const char* typeName = nullptr;
    const char* allowedText = nullptr;
    // When false, the XML listing writes an empty default element. The tag options leave it false,
    // as their values are lists that printCurrentConfig walks itself.
    bool hasValue = false;
    std::string valueText;
    // Cleared for string options, whose allowed values are then shown as a dash in text and as an
    // empty example element in XML.
    bool hasExample = true;

    // The allowed values as the listings show them.
    std::string allowed(const OptionDef* row) const {
        if (!hasExample) return "-";
        if (allowedText != nullptr) return allowedText;
        return pickWordsJoined(row);
    }
};

// The order of the tests matters: options singled out by id come before the tests on the row's
// type, which would otherwise claim them with a more general description. Whatever is left at the
// end is treated as a Boolean.
OptionDescription describeOption(const Document& doc, const OptionDef* row) {
    OptionDescription d;
    d.name = row->name;
    // The numeric value of the category is the subscript, so kCategoryClassWords must keep the
    // order of the enumerators.
    d.classWord = kCategoryClassWords[static_cast<int>(row->category)];
    const OptionId id = row->id;
    const std::uint64_t value = optionInt(doc, id);
    // Null means no value and leaves valueText empty; other text is copied, so passing the c_str()
    // of a temporary is fine.
    auto setValue = [&d](const char* text) {
        d.hasValue = text != nullptr;
        if (text != nullptr) d.valueText = text;
    };

    if (id == OptionId::CharEncoding || id == OptionId::InputEncoding || id == OptionId::OutputEncoding) {
        d.typeName = "Encoding";
        // The range test comes before the cast, so a number that is no encoding ends up as
        // "unknown".
        const char* name = value < kEncodingCount ? optionNameFor(static_cast<CharEncoding>(value)) : nullptr;
        setValue(name != nullptr ? name : "unknown");
    } else if (id == OptionId::Newline) {
        d.typeName = "enum";
        // This fixed text carries its own markup for the XML listing; printCurrentConfig replaces
        // it with the word for the actual setting.
        setValue("<em>Platform dependent</em>");
    } else if (id == OptionId::RepeatedAttributes || id == OptionId::AccessibilityCheck) {
        d.typeName = "enum";
        setValue(pickWord(row, value));
    } else if (id == OptionId::Doctype) {
        d.typeName = "DocType";
        // The word comes from the separate DoctypeMode option, not from the value read above for
        // this id.
        setValue(pickWord(row, optionInt(doc, OptionId::DoctypeMode)));
    } else if (isNewTagsOption(id)) {
        d.typeName = "Tag names";
        d.allowedText = "tagX, tagY, ...";
    } else if (row->type == OptionType::String) {
        d.typeName = "String";
        d.hasExample = false;
        setValue(optionText(doc, id));
    } else if (row->type == OptionType::Integer && pickListHas(row, "yes")) {
        // Tested ahead of the plain integers, since these options are integers too and differ only
        // in having a word list with "yes".
        d.typeName = "AutoBool";
        d.allowedText = "auto, y/n, yes/no, t/f, true/false, 1/0";
        setValue(pickWord(row, value));
    } else if (id == OptionId::Wrap) {
        // Needs its own branch before the general integer one to explain that 0 turns wrapping
        // off.
        d.typeName = "Integer";
        d.allowedText = "0 (no wrapping), 1, 2, ...";
        setValue(std::to_string(value).c_str());
    } else if (row->type == OptionType::Integer) {
        d.typeName = "Integer";
        d.allowedText = "0, 1, 2, ...";
        setValue(std::to_string(value).c_str());
    } else {
        d.typeName = "Boolean";
        d.allowedText = "y/n, yes/no, t/f, true/false, 1/0";
        setValue(value != 0 ? "yes" : "no");
    }
    return d;
}

// Options 1 to 83 in table order.
std::vector<const OptionDef*> allOptions(const Document& doc) {
    std::vector<const OptionDef*> rows;
    int iterator = firstOptionIterator(doc);
    while (iterator != 0) {
        const OptionDef* row = nextOption(doc, iterator);
        if (row != nullptr) rows.push_back(row);
    }
    return rows;
}

std::vector<const OptionDef*> sortedByName(std::vector<const OptionDef*> rows) {
    // Only the row pointers are reordered, in a vector owned by this call; strcmp makes the order
    // bytewise, independent of the locale.
    std::sort(rows.begin(), rows.end(),
              [](const OptionDef* a, const OptionDef* b) { return std::strcmp(a->name, b->name) < 0; });
    return rows;
}

// Prints one logical row of wrapped columns with `format`, one piece per column per line.
void printWrapped3(const char* format, const char* a, std::size_t wa, const char* b, std::size_t wb,
                   const char* c, std::size_t wc) {
    ColumnText ca(a, wa), cb(b, wb), cc(c, wc);
    // The body runs before the test, so a row whose columns are all empty still prints one line.
    // Columns that run out early are padded with blanks until the longest is done.
    do {
        std::string pa = ca.next(), pb = cb.next(), pc = cc.next();
        printOut(format, pa.c_str(), pb.c_str(), pc.c_str());
    } while (!ca.done() || !cb.done() || !cc.done());
}

// Each field both pads and truncates. The widths 27, 9 and 40 must match those given to
// ColumnText, or the ends of pieces would be lost.
constexpr const char* kThreeColumns = "%-27.27s %-9.9s  %-40.40s\n";
// Longer than the widest column; the precisions in kThreeColumns cut it to 27, 9 and 40 signs.
constexpr const char* kRule = "=========================================================================";

void printTableHeading(const char* third) {
    printOut(kThreeColumns, "Name", "Type", third);
    printOut(kThreeColumns, kRule, kRule, kRule);
}

// One row of the current settings: a named row carries the mark column, continuation rows do not.
void printSettingRow(const char* name, const char* type, const char* mark, const std::string& value) {
    // The value wraps at 39 because the mark takes one of the 40 places in the third column. A
    // 50-character value without spaces prints as 39 and then 11 characters.
    ColumnText cn(name, 27), ct(type, 9), cv(value, 39);
    bool first = true;
    do {
        std::string pn = cn.next(), pt = ct.next(), pv = cv.next();
        // An empty name, as passed for the second and later tags of a tag option, selects the
        // unmarked form even on the first line.
        if (first && !pn.empty()) {
            printOut("%-27.27s %-9.9s %-1.1s%-39.39s\n", pn.c_str(), pt.c_str(), mark, pv.c_str());
        } else {
            printOut(kThreeColumns, pn.c_str(), pt.c_str(), pv.c_str());
        }
        first = false;
    } while (!cn.done() || !ct.done() || !cv.done());
}

}  // namespace

void printOut(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Cleared so that an errno left by an earlier call isn't blamed on this write; if the failure
    // sets none, EIO stands in below, keeping the result non-zero.
    errno = 0;
    const int written = std::vprintf(format, args);
    va_end(args);
    if (written < 0 && gFirstOutputError == 0) gFirstOutputError = errno != 0 ? errno : EIO;
}

int firstStandardOutputError() { return gFirstOutputError; }

void printUsage(const Document& /*doc*/, const char* programName) {
    printOut("%s [option...] [file...] [option...] [file...]\n", programName);
    printOut("Utility to clean up and pretty print HTML/XHTML/XML\n");
    printOut("see %s\n", kProjectSite);
    printOut("\n");
    printOut("Options for HTML Vorl for %s released on %s:\n", "Windows", releaseText());
    printOut("\n");
    // The bound is the number of entries in kHelpGroups and has to grow with it. The whole row
    // table is scanned once per group, so rows needn't be sorted by group.
    for (int group = 0; group < 4; ++group) {
        const char* title = kHelpGroups[group].title;
        printOut("%s\n", title);
        printOut("%s\n", std::string(std::strlen(title), '-').c_str());
        for (const HelpRow& row : kHelpRows) {
            if (row.group != group) continue;
            std::string names = row.mainName;
            for (const char* other : {row.otherName1, row.otherName2}) {
                if (*other != '\0') names += std::string(", ") + other;
            }
            // The joined names live in a local string that lasts through the loop, as ColumnText
            // only views them.
            ColumnText first(names, 19), second(row.description, 58);
            do {
                std::string a = first.next(), b = second.next();
                printOut(" %-19.19s %-58.58s\n", a.c_str(), b.c_str());
            } while (!first.done() || !second.done());
        }
        printOut("\n");
    }
    printOut("Use --blah blarg for any configuration option \"blah\" with argument \"blarg\"\n");
    printOut("\n");
    printOut("Input/Output default to stdin/stdout respectively\n");
    printOut("Single letter options apart from -f may be combined\n");
    printOut("as in:  vorl -f errs.txt -imu foo.html\n");
    printOut("For further info on HTML see %s\n", kMarkupPage);
    printOut("\n");
}

void printXmlHelp(const Document& /*doc*/) {
    printOut("<?xml version=\"1.0\"?>\n<cmdline version=\"%s\">\n", releaseText());
    for (const HelpRow& row : kHelpRows) {
        printOut(" <option class=\"%s\">\n", kHelpGroups[row.group].classWord);
        for (const char* name : {row.mainName, row.otherName1, row.otherName2}) {
            if (*name != '\0') printOut("  <%s>%s</%s>\n", "name", escapeXml(name).c_str(), "name");
        }
        printOut("  <%s>%s</%s>\n", "description", escapeXml(row.description).c_str(), "description");
        if (*row.equivalent != '\0') {
            printOut("  <%s>%s</%s>\n", "eqconfig", escapeXml(row.equivalent).c_str(), "eqconfig");
        } else {
            printOut("  <eqconfig />\n");
        }
        printOut(" </option>\n");
    }
    printOut("</cmdline>\n");
}

void printConfigHelp(const Document& doc) {
    printOut("\nHTML Vorl Configuration Settings\n\n");
    printOut("Within a file, use the form:\n\n");
    printOut("wrap: 72\n");
    printOut("indent: no\n\n");
    printOut("When specified on the command line, use the form:\n\n");
    printOut("--wrap 72 --indent no\n\n");
    printTableHeading("Allowable values");
    for (const OptionDef* row : sortedByName(allOptions(doc))) {
        // Options without a parser can't be set by the user, so they are left out here and in the
        // XML listing; printCurrentConfig shows them with an asterisk.
        if (!hasParser(row)) continue;
        OptionDescription d = describeOption(doc, row);
        std::string allowed = d.allowed(row);
        printWrapped3(kThreeColumns, d.name, 27, d.typeName, 9, allowed.c_str(), 40);
    }
}

void printXmlConfig(const Document& doc) {
    printOut("<?xml version=\"1.0\"?>\n<config version=\"%s\">\n", releaseText());
    for (const OptionDef* row : allOptions(doc)) {
        if (!hasParser(row)) continue;
        OptionDescription d = describeOption(doc, row);
        printOut(" <option class=\"%s\">\n", d.classWord);
        printOut("  <name>%s</name>\n", d.name);
        printOut("  <type>%s</type>\n", d.typeName);
        if (d.hasValue) {
            // This is the value the document holds now, so options set before the listing was
            // requested show up in it.
            printOut("  <default>%s</default>\n", d.valueText.c_str());
        } else {
            printOut("  <default />\n");
        }
        if (d.hasExample) {
            printOut("  <example>%s</example>\n", d.allowed(row).c_str());
        } else {
            printOut("  <example />\n");
        }
        if (const char* description = optionDescription(row)) {
            printOut("  <description>%s</description>\n", description);
        } else {
            printOut("  <description />\n");
            // Pushes out the buffered listing first, so the warning on standard error appears
            // after the option it concerns when both streams share a terminal.
            std::fflush(stdout);
            std::fprintf(stderr, "Warning: option `%s' is not documented.\n", d.name);
        }
        // This walk starts at 0 and ends at a null row, unlike the word lists, which start at 1
        // and end at 0.
        int iterator = 0;
        while (const OptionDef* other = optionSeeAlso(row, iterator))
            printOut("  <seealso>%s</seealso>\n", other->name);
        printOut(" </option>\n");
    }
    printOut("</config>\n");
}

void printCurrentConfig(const Document& doc) {
    printOut("\nConfiguration File Settings:\n\n");
    printTableHeading("Current Value");
    for (const OptionDef* row : sortedByName(allOptions(doc))) {
        OptionDescription d = describeOption(doc, row);
        const char* mark = hasParser(row) ? "" : "*";
        if (isNewTagsOption(row->id)) {
            // Prints one row per declared tag of this kind, with name and type on the first row
            // only. If first is still true after the loop there were no tags, and a single row
            // with an empty value keeps the option in the listing.
            const TagDef* iterator = doc.tagState.declaredTags;
            bool first = true;
            while (const char* tag = followingDeclaredTag(doc, userTagKindOf(row->id), iterator)) {
                printSettingRow(first ? d.name : "", first ? d.typeName : "", mark, tag);
                first = false;
            }
            if (first) printSettingRow(d.name, d.typeName, mark, "");
            continue;
        }
        std::string value = d.valueText;
        if (row->id == OptionId::Newline) {
            const char* word = pickWord(row, optionInt(doc, OptionId::Newline));
            value = word != nullptr ? word : "";
        }
        printSettingRow(d.name, d.typeName, mark, value);
    }
    printOut("\n\nValues marked with an *asterisk are calculated \ninternally by HTML Vorl\n\n");
}

}  // namespace vorl
