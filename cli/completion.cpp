// Writes the bash completion of vorl from the option table and the driver's words, so that
// it names every option and pick value the program knows: `vorl_completion FILE`.
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "cli/words.h"
#include "lib/document/options.h"

namespace {

using vorl::OptionDef;
using vorl::OptionId;

// The values offered after an option: its pick words, file names, or nothing to offer.
struct Values {
    bool files = false;
    std::string words;
};

std::string pickWords(const OptionDef* row) {
    std::string words;
    int iterator = 1;
    while (const char* word = vorl::optionPickWords(row, iterator)) {
        if (!words.empty()) words += ' ';
        // "0 (Vorl Classic)": the value is the first word, the rest explains it.
        const std::string pick = word;
        words += pick.substr(0, pick.find(' '));
        if (iterator == 0) break;
    }
    return words;
}

bool namesAFile(const OptionDef* row) {
    const std::string name = row->name;
    return row->parser == vorl::OptionParser::String && name.size() > 5 &&
           name.compare(name.size() - 5, 5, "-file") == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    std::set<std::string> all = {"--help", "--version"};
    std::map<std::string, Values> valued;  // argument -> what follows it
    for (int id = 1; id < vorl::kOptionCount; ++id) {
        const OptionDef* row = vorl::optionById(static_cast<OptionId>(id));
        if (row == nullptr || !vorl::hasParser(row)) continue;
        const std::string option = std::string("--") + row->name;
        all.insert(option);
        valued[option] = Values{namesAFile(row), pickWords(row)};
    }
    for (const vorl::WordRow& row : vorl::kWords) {
        const std::string option = std::string("-") + row.word;
        all.insert(option);
        if (!row.takesValue) continue;
        const bool files = row.action == vorl::Word::Config || row.action == vorl::Word::Output ||
                           row.action == vorl::Word::ErrorFile;
        valued.try_emplace(option, Values{files, ""});
    }
    // The one word the driver reads apart from its table.
    all.insert("-access");
    valued.try_emplace("-access", Values{false, pickWords(vorl::optionById(OptionId::AccessibilityCheck))});

    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    std::fprintf(out,
                 "# bash completion for vorl, generated from its option table.\n"
                 "_vorl()\n"
                 "{\n"
                 "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
                 "    COMPREPLY=()\n"
                 "    case ${prev,,} in\n");
    // Every argument that takes a value: file names, pick words, or nothing for numbers
    // and free texts.
    std::map<std::string, std::string> byValues;
    for (const auto& [option, values] : valued) {
        const std::string key = values.files ? std::string("\x01") : values.words;
        std::string& options = byValues[key];
        if (!options.empty()) options += '|';
        options += option;
    }
    for (const auto& [key, options] : byValues) {
        if (key == "\x01")
            std::fprintf(out,
                         "        %s)\n            compopt -o filenames 2>/dev/null\n"
                         "            COMPREPLY=($(compgen -f -- \"$cur\"))\n            return ;;\n",
                         options.c_str());
        else if (key.empty())
            std::fprintf(out, "        %s)\n            return ;;\n", options.c_str());
        else
            std::fprintf(out,
                         "        %s)\n            COMPREPLY=($(compgen -W '%s' -- \"$cur\"))\n            "
                         "return ;;\n",
                         options.c_str(), key.c_str());
    }
    std::string words;
    for (const std::string& option : all) {
        if (!words.empty()) words += ' ';
        words += option;
    }
    std::fprintf(out,
                 "    esac\n"
                 "    if [[ $cur == -* ]]; then\n"
                 "        COMPREPLY=($(compgen -W '%s' -- \"$cur\"))\n"
                 "        return\n"
                 "    fi\n"
                 "    compopt -o filenames 2>/dev/null\n"
                 "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
                 "}\n"
                 "complete -F _vorl vorl\n",
                 words.c_str());
    return std::fclose(out) == 0 ? 0 : 2;
}
