/*
 * Holds the tag dictionary: constant tables of built-in and HTML5 rows, plus rows made at run time
 * for declared tags and custom elements. Lookup tries the constant tables first, then the declared
 * tags, then in HTML5 mode the custom elements, and assignTag stores the row it finds in the node.
 * Run-time rows are owned by the linked lists in TagState, while the hash caches beside them hold
 * only pointers to those rows. A row therefore has to leave its cache before it is freed, and
 * nodes must not be used with rows that have been dropped. initTagState comes before any other use
 * of the state and releaseTagState ends it.
 */
#include "lib/dict/tags.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <vector>

#include "lib/dict/attribute_lists.h"
#include "lib/dict/name_index.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/scan/node.h"

namespace vorl {

namespace {

using enum ContentModel;

// clang-format off
constexpr TagDef kBuiltinTags[] = {
#define VORL_TAG(id, enumerator, name, versions, model, builder, verifier) \
    {TagId(id), name, versions, attributeListFor(TagId::enumerator), model, BuilderId::builder, \
     VerifierId::verifier, nullptr},
#include "lib/dict/tags.def"
#undef VORL_TAG
};
// clang-format on
static_assert(std::size(kBuiltinTags) == kBuiltinTagCount);

constexpr TagDef kHtml5Tags[] = {
#define VORL_HTML5_TAG(id, enumerator, name, model, builder, verifier) \
    {TagId(id), name, VersionHtml5, nullptr, model, BuilderId::builder, VerifierId::verifier, nullptr},
#include "lib/dict/html5_tags.def"
#undef VORL_HTML5_TAG
};
// The count constants are used in id arithmetic below, so a row added to a table without raising
// its count stops the build here.
static_assert(std::size(kHtml5Tags) == kHtml5TagCount);

// Which built-in rows HTML5 dropped, by id.
constexpr auto kDroppedByHtml5 = [] {
    // One slot more than there are rows, because ids start at 1 and index the array directly; slot
    // 0 stays false.
    std::array<bool, kBuiltinTagCount + 1> dropped{};
#define VORL_HTML5_DROPPED(enumerator) dropped[std::size_t(TagId::enumerator)] = true;
#include "lib/dict/html5_dropped.def"
#undef VORL_HTML5_DROPPED
    return dropped;
}();

// tagById finds a row at index id - 1 without searching, which is right only while the table is in
// id order without gaps.
constexpr bool rowsInIdOrder() {
    for (int i = 0; i < kBuiltinTagCount; ++i)
        if (int(kBuiltinTags[i].id) != i + 1) return false;
    return true;
}
static_assert(rowsInIdOrder(), "every built-in row's id is its position");

// The first HTML5 row must have id 119 + 1 + 0 = 120, so that ids up to kBuiltinTagCount mean
// built-in rows and nothing else.
constexpr bool html5RowsInIdOrder() {
    for (int i = 0; i < kHtml5TagCount; ++i)
        if (int(kHtml5Tags[i].id) != kBuiltinTagCount + 1 + i) return false;
    return true;
}
static_assert(html5RowsInIdOrder(), "the HTML5 rows follow the built-in ones");

// The same hash in one pass over a NUL-terminated name.
constexpr std::uint32_t rawNameHash(const char* name) {
    std::uint32_t h = 0;
    // Going through signed char gives bytes above 127 the same hash whether plain char is signed
    // or not; the unsigned sum simply wraps. "br" gives 98 * 31 + 114 = 3152.
    for (; *name; ++name) h = h * 31 + std::uint32_t(std::int32_t(static_cast<signed char>(*name)));
    return h;
}

constexpr auto kBuiltinIndex = buildNameIndex<512>(kBuiltinTags);

const TagDef* findBuiltin(const char* name, std::size_t length) {
    return findByName(kBuiltinIndex, kBuiltinTags, name, length);
}

constexpr auto kHtml5Index = buildNameIndex<64>(kHtml5Tags);

// The built-in row, then in an HTML5 document the HTML5 one.
const TagDef* findKnown(const TagState& state, const char* name, std::size_t length) {
    if (const TagDef* row = findBuiltin(name, length)) return row;
    if (state.html5) return findByName(kHtml5Index, kHtml5Tags, name, length);
    return nullptr;
}

// A custom element's name: a lower-case letter first, a hyphen somewhere.
bool isCustomElementName(const char* name) {
    // An empty name fails the first-letter test, as its first character is the terminator.
    // "my-tag" passes, "My-tag" and "-tag" do not.
    if (name == nullptr || !(name[0] >= 'a' && name[0] <= 'z')) return false;
    return std::strchr(name, '-') != nullptr;
}

// The declared tags by name, in chained buckets whose number doubles as tags are
// declared, so declaring and finding a tag stays constant-time however many a
// configuration declares. Built-in rows need no entries: their own index is constant.
// Names are unique, because declaring a name again updates its entry.
struct CacheCell {
    // Not owned by the cell. The tag's name must stay allocated and unchanged while the cell
    // exists, since it is read for hashing and comparing.
    TagDef* tag;
    CacheCell* next;
};

struct LookupCache {
    // The number of buckets must stay a power of two, because bucketOf masks the hash with size -
    // 1; starting at 64 and doubling keeps it so.
    std::vector<CacheCell*> buckets = std::vector<CacheCell*>(64, nullptr);
    std::size_t count = 0;

