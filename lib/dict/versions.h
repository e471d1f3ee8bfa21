// The document versions: one bit per HTML or XHTML version that a tag, attribute or
// entity may belong to, and the named groups of them that the dictionaries and the
// parser narrow by.
#pragma once

#include <cstdint>

namespace vorl {

using VersionMask = std::uint32_t;

// clang-format off
inline constexpr VersionMask VersionHtml20              = 0x00001;
inline constexpr VersionMask VersionHtml32              = 0x00002;
inline constexpr VersionMask VersionHtml40Strict        = 0x00004;
inline constexpr VersionMask VersionHtml40Transitional  = 0x00008;
inline constexpr VersionMask VersionHtml40Frameset      = 0x00010;
inline constexpr VersionMask VersionHtml401Strict       = 0x00020;
inline constexpr VersionMask VersionHtml401Transitional = 0x00040;
inline constexpr VersionMask VersionHtml401Frameset     = 0x00080;
inline constexpr VersionMask VersionXhtml10Strict       = 0x00100;
inline constexpr VersionMask VersionXhtml10Transitional = 0x00200;
inline constexpr VersionMask VersionXhtml10Frameset     = 0x00400;
inline constexpr VersionMask VersionXhtml11             = 0x00800;
inline constexpr VersionMask VersionXhtmlBasic          = 0x01000;
// Server-side extension markup (only the servlet element carries it).
inline constexpr VersionMask VersionProprietary1        = 0x02000;
// The first browser extension set: layer, ilayer, embed, spacer, multicol, keygen, ...
inline constexpr VersionMask VersionProprietary2        = 0x04000;
// The second browser extension set: marquee, bgsound, data binding and margin attributes, ...
inline constexpr VersionMask VersionProprietary3        = 0x08000;
// Generic XML: the XML declaration's pseudo-attributes, xml:lang, xml:space, the XML entities.
inline constexpr VersionMask VersionXml                 = 0x10000;
// HTML5: only documents read in HTML5 mode start with it in their running mask.
inline constexpr VersionMask VersionHtml5               = 0x20000;

inline constexpr VersionMask VersionsAllW3c      = 0x1FFF;  // HTML 2.0 through XHTML Basic
inline constexpr VersionMask VersionsFromHtml40  = 0x1FFC;  // HTML 4.0 Strict through XHTML Basic
inline constexpr VersionMask VersionsXhtml       = 0x1F00;  // the five XHTML versions
inline constexpr VersionMask VersionsHtml40To10  = 0x07FC;  // HTML 4.0 Strict through XHTML 1.0 Frameset
inline constexpr VersionMask VersionsStrict      = 0x0124;  // the three Strict versions
inline constexpr VersionMask VersionsFrameset    = 0x0490;  // the three Frameset versions
inline constexpr VersionMask VersionsLoose       = 0x06DB;  // 2.0, 3.2, every Transitional and Frameset
inline constexpr VersionMask VersionsProprietary = 0xE000;  // the three extension bits
inline constexpr VersionMask VersionsAllHtml     = 0xFFFF;  // where the running mask of a parse starts
// clang-format on

static_assert((VersionsAllW3c | VersionsProprietary) == VersionsAllHtml);
static_assert((VersionsFromHtml40 & VersionsXhtml) == VersionsXhtml);
static_assert((VersionHtml40Strict | VersionHtml401Strict | VersionXhtml10Strict) == VersionsStrict);
static_assert((VersionHtml40Frameset | VersionHtml401Frameset | VersionXhtml10Frameset) == VersionsFrameset);

// What a parse has learned of the document's version. The scanner of the parse holds
// it; the dictionary's checks reach it through the Document.
struct VersionEvidence {
    bool xhtmlSeen = false;                  // something proved the document XHTML
    VersionMask versions = VersionsAllHtml;  // versions still compatible with the document
    VersionMask declaredVersion = 0;         // named by the input's document type, or 0
    // The same as `versions`, leaving out what the tree itself shows (its elements,
    // attributes and where text stands): that is counted again after the rewrites.
    VersionMask versionsBesideTree = VersionsAllHtml;
};

// Narrows the running mask; the proprietary bits are never removed this way, nor is the
// HTML5 bit, which only what HTML5 lacks takes away.
inline void narrowVersions(VersionEvidence& evidence, VersionMask versions) {
    evidence.versions &= versions | VersionsProprietary | VersionHtml5;
    evidence.versionsBesideTree &= versions | VersionsProprietary | VersionHtml5;
}

// The same for what the tree shows: only the running mask narrows.
inline void narrowVersionsForTree(VersionEvidence& evidence, VersionMask versions) {
    evidence.versions &= versions | VersionsProprietary | VersionHtml5;
}

}  // namespace vorl
