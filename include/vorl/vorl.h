// vorl as a library: one call cleans one document held in memory.
//
//     #include <vorl/vorl.h>
//
//     vorl::Result r = vorl::processDocument(page, {{"indent", "auto"}, {"wrap", "100"}});
//     if (r.status < 2) use(r.output);
//     log(r.diagnostics);
//
// Link with the CMake target vorl::vorl (find_package(vorl)) or with pkg-config's vorl.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorl {

struct Result {
    // The cleaned markup, in the output encoding; empty when the document had errors (and
    // force-output is off), with markup off, or when an option was refused.
    std::string output;
    // The report lines, summaries and texts the program writes on standard error for the
    // same document and options (so quiet leaves only the warnings and errors).
    std::string diagnostics;
    // As the program's exit status: 0 clean, 1 warnings only, 2 errors or a refused option.
    int status = 0;
};

// Cleans `input` with the options named as in configuration files ("indent", "wrap",
// "output-xhtml", ...) and their values as text, applied in order over the defaults. An
// unknown name or a bad value is reported in `diagnostics` and gives status 2 without
// processing the document. Neither the configuration file named by HTML_VORL nor any other
// file is read; options that name files (output-file, error-file, write-back) change nothing,
// as output and diagnostics are returned.
//
// Safe to call from several threads at once, each with its own input. Running out of memory
// ends the process, as it ends the program, with "Fatal error: Out of memory!" and status 2.
Result processDocument(std::string_view input,
                       const std::vector<std::pair<std::string, std::string>>& options);

}  // namespace vorl