    CacheCell*& bucketOf(const char* name) { return buckets[rawNameHash(name) & (buckets.size() - 1)]; }

    // Relinks the existing cells into twice as many buckets. The new vector is swapped in before
    // the loop so that bucketOf already uses the new size: a hash of 3152 moves from bucket 16 of
    // 64 to bucket 80 of 128.
    void grow() {
        std::vector<CacheCell*> old(buckets.size() * 2, nullptr);
        old.swap(buckets);
        for (CacheCell* cell : old) {
            while (cell) {
                CacheCell* next = cell->next;
                CacheCell*& head = bucketOf(cell->tag->name);
                cell->next = head;
                head = cell;
                cell = next;
            }
        }
    }

    // Frees the cells alone; the tags they point to belong to the lists in TagState.
    ~LookupCache() {
        for (CacheCell* cell : buckets) {
            while (cell) {
                CacheCell* next = cell->next;
                release(cell);
                cell = next;
            }
        }
    }
};

LookupCache* cacheOf(const TagState& state) { return static_cast<LookupCache*>(state.lookupCache); }

// Creates the cache on first use and stores it in the caller's slot, so one function serves both
// the declared and the custom cache. It does not look for an existing entry; callers add a name
// only after a lookup has missed.
void addCacheCell(void*& slot, TagDef* tag) {
    LookupCache* cache = static_cast<LookupCache*>(slot);
    if (!cache) {
        cache = new LookupCache();
        slot = cache;
    }
    // Growth comes before bucketOf, because it replaces the vector that the returned reference
    // points into. With 64 cells in 64 buckets, the 65th tag first doubles the table.
    if (cache->count >= cache->buckets.size()) cache->grow();
    CacheCell* cell = allocateZeroed<CacheCell>();
    CacheCell*& head = cache->bucketOf(tag->name);
    cell->tag = tag;
    cell->next = head;
    head = cell;
    ++cache->count;
}

void removeCacheCell(TagState& state, const TagDef* tag) {
    LookupCache* cache = cacheOf(state);
    if (!cache) return;
    // Walks the links rather than the cells, so the first cell of a bucket is unlinked in the same
    // way as a later one. The bucket is found through the tag's name, so the tag must not have
    // been freed yet.
    for (CacheCell** link = &cache->bucketOf(tag->name); *link; link = &(*link)->next) {
        if ((*link)->tag == tag) {
            CacheCell* cell = *link;
            *link = cell->next;
            release(cell);
            --cache->count;
            return;
        }
    }
}

TagDef* findInCache(void* slot, const char* name) {
    auto* cache = static_cast<LookupCache*>(slot);
    if (!cache || cache->count == 0) return nullptr;
    for (CacheCell* cell = cache->bucketOf(name); cell; cell = cell->next)
        if (std::strcmp(cell->tag->name, name) == 0) return cell->tag;
    return nullptr;
}

TagDef* findDeclared(const TagState& state, const char* name) { return findInCache(state.lookupCache, name); }

// For run-time rows only: their names come from duplicateString, while the names in the constant
// tables must not be released.
void freeDeclaredTag(TagDef* tag) {
    release(const_cast<char*>(tag->name));
    release(tag);
}

struct KindRow {
    ContentModel model;
    BuilderId builder;
};

KindRow kindRow(UserTagKind kind) {
    switch (kind) {
        case UserTagKind::Empty: return {Empty | NoIndent | Declared, BuilderId::Block};
        case UserTagKind::Inline: return {Inline | NoIndent | Declared, BuilderId::Inline};
        case UserTagKind::Block: return {Block | NoIndent | Declared, BuilderId::Block};
        case UserTagKind::Pre: return {Block | NoIndent | Declared, BuilderId::Pre};
    }
    // Reached for an integer cast to UserTagKind that matches no enumerator; declareTag takes the
    // None builder as a sign to register nothing.
    return {ContentModel::None, BuilderId::None};
}

bool isKindValue(int kind) { return kind == 1 || kind == 2 || kind == 4 || kind == 8; }

}  // namespace

// The bucket of a name among the 178 of the dictionaries' name tables.
std::uint32_t nameHash(const char* name) { return rawNameHash(name) % 178; }

// Overwrites the state without releasing what it held, so a state already in use has to go through
// releaseTagState first. The XML row keeps a null name and the None builder from the zeroed
// allocation.
void initTagState(Document& doc) {
    doc.tagState = TagState{};
    TagDef* xml = allocateZeroed<TagDef>();
    xml->id = TagId::Unknown;
    xml->versions = VersionXml;
    xml->model = Block;
    doc.tagState.xmlTag = xml;
}

void releaseTagState(Document& doc) {
    TagState& state = doc.tagState;
    dropCustomTags(state);
    // The cast back to LookupCache is what lets its destructor run and release the cells; the slot
    // itself is a void pointer.
    delete cacheOf(state);
    state.lookupCache = nullptr;
    for (TagDef* tag = state.declaredTags; tag;) {
        TagDef* next = tag->nextDeclared;
        freeDeclaredTag(tag);
        tag = next;
    }
    release(state.xmlTag);
    state = TagState{};
}

const TagDef* lookupTag(const TagState& state, const char* name) {
    if (!name) return nullptr;
    return lookupTag(state, name, std::strlen(name));
}

bool isHtml5Element(const TagDef* tag) {
    if (tag == nullptr) return false;
    const int id = int(tag->id);
    // Built-in rows are judged by the dropped table, the others by their version mask. Tags from
    // declareTag carry the proprietary bits 0xE000 without the HTML5 bit 0x20000, so they give
    // false.
    if (id >= 1 && id <= kBuiltinTagCount) return !kDroppedByHtml5[std::size_t(id)];
    return (tag->versions & VersionHtml5) != 0;
}

// Frees the rows themselves, so a node that assignTag gave one of them must not have its tag read
// afterwards. The html5 flag and the declared tags stay as they are.
void dropCustomTags(TagState& state) {
    delete static_cast<LookupCache*>(state.customCache);
    state.customCache = nullptr;
    for (TagDef* tag = state.customTags; tag;) {
        TagDef* next = tag->nextDeclared;
        freeDeclaredTag(tag);
        tag = next;
    }
    state.customTags = nullptr;
}

const TagDef* tagById(TagId id) { return tagById(int(id)); }

const TagDef* tagById(int id) {
    // Id 1 is index 0 and id 119 is index 118; HTML5 ids, from 120 on, give null.
    if (id < 1 || id > kBuiltinTagCount) return nullptr;
    return &kBuiltinTags[id - 1];
}

const TagDef* lookupTag(const TagState& state, const char* name, std::size_t length) {
    if (!name) return nullptr;
    if (const TagDef* row = findKnown(state, name, length)) return row;
    // The caches compare up to the terminator and ignore the length, so `length` has to equal
    // strlen(name) for all the lookups to mean the same name.
    if (const TagDef* row = findDeclared(state, name)) return row;
    return state.html5 ? findInCache(state.customCache, name) : nullptr;
}

namespace {

// A custom element of an HTML5 document gets a row of its own, kept for the document:
// it stands inline or as a block, as the context asks.
const TagDef* customTagFor(TagState& state, const char* name) {
    TagDef* tag = allocateZeroed<TagDef>();
    tag->id = TagId::Unknown;
    // The row gets its own copy of the name, so it does not depend on the node's string.
    tag->name = duplicateString(name);
    tag->versions = VersionHtml5;
    tag->model = Block | Inline | Mixed;
    tag->builder = BuilderId::Inline;
    tag->verifier = VerifierId::None;
    tag->nextDeclared = state.customTags;
    state.customTags = tag;
    // Comes after the name is set, because the cache hashes it.
    addCacheCell(state.customCache, tag);
    return tag;
}

}  // namespace

bool assignTag(Document& doc, Node* node, std::size_t nameLength) {
    // With XML input no name is looked up: a node gets the shared XML row even when it has no
    // element name.
    if (getOptionBool(doc, OptionId::InputXml)) {
        node->tag = doc.tagState.xmlTag;
        return true;
    }
    if (!node->elementName) return false;
    const TagDef* tag = lookupTag(doc.tagState, node->elementName, nameLength);
    // A row is created only after the lookup has missed. A second "x-card" in the same document is
    // then found in the custom cache and shares the first one's row.
    if (!tag && doc.tagState.html5 && isCustomElementName(node->elementName))
        tag = customTagFor(doc.tagState, node->elementName);
    if (!tag) return false;
    node->tag = tag;
    return true;
}

bool assignTag(Document& doc, Node* node) {
    if (getOptionBool(doc, OptionId::InputXml)) {
        node->tag = doc.tagState.xmlTag;
        return true;
    }
    if (!node->elementName) return false;
    const TagDef* tag = lookupTag(doc.tagState, node->elementName);
    if (!tag && doc.tagState.html5 && isCustomElementName(node->elementName))
        tag = customTagFor(doc.tagState, node->elementName);
    if (!tag) return false;
    node->tag = tag;
    return true;
}

// Only looks up: unlike assignTag it creates no row, so a custom element not yet met gives None. A
// null node or a node without a name gives None as well.
BuilderId builderFor(Document& doc, const Node* node) {
    const TagDef* tag = node ? lookupTag(doc.tagState, node->elementName) : nullptr;
    return tag ? tag->builder : BuilderId::None;
}

void registerUserTag(TagState& state, const char* name, VersionMask versions, ContentModel model,
                     BuilderId builder, VerifierId verifier) {
    if (!name) return;
    // findKnown includes the HTML5 rows only when state.html5 is set, so that flag decides whether
    // a name only HTML5 defines can be declared.
    if (findKnown(state, name, std::strlen(name))) return;  // built-in tags cannot be redefined
    TagDef* tag = findDeclared(state, name);
    // A name declared before keeps its row and is updated in place, so tag pointers already held
    // by nodes stay valid and see the new values.
    if (!tag) {
        tag = allocateZeroed<TagDef>();
        tag->id = TagId::Unknown;
        tag->name = duplicateString(name);
        tag->nextDeclared = state.declaredTags;
        state.declaredTags = tag;
        addCacheCell(state.lookupCache, tag);
    }
    // A name declared again under another kind keeps the earlier kind's bits too.
    tag->versions = versions;
    // Bits add up but the builder is replaced: a tag declared Inline and then Pre has both the
    // Inline and the Block bit with the Pre builder, so isTagOfKind accepts it as Inline and as
    // Pre, not as Block.
    tag->model |= model;
    tag->builder = builder;
    tag->verifier = verifier;
    tag->attributeVersions = nullptr;
}

void declareTag(Document& doc, UserTagKind kind, const char* name) {
    KindRow row = kindRow(kind);
    if (row.builder == BuilderId::None) return;
    registerUserTag(doc.tagState, name, VersionsProprietary, row.model, row.builder, VerifierId::None);
}

// Block and Pre rows share the Block bit, so the builder tells them apart; for Empty and Inline
// the bit alone decides.
bool isTagOfKind(const TagDef& tag, UserTagKind kind) {
    switch (kind) {
        case UserTagKind::Empty: return hasAny(tag.model, Empty);
        case UserTagKind::Inline: return hasAny(tag.model, Inline);
        case UserTagKind::Block: return hasAny(tag.model, Block) && tag.builder == BuilderId::Block;
        case UserTagKind::Pre: return hasAny(tag.model, Block) && tag.builder == BuilderId::Pre;
    }
    return false;
}

void dropDeclaredTags(Document& doc, int kind) {
    TagState& state = doc.tagState;
    bool every = !isKindValue(kind);
    // `link` points at the pointer leading to the current tag. After a removal it stays put, since
    // it then already leads to the next tag.
    for (TagDef** link = &state.declaredTags; *link;) {
        TagDef* tag = *link;
        if (every || isTagOfKind(*tag, UserTagKind(kind))) {
            // The cache cell goes first, as finding it reads the tag's name, which freeDeclaredTag
            // releases. A tag that belongs to several kinds is removed entirely when one of them
            // matches.
            removeCacheCell(state, tag);
            *link = tag->nextDeclared;
            freeDeclaredTag(tag);
        } else {
            link = &tag->nextDeclared;
        }
    }
}

const char* followingDeclaredTag(const Document&, UserTagKind kind, const TagDef*& iterator) {
    while (iterator) {
        const TagDef* tag = iterator;
        // Moved on before the kind test, so the next call resumes after the returned tag. The
        // returned name belongs to the row and ends with it.
        iterator = tag->nextDeclared;
        if (isTagOfKind(*tag, kind)) return tag->name;
    }
    return nullptr;
}

// The XML row and custom element rows lack the Declared bit and give false. The node itself must
// not be null.
bool isDeclaredTag(const Node* node) { return !node->tag || hasAny(node->tag->model, Declared); }

}  // namespace vorl
