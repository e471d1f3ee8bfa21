// The words the driver knows after a single "-" (the table is cli/words.def), shared with
// the generator of the shell completion.
#pragma once

namespace vorl {

// What the words of the option table do; the table order is the match order.
enum class Word {
    Xml,
    AsXhtml,
    AsHtml,
    Indent,
    Omit,
    Upper,
    Clean,
    Bare,
    Encoding,
    Numeric,
    Modify,
    Errors,
    Quiet,
    Help,
    XmlHelp,
    HelpConfig,
    XmlConfig,
    ShowConfig,
    Config,
    Language,
    Output,
    ErrorFile,
    Wrap,
    Version
};

struct WordRow {
    const char* word;
    Word action;
    bool takesValue;
};

#include "cli/words.def"

}  // namespace vorl
