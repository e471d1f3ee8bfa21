// Characters and text runs: escaping of markup characters, no-break spaces, named and
// numeric references for characters the output encoding cannot carry, and the wrap
// points at spaces and at punctuation.
#include <cstdio>

#include "lib/dict/entities.h"
#include "lib/dict/versions.h"
#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/print/line_buffer.h"
#include "lib/print/markup_printer.h"
#include "lib/scan/node.h"

namespace vorl {

namespace {

constexpr Char kSpace = 32;
constexpr Char kTab = 9;
constexpr Char kLineFeed = 10;
constexpr Char kCarriageReturn = 13;
constexpr Char kNoBreakSpace = 0xA0;

std::uint64_t optionNumber(const Document& doc, OptionId id) { return doc.optionValues[int(id)].number; }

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
    const char* noBreakSpace;
    // The document's version, for names of references; found on first use.
    bool versionKnown = false;
    VersionMask version = 0;

    explicit CharRules(const Document& doc)
        : encoding(static_cast<CharEncoding>(optionNumber(doc, OptionId::OutputEncoding))),
          quoteAmpersand(optionNumber(doc, OptionId::QuoteAmpersand) != 0),
          quoteMarks(optionNumber(doc, OptionId::QuoteMarks) != 0),
          quoteNbsp(optionNumber(doc, OptionId::QuoteNbsp) != 0),
          numericEntities(optionNumber(doc, OptionId::NumericEntities) != 0),
          inputXml(optionNumber(doc, OptionId::InputXml) != 0),
          punctuationWrap(optionNumber(doc, OptionId::PunctuationWrap) != 0),
          noBreakSpace(numericEntities || inputXml ? "&#160;" : "&nbsp;") {}
};

void addNumericReference(Document& doc, Char c) {
    char text[16];
    std::snprintf(text, sizeof text, "&#%u;", static_cast<unsigned>(c));
    addAscii(doc, text);
}

// A named reference when the document's version knows a name for the character (and
// numeric entities are not asked for), else a numeric one.
void addReference(Document& doc, CharRules& rules, Char c) {
    if (!rules.numericEntities) {
        if (!rules.versionKnown) {
            rules.version = bestVersion(doc);
            rules.versionKnown = true;
        }
        if (const char* name = entityNameFor(c, rules.version)) {
            addChar(doc, '&');
            addAscii(doc, name);
            addChar(doc, ';');
            return;
        }
    }
    addNumericReference(doc, c);
}

// The escapes of the markup characters; false when the character goes on to the
// encoding rules unchanged.
bool addMarkupEscape(Document& doc, const CharRules& rules, Char c) {
    switch (c) {
        case '<':
            addAscii(doc, "&lt;");
            return true;
        case '>':
            addAscii(doc, "&gt;");
            return true;
        case '&':
            if (!rules.quoteAmpersand) return false;
            addAscii(doc, "&amp;");
            return true;
        case '"':
            if (!rules.quoteMarks) return false;
            addAscii(doc, "&quot;");
            return true;
        case '\'':
            if (!rules.quoteMarks) return false;
            addAscii(doc, "&#39;");
            return true;
        case kNoBreakSpace:
            // Raw output carries every byte as it is. Without quote-nbsp the character goes
            // on to the encoding rules, which keep it wherever the encoding can carry it.
            if (rules.encoding == CharEncoding::Raw || !rules.quoteNbsp) return false;
            addAscii(doc, rules.noBreakSpace);
            return true;
        default:
            return false;
    }
}

void setPunctuationWrapPoint(LineBuffer& line, int wrapClass) {
    if (wrapClass == 1) line.wrapPoint = line.length;
    else if (wrapClass == 2) line.wrapPoint = line.length + 1;
}

// Printable ASCII other than the markup characters and the space is written as it is in
// every mode and every encoding.
bool isPlainAscii(Char c) {
    return c > kSpace && c < 127 && c != '<' && c != '>' && c != '&' && c != '"' && c != '\'';
}

void printCharWith(Document& doc, CharRules& rules, Char c, PrintMode mode) {
    LineBuffer& line = doc.printState;
    if (isPlainAscii(c)) {
        appendToLine(doc, line, c);
        return;
    }
    if (c == kSpace && (mode & (ModePreformatted | ModeComment | ModeAttrValue | ModeCdata)) == 0) {
        if ((mode & ModeNoWrap) != 0) {
            addAscii(doc, rules.noBreakSpace);
            return;
        }
        // The space becomes the first character after the wrap point, where a wrap drops it.
        line.wrapPoint = line.length;
    }
    if ((mode & (ModeComment | ModeCdata)) != 0) {
        appendToLine(doc, line, c);
        return;
    }
    if (addMarkupEscape(doc, rules, c)) return;

    switch (rules.encoding) {
        case CharEncoding::Utf8:
        case CharEncoding::Utf16le:
        case CharEncoding::Utf16be:
        case CharEncoding::Utf16:
            if (rules.punctuationWrap && (mode & ModePreformatted) == 0)
                setPunctuationWrapPoint(line, punctuationWrapClass(c));
            break;
        case CharEncoding::Big5:
            if (rules.punctuationWrap && (mode & ModePreformatted) == 0)
                setPunctuationWrapPoint(line, big5PunctuationWrapClass(c));
            break;
        case CharEncoding::Latin1:
            if (c > 255) {
                addReference(doc, rules, c);
                return;
            }
            if (c >= 127 && c <= 159) {
                addNumericReference(doc, c);
                return;
            }
            break;
        case CharEncoding::Ascii:
            if (rules.inputXml) {
                if (c > 127) {
                    addNumericReference(doc, c);
                    return;
                }
            } else if (c > 126 || (c < 32 && c != kTab)) {
                addReference(doc, rules, c);
                return;
            }
            break;
        default:  // raw, iso2022, shiftjis; latin0, mac, win1252, ibm858 are mapped by the stream
            break;
    }
    appendToLine(doc, line, c);
}

bool isLineSpace(unsigned char byte) { return byte == kSpace || byte == kTab || byte == kCarriageReturn; }

// Skips up to `limit` spaces, tabs and carriage returns from `at`, never past `end`.
std::uint32_t skipLineSpace(const char* run, std::uint32_t at, std::uint32_t end, std::uint32_t limit) {
    for (std::uint32_t n = 0; at < end && n < limit && isLineSpace(static_cast<unsigned char>(run[at])); ++n) ++at;
    return at;
}

}  // namespace

