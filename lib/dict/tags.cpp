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

constexpr bool rowsInIdOrder() {
    for (int i = 0; i < kBuiltinTagCount; ++i)
        if (int(kBuiltinTags[i].id) != i + 1) return false;
    return true;
}
static_assert(rowsInIdOrder(), "every built-in row's id is its position");

// The same hash in one pass over a NUL-terminated name.
constexpr std::uint32_t rawNameHash(const char* name) {
    std::uint32_t h = 0;
    for (; *name; ++name) h = h * 31 + std::uint32_t(std::int32_t(static_cast<signed char>(*name)));
    return h;
}

constexpr auto kBuiltinIndex = buildNameIndex<512>(kBuiltinTags);

const TagDef* findBuiltin(const char* name, std::size_t length) {
    return findByName(kBuiltinIndex, kBuiltinTags, name, length);
}

const TagDef* findBuiltin(const char* name) { return findBuiltin(name, std::strlen(name)); }

// The declared tags by name, in chained buckets whose number doubles as tags are
// declared, so declaring and finding a tag stays constant-time however many a
// configuration declares. Built-in rows need no entries: their own index is constant.
// Names are unique, because declaring a name again updates its entry.
struct CacheCell {
    TagDef* tag;
    CacheCell* next;
};

struct LookupCache {
    std::vector<CacheCell*> buckets = std::vector<CacheCell*>(64, nullptr);
    std::size_t count = 0;

    CacheCell*& bucketOf(const char* name) { return buckets[rawNameHash(name) & (buckets.size() - 1)]; }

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

void addCacheCell(TagState& state, TagDef* tag) {
    LookupCache* cache = cacheOf(state);
    if (!cache) {
        cache = new LookupCache();
        state.lookupCache = cache;
    }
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

TagDef* findDeclared(const TagState& state, const char* name) {
    LookupCache* cache = cacheOf(state);
    if (!cache || cache->count == 0) return nullptr;
    for (CacheCell* cell = cache->bucketOf(name); cell; cell = cell->next)
        if (std::strcmp(cell->tag->name, name) == 0) return cell->tag;
    return nullptr;
}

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
    return {ContentModel::None, BuilderId::None};
}

bool isKindValue(int kind) { return kind == 1 || kind == 2 || kind == 4 || kind == 8; }

}  // namespace

// The bucket of a name among the 178 of the dictionaries' name tables.
std::uint32_t nameHash(const char* name) { return rawNameHash(name) % 178; }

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
    if (const TagDef* row = findBuiltin(name)) return row;
    return findDeclared(state, name);
}

const TagDef* tagById(TagId id) { return tagById(int(id)); }

const TagDef* tagById(int id) {
    if (id < 1 || id > kBuiltinTagCount) return nullptr;
    return &kBuiltinTags[id - 1];
}

const TagDef* lookupTag(const TagState& state, const char* name, std::size_t length) {
    if (!name) return nullptr;
    if (const TagDef* row = findBuiltin(name, length)) return row;
    return findDeclared(state, name);
}

bool assignTag(Document& doc, Node* node, std::size_t nameLength) {
    if (getOptionBool(doc, OptionId::InputXml)) {
        node->tag = doc.tagState.xmlTag;
        return true;
    }
    if (!node->elementName) return false;
    const TagDef* tag = lookupTag(doc.tagState, node->elementName, nameLength);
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
    if (!tag) return false;
    node->tag = tag;
    return true;
}

BuilderId builderFor(Document& doc, const Node* node) {
    const TagDef* tag = node ? lookupTag(doc.tagState, node->elementName) : nullptr;
    return tag ? tag->builder : BuilderId::None;
}

void registerUserTag(TagState& state, const char* name, VersionMask versions, ContentModel model,
                     BuilderId builder, VerifierId verifier) {
    if (!name) return;
    if (findBuiltin(name)) return;  // built-in tags cannot be redefined
    TagDef* tag = findDeclared(state, name);
    if (!tag) {
        tag = allocateZeroed<TagDef>();
        tag->id = TagId::Unknown;
        tag->name = duplicateString(name);
        tag->nextDeclared = state.declaredTags;
        state.declaredTags = tag;
        addCacheCell(state, tag);
    }
    // A name declared again under another kind keeps the earlier kind's bits too.
    tag->versions = versions;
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
    for (TagDef** link = &state.declaredTags; *link;) {
        TagDef* tag = *link;
        if (every || isTagOfKind(*tag, UserTagKind(kind))) {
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
        iterator = tag->nextDeclared;
        if (isTagOfKind(*tag, kind)) return tag->name;
    }
    return nullptr;
}

bool isDeclaredTag(const Node* node) { return !node->tag || hasAny(node->tag->model, Declared); }

}  // namespace vorl
