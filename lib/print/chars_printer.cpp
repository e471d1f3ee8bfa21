// Characters and text runs: escaping of markup characters, no-break spaces, named and
// numeric references for characters the output encoding cannot carry, and the wrap
// points at spaces and at punctuation.

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lib/dict/entities.h"
#include "lib/dict/versions.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/print/line_buffer.h"
#include "lib/print/markup_printer.h"
#include "lib/print/print_support.h"
#include "lib/scan/node.h"

namespace vorl {

namespace {

constexpr Char kSpace = 32;
constexpr Char kTab = 9;
constexpr Char kLineFeed = 10;
constexpr Char kCarriageReturn = 13;
constexpr Char kNoBreakSpace = 0xA0;

// "&#" c ";" with c in decimal.
void addNumericReference(Document& doc, Char c) {
    char text[16];
    char* end = text + sizeof text;
    char* at = end;
    *--at = ';';
    do {
        *--at = static_cast<char>('0' + c % 10);
        c /= 10;
    } while (c != 0);
    *--at = '#';
    *--at = '&';
    appendAscii(doc, doc.printState, at, static_cast<std::uint32_t>(end - at));
}

const char* publicIdentifier(Document& doc) {
    const Node* doctype = findDoctype(doc);
    if (doctype == nullptr) return nullptr;
    const AttrValue* publicId = findAttributeByName(doctype, "PUBLIC");
    return publicId != nullptr ? publicId->value : nullptr;
}

// Which entity names the output's document type defines. XML defines only its own five;
// the HTML ones need a document type that declares them, and in XHTML or XML output only
// the XHTML ones do: without one, an XML reader rejects "&nbsp;". HTML 3.2 lacks "quot".
void learnNames(Document& doc, CharRules& rules) {
    const char* id = publicIdentifier(doc);
    if (printFlag(doc, OptionId::OutputXml) || printFlag(doc, OptionId::OutputXhtml))
        rules.namesDefined = id != nullptr && std::strncmp(id, "-//W3C//DTD XHTML", 17) == 0;
    else
        rules.quotDefined = id == nullptr || std::strncmp(id, "-//W3C//DTD HTML 3.2", 20) != 0;
    rules.namesKnown = true;
}

// Whether a reference may be written by name (names are not asked away and are defined).
bool mayUseNames(Document& doc, CharRules& rules) {
    if (rules.numericEntities) return false;
    if (!rules.namesKnown) learnNames(doc, rules);
    return rules.namesDefined;
}

// A named reference when the document's version knows a name for the character (and
// names may be written), else a numeric one.
void addReference(Document& doc, CharRules& rules, Char c) {
    if (mayUseNames(doc, rules)) {
        if (!rules.versionKnown) {
            rules.version = bestVersion(doc);
            rules.versionKnown = true;
        }
        if (const char* name = entityNameFor(c, rules.version)) {
            LineBuffer& line = doc.printState;
            appendToLine(doc, line, '&');
            appendAscii(doc, line, name, static_cast<std::uint32_t>(stringLength(name)));
            appendToLine(doc, line, ';');
            return;
        }
    }
    addNumericReference(doc, c);
}

void appendNoBreakSpace(Document& doc, CharRules& rules) {
    if (rules.inputXml || !mayUseNames(doc, rules))
        appendLiteral(doc, doc.printState, "&#160;");
    else
        appendLiteral(doc, doc.printState, "&nbsp;");
}

// The escapes of the markup characters; false when the character goes on to the
// encoding rules unchanged.
bool addMarkupEscape(Document& doc, CharRules& rules, Char c) {
    switch (c) {
        case '<': appendLiteral(doc, doc.printState, "&lt;"); return true;
        case '>': appendLiteral(doc, doc.printState, "&gt;"); return true;
        case '&':
            if (!rules.quoteAmpersand) return false;
            appendLiteral(doc, doc.printState, "&amp;");
            return true;
        case '"': {
            if (!rules.quoteMarks) return false;
            const char* reference = doubleQuoteReference(doc, rules);
            appendAscii(doc, doc.printState, reference, static_cast<std::uint32_t>(std::strlen(reference)));
            return true;
        }
        case '\'':
            if (!rules.quoteMarks) return false;
            appendLiteral(doc, doc.printState, "&#39;");
            return true;
        case kNoBreakSpace:
            // Raw output carries every byte as it is. Without quote-nbsp the character goes
            // on to the encoding rules, which keep it wherever the encoding can carry it.
            if (rules.encoding == CharEncoding::Raw || !rules.quoteNbsp) return false;
            appendNoBreakSpace(doc, rules);
            return true;
        default: return false;
    }
}

void setPunctuationWrapPoint(LineBuffer& line, int wrapClass) {
    if (wrapClass == 1)
        line.wrapPoint = line.length;
    else if (wrapClass == 2)
        line.wrapPoint = line.length + 1;
}

}  // namespace

const char* doubleQuoteReference(Document& doc, CharRules& rules) {
    if (!rules.namesKnown) learnNames(doc, rules);
    return rules.quotDefined ? "&quot;" : "&#34;";
}

std::uint32_t printKeptReference(Document& doc, CharRules& rules, const unsigned char* body,
                                 std::uint32_t length) {
    std::uint32_t end = 0;
    while (end < length && body[end] != ';') ++end;
    const std::uint32_t taken = end < length ? end + 1 : end;
    const auto* text = reinterpret_cast<const char*>(body);
    LineBuffer& line = doc.printState;
    if (end > 0 && body[0] != '#' && !mayUseNames(doc, rules)) {
        if (const EntityDef* entity = lookupEntity(std::string_view(text, end))) {
            addNumericReference(doc, entity->codePoint);
            return taken;
        }
    }
    appendToLine(doc, line, '&');
    appendAscii(doc, line, text, taken);
    return taken;
}

void printCharWith(Document& doc, CharRules& rules, Char c, PrintMode mode) {
    LineBuffer& line = doc.printState;
    if (isPlainAscii(c)) {
        appendToLine(doc, line, c);
        return;
    }
    if (c == kSpace && (mode & (ModePreformatted | ModeComment | ModeAttrValue | ModeCdata)) == 0) {
        if ((mode & ModeNoWrap) != 0) {
            appendNoBreakSpace(doc, rules);
            return;
        }
        // The space becomes the first character after the wrap point, where a wrap drops it.
        line.wrapPoint = line.length;
    }
    if ((mode & (ModeComment | ModeCdata)) != 0) {
        // Copied content is never cut either: cut to its low byte, a closing curly quote
        // would become a control character.
        if (!rules.carries(c))
            addNumericReference(doc, c);
        else
            appendToLine(doc, line, c);
        return;
    }
    if (addMarkupEscape(doc, rules, c)) return;
    // A carriage return or a tab in the tree came from a reference (the input turns its
    // own into line ends and spaces); written as it is, the next reading would do so too.
    if (c == kCarriageReturn || c == kTab) {
        addNumericReference(doc, c);
        return;
    }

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
    // What the output cannot carry as it is would come out as some other character, or
    // as none: a reference keeps it.
    if (!rules.carries(c)) {
        addNumericReference(doc, c);
        return;
    }
    appendToLine(doc, line, c);
}

namespace {

bool isLineSpace(unsigned char byte) { return byte == kSpace || byte == kTab || byte == kCarriageReturn; }

// Skips up to `limit` spaces, tabs and carriage returns from `at`, never past `end`.
std::uint32_t skipLineSpace(const char* run, std::uint32_t at, std::uint32_t end, std::uint32_t limit) {
    for (std::uint32_t n = 0; at < end && n < limit && isLineSpace(static_cast<unsigned char>(run[at])); ++n)
        ++at;
    return at;
}

// What printCharWith does with a space in a mode: appends it as it is, makes it the start
// of a wrap point and appends it, or (no-wrap text) writes an entity instead.
enum class SpaceRule { Append, MarkWrap, Entity };

SpaceRule spaceRule(PrintMode mode) {
    if ((mode & (ModePreformatted | ModeComment | ModeAttrValue | ModeCdata)) != 0) return SpaceRule::Append;
    return (mode & ModeNoWrap) != 0 ? SpaceRule::Entity : SpaceRule::MarkWrap;
}

// How the stretches below treat each byte: only what needs nothing but appending is
// Plain; a space may also mark a wrap point first.
enum class ByteKind : unsigned char { Special, Plain, Space };

constexpr auto kByteKinds = [] {
    std::array<ByteKind, 256> kinds{};
    for (unsigned c = 0; c < 256; ++c)
        kinds[c] = isPlainAscii(c) ? ByteKind::Plain : c == kSpace ? ByteKind::Space : ByteKind::Special;
    return kinds;
}();

// Appends bytes[at .. end) to the line, one character per byte.
void appendBytes(Document& doc, LineBuffer& line, const unsigned char* bytes, std::uint32_t at,
                 std::uint32_t end) {
    const std::uint32_t n = end - at;
    // The same growth as n appends one at a time: the capacity ends up above the length.
    if (line.length + n >= line.capacity) growLine(doc, line.length + n);
    Char* to = line.chars + line.length;
    const unsigned char* from = bytes + at;
    for (std::uint32_t i = 0; i < n; ++i) to[i] = from[i];
    line.length += n;
}

// The end of the stretch from `at` of plain ASCII bytes (and spaces, with `spacesToo`),
// sixteen bytes at a time where the machine has SSE2; the bytes after it are left to the
// byte-by-byte test.
std::uint32_t plainBlocksEnd(const unsigned char* bytes, std::uint32_t at, std::uint32_t stop,
                             bool spacesToo) {
#if defined(__SSE2__)
    // Signed, bytes of 128 and above are below the limit as well: they need the rules.
    const __m128i below = _mm_set1_epi8(spacesToo ? ' ' : ' ' + 1);
    const __m128i del = _mm_set1_epi8(127);
    const __m128i less = _mm_set1_epi8('<');
    const __m128i greater = _mm_set1_epi8('>');
    const __m128i ampersand = _mm_set1_epi8('&');
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i apostrophe = _mm_set1_epi8('\'');
    while (stop - at >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const __m128i markup =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, less), _mm_cmpeq_epi8(v, greater)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, apostrophe)));
        const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, below), _mm_cmpeq_epi8(v, del)),
                                             _mm_or_si128(markup, _mm_cmpeq_epi8(v, ampersand)));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(special));
        if (mask != 0) return at + static_cast<std::uint32_t>(__builtin_ctz(mask));
        at += 16;
    }
