// The passes of the clean-and-repair stage and of the save stage, each a row of a table
// in the order they run, with the option (or condition) that turns it on.
#pragma once

#include <cstdint>

namespace vorl {

struct Document;

// The options the passes look at, read once when the stage begins.
struct PassSettings {
    bool clean = false;
    bool dropFontTags = false;
    bool logicalEmphasis = false;
    bool word2000 = false;
    std::uint64_t outputEncoding = 0;
    bool outputHtml = false;
    bool outputXhtml = false;
    bool outputXml = false;
    bool addXmlDecl = false;
    bool vorlMark = false;
    bool escapeCdata = false;
    bool hideComments = false;
    bool bare = false;
    bool asciiChars = false;
    // Whether the tree has anything at all to fix up for the output (no pass before the
    // doctype fix-ups empties a tree or fills an empty one).
    bool rootHasChildren = false;
};

struct TreePass {
    const char* name;
    bool (*enabled)(Document& doc, const PassSettings& settings);
    void (*run)(Document& doc, const PassSettings& settings);  // null: the pass is not built yet
};

PassSettings readPassSettings(const Document& doc);

// The clean-and-repair passes of an HTML document, in order.
void runRepairPasses(Document& doc);
// The passes of the save stage that change the tree before it is printed, in order.
void runSavePasses(Document& doc, const PassSettings& settings);

}  // namespace vorl
