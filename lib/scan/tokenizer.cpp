// The tokenizer's states: text content, the character after "<", start and end tags,
// comments, processing instructions, marked sections, server-page blocks, the XML
// declaration and the document type declaration; and the raw text of script and style.
//
// Each state reads its own run of characters in a loop of its own, so plain text costs
// one read and one append per character; a state hands over to the next by changing
// `state` and returning to the dispatcher.
#include "lib/scan/tokenizer.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "lib/dict/attributes.h"
#include "lib/dict/entities.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/io/char_class.h"
#include "lib/io/input_stream.h"
#include "lib/report/report.h"
#include "lib/scan/attribute_scan.h"
#include "lib/scan/doctype.h"
#include "lib/scan/node.h"
#include "lib/scan/text_run.h"

namespace vorl {

namespace {

inline void appendChar(Scanner& scanner, Char c) { addCharToText(scanner, c); }

// Gives a character back to the input and puts the column where it was before that
// character was read. The stream itself restores only one step of column, which is not
// enough when the character had itself been given back before.
inline void giveBack(InputStream& in, Char c, std::int32_t columnBefore) {
    if (c == EndOfInput) return;
    ungetChar(c, in);
    in.column = columnBefore;
}

// What a character does in text content.
enum class ContentAction : std::uint8_t { Plain, White, Less, Ampersand };

constexpr auto kContentActions = [] {
    struct Table {
        ContentAction action[128];
    } table{};
    for (int c = 0; c < 128; ++c) table.action[c] = ContentAction::Plain;
    for (char c : {' ', '\t', '\r', '\n', '\f'})
        table.action[static_cast<unsigned char>(c)] = ContentAction::White;
    table.action[static_cast<unsigned char>('<')] = ContentAction::Less;
    table.action[static_cast<unsigned char>('&')] = ContentAction::Ampersand;
    return table;
}();

// How a byte stands in a run of text: printable ASCII other than "<" (markup) and "&" (a
// reference) is taken as it is, the space collapses with a space before it, and
// everything else ends the run of words.
constexpr unsigned char kStopsTextRun = 0;
constexpr unsigned char kWordInText = 1;
constexpr unsigned char kSpaceInText = 2;
constexpr std::array<unsigned char, 256> kTextByteKinds = [] {
    std::array<unsigned char, 256> kinds{};
    for (int b = 33; b < 128; ++b) kinds[b] = kWordInText;
    kinds['<'] = kinds['&'] = kStopsTextRun;
    kinds[' '] = kSpaceInText;
    return kinds;
}();
// Script and style content: everything up to a "<", which may start the element's end tag.
constexpr RunMap kRawTextBytes = makeRunMap([](unsigned char b) { return b != '<'; });
// Comment text: everything up to a "-", which may start the closing "-->".
constexpr RunMap kCommentBytes = makeRunMap([](unsigned char b) { return b != '-'; });
// Marked sections and server-page blocks: everything up to a "[" (which may open a CDATA
// section) or a ">" (which may close the block).
constexpr RunMap kBlockBytes = makeRunMap([](unsigned char b) { return b != '[' && b != '>'; });
// HTML tag names, lower-cased as they are taken.
constexpr RunMap kHtmlNameBytes = makeRunMap(
    [](unsigned char b) { return (detail::kCharClasses[b] & CharClass::NameChar) != 0; },
    [](unsigned char b) { return static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b); });

// readTagName, with the option input-xml known.
Char readTagNameOf(Scanner& s, InputStream& in, bool xml) {
    Char c;
    if (xml) {
        while (isXmlNameChar(c = readChar(in))) appendChar(s, c);
    } else {
        if (s.textLength > 0)
            s.text[s.textLength - 1] =
                static_cast<char>(toLower(static_cast<unsigned char>(s.text[s.textLength - 1])));
        for (;;) {
            takeMappedRun(s, in, kHtmlNameBytes);
            if (!isNameChar(c = readChar(in))) break;
            appendChar(s, toLower(c));
        }
    }
    s.textEnd = s.textLength;
    return c;
}

bool hasAttributeNamedIgnoreCase(const Node* element, const char* name) {
    for (const AttrValue* a = element->attributes; a != nullptr; a = a->next)
        if (a->name != nullptr && compareStringsIgnoreCase(a->name, name) == 0) return true;
    return false;
}

// The state machine of one getToken call. `mode` may change during the call (text read
// with TrimLeading continues as Collapse after its first other character); `callMode`
// is what the caller asked for, which decides the trailing-space trim.
class TokenReader {
  public:
    TokenReader(Document& doc, TokenMode mode)
        : doc_(doc),
          s_(*doc.scanner),
          in_(*doc.parseInput),
          mode_(mode),
          callMode_(mode),
          xml_(getOptionBool(doc, OptionId::InputXml)) {}

    Node* run();

  private:
    // Each state returns true when the call is over, with the token (or null) in `out`,
    // and false when it moved on to another state.
    bool content(Node*& out);
    bool afterLessThan(Node*& out);
    bool startTagName(Node*& out);
    bool endTagName(Node*& out);
    bool comment(Node*& out);
    bool processingInstruction(Node*& out);
    bool delimitedBlock(Node*& out);
    bool xmlDeclaration(Node*& out);
    bool doctype(Node*& out);

