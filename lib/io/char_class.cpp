// The XML name classes: the ranges of xml_chars.def, sorted once at compile time and
// searched by halving.
#include "lib/io/char_class.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace vorl {

namespace {

enum class XmlProduction : std::uint8_t { BaseChar, Ideographic, CombiningChar, Digit, Extender };

struct XmlCharRange {
    std::uint32_t first;
    std::uint32_t last;
    XmlProduction production;
};

// clang-format off
constexpr XmlCharRange kXmlCharRows[] = {
#define VORL_XML_CHARS(production, first, last) {first, last, XmlProduction::production},
#include "lib/io/xml_chars.def"
#undef VORL_XML_CHARS
};
// clang-format on

constexpr std::size_t kXmlCharRangeCount = std::size(kXmlCharRows);

// The rows keep the standard's order for reading; the lookup wants them by code point.
constexpr std::array<XmlCharRange, kXmlCharRangeCount> sortedXmlCharRanges() {
    std::array<XmlCharRange, kXmlCharRangeCount> ranges{};
    for (std::size_t i = 0; i < kXmlCharRangeCount; ++i) ranges[i] = kXmlCharRows[i];
    std::sort(ranges.begin(), ranges.end(),
              [](const XmlCharRange& a, const XmlCharRange& b) { return a.first < b.first; });
    return ranges;
}

constexpr std::array<XmlCharRange, kXmlCharRangeCount> kXmlCharRanges = sortedXmlCharRanges();

// The productions are disjoint, so no two ranges may overlap, and every range must be
// well formed; a mistyped row fails the build here.
constexpr bool rangesAreDisjoint() {
    for (std::size_t i = 0; i < kXmlCharRangeCount; ++i) {
        if (kXmlCharRanges[i].first > kXmlCharRanges[i].last) return false;
        if (i > 0 && kXmlCharRanges[i - 1].last >= kXmlCharRanges[i].first) return false;
    }
    return true;
}
static_assert(rangesAreDisjoint(), "xml_chars.def rows overlap or run backwards");
static_assert(kXmlCharRangeCount == 326);

const XmlCharRange* findXmlCharRange(std::uint32_t c) {
    const auto* end = kXmlCharRanges.end();
    const auto* it =
        std::upper_bound(kXmlCharRanges.begin(), end, c,
                         [](std::uint32_t value, const XmlCharRange& r) { return value < r.first; });
    if (it == kXmlCharRanges.begin()) return nullptr;
    --it;
    return c <= it->last ? it : nullptr;
}

}  // namespace

bool isXmlLetter(std::uint32_t c) {
    if (c < 128) return isLetter(c);
    const XmlCharRange* range = findXmlCharRange(c);
    return range != nullptr &&
           (range->production == XmlProduction::BaseChar || range->production == XmlProduction::Ideographic);
}

bool isXmlNameChar(std::uint32_t c) {
    if (c < 128) return isNameChar(c);
    return findXmlCharRange(c) != nullptr;
}

}  // namespace vorl
