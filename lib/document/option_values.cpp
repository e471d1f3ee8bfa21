// Option values: the value parsers over the option reader, configuration files, the
// encoding settings, the adjustments made before every parse, snapshot, restore, defaults.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/io/bytes.h"
#include "lib/io/char_class.h"
#include "lib/io/charsets.h"
#include "lib/io/input_stream.h"
#include "lib/report/report.h"

namespace vorl {

namespace {

constexpr int kEnd = -1;

// Longest texts the parsers take, in bytes (the rest of a longer word is left unread).
constexpr std::size_t kMaxConfigName = 63;
constexpr std::size_t kMaxWord = 1022;
constexpr std::size_t kMaxCssPrefix = 254;
constexpr std::size_t kMaxString = 8190;
constexpr std::size_t kMaxDoctypeWord = 31;
constexpr std::size_t kMaxRepeatedWord = 63;
constexpr std::size_t kMaxEncodingWord = 62;
constexpr std::size_t kMaxNewlineWord = 63;

// An integer larger than this is taken as this: the largest margin or count that any
// reader of an option can hold as a signed int.
constexpr std::uint64_t kMaxIntegerValue = 2147483647;

// Tab stops and indentation wider than this only multiply the output (each tab or level
// of every line would cost that many spaces), and there are only three priority levels
// of accessibility checks: a larger value is taken as the largest.
constexpr std::uint64_t kMaxTabSize = 64;
constexpr std::uint64_t kMaxIndentSpaces = 64;
constexpr std::uint64_t kMaxAccessibilityLevel = 3;

std::uint64_t boundedValue(OptionId id, std::uint64_t value) {
    std::uint64_t largest = UINT64_MAX;
    switch (id) {
        case OptionId::TabSize: largest = kMaxTabSize; break;
        case OptionId::IndentSpaces: largest = kMaxIndentSpaces; break;
        case OptionId::AccessibilityCheck: largest = kMaxAccessibilityLevel; break;
        default: break;
    }
    return value < largest ? value : largest;
}

inline int idOf(OptionId id) { return static_cast<int>(id); }
inline bool validId(OptionId id) { return idOf(id) >= 0 && idOf(id) < kOptionCount; }

inline void setNumber(Document& doc, OptionId id, std::uint64_t value) {
    doc.optionValues[idOf(id)].number = value;
}
inline std::uint64_t number(const Document& doc, OptionId id) { return doc.optionValues[idOf(id)].number; }

// Option texts are byte strings, one byte per character read. The ascii reader hands
// bytes 128-159 over as the Windows-1252 characters they stand for; those are turned
// back into the byte that was written.
char byteOf(int c) {
    if (c >= 0 && c < 256) return static_cast<char>(c);
    int b = unicodeToWin1252(static_cast<Char>(c));
    return static_cast<char>(b >= 0 ? b : '?');
}

// --- The reader over configChar / configInput ---------------------------------

int advance(Document& doc) {
    if (doc.configChar != kEnd)
        doc.configChar = doc.configInput != nullptr ? static_cast<int>(readChar(*doc.configInput)) : kEnd;
    return doc.configChar;
}

inline bool isBlank(int c) {
    return c >= 0 && isWhite(static_cast<std::uint32_t>(c)) && !isNewline(static_cast<std::uint32_t>(c));
}
inline bool isWhiteChar(int c) { return c >= 0 && isWhite(static_cast<std::uint32_t>(c)); }
inline bool isLineBreak(int c) { return c >= 0 && isNewline(static_cast<std::uint32_t>(c)); }

int skipBlanks(Document& doc) {
    while (isBlank(doc.configChar)) advance(doc);
    return doc.configChar;
}

// Consumes a line break at configChar, a carriage return and a line feed counting as one.
void consumeLineBreak(Document& doc) {
    if (doc.configChar == '\r') {
        if (advance(doc) == '\n') advance(doc);
    } else {
        advance(doc);
    }
}

// Skips the current line and every following line that begins with white space (the
// continuation lines); returns the first character of the next line that does not.
int nextLine(Document& doc) {
    for (;;) {
        while (doc.configChar != kEnd && !isLineBreak(doc.configChar)) advance(doc);
        if (doc.configChar == kEnd) return kEnd;
        consumeLineBreak(doc);
        if (!isWhiteChar(doc.configChar)) return doc.configChar;
    }
}

// Reads the characters up to the next white space, at most `limit`, into `buffer`
// (which has room for limit + 1 bytes); returns the length.
std::size_t readWord(Document& doc, char* buffer, std::size_t limit) {
    std::size_t n = 0;
    while (n < limit && doc.configChar != kEnd && !isWhiteChar(doc.configChar)) {
        buffer[n++] = byteOf(doc.configChar);
        advance(doc);
    }
    buffer[n] = '\0';
    return n;
}

int malformed(Document& doc, const OptionDef& row) {
    reportBadOptionValue(doc, row.name);
    return 0;
}

// --- Value parsers -------------------------------------------------------------

int parseInteger(Document& doc, const OptionDef& row) {
    int c = skipBlanks(doc);
    if (c < 0 || !isDigit(static_cast<std::uint32_t>(c))) return malformed(doc, row);
    std::uint64_t value = 0;
    while (c >= 0 && isDigit(static_cast<std::uint32_t>(c))) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > kMaxIntegerValue) value = kMaxIntegerValue;
        c = advance(doc);
    }
    setNumber(doc, row.id, boundedValue(row.id, value));
    return 1;
}