    // Takes the text at the head of the input's window in one go, as far as the
    // character-by-character steps of `content` would only append it (or drop a space
    // that collapses).
    void takeContentRun();
    void textCharacterSeen() {
        s_.lastWasSpace = false;
        if (mode_ == TokenMode::TrimLeading) mode_ = TokenMode::Collapse;
    }
    // The text read so far ends at the current end of the buffer; true, with a Text
    // token for it, when it is not empty.
    bool takePendingText(Node*& out, bool trimOneSpace);
    // A construct was recognised: the text before it goes out first, or else the
    // construct's own text starts here.
    bool pendingTextOrStartHere(Node*& out) {
        if (takePendingText(out, false)) return true;
        s_.textStart = s_.textLength;
        return false;
    }
    bool endOfInputInText(Node*& out);
    bool endOfInputInComment(Node*& out);
    bool endOfInputInConstruct(Node*& out);
    bool finishBlock(Node*& out, NodeKind kind, std::uint32_t closerLength);
    bool endsWith(const char* closer, std::uint32_t length) const {
        return s_.textLength - s_.textStart >= length &&
               std::memcmp(s_.text + s_.textLength - length, closer, length) == 0;
    }
    // Skips up to and including the next ">" (or to the end of the input); `last` is the
    // character already read, which may itself be the ">".
    void skipDeclaration(Char last) {
        while (last != '>' && last != EndOfInput) last = readChar(in_);
    }
    void skipDoctypeKeyword();
    Char readName() { return readTagNameOf(s_, in_, xml_); }
    void removeLessThan() { cutTextTo(s_, s_.textLength - 1); }

