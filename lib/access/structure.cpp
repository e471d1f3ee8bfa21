// Structure and text-level elements: headings out of order or holding running text,
// paragraphs that look like headings, ASCII art and the link to skip it, blinking text,
// and deprecated presentational elements.
#include <string_view>

#include "lib/access/access_checks.h"
#include "lib/access/access_support.h"
#include "lib/document/document.h"

namespace vorl {

namespace {

using enum MessageCode;

constexpr int kHeadingSpaces = 19;  // more spaces than this: a heading of over 20 words
constexpr int kArtLineFeeds = 7;    // this many lines make a picture
constexpr int kArtRun = 5;          // and so does one character this many times in a row

// A text that draws: many lines, or a run of one repeated character. The first byte
// does not count.
bool looksLikeAsciiArt(std::string_view text) {
    int lineFeeds = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '\n') ++lineFeeds;
        if (i + kArtRun - 1 < text.size() &&
            text.substr(i + 1, kArtRun - 1).find_first_not_of(text[i]) == text.npos)
            return true;
    }
    return lineFeeds >= kArtLineFeeds;
}

// The target of the link meant to skip over the art: the one "href" of the element two
// siblings back, when it says something.
const char* skipLinkTarget(const Node& element) {
    const Node* before = element.prev != nullptr ? element.prev->prev : nullptr;
    if (before == nullptr) return nullptr;
    const AttrValue* href = nullptr;
    int hrefs = 0;
    for (const AttrValue* a = before->attributes; a != nullptr; a = a->next)
        if (isAttribute(*a, AttrId::Href)) {
            href = a;
            ++hrefs;
        }
    return hrefs == 1 && hasNonBlankValue(href) ? href->value : nullptr;
}

// The anchor right after the art that the skip link leads to.
bool hasSkipAnchor(const Node& element, const char* target) {
    if (target == nullptr || !hasTagId(element.next, TagId::A)) return false;
    const char* name = attributeValue(*element.next, AttrId::Name);
    return name != nullptr && name[0] != '\0' &&
           std::string_view(target).find(name) != std::string_view::npos;
}

MessageCode deprecationMessage(TagId id) {
    switch (id) {
        case TagId::Applet: return DeprecatedApplet;
        case TagId::Basefont: return DeprecatedBasefont;
        case TagId::Center: return DeprecatedCenter;
        case TagId::Dir: return DeprecatedDir;
        case TagId::Font: return DeprecatedFont;
        case TagId::Isindex: return DeprecatedIsindex;
        case TagId::Menu: return DeprecatedMenu;
        case TagId::S: return DeprecatedS;
        case TagId::Strike: return DeprecatedStrike;
        case TagId::U: return DeprecatedU;
        default: return MessageCode{0};
    }
}

}  // namespace

void checkHeading(Document& doc, AccessState& state, const Node& heading) {
    if (!runsAt(state, kPriority2)) return;
    // The next heading at this level or a deeper one must go at most one level deeper;
    // headings that climb back up are passed over. Each scan stops at the next heading
    // of its own level, so the scans of one level never overlap.
    const int level = headingLevel(&heading);
    for (const Node* sibling = heading.next; sibling != nullptr; sibling = sibling->next) {
        const int next = headingLevel(sibling);
        if (next < level) continue;
        if (next > level + 1) reportAccess(doc, heading, HeadersImproperlyNested);
        break;
    }
    const char* text = firstChildText(doc, state, heading);
    if (text == nullptr) return;
    int spaces = 0;
    for (const char* c = text; *c != '\0'; ++c)
        if (*c == ' ') ++spaces;
    if (spaces > kHeadingSpaces) reportAccess(doc, heading, HeaderFormatsText);
}

void checkParagraphHeading(Document& doc, AccessState& state, const Node& p) {
    const Node* first = p.firstChild;
    if (!runsAt(state, kPriority2) || first == nullptr) return;
    bool onlyElements = true;
    for (const Node* child = first; child != nullptr && onlyElements; child = child->next)
        onlyElements = isElement(child);
    if (onlyElements && hasTagId(first, TagId::Strong)) reportAccess(doc, p, PotentialHeaderBold);
    if (hasTagId(first, TagId::U))
        reportAccess(doc, p, PotentialHeaderUnderline);
    else if (hasTagId(first, TagId::Em))
        reportAccess(doc, p, PotentialHeaderItalics);
}

void checkAsciiArt(Document& doc, AccessState& state, const Node& element) {
    // Art found at level 1 asks for nothing yet: the description and the skip link
    // belong to level 2.
    if (!runsAt(state, kPriority2) || element.firstChild == nullptr) return;
    if (!looksLikeAsciiArt(nodeText(doc, element.firstChild).view())) return;
    reportAccess(doc, element, AsciiArtRequiresDescription);
    if (!hasSkipAnchor(element, skipLinkTarget(element))) reportAccess(doc, element, SkipAsciiArt);
}

void checkBlink(Document& doc, AccessState& state, const Node& element) {
    if (!runsAt(state, kPriority2)) return;
    const char* text = firstChildText(doc, state, element);
    if (text != nullptr && !isBlank(text)) reportAccess(doc, element, RemoveBlinkMarquee);
}

void checkDeprecated(Document& doc, AccessState& state, const Node& element) {
    if (!runsAt(state, kPriority2) || element.tag == nullptr) return;
    const MessageCode code = deprecationMessage(element.tag->id);
    if (code != MessageCode{0}) reportAccess(doc, element, code);
}

}  // namespace vorl
