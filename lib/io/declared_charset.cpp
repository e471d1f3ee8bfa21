/*
 * Finds the encoding that a document declares for itself in its first bytes. sniffDeclaredEncoding
 * reads a window from the stream, gives the bytes back and passes its copy to declaredEncodingIn,
 * which follows either the XML declaration or the first meta tag that declares a charset.
 * TagReader walks the attributes in both cases, and the name found is looked up in a table. A
 * result of -1 means no declaration or an unknown name.
 */
#include "lib/io/declared_charset.h"

#include <cstring>
#include <string_view>

#include "lib/io/input_stream.h"

namespace vorl {

namespace {

struct DeclaredCharset {
    const char* name;
    CharEncoding encoding;
};

// clang-format off
constexpr DeclaredCharset kDeclaredCharsets[] = {
#define VORL_DECLARED_CHARSET(name, encoding) {name, CharEncoding::encoding},
#include "lib/io/declared_charsets.def"
#undef VORL_DECLARED_CHARSET
};
// clang-format on

char lowerAscii(unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); }
bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(static_cast<unsigned char>(a[i])) != lowerAscii(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Where `word` starts at or after `from`, ASCII case ignored; npos when nowhere.
std::size_t findIgnoreCase(std::string_view text, std::string_view word, std::size_t from) {
    for (std::size_t at = from; at + word.size() <= text.size(); ++at)
        if (equalsIgnoreCase(text.substr(at, word.size()), word)) return at;
    return std::string_view::npos;
}

// A cursor over the attributes of one tag.
struct TagReader {
    std::string_view text;
    // After the last call this stands on the tag's '>' or at the end of the text, and
    // declaredEncodingIn resumes its scan there.
    std::size_t at;

    // A slash counts as a space, so the "/>" of a self-closing tag gives no attribute.
    void skipSpaces() {
        while (at < text.size() && (isSpace(static_cast<unsigned char>(text[at])) || text[at] == '/')) ++at;
    }
    // Reads one attribute; false at the end of the tag (or of the text).
    bool next(std::string_view& name, std::string_view& value) {
        skipSpaces();
        if (at >= text.size() || text[at] == '>') return false;
        const std::size_t nameStart = at;
        // A stray '=' yields an empty name and is then consumed as the value sign, so each
        // successful call moves the cursor on.
        while (at < text.size() && !isSpace(static_cast<unsigned char>(text[at])) && text[at] != '=' &&
               text[at] != '>' && text[at] != '/')
            ++at;
        name = text.substr(nameStart, at - nameStart);
        value = {};
        while (at < text.size() && isSpace(static_cast<unsigned char>(text[at]))) ++at;
        if (at >= text.size() || text[at] != '=') return true;
        ++at;
        while (at < text.size() && isSpace(static_cast<unsigned char>(text[at]))) ++at;
        if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
            const char quote = text[at++];
            const std::size_t end = text.find(quote, at);
            // Without a closing quote the cursor goes to the end, so no later tag is scanned. This
            // attribute is dropped, but those read earlier still count.
            if (end == std::string_view::npos) {
                at = text.size();
                return false;
            }
            value = text.substr(at, end - at);
            at = end + 1;
        } else {
            // An unquoted value keeps its slashes, so content=text/html is read whole.
            const std::size_t valueStart = at;
            while (at < text.size() && !isSpace(static_cast<unsigned char>(text[at])) && text[at] != '>')
                ++at;
            value = text.substr(valueStart, at - valueStart);
        }
        return true;
    }
};

// The name after "charset" in a Content-Type value: "text/html; charset=utf-8".
std::string_view charsetInContentType(std::string_view content) {
    const std::size_t at = findIgnoreCase(content, "charset", 0);
    if (at == std::string_view::npos) return {};
    // 7 is the length of "charset". In the example above at is 11, i lands on the '=' at 18, and
    // the name starts at 19.
    std::size_t i = at + 7;
    while (i < content.size() && isSpace(static_cast<unsigned char>(content[i]))) ++i;
    if (i >= content.size() || content[i] != '=') return {};
    ++i;
    while (i < content.size() && isSpace(static_cast<unsigned char>(content[i]))) ++i;
    if (i < content.size() && (content[i] == '"' || content[i] == '\'')) ++i;
    const std::size_t start = i;
    while (i < content.size() && !isSpace(static_cast<unsigned char>(content[i])) && content[i] != ';' &&
           content[i] != '"' && content[i] != '\'')
        ++i;
    return content.substr(start, i - start);
}

int encodingOf(std::string_view name) {
    if (name.empty()) return -1;
    return encodingForDeclaredName(name.data(), name.size());
}

// The XML declaration's encoding pseudo-attribute.
int xmlDeclarationEncoding(std::string_view text) {
    // Cutting the text at "?>" ends the reader there. Offset 5 is just past "<?xml", on the space
    // that declaredEncodingIn has checked.
    const std::size_t end = text.find("?>");
    if (end == std::string_view::npos) return -1;
    TagReader reader{text.substr(0, end), 5};
    std::string_view name, value;
    while (reader.next(name, value))
        if (name == "encoding") return encodingOf(value);
    return -1;
}

// What one meta tag declares: 0 nothing, 1 a charset (in `encoding`, -1 when unknown).
int metaDeclaration(TagReader& reader, int& encoding) {
    // Collected first and judged after the loop, because http-equiv may come before or after
    // content, and a charset attribute wins over both.
    std::string_view name, value, charset, httpEquiv, content;
    while (reader.next(name, value)) {
        if (equalsIgnoreCase(name, "charset") && charset.empty()) charset = value;
        if (equalsIgnoreCase(name, "http-equiv")) httpEquiv = value;
        if (equalsIgnoreCase(name, "content")) content = value;
    }
    if (!charset.empty()) {
        // An unknown name still returns 1, with encoding -1, and so ends the search.
        encoding = encodingOf(charset);
        return 1;
    }
    if (equalsIgnoreCase(httpEquiv, "content-type")) {
        const std::string_view declared = charsetInContentType(content);
        if (!declared.empty()) {
            encoding = encodingOf(declared);
            return 1;
        }
    }
    return 0;
}

}  // namespace