    Document& doc_;
    Scanner& s_;
    InputStream& in_;
    TokenMode mode_;
    const TokenMode callMode_;
    const bool xml_;
};

Node* TokenReader::run() {
    Node* out = nullptr;
    for (;;) {
        bool done = false;
        switch (s_.state) {
            case ScanState::Content: done = content(out); break;
            case ScanState::AfterLt: done = afterLessThan(out); break;
            case ScanState::EndTagName: done = endTagName(out); break;
            case ScanState::StartTagName: done = startTagName(out); break;
            case ScanState::InComment: done = comment(out); break;
            case ScanState::InDoctype: done = doctype(out); break;
            case ScanState::InProcessingInstruction: done = processingInstruction(out); break;
            case ScanState::InCdata:
            case ScanState::InSection:
            case ScanState::InAsp:
            case ScanState::InJste:
            case ScanState::InPhp: done = delimitedBlock(out); break;
            case ScanState::InXmlDeclaration: done = xmlDeclaration(out); break;
            default: s_.state = ScanState::Content; break;
        }
        if (done) return out;
    }
}

bool TokenReader::takePendingText(Node*& out, bool trimOneSpace) {
    s_.textEnd = s_.textLength;
    if (trimOneSpace && s_.textEnd > s_.textStart && s_.text[s_.textEnd - 1] == ' ') {
        --s_.textEnd;
        cutTextTo(s_, s_.textEnd);
    }
    if (s_.textEnd <= s_.textStart) return false;
    out = newTextNode(s_);
    return true;
}

bool TokenReader::endOfInputInText(Node*& out) {
    s_.state = ScanState::Content;
    if (!takePendingText(out, callMode_ == TokenMode::TrimLeading)) out = nullptr;
    return true;
}

bool TokenReader::endOfInputInComment(Node*& out) {
    reportTagWarning(doc_, nullptr, nullptr, MessageCode::MalformedComment);
    s_.state = ScanState::Content;
    s_.textEnd = s_.textLength;
    out = newTokenNode(doc_, NodeKind::Comment);
    return true;
}

// A section, block, instruction or declaration cut off by the end of the input gives no
// token; the state goes back to text so that further calls simply report the end.
bool TokenReader::endOfInputInConstruct(Node*& out) {
    s_.state = ScanState::Content;
    cutTextTo(s_, s_.textStart);
    s_.textEnd = s_.textStart;
    out = nullptr;
    return true;
}

bool TokenReader::finishBlock(Node*& out, NodeKind kind, std::uint32_t closerLength) {
    cutTextTo(s_, s_.textLength - closerLength);
    s_.state = ScanState::Content;
    s_.lastWasSpace = false;
    s_.textEnd = s_.textLength;
    out = newTokenNode(doc_, kind);
    return true;
}

// --- Text content ------------------------------------------------------------

void TokenReader::takeContentRun() {
    const unsigned char* p = in_.fastNext;
    const unsigned char* const end = in_.fastEnd;
    // Leading white space in TrimLeading mode moves the token's position: that is left
    // to the steps of `content`.
    if (mode_ == TokenMode::TrimLeading && s_.textLength == s_.textStart &&
        (*p == ' ' || *p == '\n' || *p == '\r'))
        return;
    const unsigned char* const limit = runLimit(s_, in_);
    char* out = s_.text + s_.textLength;
    const bool keepWhite = mode_ == TokenMode::Preformatted || mode_ == TokenMode::Literal;
    const bool utf8 = in_.encoding == CharEncoding::Utf8;
    std::int32_t line = in_.line;
    std::int32_t column = in_.column;
    std::int32_t lastColumn = in_.lastColumn;
    bool lastWasSpace = s_.lastWasSpace;
    bool textSeen = false;
    while (p < limit) {
        // Words and the single spaces between them, without a branch on which is which: a
        // space is written and then kept only when it does not follow another one.
        const unsigned char* const wordsStart = p;
        for (; p < limit; ++p) {
            p = takeWordsAndSpaces(p, limit, out, lastWasSpace, textSeen, keepWhite);
            if (p == limit) break;
            const unsigned char kind = kTextByteKinds[*p];
            if (kind == kStopsTextRun) break;
            const bool space = kind == kSpaceInText;
            *out = static_cast<char>(*p);
            out += !(space && lastWasSpace) || keepWhite;
            lastWasSpace = space;
            textSeen |= !space;
        }
        if (p != wordsStart) {
            column += static_cast<std::int32_t>(p - wordsStart);
            lastColumn = column - 1;
        }
        if (p == limit) break;
        const unsigned char b = *p;
        if (b == '\n' || (b == '\r' && end - p >= 2 && p[1] == '\n')) {
            if (!lastWasSpace) {
                lastWasSpace = true;
                *out++ = keepWhite ? '\n' : ' ';
            } else if (keepWhite) {
                *out++ = '\n';
            }
            p += b == '\r' ? 2 : 1;
            ++line;
            lastColumn = column;
            column = 1;
            continue;
        }
        int length = 0;
        if (b < 128 || !utf8) break;
        const Char c = windowUtf8Sequence(p, end, length);
        if (c == 0 || limit - p < length || (c == 0xA0 && mode_ == TokenMode::Preformatted)) break;
        for (int i = 0; i < length; ++i) *out++ = static_cast<char>(p[i]);
        p += length;
        lastColumn = column++;
        lastWasSpace = false;
        textSeen = true;
    }
    if (p == in_.fastNext) return;
    s_.textLength = static_cast<std::uint32_t>(out - s_.text);
    s_.text[s_.textLength] = '\0';
    advanceWindow(in_, p, line, column, lastColumn);
    s_.lastWasSpace = lastWasSpace;
    if (textSeen && mode_ == TokenMode::TrimLeading) mode_ = TokenMode::Collapse;
}

bool TokenReader::content(Node*& out) {
    for (;;) {
        if (!s_.owedSpace && in_.fastNext < in_.fastEnd) takeContentRun();
        Char c = readChar(in_);
        if (c == EndOfInput) return endOfInputInText(out);
        // A space the parser trimmed from the end of an inline element reappears before
        // the next text.
        if (s_.owedSpace) {
            appendChar(s_, ' ');
            s_.lastWasSpace = true;
            s_.owedSpace = false;
        }
        if (c >= 128) {
            if (c == 0xA0 && mode_ == TokenMode::Preformatted) c = ' ';
            appendChar(s_, c);
            textCharacterSeen();
            continue;
        }
        switch (kContentActions.action[c]) {
            case ContentAction::Plain:
                appendChar(s_, c);
                textCharacterSeen();
                break;
            case ContentAction::Less:
                appendChar(s_, '<');
                s_.state = ScanState::AfterLt;
                return false;
            case ContentAction::Ampersand:
                appendChar(s_, '&');
                if (mode_ != TokenMode::Literal) resolveReference(doc_, mode_);
                textCharacterSeen();
                break;
            case ContentAction::White:
                if (mode_ == TokenMode::TrimLeading && s_.textLength == s_.textStart) {
                    // Leading white space is dropped: the token now begins after it.
                    s_.lastWasSpace = false;
                    doc_.scanPosition = {in_.line, in_.column};
                } else if (s_.lastWasSpace) {
                    if (mode_ == TokenMode::Preformatted || mode_ == TokenMode::Literal) appendChar(s_, c);
                } else {
                    s_.lastWasSpace = true;
                    if ((mode_ == TokenMode::TrimLeading || mode_ == TokenMode::Collapse) &&
                        (c == '\n' || c == '\f'))
                        c = ' ';
                    appendChar(s_, c);
                }
                break;
        }
    }
}

// The "<" is the last byte of the buffer.
bool TokenReader::afterLessThan(Node*& out) {
    const std::int32_t columnBefore = in_.column;
    const bool cFromWindow = nextReadIsFromWindow(in_);
    const Char c = readChar(in_);
    // A "<" (or "</") that ends the input is text like any other.
    if (c == EndOfInput) return endOfInputInText(out);

    if (c == '/') {
        const std::int32_t columnOfD = in_.column;
        const bool dFromWindow = nextReadIsFromWindow(in_);
        const Char d = readChar(in_);
        if (d == EndOfInput) {
            appendChar(s_, '/');
            return endOfInputInText(out);
        }
        if (isLetter(d) && dFromWindow) {
            // The letter is kept rather than given back (see Scanner::heldTagLetter); while
            // text goes out first, the input's column stands at the "<" as the letter given
            // back would leave it.
            removeLessThan();
            s_.state = ScanState::EndTagName;
            s_.heldTagLetter = d;
            s_.heldTagColumn = in_.column;
            if (!takePendingText(out, callMode_ == TokenMode::TrimLeading)) return false;
            in_.column = columnOfD - 2;
            return true;
        }
        if (isLetter(d)) {
            // The end tag is positioned at its "<"; its first letter is read again.
            ungetChar(d, in_);
            in_.column = columnOfD - 2;
            removeLessThan();
            s_.state = ScanState::EndTagName;
            return takePendingText(out, callMode_ == TokenMode::TrimLeading);
        }
        // "</" and something else is text; that something is read as text in its turn,
        // so that a "<" or "&" right after keeps its meaning.
        appendChar(s_, '/');
        giveBack(in_, d, columnOfD);
        s_.lastWasSpace = false;
        s_.state = ScanState::Content;
        return false;
    }

    if (mode_ == TokenMode::Literal) {
        giveBack(in_, c, columnBefore);
        s_.state = ScanState::Content;
        return false;
    }

    if (c == '!') {
        const Char d = readChar(in_);
        if (d == '-') {
            const Char e = readChar(in_);
            if (e == '-') {
                removeLessThan();
                s_.state = ScanState::InComment;
                return pendingTextOrStartHere(out);
            }
            reportTagWarning(doc_, nullptr, nullptr, MessageCode::MalformedComment);
            skipDeclaration(e);
        } else if (d == 'd' || d == 'D') {
            removeLessThan();
            s_.state = ScanState::InDoctype;
            skipDoctypeKeyword();
            return pendingTextOrStartHere(out);
        } else if (d == '[') {
            removeLessThan();
            s_.state = ScanState::InSection;
            return pendingTextOrStartHere(out);
        } else {
            skipDeclaration(d);
        }
        removeLessThan();
        s_.state = ScanState::Content;
        return false;
    }

    if (isLetter(c) && cFromWindow) {
        // As for end tags: the letter is kept, and the column stands at the "<" while the
        // text before the tag goes out.
        removeLessThan();
        s_.state = ScanState::StartTagName;
        s_.heldTagLetter = c;
        s_.heldTagColumn = in_.column;
        if (!takePendingText(out, false)) return false;
        in_.column = columnBefore - 1;
        return true;
    }

    if (c == '?' || c == '%' || c == '#') {
        removeLessThan();
        s_.state = c == '?'   ? ScanState::InProcessingInstruction
                   : c == '%' ? ScanState::InAsp
                              : ScanState::InJste;
        return pendingTextOrStartHere(out);
    }

    if (isLetter(c)) {
        // The "<" is read again first, so that a tag left for the next call starts at it.
        ungetChar(c, in_);
        ungetChar('<', in_);
        in_.column = columnBefore - 1;
        removeLessThan();
        s_.state = ScanState::StartTagName;
        return takePendingText(out, false);
    }

    // Anything else leaves the "<" as text, and the character is read as text in its
    // turn (a reference is resolved, white space collapses, another "<" may open markup).
    giveBack(in_, c, columnBefore);
    s_.lastWasSpace = false;
    s_.state = ScanState::Content;
    return false;
}

void TokenReader::skipDoctypeKeyword() {
    std::int32_t columnBefore;
    Char k;
    do {
        columnBefore = in_.column;
        k = readChar(in_);
    } while (k != EndOfInput && k != '>' && !isWhite(k));
    while (isWhite(k)) {
        columnBefore = in_.column;
        k = readChar(in_);
    }
    giveBack(in_, k, columnBefore);
}

// --- Tags ----------------------------------------------------------------------

bool TokenReader::startTagName(Node*& out) {
    Char first = s_.heldTagLetter;
    if (first == EndOfInput) {
        readChar(in_);  // the "<", given back so that the tag starts at it
        first = readChar(in_);
    } else {
        in_.column = s_.heldTagColumn;
        s_.heldTagLetter = EndOfInput;
    }
    s_.textStart = s_.textLength;
    appendChar(s_, first);
    Char t = readName();

    Node* token = newTagNode(doc_, NodeKind::StartTag);
    // Attribute warnings name the tag being read and stand at its position.
    s_.token = token;
    if (t != '>') {
        if (t == '/') giveBack(in_, t, in_.column - 1);
        bool selfClosing = false;
        // The attributes of svg and math keep their case, as those inside them do.
        const bool foreign = token->tag != nullptr && token->tag->builder == BuilderId::Foreign;
        AttrValue* attributes = readAttributes(doc_, selfClosing, xml_ || foreign);
        if (attributes != nullptr) token->attributes = attributes;
        if (selfClosing) token->kind = NodeKind::EmptyElementTag;
    }
    cutTextTo(s_, s_.textStart);
    s_.textEnd = s_.textStart;

    // A line end right after a tag belongs to the markup, not to the text.
    const TagDef* tag = token->tag;
    const bool breakOrRule = tag != nullptr && (tag->id == TagId::Br || tag->id == TagId::Hr);
    if ((mode_ != TokenMode::Preformatted && needsEndTag(token)) || breakOrRule) {
        // Whatever the window shows is no line end and stays where it is; the next read
        // takes it.
        if (peekChar(in_) == 0) {
            const std::int32_t columnBefore = in_.column;
            const Char next = readChar(in_);
            if (next != '\n' && next != '\f') giveBack(in_, next, columnBefore);
        }
        s_.lastWasSpace = true;
    } else {
        s_.lastWasSpace = false;
    }
    s_.state = ScanState::Content;

    if (tag == nullptr) {
        reportTagError(doc_, nullptr, token, MessageCode::UnknownElement);
        out = token;
        return true;
    }
    if (!xml_) {
        // Under clean neither nobr nor wbr stands in the output (the printer leaves out
        // nobr's tags, the save stage puts a space for wbr), so neither decides the
        // document type; the cleaned page, read again, gets the same one.
        const bool quiet =
            getOptionBool(doc_, OptionId::Clean) && (tag->id == TagId::Nobr || tag->id == TagId::Wbr);
        if (!quiet) narrowVersionsForMarkup(doc_, tag->versions);
        const bool html5 = doc_.tagState.html5 && isHtml5Element(tag);
        if (doc_.tagState.html5 && !html5) {
            s_.versions &= ~VersionHtml5;
            s_.versionsBesideTree &= ~VersionHtml5;
        }
        if ((tag->versions & VersionsProprietary) != 0 && !html5) {
            if (!quiet) {
                reportTagWarning(doc_, nullptr, token, MessageCode::ProprietaryElement);
                if (tag->id == TagId::Spacer) doc_.layoutAdvice |= LayoutAdviceSpacer;
                if (tag->id == TagId::Layer) doc_.layoutAdvice |= LayoutAdviceLayer;
                if (tag->id == TagId::Nobr) doc_.layoutAdvice |= LayoutAdviceNobr;
            }
        }
        repairRepeatedAttributes(doc_, token);
    }
    out = token;
    return true;
}

bool TokenReader::endTagName(Node*& out) {
    Char first = s_.heldTagLetter;
    if (first == EndOfInput) {
        first = readChar(in_);  // the first letter, given back after "</"
        in_.column = advancePosition(in_.column, 2);
    } else {
        in_.column = s_.heldTagColumn;
        s_.heldTagLetter = EndOfInput;
    }
    s_.textStart = s_.textLength;
    appendChar(s_, first);
    Char t = readName();
    Node* token = newTagNode(doc_, NodeKind::EndTag);
    cutTextTo(s_, s_.textStart);
    s_.textEnd = s_.textStart;
    // Whatever an end tag holds after its name is ignored.
    while (t != '>' && t != EndOfInput) t = readChar(in_);
    s_.state = ScanState::Content;
    if (t == EndOfInput) {
        freeNode(doc_, token);
        out = nullptr;
        return true;
    }
    s_.lastWasSpace = false;
    out = token;
    return true;
}

// --- Comments --------------------------------------------------------------------

bool TokenReader::comment(Node*& out) {
    const bool fixBadComments = getOptionBool(doc_, OptionId::FixBadComments);
    bool interiorPairSeen = false;
    bool afterHyphen = false;
    std::int32_t hyphenLine = 0;
    std::int32_t hyphenColumn = 0;
    const bool utf8 = in_.encoding == CharEncoding::Utf8;
    for (;;) {
        if (takeTextRun(s_, in_, kCommentBytes, true, utf8).taken) afterHyphen = false;
        const Char c = readChar(in_);
        if (c == EndOfInput) return endOfInputInComment(out);
        appendChar(s_, c);
        if (c != '-') {
            afterHyphen = false;
            continue;
        }
        if (!afterHyphen) {
            afterHyphen = true;
            hyphenLine = in_.line;
            hyphenColumn = in_.column - 1;
            continue;
        }
        // The last two bytes of the buffer are a pair of hyphens.
        for (;;) {
            const Char n = readChar(in_);
            if (n == EndOfInput) return endOfInputInComment(out);
            if (n == '>') {
                if (interiorPairSeen) reportTagWarning(doc_, nullptr, nullptr, MessageCode::MalformedComment);
                cutTextTo(s_, s_.textLength - 2);
                s_.state = ScanState::Content;
                s_.lastWasSpace = false;
                s_.textEnd = s_.textLength;
                Node* token = newTokenNode(doc_, NodeKind::Comment);
                if (peekChar(in_) == 0) {
                    const std::int32_t columnBefore = in_.column;
                    const Char after = readChar(in_);
                    if (after == '\n')
                        token->newlineAfter = true;
                    else
                        giveBack(in_, after, columnBefore);
                }
                out = token;
                return true;
            }
            // A double hyphen inside the comment: the warning (given when the comment
            // ends) and the comment token stand at the first such pair.
            if (!interiorPairSeen) {
                interiorPairSeen = true;
                doc_.scanPosition = {hyphenLine, hyphenColumn};
            }
            if (fixBadComments) s_.text[s_.textLength - 2] = '=';
            if (n == '-') {
                appendChar(s_, '-');
                continue;
            }
            s_.text[s_.textLength - 1] = '=';
            appendChar(s_, n);
            afterHyphen = false;
            break;
        }
    }
}

// --- Processing instructions ------------------------------------------------------------

bool TokenReader::processingInstruction(Node*& out) {
    const bool endsWithQuestionMark = getOptionBool(doc_, OptionId::AssumeXmlProcins) || s_.xhtmlSeen;
    for (;;) {
        const Char c = readChar(in_);
        if (c == EndOfInput) return endOfInputInConstruct(out);
        appendChar(s_, c);
        const std::uint32_t length = s_.textLength - s_.textStart;
        const char* text = s_.text + s_.textStart;
        if (length == 3 && std::memcmp(text, "php", 3) == 0) {
            s_.state = ScanState::InPhp;
            return false;
        }
        if (length == 4 && isWhite(c) && std::memcmp(text, "xml", 3) == 0) {
            s_.state = ScanState::InXmlDeclaration;
            return false;
        }
        if (endsWithQuestionMark) {
            if (c != '?') continue;
            bool ended = false;
            for (;;) {
                const Char n = readChar(in_);
                if (n == EndOfInput) {
                    reportTagWarning(doc_, nullptr, nullptr, MessageCode::UnexpectedEndOfFile);
                    return endOfInputInConstruct(out);
                }
                appendChar(s_, n);
                if (n == '>') {
                    ended = true;
                    break;
                }
                if (n != '?') break;  // a further "?" may still be the one before ">"
            }
            if (!ended) continue;
        } else if (c != '>') {
            continue;
        }

        cutTextTo(s_, s_.textLength - 1);  // the ">"
        s_.state = ScanState::Content;
        s_.lastWasSpace = false;
        bool closed = false;
        char* target = nullptr;
        if (s_.textLength > s_.textStart) {
            closed = s_.text[s_.textLength - 1] == '?';
            if (closed) cutTextTo(s_, s_.textLength - 1);
            // The target is what comes before the first white space; the "?" before the
            // ">" is never part of it.
            std::uint32_t i = 0;
            while (s_.textStart + i < s_.textLength &&
                   !isWhite(static_cast<unsigned char>(s_.text[s_.textStart + i])))
                ++i;
            if (i > 0) target = duplicateStringN(s_.text + s_.textStart, i);
            s_.textStart += i;
        }
        s_.textEnd = s_.textLength;
        Node* token = newTokenNode(doc_, NodeKind::ProcessingInstruction);
        token->closed = closed;
        token->elementName = target;
        out = token;
        return true;
    }
}

// --- Marked sections and server-page blocks ---------------------------------------------

bool TokenReader::delimitedBlock(Node*& out) {
    const bool utf8 = in_.encoding == CharEncoding::Utf8;
    for (;;) {
        takeTextRun(s_, in_, kBlockBytes, true, utf8);
        const Char c = readChar(in_);
        if (c == EndOfInput) return endOfInputInConstruct(out);
        appendChar(s_, c);
        if (c == '[' && s_.state == ScanState::InSection && s_.textLength - s_.textStart == 6 &&
            std::memcmp(s_.text + s_.textStart, "CDATA[", 6) == 0) {
            cutTextTo(s_, s_.textStart);
            s_.state = ScanState::InCdata;
            continue;
        }
        if (c != '>') continue;
        switch (s_.state) {
            case ScanState::InSection:
                if (endsWith("]>", 2)) return finishBlock(out, NodeKind::MarkedSection, 2);
                break;
            case ScanState::InCdata:
                if (endsWith("]]>", 3)) return finishBlock(out, NodeKind::CdataSection, 3);
                break;
            case ScanState::InAsp:
                if (endsWith("%>", 2)) return finishBlock(out, NodeKind::AspBlock, 2);
                break;
            case ScanState::InJste:
                if (endsWith("#>", 2)) return finishBlock(out, NodeKind::JsteBlock, 2);
                break;
            case ScanState::InPhp:
                if (endsWith("?>", 2)) return finishBlock(out, NodeKind::PhpBlock, 2);
                break;
            default: break;
        }
    }
}

// --- XML declaration ---------------------------------------------------------------

bool TokenReader::xmlDeclaration(Node*& out) {
    // "xml" and the white space after it belong to no token.
    cutTextTo(s_, s_.textStart);
    s_.textEnd = s_.textStart;
    Node* token = newTokenNode(doc_, NodeKind::XmlDeclaration);
    s_.token = token;  // attribute warnings name the declaration
    for (;;) {
        std::int32_t columnBefore = in_.column;
        const Char c = readChar(in_);
        if (c == EndOfInput) {
            freeNode(doc_, token);
            s_.token = nullptr;
            return endOfInputInConstruct(out);
        }
        if (isWhite(c)) continue;
        if (c == '?') {
            columnBefore = in_.column;
            const Char n = readChar(in_);
            if (n == '>') break;
            giveBack(in_, n, columnBefore);
            continue;
        }
        giveBack(in_, c, columnBefore);
        bool selfClosing = false;
        Node* aspNode = nullptr;
        Node* phpNode = nullptr;
        char* name = readAttributeName(doc_, selfClosing, aspNode, phpNode);
        if (aspNode != nullptr) freeNode(doc_, aspNode);
        if (phpNode != nullptr) freeNode(doc_, phpNode);
        if (name == nullptr) break;
        int quote = 34;
        char* value = readAttributeValue(doc_, name, true, selfClosing, quote);
        AttrValue* attribute = newAttribute();
        attribute->name = name;
        attribute->value = value;
        attribute->quote = quote;
        attribute->def = attrDefFor(doc_, attribute);
        appendAttribute(token, attribute);
    }
    s_.state = ScanState::Content;
    s_.lastWasSpace = false;
    out = token;
    return true;
}

// --- Document type declaration --------------------------------------------------------

bool TokenReader::doctype(Node*& out) {
    const std::int32_t columnBefore = in_.column;
    const Char c = readChar(in_);
    if (c == EndOfInput) return endOfInputInConstruct(out);
    giveBack(in_, c, columnBefore);
    const std::uint32_t start = s_.textStart;
    Node* node = readDoctypeDeclaration(doc_);
    s_.state = ScanState::Content;
    if (node != nullptr) {
        if (s_.declaredVersion == 0 && !xml_) {
            s_.declaredVersion = declaredVersionOf(doc_, node);
            if (s_.declaredVersion == 0 && isHtml5Doctype(node) && optionInt(doc_, OptionId::Html5) == Auto)
                startHtml5(doc_);
            if (doc_.tagState.html5 && isHtml5Doctype(node)) s_.declaredVersion = VersionHtml5;
        }
        out = node;
        return true;
    }
    // A malformed declaration is dropped; the text after it starts a token of its own.
    cutTextTo(s_, start);
    s_.textStart = s_.textEnd = start;
    doc_.scanPosition = {in_.line, in_.column};
    s_.lastWasSpace = false;
    return false;
}

// --- Raw text ------------------------------------------------------------------------

// Appends ASCII letters; returns the first other character, with the column it was read at.
Char readLetters(Scanner& scanner, InputStream& in, std::int32_t& columnBefore) {
    for (;;) {
        columnBefore = in.column;
        const Char c = readChar(in);
        if (!isLetter(c)) return c;
        appendChar(scanner, c);
    }
}

// The tag name read at `namePos` (the buffer ends after it) against the element's name,
// over the element name's length.
bool rawNameMatches(const Scanner& scanner, std::uint32_t namePos, const char* name, std::size_t nameLength) {
    return nameLength > 0 && compareStringsIgnoreCaseN(scanner.text + namePos, name, nameLength) == 0;
}

}  // namespace

