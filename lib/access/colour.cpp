// Colour contrast of the text and link colours against the background that body,
// table and style elements set with presentational attributes.
#include "lib/access/colour.h"

#include <cstdlib>

#include "lib/access/access_checks.h"
#include "lib/access/access_support.h"

namespace vorl {

namespace {

using enum MessageCode;

struct NamedColour {
    std::string_view name;
    Rgb colour;
};
// clang-format off
constexpr NamedColour kNamedColours[] = {
    {"black",   {  0,   0,   0}},
    {"silver",  {192, 192, 192}},
    {"grey",    {128, 128, 128}},
    {"white",   {255, 255, 255}},
    {"maroon",  {128,   0,   0}},
    {"red",     {255,   0,   0}},
    {"purple",  {128,   0, 128}},
    {"fuchsia", {255,   0, 255}},
    {"green",   {  0, 128,   0}},
    {"lime",    {  0, 255,   0}},
    {"olive",   {128, 128,   0}},
    {"yellow",  {255, 255,   0}},
    {"navy",    {  0,   0, 128}},
    {"blue",    {  0,   0, 255}},
    {"teal",    {  0, 128, 128}},
    {"aqua",    {  0, 255, 255}},
};
// clang-format on

constexpr Rgb kWhite = {255, 255, 255};
// Both limits must be exceeded, not just reached. Red on white has a colour difference of 510,
// which is enough, but brightness 76 against 255 differs by only 179, so the pair fails.
constexpr int kMinBrightnessDifference = 180;
constexpr int kMinColourDifference = 500;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The channel that two hexadecimal digits give, or -1.
int hexPair(std::string_view digits) {
    // Reads two bytes without a length test, so the caller must pass at least two. "ff" gives 15 *
    // 16 + 15 = 255.
    const int high = hexDigit(digits[0]), low = hexDigit(digits[1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// The weights add up to 1000, so the result stays within 0 to 255 like the channels. The division
// drops the fraction: pure red gives 76245 / 1000 = 76.
int brightness(const Rgb& c) { return (299 * c.red + 587 * c.green + 114 * c.blue) / 1000; }

MessageCode contrastMessageFor(const AttrValue& attribute) {
    if (isAttribute(attribute, AttrId::Text)) return PoorContrastText;
    if (isAttribute(attribute, AttrId::Link)) return PoorContrastLink;
    if (isAttribute(attribute, AttrId::Alink)) return PoorContrastActiveLink;
    if (isAttribute(attribute, AttrId::Vlink)) return PoorContrastVisitedLink;
    return MessageCode{0};
}

// Returns the attribute itself, unlike attributeValue, so that the caller can pass it to
// hasNonBlankValue and then read its value.
const AttrValue* firstAttribute(const Node& node, AttrId id) {
    for (const AttrValue* a = node.attributes; a != nullptr; a = a->next)
        if (isAttribute(*a, id)) return a;
    return nullptr;
}

}  // namespace

bool colorFromText(std::string_view text, Rgb& colour) {
    for (const NamedColour& named : kNamedColours) {
        // The value is searched for inside the name, so the table order decides between several
        // matches: "re" gives grey, which stands before red. An empty value is found in the very
        // first name, which is why callers rule out blank values beforehand.
        if (named.name.find(text) != std::string_view::npos) {
            colour = named.colour;
            return true;
        }
    }
    // The exact size of 7 is what makes the three substr calls below yield two digits each.
    if (text.size() != 7 || text[0] != '#') return false;
    const int red = hexPair(text.substr(1, 2)), green = hexPair(text.substr(3, 2)),
              blue = hexPair(text.substr(5, 2));
    // The colour is written only once all three channels are valid, so a failed call leaves the
    // caller's value untouched.
    if (red < 0 || green < 0 || blue < 0) return false;
    colour = {red, green, blue};
    return true;
}

bool hasSufficientContrast(const Rgb& first, const Rgb& second) {
    const int brightnessDifference = std::abs(brightness(first) - brightness(second));
    const int colourDifference = std::abs(first.red - second.red) + std::abs(first.green - second.green) +
                                 std::abs(first.blue - second.blue);
    return brightnessDifference > kMinBrightnessDifference && colourDifference > kMinColourDifference;
}

void checkColorContrast(Document& doc, AccessState& state, const Node& element) {
    if (!runsAt(state, kPriority3)) return;
    // White stands in when bgcolor is absent or blank. Only this element's own attributes count: a
    // table without bgcolor is compared with white, whatever background the body sets.
    Rgb background = kWhite;
    const AttrValue* bgcolor = firstAttribute(element, AttrId::Bgcolor);
    // A background the checker cannot read gives it nothing to compare against.
    if (hasNonBlankValue(bgcolor) && !colorFromText(bgcolor->value, background)) return;
    // Each colour attribute is judged separately, so a body can get up to one message for each
    // poor text or link colour it sets. A foreground that cannot be read is passed over without
    // ending the loop.
    for (const AttrValue* a = element.attributes; a != nullptr; a = a->next) {
        const MessageCode code = contrastMessageFor(*a);
        if (code == MessageCode{0} || !hasNonBlankValue(a)) continue;
        Rgb foreground;
        if (colorFromText(a->value, foreground) && !hasSufficientContrast(background, foreground))
            reportAccess(doc, element, code);
    }
}

}  // namespace vorl
