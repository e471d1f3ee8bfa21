// Cleans a document through the installed library and checks what comes back; also
// built with pkg-config's flags. Exit status 0 when every check holds.
#include <vorl/vorl.h>

#include <cstdio>
#include <string>

namespace {

// Makes one call that repairs a page with two warnings and one that an unknown option stops, and
// compares status, markup and diagnostics with fixed values. A mismatch is printed with the text
// received and counted here, and the run goes on to the next check; the count decides the exit
// status.
int failures = 0;

void check(bool holds, const char* what, const std::string& got) {
    if (holds) return;
    ++failures;
    std::fprintf(stderr, "consumer: %s; got:\n%s\n", what, got.c_str());
}

}  // namespace

int main() {
    const vorl::Result cleaned = vorl::processDocument("<title>t</title><p>unclosed <b>bold\n",
                                                       {{"quiet", "yes"}, {"indent", "auto"}});
    check(cleaned.status == 1, "warnings give status 1", std::to_string(cleaned.status));
    // Looks for one piece, so the indentation around it may vary; the line break after "bold" has
    // become a space.
    check(cleaned.output.find("<p>unclosed <b>bold </b></p>") != std::string::npos, "the markup is repaired",
          cleaned.output);
    // Compares the whole text, so an extra line fails too. Column 29 is where b opens: 16 columns
    // of title, 3 of p and 9 of text come before it.
    check(cleaned.diagnostics ==
              "line 1 column 1 - Warning: missing <!DOCTYPE> declaration\r\n"
              "line 1 column 29 - Warning: missing </b>\r\n",
          "the warnings are reported", cleaned.diagnostics);

    const vorl::Result refused = vorl::processDocument("<p>x", {{"colour", "red"}});
    check(refused.status == 2, "an unknown option gives status 2", std::to_string(refused.status));
    check(refused.output.empty(), "an unknown option gives no markup", refused.output);
    check(refused.diagnostics == "Config: unknown option: colour\r\n", "the unknown option is reported",
          refused.diagnostics);
    return failures == 0 ? 0 : 1;
}