// No 0, yes 1, auto 2 (only where `withAuto`), or -1; only the first character counts.
int booleanWord(int c, bool withAuto) {
    switch (c) {
        case '0':
        case 'F':
        case 'N':
        case 'f':
        case 'n': return No;
        case '1':
        case 'T':
        case 'Y':
        case 't':
        case 'y': return Yes;
        case 'A':
        case 'a': return withAuto ? Auto : -1;
        default: return -1;
    }
}

int parseBooleanValue(Document& doc, const OptionDef& row, bool withAuto) {
    int value = booleanWord(skipBlanks(doc), withAuto);
    if (value < 0) return malformed(doc, row);
    setNumber(doc, row.id, static_cast<std::uint64_t>(value));
    return 1;
}

int parseNewline(Document& doc, const OptionDef& row) {
    skipBlanks(doc);
    char word[kMaxNewlineWord + 1];
    readWord(doc, word, kMaxNewlineWord);
    int value = -1;
    if (compareStringsIgnoreCase(word, "lf") == 0)
        value = NewlineLf;
    else if (compareStringsIgnoreCase(word, "crlf") == 0)
        value = NewlineCrlf;
    else if (compareStringsIgnoreCase(word, "cr") == 0)
        value = NewlineCr;
    if (value < 0) return malformed(doc, row);
    setNumber(doc, row.id, static_cast<std::uint64_t>(value));
    return 1;
}

int parseWord(Document& doc, const OptionDef& row) {
    skipBlanks(doc);
    char word[kMaxWord + 1];
    if (readWord(doc, word, kMaxWord) == 0) return malformed(doc, row);
    storeOptionText(doc, row.id, word);
    return 1;
}

// Whether the word can start a CSS class name: letters, bytes from 161 up and escaped
// characters anywhere, digits and hyphens only after the first byte; a backslash may
// be followed by at most four digits.
bool isValidCssPrefix(const char* word) {
    int escape = 0;
    for (std::size_t i = 0; word[i] != '\0'; ++i) {
        unsigned char b = static_cast<unsigned char>(word[i]);
        if (b == '\\') {
            escape = 1;
        } else if (isDigit(b)) {
            if (escape > 0) {
                if (++escape >= 6) return false;
            } else if (i == 0) {
                return false;
            }
        } else {
            bool accepted = escape > 0 || (b == '-' && i > 0) || isLetter(b) || b >= 161;
            escape = 0;
            if (!accepted) return false;
        }
    }
    return true;
}

int parseCssPrefix(Document& doc, const OptionDef& row) {
    skipBlanks(doc);
    char word[kMaxCssPrefix + 2];
    std::size_t n = readWord(doc, word, kMaxCssPrefix);
    if (n == 0 || !isValidCssPrefix(word)) return malformed(doc, row);
    word[n] = '-';
    word[n + 1] = '\0';
    storeOptionText(doc, row.id, word);
    return 1;
}