int encodingForDeclaredName(const char* name, std::size_t length) {
    const std::string_view wanted(name, length);
    for (const DeclaredCharset& row : kDeclaredCharsets)
        if (equalsIgnoreCase(wanted, row.name)) return static_cast<int>(row.encoding);
    return -1;
}

int declaredEncodingIn(const unsigned char* bytes, std::size_t length) {
    // An XML declaration counts only at the very first byte. Once present it decides alone:
    // without an encoding in it the result is -1 and meta tags are not looked at.
    const std::string_view text(reinterpret_cast<const char*>(bytes), length);
    if (text.substr(0, 5) == "<?xml" && text.size() > 5 && isSpace(static_cast<unsigned char>(text[5])))
        return xmlDeclarationEncoding(text);
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        if (text.substr(at, 4) == "<!--") {
            // A meta element in a comment declares nothing.
            const std::size_t end = text.find("-->", at + 4);
            if (end == std::string_view::npos) return -1;
            // Stands on the '>' of "-->", and the loop's at + 1 then goes past it.
            at = end + 2;
            continue;
        }
        // The character after the name must end it, so "<metadata" is not taken for a meta tag.
        if (at + 5 < text.size() && equalsIgnoreCase(text.substr(at + 1, 4), "meta") &&
            (isSpace(static_cast<unsigned char>(text[at + 5])) || text[at + 5] == '/')) {
            TagReader reader{text, at + 5};
            int encoding = -1;
            if (metaDeclaration(reader, encoding) != 0) return encoding;
            // Skips the attributes, so a '<' inside a quoted value does not start a tag.
            at = reader.at;
        }
    }
    return -1;
}

int sniffDeclaredEncoding(InputStream& stream) {
    ByteSource& source = stream.source;
    unsigned char bytes[kDeclarationWindow];
    std::size_t length = 0;
    // The source has to accept back as many bytes as are read here, up to kDeclarationWindow.
    while (length < kDeclarationWindow) {
        const int byte = source.nextByte(source.sourceState);
        if (byte < 0) break;
        bytes[length++] = static_cast<unsigned char>(byte);
    }
    // Given back last byte first, so the first byte is read again first.
    for (std::size_t i = length; i > 0;) source.pushBackByte(source.sourceState, bytes[--i]);
    return declaredEncodingIn(bytes, length);
}

}  // namespace vorl