// --- Operations ------------------------------------------------------------------------

Node* getToken(Document& doc, TokenMode mode) {
    if (doc.scanner == nullptr || doc.parseInput == nullptr) return nullptr;
    Scanner& s = *doc.scanner;
    if (s.tokenGivenBack) {
        // A handed-back text waits behind inline elements that are being re-opened.
        if (!(isText(s.token) && reinsertionPending(s))) {
            s.tokenGivenBack = false;
            return s.token;
        }
    }
    // Re-opened elements are served before anything is read. They are not remembered as
    // the last token: a text handed back before them must still be there afterwards.
    if (reinsertionPending(s) && s.serveReopened != nullptr) return s.serveReopened(doc);

    Node* token;
    if (mode == TokenMode::RawText && s.rawTextElement != nullptr) {
        if (s.heldTagLetter != EndOfInput) {
            // Raw text reads the input itself: the kept letter (and the "<" of a start
            // tag) go back into it first, exactly as they would have been given back.
            InputStream& in = *doc.parseInput;
            const std::int32_t column = in.column;
            ungetChar(s.heldTagLetter, in);
            if (s.state == ScanState::StartTagName) ungetChar('<', in);
            in.column = column;
            s.heldTagLetter = EndOfInput;
        }
        token = readRawText(doc, s.rawTextElement);
    } else {
        InputStream& in = *doc.parseInput;
        doc.scanPosition = {in.line, in.column};
        s.lastWasSpace = false;
        s.textStart = s.textEnd = s.textLength;
        // Without an element to end it, raw text is read like literal text.
        token = TokenReader(doc, mode == TokenMode::RawText ? TokenMode::Literal : mode).run();
    }
    s.token = token;
    return token;
}