// The rest of the line, or what stands between a leading quote and its match (the
// line break ends it even then). White space at the start is dropped; any later
// white-space character is kept as one space.
void readStringValue(Document& doc, char* buffer) {
    int quote = 0;
    if (doc.configChar == '"' || doc.configChar == '\'') {
        quote = doc.configChar;
        advance(doc);
    }
    std::size_t n = 0;
    bool leading = true;
    for (int c = doc.configChar; c != kEnd && !isLineBreak(c) && (quote == 0 || c != quote);
         c = advance(doc)) {
        if (isWhiteChar(c)) {
            if (leading) continue;
            c = ' ';
        }
        leading = false;
        if (n < kMaxString) buffer[n++] = byteOf(c);
    }
    if (quote != 0 && doc.configChar == quote) advance(doc);
    buffer[n] = '\0';
}

int parseString(Document& doc, const OptionDef& row) {
    skipBlanks(doc);
    std::string buffer(kMaxString + 1, '\0');
    readStringValue(doc, buffer.data());
    storeOptionText(doc, row.id, buffer.c_str());
    return 1;
}

int parseDoctype(Document& doc, const OptionDef& row) {
    int c = skipBlanks(doc);
    if (c == '"' || c == '\'') {
        std::string buffer(kMaxString + 1, '\0');
        readStringValue(doc, buffer.data());
        storeOptionText(doc, OptionId::Doctype, buffer.c_str());
        setNumber(doc, OptionId::DoctypeMode, DoctypeUser);
        return 1;
    }
    char word[kMaxDoctypeWord + 1];
    readWord(doc, word, kMaxDoctypeWord);
    int mode = -1;
    if (compareStringsIgnoreCase(word, "omit") == 0)
        mode = DoctypeOmit;
    else if (compareStringsIgnoreCase(word, "auto") == 0)
        mode = DoctypeAuto;
    else if (compareStringsIgnoreCase(word, "strict") == 0)
        mode = DoctypeStrict;
    else if (compareStringsIgnoreCase(word, "loose") == 0 ||
             compareStringsIgnoreCase(word, "transitional") == 0)
        mode = DoctypeLoose;
    if (mode < 0) return malformed(doc, row);
    setNumber(doc, OptionId::DoctypeMode, static_cast<std::uint64_t>(mode));
    return 1;
}

int parseRepeatedAttributes(Document& doc, const OptionDef& row) {
    skipBlanks(doc);
    char word[kMaxRepeatedWord + 1];
    readWord(doc, word, kMaxRepeatedWord);
    int value = -1;
    if (compareStringsIgnoreCase(word, "keep-first") == 0)
        value = 0;
    else if (compareStringsIgnoreCase(word, "keep-last") == 0)
        value = 1;
    if (value < 0) return malformed(doc, row);
    setNumber(doc, row.id, static_cast<std::uint64_t>(value));
    return 1;
}

// The character encoding and the input and output encodings that follow from it:
// the 8-bit encodings read their own bytes but write plain ASCII, so that output
// stays readable where that encoding is unknown.
bool applyCharEncoding(Document& doc, int value) {
    if (value < 0 || value >= kEncodingCount) return false;
    CharEncoding in = static_cast<CharEncoding>(value);
    CharEncoding out = in;
    switch (in) {
        case CharEncoding::Ascii: in = CharEncoding::Latin1; break;
        case CharEncoding::Latin0:
        case CharEncoding::Mac:
        case CharEncoding::Win1252:
        case CharEncoding::Ibm858: out = CharEncoding::Ascii; break;
        default: break;
    }
    setNumber(doc, OptionId::CharEncoding, static_cast<std::uint64_t>(value));
    setNumber(doc, OptionId::InputEncoding, static_cast<std::uint64_t>(in));
    doc.inputEncodingGiven = true;
    setNumber(doc, OptionId::OutputEncoding, static_cast<std::uint64_t>(out));
    return true;
}

int parseEncoding(Document& doc, const OptionDef& row) {
    skipBlanks(doc);
    char word[kMaxEncodingWord + 1];
    readWord(doc, word, kMaxEncodingWord);
    lowerString(word);
    int value = word[0] != '\0' ? encodingForOptionName(word) : -1;
    if (value < 0 || value >= kEncodingCount) return malformed(doc, row);
    if (row.id == OptionId::CharEncoding)
        applyCharEncoding(doc, value);
    else
        setNumber(doc, row.id, static_cast<std::uint64_t>(value));
    if (row.id == OptionId::InputEncoding) doc.inputEncodingGiven = true;
    return 1;
}