void printChar(Document& doc, Char c, PrintMode mode) {
    CharRules rules(doc);
    printCharWith(doc, rules, c, mode);
}

void printText(Document& doc, PrintMode mode, std::uint32_t indent, const Node* node) {
    TextSpan span = nodeText(doc, node);
    const char* run = span.data;
    std::uint32_t end = span.length;
    std::uint32_t at = 0;
    if (end == 0) return;

    // Copied content (comments, script, style) loses the white space that only served the
    // source's own layout: the blanks after its last line feed and its first indentation.
    bool trimLayout = (mode & (ModeComment | ModeCdata)) != 0 && node != nullptr && node->kind == NodeKind::Text;
    if (trimLayout) {
        std::uint32_t tail = end;
        while (tail > 0 && isLineSpace(static_cast<unsigned char>(run[tail - 1]))) --tail;
        if (tail > 0 && run[tail - 1] == '\n') end = tail;
        at = skipLineSpace(run, at, end, indent);
    }

    CharRules rules(doc);
    const LineBuffer& line = doc.printState;
    // Nothing in a run changes the margin, so it is read once.
    const std::uint64_t margin = wrapMargin(doc);
    while (at < end) {
        // The overflow test of wrapLineIfFull, made here first so that the common case
        // costs no call.
        std::uint64_t lineIndent = line.indents[0].spaces > 0 ? std::uint64_t(line.indents[0].spaces) : 0;
        if (line.length + lineIndent >= margin) wrapLineIfFull(doc, indent);
        auto first = static_cast<unsigned char>(run[at]);
        if (first == kLineFeed) {
            flushLine(doc, indent);
            ++at;
            if (trimLayout) at = skipLineSpace(run, at, end, indent);
            continue;
        }
        Char c = first;
        std::uint32_t step = 1;
        if (first >= 0x80) {
            step += static_cast<std::uint32_t>(decodeUtf8FromString(reinterpret_cast<const unsigned char*>(run + at), c));
            if (step > end - at) step = end - at;  // a sequence cut off by the end of the run
        }
        printCharWith(doc, rules, c, mode);
        at += step;
    }
}

}  // namespace vorl