void ungetToken(Document& doc) {
    if (doc.scanner != nullptr) doc.scanner->tokenGivenBack = true;
}

Char readTagName(Document& doc) {
    return readTagNameOf(*doc.scanner, *doc.parseInput, getOptionBool(doc, OptionId::InputXml));
}

bool namesJavascript(const Node* element) {
    if (element == nullptr) return false;
    if (element->attributes == nullptr) return true;
    for (const AttrValue* a = element->attributes; a != nullptr; a = a->next) {
        if (a->name == nullptr || a->value == nullptr) continue;
        if (compareStringsIgnoreCase(a->name, "language") != 0 &&
            compareStringsIgnoreCase(a->name, "type") != 0)
            continue;
        if (findIgnoreCase(a->value, "javascript") != nullptr) return true;
    }
    return false;
}

Node* readRawText(Document& doc, Node* element) {
    Scanner& s = *doc.scanner;
    InputStream& in = *doc.parseInput;
    const char* name = element->elementName != nullptr ? element->elementName : "";
    const std::size_t nameLength = stringLength(name);
    const bool hasSource = hasAttributeNamedIgnoreCase(element, "src");
    const bool isScript = compareStringsIgnoreCase(name, "script") == 0;
    // Template content is markup kept for later: its end tags are neither faults nor escaped.
    const bool isTemplate = element->tag != nullptr && element->tag->id == TagId::Template;

    doc.scanPosition = {in.line, in.column};
    s.lastWasSpace = false;
    s.textStart = s.textEnd = s.textLength;
    bool onlyWhite = true;  // the characters of a tag read after a "<" never clear it
    int nesting = 0;

    const bool utf8 = in.encoding == CharEncoding::Utf8;
    for (;;) {
        if (takeTextRun(s, in, kRawTextBytes, true, utf8).nonWhite) onlyWhite = false;
        const Char c = readChar(in);
        if (c == EndOfInput) break;
        if (c != '<') {
            appendChar(s, c);
            if (!isWhite(c)) onlyWhite = false;
            continue;
        }
        const std::int32_t lessLine = in.line;
        const std::int32_t lessColumn = in.column - 1;
        const std::uint32_t lessPos = s.textLength;
        appendChar(s, '<');

        std::int32_t columnBefore = in.column;
        Char n = readChar(in);
        if (isLetter(n)) {
            if (onlyWhite && hasSource && isScript) {
                // A script that names its source and is followed at once by markup has no
                // content of its own: the markup is left for the parser.
                cutTextTo(s, s.textStart);
                ungetChar(n, in);
                ungetChar('<', in);
                in.line = lessLine;
                in.column = lessColumn;
                return nullptr;
            }
            const std::uint32_t namePos = s.textLength;
            appendChar(s, n);
            const Char t = readLetters(s, in, columnBefore);
            if (rawNameMatches(s, namePos, name, nameLength)) ++nesting;
            giveBack(in, t, columnBefore);
            continue;
        }

        bool escaped = false;
        if (n == '\\') {
            columnBefore = in.column;
            const Char p = readChar(in);
            appendChar(s, '\\');
            if (p != '/') {
                onlyWhite = false;
                giveBack(in, p, columnBefore);
                continue;
            }
            escaped = true;
        } else if (n != '/') {
            giveBack(in, n, columnBefore);
            continue;
        }
        appendChar(s, '/');
        columnBefore = in.column;
        const Char m = readChar(in);
        if (!isLetter(m)) {
            giveBack(in, m, columnBefore);
            continue;
        }
        const std::uint32_t namePos = s.textLength;
        appendChar(s, m);
        const Char t = readLetters(s, in, columnBefore);
        const std::uint32_t nameRead = s.textLength - namePos;
        const bool matches = rawNameMatches(s, namePos, name, nameLength);

        if ((matches && nesting == 0 && !escaped) || (!matches && onlyWhite)) {
            // The end tag is left in the input whole, "<" first, for the parser to read.
            if (t != EndOfInput) ungetChar(t, in);
            for (std::uint32_t i = s.textLength; i > namePos;)
                ungetChar(static_cast<unsigned char>(s.text[--i]), in);
            ungetChar('/', in);
            ungetChar('<', in);
            in.line = lessLine;
            in.column = lessColumn;
            cutTextTo(s, lessPos);
            s.textEnd = onlyWhite ? s.textStart : lessPos;
            return newTextNode(s);
        }

        if (matches && nesting > 0) --nesting;
        if (!escaped && !isTemplate) {
            // The warning stands at the end tag's name, the token where its text began.
            const SourcePosition atName{lessLine,
                                        advancePosition(lessColumn, static_cast<std::int64_t>(nameRead))};
            reportTagWarning(doc, atName, MessageCode::BadCdataContent);
            if (namesJavascript(element)) {
                // Written as "<\/", the end tag no longer ends the script when read again.
                appendChar(s, ' ');
                std::memmove(s.text + lessPos + 2, s.text + lessPos + 1, s.textLength - 1 - (lessPos + 1));
                s.text[lessPos + 1] = '\\';
            }
        }
        giveBack(in, t, columnBefore);
    }

    reportTagWarning(doc, element, nullptr, MessageCode::MissingEndTagFor);
    // Templates left open inside the content are closed with it, or the first end tag
    // printed after the content would close an inner one when read again.
    if (isTemplate && !onlyWhite) {
        for (; nesting > 0; --nesting)
            for (const char* c = "</template>"; *c != '\0'; ++c)
                appendChar(s, static_cast<unsigned char>(*c));
    }
    s.textEnd = onlyWhite ? s.textStart : s.textLength;
    return newTextNode(s);
}

}  // namespace vorl