UserTagKind tagKindOf(OptionId id) {
    switch (id) {
        case OptionId::NewEmptyTags: return UserTagKind::Empty;
        case OptionId::NewBlocklevelTags: return UserTagKind::Block;
        case OptionId::NewPreTags: return UserTagKind::Pre;
        default: return UserTagKind::Inline;
    }
}

// A new list replaces the tags of its kind declared before. The names are joined in a
// local buffer and stored once, so a long list costs time in proportion to its length.
int parseTagNames(Document& doc, const OptionDef& row) {
    UserTagKind kind = tagKindOf(row.id);
    storeOptionText(doc, row.id, nullptr);
    dropDeclaredTags(doc, static_cast<int>(kind));
    doc.declaredTagKinds |= static_cast<unsigned>(kind);

    std::string joined;
    char name[kMaxWord + 1];
    int declared = 0;
    while (doc.configChar != kEnd) {
        int c = doc.configChar;
        if (c == ' ' || c == '\t' || c == ',') {
            advance(doc);
        } else if (isLineBreak(c)) {
            consumeLineBreak(doc);
            int first = doc.configChar;
            if (!isWhiteChar(first)) {
                // The list ends here; the reader of the enclosing file must still see
                // a line end before the next line, so both go back into the stream.
                if (first != kEnd && doc.configInput != nullptr) {
                    ungetChar(static_cast<Char>(first), *doc.configInput);
                    ungetChar('\n', *doc.configInput);
                }
                break;
            }
        } else {
            std::size_t n = 0;
            while (n < kMaxWord && doc.configChar != kEnd && !isWhiteChar(doc.configChar) &&
                   doc.configChar != ',') {
                name[n++] = byteOf(doc.configChar);
                advance(doc);
            }
            name[n] = '\0';
            declareTag(doc, kind, name);
            if (!joined.empty()) joined += ", ";
            joined += name;
            ++declared;
        }
    }
    if (declared > 0) storeOptionText(doc, row.id, joined.c_str());
    return declared > 0 ? 1 : 0;
}

int runParser(Document& doc, const OptionDef& row) {
    switch (row.parser) {
        case OptionParser::Integer: return parseInteger(doc, row);
        case OptionParser::Boolean: return parseBooleanValue(doc, row, false);
        case OptionParser::AutoBoolean: return parseBooleanValue(doc, row, true);
        case OptionParser::Newline: return parseNewline(doc, row);
        case OptionParser::Word: return parseWord(doc, row);
        case OptionParser::CssPrefix: return parseCssPrefix(doc, row);
        case OptionParser::String: return parseString(doc, row);
        case OptionParser::Doctype: return parseDoctype(doc, row);
        case OptionParser::RepeatedAttributes: return parseRepeatedAttributes(doc, row);
        case OptionParser::Encoding: return parseEncoding(doc, row);
        case OptionParser::TagNames: return parseTagNames(doc, row);
        case OptionParser::None: break;
    }
    return 0;
}

// The reader state of an enclosing read, put back when a nested one ends.
struct SavedReader {
    InputStream* input;
    int current;
};

SavedReader saveReader(const Document& doc) { return {doc.configInput, doc.configChar}; }
void restoreReader(Document& doc, SavedReader saved) {
    doc.configInput = saved.input;
    doc.configChar = saved.current;
}

// The path with a leading "~/" standing for the home directory; owned by the caller.
char* expandHome(const char* path) {
    const char* home = std::getenv("HOME");
    if (path[0] != '~' || path[1] != '/' || home == nullptr) return duplicateString(path);
    std::size_t homeLength = stringLength(home);
    std::size_t restLength = stringLength(path + 1);
    char* name = static_cast<char*>(allocate(homeLength + restLength + 1));
    copyString(name, home);
    copyString(name + homeLength, path + 1);
    return name;
}

