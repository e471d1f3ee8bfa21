// The tag dictionary: built-in tag rows, content models, and the per-document state
// of user-declared tags and the generic XML entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/dict/versions.h"

namespace vorl {

struct Document;
struct Node;

// Identity of a tag. Built-in tags are numbered in the alphabetical order of their
// names, with nextid last; user-declared tags and the XML entry have 0.
enum class TagId : std::int32_t {
    Unknown = 0,
#define VORL_TAG(id, enumerator, name, versions, model, builder, verifier) enumerator = id,
#include "lib/dict/tags.def"
#undef VORL_TAG
#define VORL_HTML5_TAG(id, enumerator, name, model, builder, verifier) enumerator = id,
#include "lib/dict/html5_tags.def"
#undef VORL_HTML5_TAG
};
inline constexpr int kBuiltinTagCount = 119;
// The HTML5 rows follow the built-in ones, from id 120 on.
inline constexpr int kHtml5TagCount = 32;

// What an element may contain and where it may stand; the parser, the cleaning passes
// and the printer decide by these bits.
// clang-format off
enum class ContentModel : std::uint32_t {
    None          = 0,
    Empty         = 0x1,       // never has content
    Structure     = 0x2,       // html, head, body, frameset
    HeadContent   = 0x4,       // may stand in head
    Block         = 0x8,
    Inline        = 0x10,      // pushed on the inline stack
    ListItem      = 0x20,      // outside a list, implies ul
    DefListItem   = 0x40,      // outside a dl, implies dl
    TablePart     = 0x80,      // may stand directly in table
    RowGroup      = 0x100,
    Cell          = 0x200,
    FormField     = 0x400,
    ObjectLike    = 0x800,     // content opens a fresh inline-stack context
    ParamHolder   = 0x1000,    // may contain param
    Frames        = 0x2000,    // the only children a frameset accepts
    Heading       = 0x4000,
    OptionalEnd   = 0x8000,    // the end tag may be left out
    ImageLike     = 0x10000,   // image alignment values are accepted
    Mixed         = 0x20000,   // may act as block or inline
    NoIndent      = 0x40000,   // content indented only when it holds block content
    Obsolete      = 0x80000,
    Declared      = 0x100000,  // declared through configuration
    OptionalStart = 0x200000,  // the start tag may be left out
};
// clang-format on

constexpr ContentModel operator|(ContentModel a, ContentModel b) {
    return ContentModel(std::uint32_t(a) | std::uint32_t(b));
}
constexpr ContentModel operator&(ContentModel a, ContentModel b) {
    return ContentModel(std::uint32_t(a) & std::uint32_t(b));
}
constexpr ContentModel operator~(ContentModel a) { return ContentModel(~std::uint32_t(a) & 0x3FFFFF); }
constexpr ContentModel& operator|=(ContentModel& a, ContentModel b) { return a = a | b; }
constexpr ContentModel& operator&=(ContentModel& a, ContentModel b) { return a = a & b; }
constexpr std::uint32_t modelBits(ContentModel m) { return std::uint32_t(m); }
// True when the model has any of the given bits.
constexpr bool hasAny(ContentModel m, ContentModel bits) { return (m & bits) != ContentModel::None; }

// The content builders, by identity. The parser supplies the routines behind them
// (builderFunction, lib/parse/parser.h).
enum class BuilderId : std::uint8_t {
    None,
    Html,
    Head,
    Title,
    Body,
    FrameSet,
    NoFrames,
    Inline,
    Block,
    Empty,
    Pre,
    RawText,
    List,
    DefList,
    Table,
    RowGroup,
    Row,
    ColGroup,
    Select,
    OptGroup,
    FieldText,
    Foreign  // svg and math: their content is read as XML
};
inline constexpr int kBuilderCount = 22;

// The element verifiers, by identity; None means the default attribute check.
// The routines behind them are dispatched by runVerifier (lib/dict/checks).
enum class VerifierId : std::uint8_t {
    None,
    Area,
    Caption,
    Form,
    Html,
    Img,
    Link,
    Meta,
    Script,
    Style,
    Table
};
inline constexpr int kVerifierCount = 11;

using Verifier = void (*)(Document&, Node*);

// One entry of an element's attribute list; a list ends with attributeId 0.
struct AttrVersion {
    int attributeId;
    VersionMask versions;
};

struct TagDef {
    TagId id;
    const char* name;  // none for the XML entry
    VersionMask versions;
    const AttrVersion* attributeVersions;  // none for proprietary, declared and XML entries
    ContentModel model;
    BuilderId builder;
    VerifierId verifier;
    TagDef* nextDeclared;  // the declared-tag list; null in built-in rows
};

// True when the tag is known and its model has any of the given bits.
inline bool hasModel(const TagDef* tag, ContentModel bits) { return tag && hasAny(tag->model, bits); }

enum class UserTagKind : int { Empty = 1, Inline = 2, Block = 4, Pre = 8 };

struct TagState {
    TagDef* xmlTag = nullptr;
    TagDef* declaredTags = nullptr;  // newest first
    void* lookupCache = nullptr;     // declared tags by name
    bool html5 = false;              // the rows only HTML5 defines are known
    TagDef* customTags = nullptr;    // the custom elements of this document, newest first
    void* customCache = nullptr;     // custom elements by name
};

void initTagState(Document& doc);
void releaseTagState(Document& doc);

// The bucket of a name in the 178-bucket name tables (shared with the attribute dictionary).
std::uint32_t nameHash(const char* name);

// The tag of that name (exact, case-sensitive), built-in rows first; null when unknown.
const TagDef* lookupTag(const TagState& state, const char* name);
// The same for a NUL-terminated name whose length is known.
const TagDef* lookupTag(const TagState& state, const char* name, std::size_t length);
// True when HTML5 defines the element: an HTML5 row, a custom element, or a built-in row
// that HTML5 kept.
bool isHtml5Element(const TagDef* tag);
// Forgets the custom elements of the last document.
void dropCustomTags(TagState& state);

// The built-in row of that id; null outside 1 to 119.
const TagDef* tagById(TagId id);
const TagDef* tagById(int id);
// Gives a tag token its dictionary entry; false when the name is unknown (tag stays unset).
bool assignTag(Document& doc, Node* node);
// The same when the length of the node's element name is known.
bool assignTag(Document& doc, Node* node, std::size_t nameLength);
// The builder of the node's element name, or BuilderId::None when it is unknown.
BuilderId builderFor(Document& doc, const Node* node);

void registerUserTag(TagState& state, const char* name, VersionMask versions, ContentModel model,
                     BuilderId builder, VerifierId verifier);
void declareTag(Document& doc, UserTagKind kind, const char* name);
// Any value other than 1, 2, 4 and 8 (0 in particular) removes every declared tag.
void dropDeclaredTags(Document& doc, int kind);
inline void dropDeclaredTags(Document& doc, UserTagKind kind) { dropDeclaredTags(doc, int(kind)); }
// True when a declared tag counts as one of that kind (a tag may belong to several).
bool isTagOfKind(const TagDef& tag, UserTagKind kind);
// Walks the declared tags of a kind: start `iterator` at doc.tagState.declaredTags; each
// call returns the next name of that kind and moves past it, then null at the end.
const char* followingDeclaredTag(const Document& doc, UserTagKind kind, const TagDef*& iterator);
// True when the node has no tag or a tag declared through configuration.
bool isDeclaredTag(const Node* node);

}  // namespace vorl