#else
    (void)bytes;
    (void)stop;
    (void)spacesToo;
#endif
    return at;
}

// Appends bytes[at .. stop) while they are plain ASCII or spaces that need no entity;
// returns the index of the first byte that needs the full character rules.
std::uint32_t appendPlain(Document& doc, LineBuffer& line, const unsigned char* bytes, std::uint32_t at,
                          std::uint32_t stop, SpaceRule spaces) {
    std::uint32_t end = plainBlocksEnd(bytes, at, stop, spaces != SpaceRule::Entity);
    if (spaces == SpaceRule::Entity) {
        while (end < stop && kByteKinds[bytes[end]] == ByteKind::Plain) ++end;
    } else {
        while (end < stop && kByteKinds[bytes[end]] != ByteKind::Special) ++end;
    }
    if (end == at) return at;
    if (spaces == SpaceRule::MarkWrap) {
        // Each space marks a wrap point where it stands; the last one is the one that stays.
        for (std::uint32_t i = end; i > at; --i) {
            if (bytes[i - 1] == kSpace) {
                line.wrapPoint = line.length + (i - 1 - at);
                break;
            }
        }
    }
    appendBytes(doc, line, bytes, at, end);
    return end;
}

// The same for copied content (comments, script, style), where every ASCII character but
// the line feed is appended unchanged.
std::uint32_t appendCopied(Document& doc, LineBuffer& line, const unsigned char* bytes, std::uint32_t at,
                           std::uint32_t stop) {
    std::uint32_t end = at;
    while (end < stop && bytes[end] < 0x80 && bytes[end] != kLineFeed) ++end;
    if (end > at) appendBytes(doc, line, bytes, at, end);
    return end;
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
    bool trimLayout =
        (mode & (ModeComment | ModeCdata)) != 0 && node != nullptr && node->kind == NodeKind::Text;
    if (trimLayout) {
        std::uint32_t tail = end;
        while (tail > 0 && isLineSpace(static_cast<unsigned char>(run[tail - 1]))) --tail;
        if (tail > 0 && run[tail - 1] == '\n') end = tail;
        at = skipLineSpace(run, at, end, indent);
    }

    CharRules rules(doc);
    LineBuffer& line = doc.printState;
    // Nothing in a run changes the margin, so it is read once.
    const std::uint64_t margin = wrapMargin(doc);
    const bool copied = (mode & (ModeComment | ModeCdata)) != 0;
    const SpaceRule spaces = spaceRule(mode);
    const auto* bytes = reinterpret_cast<const unsigned char*>(run);
    while (at < end) {
        // While the line fits, the overflow test before each character cannot succeed
        // until `room` more characters have been appended: a stretch of characters that
        // need nothing but appending goes in without any test.
        std::uint64_t lineIndent = line.indents[0].spaces > 0 ? std::uint64_t(line.indents[0].spaces) : 0;
        if (line.length + lineIndent < margin) {
            const std::uint64_t room = margin - lineIndent - line.length;
            const std::uint32_t stop = room < end - at ? at + static_cast<std::uint32_t>(room) : end;
            at = copied ? appendCopied(doc, line, bytes, at, stop)
                        : appendPlain(doc, line, bytes, at, stop, spaces);
            if (at == end) break;
        }
        // The overflow test of wrapLineIfFull, made here first so that the common case
        // costs no call.
        lineIndent = line.indents[0].spaces > 0 ? std::uint64_t(line.indents[0].spaces) : 0;
        if (line.length + lineIndent >= margin) wrapLineIfFull(doc, indent);
        auto first = bytes[at];
        if (first == kLineFeed) {
            flushLine(doc, indent);
            ++at;
            if (trimLayout) at = skipLineSpace(run, at, end, indent);
            continue;
        }
        Char c = first;
        std::uint32_t step = 1;
        if (first >= 0x80) {
            step += static_cast<std::uint32_t>(decodeUtf8FromString(bytes + at, c));
            if (step > end - at) step = end - at;  // a sequence cut off by the end of the run
        }
        at += step;
        if (isKeptReference(rules, c)) {
            at += printKeptReference(doc, rules, bytes + at, end - at);
            continue;
        }
        printCharWith(doc, rules, c, mode);
    }
}

}  // namespace vorl