void readConfigLines(Document& doc) {
    skipBlanks(doc);
    while (doc.configChar != kEnd) {
        int c = doc.configChar;
        if (c != '/' && c != '#') {
            char name[kMaxConfigName + 1];
            std::size_t n = 0;
            while (n < kMaxConfigName && c != kEnd && c != ':' && !isLineBreak(c)) {
                name[n++] = byteOf(c);
                c = advance(doc);
            }
            name[n] = '\0';
            if (c == ':') {
                advance(doc);
                const OptionDef* row = optionByName(name);
                if (hasParser(row))
                    runParser(doc, *row);
                else
                    reportUnknownOptionName(doc, name);
            }
        }
        nextLine(doc);
    }
}

void copyValues(OptionValue* to, const OptionValue* from) {
    for (int i = 0; i < kOptionCount; ++i) {
        release(to[i].text);
        to[i].number = from[i].number;
        to[i].text = duplicateString(from[i].text);
    }
}

}  // namespace

// --- Plain access --------------------------------------------------------------------

OptionValue getOption(const Document& doc, OptionId id) {
    return validId(id) ? doc.optionValues[idOf(id)] : OptionValue{};
}

std::uint64_t optionInt(const Document& doc, OptionId id) { return validId(id) ? number(doc, id) : 0; }

const char* optionText(const Document& doc, OptionId id) {
    return validId(id) ? doc.optionValues[idOf(id)].text : nullptr;
}

bool getOptionBool(const Document& doc, OptionId id) { return validId(id) && number(doc, id) != 0; }

int storeOptionInt(Document& doc, OptionId id, std::uint64_t value) {
    if (!validId(id)) return 0;
    setNumber(doc, id, boundedValue(id, value));
    return 1;
}

void storeOptionText(Document& doc, OptionId id, const char* text) {
    if (validId(id)) replaceString(doc.optionValues[idOf(id)].text, text);
}

// --- Reading values from text ----------------------------------------------------------

int setOptionFromText(Document& doc, OptionId id, const char* text) {
    const OptionDef* row = optionById(id);
    if (row == nullptr) return 0;
    if (!hasParser(row)) {
        reportUnknownOptionName(doc, row->name);
        return 0;
    }
    if (text == nullptr) {
        reportBadOptionValue(doc, row->name);
        return 0;
    }
    // A private copy: the parser may replace the very text it is reading.
    char* copy = duplicateString(text);
    ByteBuffer buffer;
    initByteBufferOver(buffer, copy, static_cast<std::uint32_t>(stringLength(copy) + 1));
    SavedReader saved = saveReader(doc);
    doc.configInput = newBufferInputStream(doc, buffer, CharEncoding::Ascii);
    doc.configChar = 0;
    advance(doc);
    int result = runParser(doc, *row);
    releaseInputStreamAndSource(doc.configInput, false);
    restoreReader(doc, saved);
    clearByteBuffer(buffer);
    release(copy);
    return result;
}

int setOptionByName(Document& doc, const char* name, const char* text) {
    const OptionDef* row = optionByName(name);
    if (!hasParser(row)) {
        reportUnknownOptionName(doc, name != nullptr ? name : "");
        return 0;
    }
    return setOptionFromText(doc, row->id, text);
}

int loadConfigFile(Document& doc, const char* path) {
    unsigned errorsBefore = doc.configErrorCount;
    char* fileName = expandHome(path != nullptr ? path : "");
    std::FILE* file = fileName[0] != '\0' ? std::fopen(fileName, "rb") : nullptr;
    // A folder opens for reading and then reads as nothing at all.
    struct stat st;
    if (file != nullptr && fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(file);
        file = nullptr;
    }
    if (file == nullptr) {
        reportFileOpenError(doc, fileName, ReportLevel::Config);
        release(fileName);
        return -1;
    }
    SavedReader saved = saveReader(doc);
    doc.configInput = newFileInputStream(doc, file, CharEncoding::Ascii);
    doc.configChar = 0;
    advance(doc);
    readConfigLines(doc);
    releaseInputStreamAndSource(doc.configInput, true);
    restoreReader(doc, saved);
    release(fileName);
    deriveDependentOptions(doc);
    return doc.configErrorCount > errorsBefore ? 1 : 0;
}

int setEncodingByName(Document& doc, const char* name) {
    int value = name != nullptr ? encodingForOptionName(name) : -1;
    if (!applyCharEncoding(doc, value)) {
        reportBadOptionValue(doc, optionById(OptionId::CharEncoding)->name);
        return kStatusInvalidArgument;
    }
    return 0;
}

