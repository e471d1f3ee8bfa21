// Characters and text runs: escaping of markup characters, no-break spaces, named and
// numeric references for characters the output encoding cannot carry, and the wrap
// points at spaces and at punctuation.
#include <cstdio>

#include "lib/dict/entities.h"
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

bool option(const Document& doc, OptionId id) { return getOptionBool(doc, id); }

const char* noBreakSpaceEntity(const Document& doc) {
    return option(doc, OptionId::NumericEntities) || option(doc, OptionId::InputXml) ? "&#160;" : "&nbsp;";
}

void addNumericReference(Document& doc, Char c) {
    char text[16];
    std::snprintf(text, sizeof text, "&#%u;", static_cast<unsigned>(c));
    addAscii(doc, text);
}

// A named reference when the document's version knows a name for the character (and
// numeric entities are not asked for), else a numeric one.
void addReference(Document& doc, Char c) {
    if (!option(doc, OptionId::NumericEntities)) {
        if (const char* name = entityNameFor(c, bestVersion(doc))) {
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
bool addMarkupEscape(Document& doc, Char c, CharEncoding encoding) {
    switch (c) {
        case '<':
            addAscii(doc, "&lt;");
            return true;
        case '>':
            addAscii(doc, "&gt;");
            return true;
        case '&':
            if (!option(doc, OptionId::QuoteAmpersand)) return false;
            addAscii(doc, "&amp;");
            return true;
        case '"':
            if (!option(doc, OptionId::QuoteMarks)) return false;
            addAscii(doc, "&quot;");
            return true;
        case '\'':
            if (!option(doc, OptionId::QuoteMarks)) return false;
            addAscii(doc, "&#39;");
            return true;
        case kNoBreakSpace:
            // Raw output carries every byte as it is. Without quote-nbsp the character goes
            // on to the encoding rules, which keep it wherever the encoding can carry it.
            if (encoding == CharEncoding::Raw || !option(doc, OptionId::QuoteNbsp)) return false;
            addAscii(doc, noBreakSpaceEntity(doc));
            return true;
        default:
            return false;
    }
}

void setPunctuationWrapPoint(Document& doc, int wrapClass) {
    LineBuffer& line = doc.printState;
    if (wrapClass == 1) line.wrapPoint = line.length;
    else if (wrapClass == 2) line.wrapPoint = line.length + 1;
}

bool isLineSpace(unsigned char byte) { return byte == kSpace || byte == kTab || byte == kCarriageReturn; }

// Skips up to `limit` spaces, tabs and carriage returns from `at`, never past `end`.
std::uint32_t skipLineSpace(const char* run, std::uint32_t at, std::uint32_t end, std::uint32_t limit) {
    for (std::uint32_t n = 0; at < end && n < limit && isLineSpace(static_cast<unsigned char>(run[at])); ++n) ++at;
    return at;
}

}  // namespace

void printChar(Document& doc, Char c, PrintMode mode) {
    if (c == kSpace && (mode & (ModePreformatted | ModeComment | ModeAttrValue | ModeCdata)) == 0) {
        if ((mode & ModeNoWrap) != 0) {
            addAscii(doc, noBreakSpaceEntity(doc));
            return;
        }
        // The space becomes the first character after the wrap point, where a wrap drops it.
        doc.printState.wrapPoint = doc.printState.length;
    }
    if ((mode & (ModeComment | ModeCdata)) != 0) {
        addChar(doc, c);
        return;
    }

    auto encoding = static_cast<CharEncoding>(optionInt(doc, OptionId::OutputEncoding));
    if (addMarkupEscape(doc, c, encoding)) return;

    switch (encoding) {
        case CharEncoding::Utf8:
        case CharEncoding::Utf16le:
        case CharEncoding::Utf16be:
        case CharEncoding::Utf16:
            if (option(doc, OptionId::PunctuationWrap) && (mode & ModePreformatted) == 0)
                setPunctuationWrapPoint(doc, punctuationWrapClass(c));
            break;
        case CharEncoding::Big5:
            if (option(doc, OptionId::PunctuationWrap) && (mode & ModePreformatted) == 0)
                setPunctuationWrapPoint(doc, big5PunctuationWrapClass(c));
            break;
        case CharEncoding::Latin1:
            if (c > 255) {
                addReference(doc, c);
                return;
            }
            if (c >= 127 && c <= 159) {
                addNumericReference(doc, c);
                return;
            }
            break;
        case CharEncoding::Ascii:
            if (option(doc, OptionId::InputXml)) {
                if (c > 127) {
                    addNumericReference(doc, c);
                    return;
                }
            } else if (c > 126 || (c < 32 && c != kTab)) {
                addReference(doc, c);
                return;
            }
            break;
        default:  // raw, iso2022, shiftjis; latin0, mac, win1252, ibm858 are mapped by the stream
            break;
    }
    addChar(doc, c);
}

void printText(Document& doc, PrintMode mode, std::uint32_t indent, const Node* node) {
    TextSpan span = nodeText(doc, node);
    const char* run = span.data;
    std::uint32_t end = span.length;
    std::uint32_t at = 0;

    // Copied content (comments, script, style) loses the white space that only served the
    // source's own layout: the blanks after its last line feed and its first indentation.
    bool trimLayout = (mode & (ModeComment | ModeCdata)) != 0 && node != nullptr && node->kind == NodeKind::Text;
    if (trimLayout) {
        std::uint32_t tail = end;
        while (tail > 0 && isLineSpace(static_cast<unsigned char>(run[tail - 1]))) --tail;
        if (tail > 0 && run[tail - 1] == '\n') end = tail;
        at = skipLineSpace(run, at, end, indent);
    }

    while (at < end) {
        wrapLineIfFull(doc, indent);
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
        printChar(doc, c, mode);
        at += step;
    }
}

}  // namespace vorl
