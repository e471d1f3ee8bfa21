#include "lib/scan/attribute_scan.h"

#include <cstring>
#include <string>
#include <string_view>

#include "lib/dict/attributes.h"
#include "lib/dict/checks.h"
#include "lib/dict/entities.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/io/char_class.h"
#include "lib/io/charsets.h"
#include "lib/io/input_stream.h"
#include "lib/report/report.h"
#include "lib/scan/node.h"
#include "lib/scan/text_run.h"

namespace vorl {

namespace {

constexpr Char kDoubleQuote = '"';
constexpr Char kSingleQuote = '\'';

// More line ends and angle brackets than this inside one quoted value, with a ">" among
// them, means the closing quote was most likely forgotten and the value ran on into the
// markup that follows.
constexpr int kRunawayValueCount = 10;

inline void appendChar(Scanner& scanner, Char c) { addCharToText(scanner, c); }

constexpr bool isQuoteByte(unsigned char b) { return b == '"' || b == '\''; }
constexpr unsigned char lowerByte(unsigned char b) {
    return static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
}

// Runs of characters that the attribute readers only append. A name runs up to "=", ">",
// "<", "/", a quote or white space; its bytes are lower-cased in HTML input.
constexpr auto nameContinues = [](unsigned char b) {
    return b != '=' && b != '>' && b != '<' && b != '/' && b != ' ' && !isQuoteByte(b);
};
constexpr RunMap kHtmlAttributeNameBytes = makeRunMap(nameContinues, lowerByte);
constexpr RunMap kXmlAttributeNameBytes = makeRunMap(nameContinues);
// An unquoted value runs up to ">", a quote, "<", "/", white space, a reference or a
// backslash.
constexpr auto unquotedContinues = [](unsigned char b) {
    return b != '>' && b != '<' && b != '/' && b != ' ' && b != '&' && b != '\\' && !isQuoteByte(b);
};
constexpr RunMap kUnquotedValueBytes = makeRunMap(unquotedContinues);
constexpr RunMap kUnquotedFoldedValueBytes = makeRunMap(unquotedContinues, lowerByte);
// A quoted value runs up to its delimiter, a reference, a backslash or an angle bracket
// (those are counted); spaces are taken too, collapsing as white space in a value does.
template <unsigned char Delimiter>
constexpr auto quotedContinues =
    [](unsigned char b) { return b != Delimiter && b != '&' && b != '\\' && b != '<' && b != '>'; };
constexpr RunMap kDoubleQuotedValueBytes = makeRunMap(quotedContinues<'"'>);
constexpr RunMap kSingleQuotedValueBytes = makeRunMap(quotedContinues<'\''>);
constexpr RunMap kDoubleQuotedFoldedValueBytes = makeRunMap(quotedContinues<'"'>, lowerByte);
constexpr RunMap kSingleQuotedFoldedValueBytes = makeRunMap(quotedContinues<'\''>, lowerByte);
// The name characters of a reference.
constexpr RunMap kReferenceNameBytes =
    makeRunMap([](unsigned char b) { return (detail::kCharClasses[b] & CharClass::NameChar) != 0; });

// Takes a run of a quoted value. With `collapse`, a space is kept only when the byte
// before it in the value is not a space, as the character-by-character steps do.
void takeQuotedValueRun(Scanner& scanner, InputStream& in, const RunMap& map, std::uint32_t valueStart,
                        bool collapse, bool utf8) {
    const unsigned char* p = in.fastNext;
    const unsigned char* const end = in.fastEnd;
    if (p >= end) return;
    const unsigned char* const start = p;
    const unsigned char* const limit = runLimit(scanner, in);
    char* const base = scanner.text;
    char* out = base + scanner.textLength;
    // Every character is one column; a UTF-8 sequence is one character for all its bytes.
    std::uint32_t continuationBytes = 0;
    bool lastWasSpace = scanner.textLength > valueStart && out[-1] == ' ';
    for (;;) {
        if (collapse) {
            for (unsigned char o; p < limit && (o = map[*p]) != 0; ++p) {
                const bool space = o == ' ';
                *out = static_cast<char>(o);
                out += !(space && lastWasSpace);
                lastWasSpace = space;
            }
        } else {
            for (unsigned char o; p < limit && (o = map[*p]) != 0; ++p) *out++ = static_cast<char>(o);
        }
        int length = 0;
        if (p >= limit || *p < 128 || !utf8 || windowUtf8Sequence(p, end, length) == 0 || limit - p < length)
            break;
        for (int i = 0; i < length; ++i) *out++ = static_cast<char>(p[i]);
        p += length;
        continuationBytes += static_cast<std::uint32_t>(length - 1);
        lastWasSpace = false;
    }
    if (p == start) return;
    scanner.textLength = static_cast<std::uint32_t>(out - base);
    scanner.text[scanner.textLength] = '\0';
    const auto taken = static_cast<std::int32_t>(static_cast<std::uint32_t>(p - start) - continuationBytes);
    advanceWindow(in, p, in.line, in.column + taken, in.column + taken - 1);
}

inline bool isQuote(Char c) { return c == kDoubleQuote || c == kSingleQuote; }

std::string_view bufferFrom(const Scanner& scanner, std::uint32_t start) {
    return {scanner.text + start, scanner.textLength - start};
}

// A NUL-terminated copy of `length` bytes of text, cut at a NUL in them (as
// duplicateStringN copies); `length` is above 0.
char* copyOfText(const char* text, std::size_t length) {
    constexpr std::size_t kShort = 32;
    if (length <= kShort) {
        for (std::size_t i = 0; i < length; ++i) {
            if (text[i] == '\0') {
                length = i;
                break;
            }
        }
    } else if (const void* nul = std::memchr(text, '\0', length)) {
        length = static_cast<const char*>(nul) - text;
    }
    auto* copy = static_cast<char*>(allocate(length + 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// A copy of the buffer from `start` to its end (null when that is empty); the buffer is
// cut back to `start`.
char* takeText(Scanner& scanner, std::uint32_t start) {
    char* copy = nullptr;
    if (scanner.textLength > start) copy = copyOfText(scanner.text + start, scanner.textLength - start);
    cutTextTo(scanner, start);
    return copy;
}

void attributeWarning(Document& doc, MessageCode code, const AttrValue* attribute = nullptr) {
    // A tag cut off by the end of the input: the token now stands where the input ended
    // (where the warning stands too).
    if (code == MessageCode::UnexpectedEndOfFileAttr && doc.parseInput != nullptr)
        doc.scanPosition = {doc.parseInput->line, doc.parseInput->column};
    reportAttributeProblem(doc, doc.scanner->token, attribute, code);
}

// Gives back "<" and the character read after it, leaving the column at the "<" so that
// the tag it opens keeps its true position: the input stream itself restores only one
// step of column.
void giveBackLessThan(InputStream& in, Char after, std::int32_t lessThanColumn) {
    ungetChar(after, in);
    ungetChar('<', in);
    in.column = lessThanColumn;
}

bool isInputXml(const Document& doc) { return getOptionBool(doc, OptionId::InputXml); }

// Attributes whose surrounding spaces are part of what the reader sees: "alt", "title",
// "value" and "prompt" (the dictionary rows of exactly those names).
bool keepsOuterSpace(const AttrDef* def) {
    if (def == nullptr) return false;
    return def->id == AttrId::Alt || def->id == AttrId::Title || def->id == AttrId::Value ||
           def->id == AttrId::Prompt;
}

bool isUri(const AttrDef* def) { return def != nullptr && def->checker == validateUri; }
bool isScript(const AttrDef* def) { return def != nullptr && def->checker == validateScript; }

// readAttributeValue for the attribute of that entry; `normalise` unless the option
// literal-attributes is on.
char* readValue(Document& doc, const AttrDef* def, bool foldCase, bool normalise, bool& selfClosing,
                int& quote);
// readAttributeName in XML or HTML input, with the length of the name it returns.
char* readName(Document& doc, bool xml, bool& selfClosing, Node*& aspNode, Node*& phpNode,
               std::uint32_t& length);

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Reports a reference problem at the "&" that began the reference; the position of the
// token being read stays where it is.
class AtAmpersand {
  public:
    AtAmpersand(std::int32_t line, std::int32_t column) : at_{line, column} {}

    void reference(Document& doc, MessageCode code, const char* text) {
        reportReferenceProblem(doc, at_, code, text);
    }

    void character(Document& doc, std::uint32_t code, bool discarded) {
        reportCharacterProblem(doc, at_, MessageCode::InvalidNcr, code, discarded);
    }

  private:
    SourcePosition at_;
};

// True when the numeric reference text ("&#..." or "&#x...") holds at least one digit of
// its base. Without one it stands for no character at all.
bool hasDigits(std::string_view text, bool xml) {
    std::size_t at = 2;
    bool hex = text.size() > 2 && (text[2] == 'x' || (text[2] == 'X' && !xml));
    if (hex) ++at;
    if (at >= text.size()) return false;
    const char c = text[at];
    if (isDigit(static_cast<unsigned char>(c))) return true;
    return hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// What no document may hold, HTML or XML: the control characters other than tab, line
// feed and carriage return, surrogates, U+FFFE and U+FFFF, and values beyond Unicode.
constexpr bool isForbiddenCharacter(std::uint32_t c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE ||
           c == 0xFFFF || c > 0x10FFFF;
}

bool passesInputUndecoded(const Document& doc) {
    return passesUndecoded(static_cast<CharEncoding>(optionInt(doc, OptionId::InputEncoding)));
}

constexpr bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The body of a kept reference (the text after its "&"): a name as it was written, a
// number as it was written when it is only digits (no more than the digits was read of
// it), else `code` in decimal.
std::string keptBody(std::string_view text, std::uint32_t code, bool asWritten, bool xml) {
    std::string_view body = text.substr(1);
    if (asWritten && !body.empty() && body[0] == '#') {
        const bool hex = body.size() > 1 && (body[1] == 'x' || (body[1] == 'X' && !xml));
        std::size_t at = hex ? 2 : 1;
        while (at < body.size() &&
               (hex ? isHexDigit(body[at]) : isDigit(static_cast<unsigned char>(body[at]))))
            ++at;
        asWritten = at == body.size();
    }
    return asWritten ? std::string(body) : "#" + std::to_string(code);
}

// Replaces the reference text from `start` by the mark that stands for its "&", the body
// and a semicolon.
void keepReference(Scanner& scanner, std::uint32_t start, const std::string& body) {
    cutTextTo(scanner, start);
    appendChar(scanner, kKeptReferenceMark);
    for (const char byte : body) addByteToText(scanner, static_cast<unsigned char>(byte));
    addByteToText(scanner, ';');
}

}  // namespace

// --- Attribute lists --------------------------------------------------------

bool isWellFormedAttributeName(const char* name) {
    if (name == nullptr || !isLetter(static_cast<unsigned char>(name[0]))) return false;
    for (const char* p = name + 1; *p != '\0'; ++p)
        if (!isNameChar(static_cast<unsigned char>(*p))) return false;
    return true;
}

AttrValue* readAttributes(Document& doc, bool& selfClosing) {
    return readAttributes(doc, selfClosing, isInputXml(doc));
}

AttrValue* readAttributes(Document& doc, bool& selfClosing, bool xml) {
    InputStream& in = *doc.parseInput;
    const bool normalise = !getOptionBool(doc, OptionId::LiteralAttributes);
    AttrValue* first = nullptr;
    AttrValue* last = nullptr;
    auto append = [&](AttrValue* attribute) {
        if (last == nullptr) {
            first = attribute;
        } else {
            last->next = attribute;
        }
        last = attribute;
    };

    while (in.hasPushback || !isInputEnd(in)) {
        Node* aspNode = nullptr;
        Node* phpNode = nullptr;
        std::uint32_t nameLength = 0;
        char* name = readName(doc, xml, selfClosing, aspNode, phpNode, nameLength);
        if (name != nullptr) {
            int quote = kDoubleQuote;
            // The dictionary entry decides how the value is read, and it is the entry the
            // attribute gets.
            const AttrDef* def = lookupAttribute(name, nameLength);
            char* value = readValue(doc, def, false, normalise, selfClosing, quote);
            if (isWellFormedAttributeName(name) || (xml && hasXmlIdForm(name))) {
                AttrValue* attribute = newAttribute();
                attribute->name = name;
                attribute->value = value;
                attribute->quote = quote;
                attribute->def = def;
                append(attribute);
                continue;
            }
            AttrValue shown;
            shown.name = name;
            shown.value = value;
            const std::size_t length = stringLength(name);
            if (length > 0 && name[length - 1] == '"') {
                attributeWarning(doc, MessageCode::MissingQuoteMark, &shown);
            } else if (value != nullptr) {
                attributeWarning(doc, MessageCode::InvalidAttribute, &shown);
            } else {
                attributeWarning(doc, MessageCode::MissingAttrValue, &shown);
            }
            release(name);
            release(value);
        } else if (aspNode != nullptr || phpNode != nullptr) {
            AttrValue* attribute = newAttribute();
            attribute->aspNode = aspNode;
            attribute->phpNode = phpNode;
            append(attribute);
        } else {
            break;
        }
    }
    return first;
}

char* readAttributeName(Document& doc, bool& selfClosing, Node*& aspNode, Node*& phpNode) {
    std::uint32_t length = 0;
    return readName(doc, isInputXml(doc), selfClosing, aspNode, phpNode, length);
}

namespace {

char* readName(Document& doc, bool xml, bool& selfClosing, Node*& aspNode, Node*& phpNode,
               std::uint32_t& length) {
    InputStream& in = *doc.parseInput;
    Scanner& scanner = *doc.scanner;
    aspNode = nullptr;
    phpNode = nullptr;

    Char c;
    for (;;) {
        const std::int32_t column = in.column;
        c = readChar(in);
        if (c == '/') {
            const Char peeked = peekChar(in);
            const Char next = peeked != 0 ? peeked : readChar(in);
            if (next == '>') {
                if (peeked != 0) readChar(in);
                selfClosing = true;
                return nullptr;
            }
            if (peeked == 0) ungetChar(next, in);
            break;
        }
        if (c == '>') return nullptr;
        if (c == '<') {
            const Char next = readChar(in);
            if (next == '%') {
                aspNode = readAspInTag(doc);
                return nullptr;
            }
            if (next == '?') {
                phpNode = readPhpInTag(doc);
                return nullptr;
            }
            // A "<" inside a tag most likely opens the next one: end this tag here.
            giveBackLessThan(in, next, column);
            attributeWarning(doc, MessageCode::UnexpectedGt);
            return nullptr;
        }
        if (c == '=') {
            attributeWarning(doc, MessageCode::UnexpectedEqualsSign);
            continue;
        }
        if (isQuote(c)) {
            attributeWarning(doc, MessageCode::UnexpectedQuoteMark);
            continue;
        }
        if (c == EndOfInput) {
            attributeWarning(doc, MessageCode::UnexpectedEndOfFileAttr);
            return nullptr;
        }
        if (isWhite(c)) continue;
        break;
    }

    const std::uint32_t start = scanner.textLength;
    Char previous = EndOfInput;
    for (;;) {
        if (c == '=' || c == '>' || c == '<' || c == EndOfInput) {
            ungetChar(c, in);
            break;
        }
        if (isWhite(c)) break;
        if (isQuote(c) && previous == '-') {
            cutTextTo(scanner, scanner.textLength - 1);
            ungetChar(c, in);
            break;
        }
        if (c == '/' && scanner.textLength > start) {
            // "/>" right after a name closes the tag, as in <input checked/>; the name
            // must not swallow the "/" or the attribute would be lost.
            const Char peeked = peekChar(in);
            const Char next = peeked != 0 ? peeked : readChar(in);
            if (peeked == 0) ungetChar(next, in);
            if (next == '>') {
                selfClosing = true;
                break;
            }
        }
        appendChar(scanner, xml ? c : toLower(c));
        previous = c;
        if (takeMappedRun(scanner, in, xml ? kXmlAttributeNameBytes : kHtmlAttributeNameBytes) != 0)
            previous = in.fastNext[-1];
        // A character that ends the name and is read again by the value is left where
        // the window shows it.
        const Char peeked = peekChar(in);
        if (peeked == '=' || peeked == '>' || peeked == '<') break;
        c = readChar(in);
    }
    length = scanner.textLength - start;
    return takeText(scanner, start);
}

}  // namespace

char* readAttributeValue(Document& doc, const char* name, bool foldCase, bool& selfClosing, int& quote) {
    return readValue(doc, lookupAttribute(name), foldCase, !getOptionBool(doc, OptionId::LiteralAttributes),
                     selfClosing, quote);
}

namespace {

char* readValue(Document& doc, const AttrDef* def, bool foldCase, bool normalise, bool& selfClosing,
                int& quote) {
    InputStream& in = *doc.parseInput;
    Scanner& scanner = *doc.scanner;
    quote = kDoubleQuote;

    // A character looked at in the window and left there counts as read and given back.
    Char c;
    for (;;) {
        const Char peeked = peekChar(in);
        if (peeked != 0 && peeked != ' ' && peeked != '=' && !isQuote(peeked)) return nullptr;
        c = readChar(in);
        if (!isWhite(c)) break;
    }
    if (c != '=' && !isQuote(c)) {
        ungetChar(c, in);
        return nullptr;
    }

    bool unquotedInWindow = false;
    for (;;) {
        const Char peeked = peekChar(in);
        if (peeked != 0 && peeked != ' ' && peeked != '<' && !isQuote(peeked)) {
            unquotedInWindow = true;
            break;
        }
        c = readChar(in);
        if (!isWhite(c)) break;
    }

    const std::uint32_t start = scanner.textLength;
    Char delimiter = 0;
    if (unquotedInWindow) {
        // The value's first character is read by the loop below.
    } else if (isQuote(c)) {
        delimiter = c;
    } else if (c == '<') {
        addByteToText(scanner, '<');
        quote = readAngleValue(doc);
        return takeText(scanner, start);
    } else {
        ungetChar(c, in);
    }

    const bool uri = isUri(def);
    int runawayCount = 0;
    bool sawGreaterThan = false;
    const bool utf8 = in.encoding == CharEncoding::Utf8;
    const RunMap& runMap = delimiter == 0 ? (foldCase ? kUnquotedFoldedValueBytes : kUnquotedValueBytes)
                           : delimiter == kDoubleQuote
                               ? (foldCase ? kDoubleQuotedFoldedValueBytes : kDoubleQuotedValueBytes)
                               : (foldCase ? kSingleQuotedFoldedValueBytes : kSingleQuotedValueBytes);

    for (;;) {
        if (delimiter == 0)
            takeMappedRun(scanner, in, runMap);
        else
            takeQuotedValueRun(scanner, in, runMap, start, normalise, utf8);
        if (delimiter == 0 && peekChar(in) == '>') break;
        const std::int32_t column = in.column;
        c = readChar(in);
        if (c == EndOfInput) {
            attributeWarning(doc, MessageCode::UnexpectedEndOfFileAttr);
            break;
        }
        if (delimiter == 0) {
            if (c == '>') {
                ungetChar(c, in);
                break;
            }
            if (isQuote(c)) {
                attributeWarning(doc, MessageCode::UnexpectedQuoteMark);
                const Char peeked = peekChar(in);
                const Char next = peeked != 0 ? peeked : readChar(in);
                if (peeked == 0) ungetChar(next, in);
                if (next == '>') {
                    appendChar(scanner, c);
                    break;
                }
            } else if (c == '<') {
                // The tag is closed here and the "<" starts the next token; the ">" given
                // back in front of it takes no column of its own.
                ungetChar('<', in);
                ungetChar('>', in);
                in.column = column - 1;
                attributeWarning(doc, MessageCode::UnexpectedGt);
                break;
            } else if (c == '/') {
                const Char peeked = peekChar(in);
                const Char next = peeked != 0 ? peeked : readChar(in);
                if (peeked == 0) ungetChar(next, in);
                if (next == '>' && !uri) {
                    selfClosing = true;
                    break;
                }
            } else if (isWhite(c)) {
                break;
            }
        } else {
            if (c == delimiter) break;
            if (c == '\n' || c == '<' || c == '>') ++runawayCount;
            if (c == '>') sawGreaterThan = true;
        }

        if (c == '&') {
            addByteToText(scanner, '&');
            const Char resolved = resolveReference(doc, TokenMode::TrimLeading);
            if (resolved == '\n' && normalise) {
                scanner.text[scanner.textLength - 1] = ' ';
            } else if (resolved == 0) {
                // A value is kept as a NUL-terminated string: a NUL from a reference would
                // cut off everything after it, so it is dropped like a NUL in the input.
                cutTextTo(scanner, scanner.textLength - 1);
            }
            continue;
        }
        if (c == '\\' && peekChar(in) == 0) {
            const Char next = readChar(in);
            if (next == '\n') {
                c = next;
                if (delimiter == 0) break;
                ++runawayCount;
            } else {
                ungetChar(next, in);
            }
        }
        if (isWhite(c) && delimiter != 0) {
            if (!normalise) {
                appendChar(scanner, c);
            } else if (c == '\n' && uri) {
                attributeWarning(doc, MessageCode::NewlineInUri);
            } else if (scanner.textLength == start || scanner.text[scanner.textLength - 1] != ' ') {
                addByteToText(scanner, ' ');
            }
            continue;
        }
        appendChar(scanner, foldCase ? toLower(c) : c);
    }

    std::string_view value = bufferFrom(scanner, start);
    if (delimiter != 0 && runawayCount > kRunawayValueCount && sawGreaterThan && normalise &&
        !isScript(def) && !(uri && startsWith(value, "javascript:")) && !startsWith(value, "<xml ")) {
        reportTagError(doc, nullptr, scanner.token, MessageCode::UnterminatedQuote);
    }

    std::uint32_t first = start;
    if (normalise && !keepsOuterSpace(def)) {
        std::uint32_t end = scanner.textLength;
        while (first < end && isWhite(static_cast<unsigned char>(scanner.text[first]))) ++first;
        while (end > first && isWhite(static_cast<unsigned char>(scanner.text[end - 1]))) --end;
        cutTextTo(scanner, end);
    }
    char* copy =
        scanner.textLength > first ? copyOfText(scanner.text + first, scanner.textLength - first) : nullptr;
    cutTextTo(scanner, start);
    if (delimiter != 0) quote = static_cast<int>(delimiter);
    return copy;
}

}  // namespace

int readAngleValue(Document& doc) {
    InputStream& in = *doc.parseInput;
    Scanner& scanner = *doc.scanner;
    int quote = kDoubleQuote;

    Char c = readChar(in);
    if (c == EndOfInput) return quote;
    appendChar(scanner, c);
    const bool serverExpression = c == '%' || c == '?' || c == '@';

    for (;;) {
        c = readChar(in);
        if (c == EndOfInput) break;
        if (c == '>') {
            if (serverExpression) {
                addByteToText(scanner, '>');
            } else {
                ungetChar(c, in);
            }
            break;
        }
        if (isWhite(c) && !serverExpression) break;
        appendChar(scanner, c);
        if (!isQuote(c)) continue;

        const Char closing = c;
        if (closing == kDoubleQuote) quote = kSingleQuote;
        for (;;) {
            c = readChar(in);
            if (c == EndOfInput) {
                attributeWarning(doc, MessageCode::UnexpectedEndOfFileAttr);
                return 0;
            }
            if (c == '>') {
                ungetChar(c, in);
                attributeWarning(doc, MessageCode::UnexpectedGt);
                return 0;
            }
            appendChar(scanner, c);
            if (c == closing) break;
        }
    }
    return quote;
}

namespace {

// Reads a server-page block standing in a tag up to "<close>>" and makes it a node of
// `kind`; its text stays in the buffer, so the token's own text must start after it.
Node* readBlockInTag(Document& doc, Char close, NodeKind kind) {
    InputStream& in = *doc.parseInput;
    Scanner& scanner = *doc.scanner;
    const std::uint32_t start = scanner.textLength;
    for (;;) {
        Char c = readChar(in);
        if (c == EndOfInput) break;
        if (c == close) {
            const Char next = readChar(in);
            if (next == '>') break;
            ungetChar(next, in);
        }
        appendChar(scanner, c);
    }
    if (scanner.textLength == start) return nullptr;
    Node* node = newNode(&scanner);
    node->kind = kind;
    node->textStart = start;
    node->textEnd = scanner.textLength;
    scanner.textStart = scanner.textLength;
    scanner.textEnd = scanner.textLength;
    return node;
}

}  // namespace

Node* readAspInTag(Document& doc) { return readBlockInTag(doc, '%', NodeKind::AspBlock); }

Node* readPhpInTag(Document& doc) { return readBlockInTag(doc, '?', NodeKind::PhpBlock); }

// --- References -------------------------------------------------------------

Char resolveReference(Document& doc, TokenMode mode) {
    InputStream& in = *doc.parseInput;
    Scanner& scanner = *doc.scanner;
    // The "&" has just been read, so it stands one column before the input's position.
    AtAmpersand at(in.line, in.column - 1);
    const std::uint32_t start = scanner.textLength - 1;

    bool semicolon = false;
    for (;;) {
        // The character that ends the reference is left in the window when it can be.
        if (const Char peeked = peekChar(in);
            peeked != 0 && peeked != ';' && peeked != '#' && !isNameChar(peeked))
            break;
        const Char c = readChar(in);
        if (c == ';') {
            semicolon = true;
            break;
        }
        if (c == '#' && scanner.textLength == start + 1) {
            if (!getOptionBool(doc, OptionId::Ncr)) {
                // Numeric references are not read here: "&#" stays plain text.
                ungetChar(c, in);
                return EndOfInput;
            }
            addByteToText(scanner, '#');
            continue;
        }
        if (isNameChar(c)) {
            addByteToText(scanner, static_cast<unsigned char>(c));
            takeMappedRun(scanner, in, kReferenceNameBytes);
            continue;
        }
        ungetChar(c, in);
        break;
    }

    // The reference text as read, without its semicolon; NUL-terminated in the buffer.
    const std::string_view text = bufferFrom(scanner, start);
    const char* textPointer = scanner.text + start;
    const bool xml = isInputXml(doc);

    if (text == "&apos" && !getOptionBool(doc, OptionId::OutputXml) &&
        !getOptionBool(doc, OptionId::OutputXhtml) && !scanner.xhtmlSeen) {
        at.reference(doc, MessageCode::AposUndefined, textPointer);
    }

    EntityReference found = parseEntityReference(text, xml);
    const bool numeric = text.size() >= 2 && text[1] == '#';
    // "&#" or "&#x" without a digit is no reference; its text is kept as written.
    if (numeric && !hasDigits(text, xml)) found.found = false;
    const std::uint32_t code = found.codePoint;
    const bool windowsRange = code >= 128 && code <= 159;

    if (found.found && !windowsRange && (code < 256 || semicolon)) {
        if (!semicolon) at.reference(doc, MessageCode::MissingSemicolon, textPointer);
        Char c = mode == TokenMode::Preformatted && code == 0xA0 ? ' ' : code;
        bool forbidden = numeric && isForbiddenCharacter(c);
        if (forbidden) {
            at.reference(doc, MessageCode::ForbiddenCharacterReference, textPointer);
            c = 0xFFFD;
        }
        if (c > 127 && passesInputUndecoded(doc)) {
            keepReference(scanner, start, keptBody(text, c, !forbidden, xml));
            narrowVersions(doc, found.versions);
            return EndOfInput;
        }
        cutTextTo(scanner, start);
        appendChar(scanner, c);
        if (c == '&' && !getOptionBool(doc, OptionId::QuoteAmpersand)) addStringToText(scanner, "amp;");
        narrowVersions(doc, found.versions);
        return c;
    }

    if (text.size() == 1) {
        at.reference(doc, MessageCode::UnescapedAmpersand, textPointer);
        if (semicolon) addByteToText(scanner, ';');
        return EndOfInput;
    }

    if (found.found && windowsRange) {
        if (!semicolon) at.reference(doc, MessageCode::MissingSemicolonNcr, textPointer);
        const Char replacement = win1252ToUnicode(code);
        if (replacement != 0 && passesInputUndecoded(doc)) {
            // Kept as a reference to the character it stands for.
            keepReference(scanner, start, keptBody(text, replacement, false, xml));
            at.character(doc, code, false);
            return EndOfInput;
        }
        cutTextTo(scanner, start);
        if (replacement != 0) appendChar(scanner, replacement);
        at.character(doc, code, replacement == 0);
        return replacement != 0 ? replacement : EndOfInput;
    }

    at.reference(doc, MessageCode::UnknownEntity, textPointer);
    if (semicolon) addByteToText(scanner, ';');
    return EndOfInput;
}

}  // namespace vorl