// --- Life cycle -------------------------------------------------------------------------

int restoreOptionDefault(Document& doc, OptionId id) {
    if (idOf(id) < 1 || idOf(id) >= kOptionCount) return 0;
    OptionValue& value = doc.optionValues[idOf(id)];
    release(value.text);
    value.text = nullptr;
    value.number = optionById(id)->defaultInt;
    if (id == OptionId::CharEncoding || id == OptionId::InputEncoding) doc.inputEncodingGiven = false;
    return 1;
}

void restoreAllOptionDefaults(Document& doc) {
    for (int i = 0; i < kOptionCount; ++i) {
        OptionValue& value = doc.optionValues[i];
        release(value.text);
        value.text = nullptr;
        value.number = optionById(static_cast<OptionId>(i))->defaultInt;
    }
    doc.inputEncodingGiven = false;
    dropDeclaredTags(doc, 0);
}

void deriveDependentOptions(Document& doc) {
    if (getOptionBool(doc, OptionId::EncloseBlockText)) setNumber(doc, OptionId::EncloseText, Yes);
    if (number(doc, OptionId::Indent) == No) setNumber(doc, OptionId::IndentSpaces, 0);
    if (number(doc, OptionId::Wrap) == 0) setNumber(doc, OptionId::Wrap, 2147483647);
    if (getOptionBool(doc, OptionId::Word2000)) {
        doc.declaredTagKinds |= static_cast<unsigned>(UserTagKind::Inline);
        declareTag(doc, UserTagKind::Inline, "o:p");
    }
    if (getOptionBool(doc, OptionId::InputXml)) setNumber(doc, OptionId::OutputXhtml, No);
    if (getOptionBool(doc, OptionId::OutputXhtml)) {
        setNumber(doc, OptionId::OutputXml, Yes);
        setNumber(doc, OptionId::UppercaseTags, No);
        setNumber(doc, OptionId::UppercaseAttributes, No);
    }
    if (getOptionBool(doc, OptionId::InputXml)) {
        setNumber(doc, OptionId::OutputXml, Yes);
        setNumber(doc, OptionId::AssumeXmlProcins, Yes);
    }
    if (getOptionBool(doc, OptionId::OutputXml)) {
        // Encodings that an XML reader cannot take for granted must be declared.
        switch (static_cast<CharEncoding>(number(doc, OptionId::OutputEncoding))) {
            case CharEncoding::Raw:
            case CharEncoding::Ascii:
            case CharEncoding::Utf8:
            case CharEncoding::Utf16le:
            case CharEncoding::Utf16be:
            case CharEncoding::Utf16: break;
            default: setNumber(doc, OptionId::AddXmlDecl, Yes); break;
        }
        switch (static_cast<CharEncoding>(number(doc, OptionId::OutputEncoding))) {
            case CharEncoding::Utf16le:
            case CharEncoding::Utf16be:
            case CharEncoding::Utf16: setNumber(doc, OptionId::OutputBom, Yes); break;
            default: break;
        }
        setNumber(doc, OptionId::QuoteAmpersand, Yes);
        setNumber(doc, OptionId::HideEndtags, No);
    }
}

void saveOptionValues(Document& doc) {
    deriveDependentOptions(doc);
    copyValues(doc.optionSnapshot, doc.optionValues);
    doc.optionSnapshotPending = true;
}

void restoreOptionValues(Document& doc) {
    doc.optionSnapshotPending = false;
    copyValues(doc.optionValues, doc.optionSnapshot);
    dropDeclaredTags(doc, 0);
    for (OptionId id : {OptionId::NewInlineTags, OptionId::NewBlocklevelTags, OptionId::NewEmptyTags,
                        OptionId::NewPreTags}) {
        const char* text = optionText(doc, id);
        if (text != nullptr) setOptionFromText(doc, id, text);
    }
}

void freeOptionSnapshot(Document& doc) {
    doc.optionSnapshotPending = false;
    for (int i = 0; i < kOptionCount; ++i) {
        release(doc.optionSnapshot[i].text);
        doc.optionSnapshot[i].text = nullptr;
        doc.optionSnapshot[i].number = doc.optionValues[i].number;
    }
}

}  // namespace vorl
