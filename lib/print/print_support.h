// What the printers share among themselves and nobody else needs: the option values read
// straight from the document (the printers read them at every tag and every line, and the
// values stay put while a tree is printed), and the character printer with its options
// taken once for a whole run of characters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/dict/tags.h"
#include "lib/dict/versions.h"
#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/io/charsets.h"
#include "lib/print/line_buffer.h"
#include "lib/scan/node.h"

namespace vorl {

inline std::uint64_t printOption(const Document& doc, OptionId id) {
    return doc.optionValues[static_cast<int>(id)].number;
}
inline bool printFlag(const Document& doc, OptionId id) { return printOption(doc, id) != 0; }

// Indentation stops growing once it is this many levels deep: no real page nests its
// blocks so deep, and every level beyond would only add spaces to each line below it.
inline constexpr std::uint64_t kDeepestIndentLevel = 128;

// The indentation of content indented one level deeper than `indent`.
inline std::uint32_t deeperIndent(const Document& doc, std::uint32_t indent) {
    const std::uint64_t step = printOption(doc, OptionId::IndentSpaces);
    const std::uint64_t deeper = std::uint64_t{indent} + step;
    return deeper <= step * kDeepestIndentLevel ? static_cast<std::uint32_t>(deeper) : indent;
}

// hasModelBits, isInline and friends for the walk, which asks them at every node.
inline bool modelHas(const Node* node, ContentModel bits) {
    return node != nullptr && node->tag != nullptr && (modelBits(node->tag->model) & modelBits(bits)) != 0;
}
inline bool inlineNode(const Node* node) { return modelHas(node, ContentModel::Inline); }
// svg, math or an element inside them, in an HTML5 document (the inner ones take the
// generic XML entry): a self-closed one is written "<circle ... />".
inline bool isForeignElement(const Document& doc, const Node* node) {
    return doc.tagState.html5 && node->tag != nullptr &&
           (node->tag == doc.tagState.xmlTag || node->tag->builder == BuilderId::Foreign);
}

// wrapLineIfFull, with its overflow test made here so that a line that fits costs no call.
inline void wrapIfFull(Document& doc, std::uint32_t indent) {
    const LineBuffer& line = doc.printState;
    const std::uint64_t lineIndent = line.indents[0].spaces > 0 ? std::uint64_t(line.indents[0].spaces) : 0;
    if (line.length + lineIndent >= wrapMargin(doc)) wrapLineIfFull(doc, indent);
}

// Appends `count` ASCII bytes, one character each (addAscii with the length known).
inline void appendAscii(Document& doc, LineBuffer& line, const char* text, std::uint32_t count) {
    if (line.length + count >= line.capacity) growLine(doc, line.length + count);
    Char* to = line.chars + line.length;
    for (std::uint32_t i = 0; i < count; ++i) to[i] = static_cast<unsigned char>(text[i]);
    line.length += count;
}
template <std::size_t N>
inline void appendLiteral(Document& doc, LineBuffer& line, const char (&text)[N]) {
    appendAscii(doc, line, text, N - 1);
}

// The options that decide how a character is written, read once for a whole run: none of
// them changes while a run is printed.
struct CharRules {
    CharEncoding encoding;
    bool quoteAmpersand;
    bool quoteMarks;
    bool quoteNbsp;
    bool numericEntities;
    bool inputXml;
    bool punctuationWrap;
    // The output passes bytes through undecoded but the input was decoded: no character
    // above 127 is then one of the input's own bytes, and the output bytes of such a
    // character would stand for something else.
    bool foreignHighChars;
    // The input passed undecoded, so its references to characters above 127 stand in the
    // text as written, behind kKeptReferenceMark.
    bool keptReferences;
    // The document's version, for names of references; found on first use.
    bool versionKnown = false;
    VersionMask version = 0;
    // Whether entity names beyond the five of XML may be written (not in XHTML or XML
    // output without a document type that defines them); found on first use.
    bool namesKnown = false;
    bool namesDefined = true;
    // HTML 3.2 declares no "quot": its output writes the double quote by number.
    bool quotDefined = true;

    explicit CharRules(const Document& doc)
        : encoding(static_cast<CharEncoding>(printOption(doc, OptionId::OutputEncoding))),
          quoteAmpersand(printFlag(doc, OptionId::QuoteAmpersand)),
          quoteMarks(printFlag(doc, OptionId::QuoteMarks)),
          quoteNbsp(printFlag(doc, OptionId::QuoteNbsp)),
          numericEntities(printFlag(doc, OptionId::NumericEntities)),
          inputXml(printFlag(doc, OptionId::InputXml)),
          punctuationWrap(printFlag(doc, OptionId::PunctuationWrap)),
          foreignHighChars(passesUndecoded(encoding) && !passesUndecoded(static_cast<CharEncoding>(
                                                            printOption(doc, OptionId::InputEncoding)))),
          keptReferences(
              passesUndecoded(static_cast<CharEncoding>(printOption(doc, OptionId::InputEncoding)))) {}

    // Whether the output can carry the character as it is.
    bool carries(Char c) const { return encodingCarries(encoding, c) && !(foreignHighChars && c > 127); }
};

// "&quot;", or "&#34;" where the document type lacks the name.
const char* doubleQuoteReference(Document& doc, CharRules& rules);

// printChar with the rules of the run it belongs to.
void printCharWith(Document& doc, CharRules& rules, Char c, PrintMode mode);

// Whether `c` stands for the "&" of a reference kept as written.
inline bool isKeptReference(const CharRules& rules, Char c) {
    return c == kKeptReferenceMark && rules.keptReferences;
}

// Writes the reference kept as written whose body (the text after its "&", up to and
// with its semicolon) starts at `body`, at most `length` bytes long: as it stands, or,
// where the output may not use names, a named one by number. Returns the bytes of the
// body it took.
std::uint32_t printKeptReference(Document& doc, CharRules& rules, const unsigned char* body,
                                 std::uint32_t length);

// Printable ASCII other than the markup characters and the space: written as it is in
// every mode and every encoding.
constexpr bool isPlainAscii(Char c) {
    return c > ' ' && c < 127 && c != '<' && c != '>' && c != '&' && c != '"' && c != '\'';
}

}  // namespace vorl
