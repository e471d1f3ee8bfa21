// The named character entities, the table of known document types, and the choice of
// the version a document is declared as.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/dict/versions.h"

namespace vorl {

struct Document;

struct EntityDef {
    const char* name;
    VersionMask versions;
    std::uint32_t codePoint;
};
inline constexpr int kEntityCount = 253;

struct DoctypeDef {
    std::uint32_t preference;  // lower wins
    VersionMask version;       // a single version bit
    const char* displayName;
    const char* publicId;
    const char* systemId;  // none for HTML 2.0 and 3.2
};
inline constexpr int kDoctypeCount = 17;

// The tables in their order, each ended by an all-empty row.
const EntityDef* entityTable();
const DoctypeDef* doctypeTable();

// --- Document types ---------------------------------------------------------
// Each gives the field of the first row with that version, or null.
const char* publicIdFor(VersionMask version);
const char* systemIdFor(VersionMask version);
const char* displayNameFor(VersionMask version);
// The version of the first row whose public identifier matches, ASCII case ignored; 0 if none.
VersionMask versionForPublicId(const char* publicId);

// The version bit the output should declare, from the options and the version evidence
// of the parse (without one: a fresh running mask, nothing declared); 0 when no known
// document type fits.
VersionMask bestVersion(const Document& doc);
// Narrows the parse's running mask; nothing happens without a parse.
void narrowVersions(Document& doc, VersionMask versions);
// The same for what the tree itself shows (an element, an attribute, text or an inline
// element where it stands): only the running mask narrows, not the one that leaves the
// tree out, so that the evidence can be counted again after a rewrite has changed it.
void narrowVersionsForMarkup(Document& doc, VersionMask versions);

// --- Entities ---------------------------------------------------------------
// The first row of exactly that name (case matters); null for an empty or absent name.
const EntityDef* lookupEntity(const char* name);
const EntityDef* lookupEntity(std::string_view name);

struct EntityReference {
    bool found;
    std::uint32_t codePoint;
    VersionMask versions;
};
// Resolves a reference written as "&name" or "&#digits" (no semicolon). Numeric
// references always succeed here; whether the value is acceptable is the scanner's call.
// Digits beyond 32 bits give 0xFFFFFFFF, which is no character.
EntityReference parseEntityReference(std::string_view text, bool xml);
// The name of the first row with that code point when its versions meet the mask, else null.
const char* entityNameFor(std::uint32_t codePoint, VersionMask versions);

}  // namespace vorl
