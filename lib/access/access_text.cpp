/*
 * Turns node texts and file names into forms that the checks can compare. Node text is copied, cut
 * to a fixed window and terminated, into one of two buffers in AccessState; the returned pointers
 * lead into those buffers, so the next call that fills the same buffer overwrites the text. File
 * names go through fileExtension, and the result is compared with fixed lists without regard to
 * ASCII case. Attribute values are not copied, and the blank tests accept null so that a lookup
 * result can be passed straight in.
 */
#include <array>
#include <cstring>

#include "lib/access/access_support.h"
#include "lib/document/document.h"
#include "lib/io/char_class.h"

namespace vorl {

namespace {

// One less than the 128 bytes of the buffers in AccessState, which leaves room for the terminator.
// Raising it without enlarging the buffers would make copyWindow write past their end.
constexpr std::size_t kWindow = 127;    // texts are judged by this many bytes
// The longest listed extension, ".shtml", has 6 bytes, so a cut extension of 19 bytes cannot equal
// an entry by accident.
constexpr std::size_t kExtension = 19;  // an extension is cut to this many bytes

// Copies at most the window of the span into the buffer of 128 bytes.
std::int32_t copyWindow(char (&buffer)[128], TextSpan text) {
    // A text of 300 bytes gives length 127 and puts the terminator in buffer[127], the last byte.
    // The cut counts bytes, so it may fall inside a multi-byte character.
    const std::size_t length = text.length < kWindow ? text.length : kWindow;
    std::memcpy(buffer, text.data, length);
    buffer[length] = '\0';
    return static_cast<std::int32_t>(length);
}

// Only A to Z change, whatever the locale; bytes above 127 must match exactly.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

template <std::size_t N>
bool extensionIn(std::string_view name, const std::array<std::string_view, N>& list) {
    const std::string_view extension = fileExtension(name);
    // A declared size larger than the number of entries would pad a list with empty views. Leaving
    // here keeps a name without an extension from matching one.
    if (extension.empty()) return false;
    for (std::string_view entry : list)
        if (equalsIgnoreCase(extension, entry)) return true;
    return false;
}

// clang-format off
constexpr std::array<std::string_view, 13> kImageExtensions = {
    ".jpg", ".gif", ".tif", ".pct", ".pic", ".iff", ".dib", ".tga", ".pcx", ".png", ".jpeg", ".tiff", ".bmp"};
constexpr std::array<std::string_view, 18> kMediaExtensions = {
    ".mpg", ".mov", ".asx", ".avi", ".ivf", ".m1v", ".mmm", ".mp2v", ".mpa", ".mpe", ".mpeg", ".ram", ".smi",
    ".smil", ".swf", ".wm", ".wma", ".wmv"};
constexpr std::array<std::string_view, 10> kFrameSourceExtensions = {
    ".htm", ".html", ".shtm", ".shtml", ".cfm", ".cfml", ".asp", ".cgi", ".pl", ".smil"};
struct AudioExtension {
    std::string_view extension;
    MessageCode code;
};
constexpr AudioExtension kAudioExtensions[] = {
    {".wav",  MessageCode::AudioMissingTextWav},
    {".au",   MessageCode::AudioMissingTextAu},
    {".aiff", MessageCode::AudioMissingTextAiff},
    {".snd",  MessageCode::AudioMissingTextSnd},
    {".ra",   MessageCode::AudioMissingTextRa},
    {".rm",   MessageCode::AudioMissingTextRm},
};
// clang-format on

}  // namespace

// The first attribute with the id decides, even when it has no value; a later duplicate is not
// looked at.
const char* attributeValue(const Node& node, AttrId id) {
    for (const AttrValue* a = node.attributes; a != nullptr; a = a->next)
        if (isAttribute(*a, id)) return a->value;
    return nullptr;
}

bool isBlank(std::string_view text) {
    // An empty text never enters the loop and so counts as blank. The cast keeps bytes above 127
    // from reaching isWhite as negative numbers.
    for (char c : text)
        if (!isWhite(static_cast<unsigned char>(c))) return false;
    return true;
}

// The null test must come first, since building a string_view from a null pointer is undefined.
bool isBlank(const char* text) { return text == nullptr || isBlank(std::string_view(text)); }

bool hasNonBlankValue(const AttrValue* attribute) {
    return attribute != nullptr && !isBlank(attribute->value);
}

const char* nodeTextPrefix(const Document& doc, AccessState& state, const Node* node) {
    if (node == nullptr) {
        state.nodeText[0] = '\0';
        return state.nodeText;
    }
    copyWindow(state.nodeText, nodeText(doc, node));
    return state.nodeText;
}

const char* collectText(const Document& doc, AccessState& state, const Node& element) {
    const Node* child = element.firstChild;
    if (isText(child)) {
        state.collectedLength = copyWindow(state.collectedText, nodeText(doc, child));
    } else {
        // Length and text are cleared together, so the text of an earlier element cannot pass for
        // this one's.
        state.collectedLength = 0;
        state.collectedText[0] = '\0';
    }
    return state.collectedText;
}

const char* firstChildText(const Document& doc, AccessState& state, const Node& node) {
    // Null tells "no text child" apart from a text that is empty. In that case state.nodeText
    // keeps its earlier content.
    if (!isText(node.firstChild)) return nullptr;
    return nodeTextPrefix(doc, state, node.firstChild);
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

bool containsIgnoreCase(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) return false;
    // The last position tried is the one where the part just fits: "stylesheet" is found in
    // "alternate stylesheet" at 10, and 10 + 10 equals the size of 20. An empty part matches at
    // once.
    for (std::size_t at = 0; at + part.size() <= text.size(); ++at)
        if (equalsIgnoreCase(text.substr(at, part.size()), part)) return true;
    return false;
}

std::string_view fileExtension(std::string_view name) {
    // The index i is one past the byte examined, so the unsigned count can run down without
    // wrapping. Stopping at 1 leaves the first byte unread, so ".profile" has no extension;
    // "a.tar.gz" gives ".gz", and "dir.d/file" ends at the slash with none.
    for (std::size_t i = name.size(); i > 1; --i) {
        const char c = name[i - 1];
        if (c == '/' || c == '\\') return {};
        if (c == '.') return name.substr(i - 1, kExtension);
    }
    return {};
}

bool isImageFile(std::string_view name) { return extensionIn(name, kImageExtensions); }
bool isMediaFile(std::string_view name) { return extensionIn(name, kMediaExtensions); }
bool isFrameSourceFile(std::string_view name) { return extensionIn(name, kFrameSourceExtensions); }

MessageCode audioMessageFor(std::string_view name) {
    const std::string_view extension = fileExtension(name);
    for (const AudioExtension& audio : kAudioExtensions)
        if (!extension.empty() && equalsIgnoreCase(extension, audio.extension)) return audio.code;
    return MessageCode{0};
}

}  // namespace vorl
