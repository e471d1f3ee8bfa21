// The ancestor questions of the builders, answered from the facts remembered on each node:
// 128 bits, worked out from the parent's bits and the parent's tag.
//
//   bit 0         some ancestor is built as preformatted
//   bits 1-119    an ancestor has the built-in tag of that id
//   bit 120       the chain reaches a document's root
//   bit 121       above the nearest body ancestor stands something other than html,
//                 frameset and noframes (never in a tree the parser builds)
//   bits 122-124  an html, frameset or noframes ancestor lies below the nearest body (or
//                 there is no body above)
//   bits 125-127  shared by the declared tags, which all have id 0
//
// The three tags that stand above body in every document are the only ones that can be
// both above and below it, so with bit 121 clear any other tag found above lies below
// the nearest body. Each declared name takes the next shared bit in the order the names
// are first met, starting again from the first after the third. While no more than
// three names have been met every bit stands for one name and the answer is exact; after
// that a clear bit still proves that no such ancestor exists, and a set one is confirmed
// by walking the chain. The nameless XML entry has no bit and is looked for the long way.
#include "lib/parse/ancestors.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/scan/node.h"

namespace vorl {

namespace {

using Bits = std::uint64_t[2];

constexpr int kPreformattedBit = 0;
constexpr int kRootBit = 120;
constexpr int kOddAboveBodyBit = 121;
constexpr int kHtmlBelowBodyBit = 122;
constexpr int kFramesetBelowBodyBit = 123;
constexpr int kNoframesBelowBodyBit = 124;
constexpr int kFirstSharedBit = 125;
constexpr int kSharedBits = 3;
constexpr int kNoBit = -1;

bool crossCheck = false;
std::atomic<std::uint64_t> mismatches{0};

// Documents may be parsed on several threads at once: each thread counts for itself, and
// its counts join the totals when it ends.
std::atomic<std::uint64_t> endedQueries{0};
std::atomic<std::uint64_t> endedDerivations{0};
struct Counts {
    std::uint64_t queries = 0;
    std::uint64_t derivations = 0;
    ~Counts() {
        endedQueries += queries;
        endedDerivations += derivations;
    }
};
thread_local Counts counts;

bool isBuiltinId(int id) { return id >= 1 && id <= kBuiltinTagCount; }

void setBit(Bits& bits, int bit) { bits[bit >> 6] |= std::uint64_t{1} << (bit & 63); }
bool testBit(const Bits& bits, int bit) { return (bits[bit >> 6] >> (bit & 63)) & 1; }

// The tags that count as "something other than html, frameset and noframes" above body:
// every tag bit and the shared bits.
constexpr std::uint64_t bitOf(int bit) { return std::uint64_t{1} << (bit & 63); }
constexpr std::uint64_t kOddTagsLow = ~bitOf(kPreformattedBit) & ~bitOf(static_cast<int>(TagId::Html)) &
                                      ~bitOf(static_cast<int>(TagId::Frameset));
constexpr std::uint64_t kOddTagsHigh =
    ~(bitOf(static_cast<int>(TagId::Noframes)) | bitOf(kRootBit) | bitOf(kOddAboveBodyBit) |
      bitOf(kHtmlBelowBodyBit) | bitOf(kFramesetBelowBodyBit) | bitOf(kNoframesBelowBodyBit));
static_assert(static_cast<int>(TagId::Html) < 64 && static_cast<int>(TagId::Frameset) < 64 &&
              static_cast<int>(TagId::Noframes) >= 64);

// Declared names in the order they were first met; the names outlive any one declaration,
// so a tag declared again for the next document keeps its bit.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
// Shared by every thread; a name keeps its bit once it has one.
std::mutex namesLock;
std::deque<std::string> namesMet;
std::unordered_map<std::string_view, int, NameHash, std::equal_to<>> nameOrder;
std::atomic<std::size_t> namesMetCount{0};

// The shared bit of a tag without an id of its own; none for the nameless XML entry.
int sharedBit(const TagDef* tag) {
    if (tag->name == nullptr) return kNoBit;
    const std::string_view name(tag->name);
    const std::lock_guard<std::mutex> hold(namesLock);
    auto found = nameOrder.find(name);
    if (found == nameOrder.end()) {
        const int order = static_cast<int>(namesMet.size());
        found = nameOrder.emplace(namesMet.emplace_back(name), order).first;
        namesMetCount = namesMet.size();
    }
    return kFirstSharedBit + found->second % kSharedBits;
}

bool sharedBitsExact() { return namesMetCount <= static_cast<std::size_t>(kSharedBits); }

int tagBit(const TagDef* tag) {
    const int id = static_cast<int>(tag->id);
    return isBuiltinId(id) ? id : sharedBit(tag);
}

// Fills the node's bits from its parent's, which must be known (or absent).
void deriveFacts(const Node* node) {
    ++counts.derivations;
    Bits& bits = node->ancestorTags;
    const Node* parent = node->parent;
    if (parent == nullptr) {
        bits[0] = bits[1] = 0;
        node->ancestorsKnown = true;
        return;
    }
    bits[0] = parent->ancestorTags[0];
    bits[1] = parent->ancestorTags[1];
    if (const TagDef* tag = parent->tag) {
        switch (tag->id) {
            case TagId::Body: {
                // The parent's bits tell what stands above this body.
                const bool odd = (bits[0] & kOddTagsLow) != 0 || (bits[1] & kOddTagsHigh) != 0;
                bits[1] &= ~(bitOf(kOddAboveBodyBit) | bitOf(kHtmlBelowBodyBit) |
                             bitOf(kFramesetBelowBodyBit) | bitOf(kNoframesBelowBodyBit));
                if (odd) setBit(bits, kOddAboveBodyBit);
                break;
            }
            case TagId::Html: setBit(bits, kHtmlBelowBodyBit); break;
            case TagId::Frameset: setBit(bits, kFramesetBelowBodyBit); break;
            case TagId::Noframes: setBit(bits, kNoframesBelowBodyBit); break;
            default: break;
        }
        if (const int bit = tagBit(tag); bit != kNoBit) setBit(bits, bit);
        if (tag->builder == BuilderId::Pre) setBit(bits, kPreformattedBit);
    }
    if (parent->kind == NodeKind::Root) setBit(bits, kRootBit);
    node->ancestorsKnown = true;
}

// Nodes whose facts are being worked out, nearest first. Kept between calls so that a deep
// rebuild allocates only the first time.
thread_local std::vector<const Node*> stalePath;

const Bits& factsOf(const Node* node) {
    ++counts.queries;
    if (node->ancestorsKnown) return node->ancestorTags;
    const Node* parent = node->parent;
    if (parent == nullptr || parent->ancestorsKnown) {
        // The common case: a node just linked below a node whose facts are known.
        deriveFacts(node);
        return node->ancestorTags;
    }
    // Climb to the nearest node that knows its facts, then work them out downwards; every
    // node on the way keeps its facts, so asking about it next costs nothing.
    stalePath.clear();
    for (const Node* up = node; up != nullptr && !up->ancestorsKnown; up = up->parent)
        stalePath.push_back(up);
    for (auto it = stalePath.rbegin(); it != stalePath.rend(); ++it) deriveFacts(*it);
    return node->ancestorTags;
}

// Declared tags are told apart by their dictionary row, built-in ones by id.
bool sameTag(const TagDef* a, const TagDef* b) {
    if (a == nullptr || b == nullptr) return false;
    if (a == b) return true;
    return a->id != TagId::Unknown && a->id == b->id;
}

// --- The walks the facts stand for: the answer where the bits cannot settle it, and the
// reference the self-test compares with.

bool walkFindsId(const Node* node, TagId id) {
    for (const Node* up = node->parent; up != nullptr; up = up->parent)
        if (hasTagId(up, id)) return true;
    return false;
}

bool walkFindsTag(const Node* node, const TagDef* tag) {
    for (const Node* up = node->parent; up != nullptr; up = up->parent)
        if (sameTag(up->tag, tag)) return true;
    return false;
}

bool walkFindsTagBelowBody(const Node* node, const TagDef* tag) {
    for (const Node* up = node->parent; up != nullptr; up = up->parent) {
        if (hasTagId(up, TagId::Body)) return false;
        if (sameTag(up->tag, tag)) return true;
    }
    return false;
}

bool walkFindsPreformatted(const Node* node) {
    for (const Node* up = node->parent; up != nullptr; up = up->parent)
        if (up->tag != nullptr && up->tag->builder == BuilderId::Pre) return true;
    return false;
}

Node* walkToTop(Node* node) {
    while (node->parent != nullptr) node = node->parent;
    return node;
}

bool checked(bool answer, bool walked) {
    if (answer != walked) ++mismatches;
    return answer;
}

// Whether some ancestor has the tag: exact for built-in tags, and for declared ones while
// each shared bit has one name; otherwise a clear shared bit is a sure no, and a set one
// is settled by `walk`.
template <typename Walk>
bool findTag(const Bits& bits, const TagDef* tag, Walk walk) {
    if (isBuiltinId(static_cast<int>(tag->id))) return testBit(bits, static_cast<int>(tag->id));
    const int bit = sharedBit(tag);
    if (bit == kNoBit) return walk();
    return testBit(bits, bit) && (sharedBitsExact() || walk());
}

bool findTagBelowBody(const Node* node, const TagDef* tag) {
    auto walk = [&] { return walkFindsTagBelowBody(node, tag); };
    const Bits& bits = factsOf(node);
    switch (tag->id) {
        case TagId::Body: return false;  // the search ends at the first body it meets
        case TagId::Html: return testBit(bits, kHtmlBelowBodyBit);
        case TagId::Frameset: return testBit(bits, kFramesetBelowBodyBit);
        case TagId::Noframes: return testBit(bits, kNoframesBelowBodyBit);
        default: break;
    }
    // Any other tag above lies below the nearest body, unless the tree is an odd one.
    if (testBit(bits, kOddAboveBodyBit)) return walk();
    return findTag(bits, tag, walk);
}

}  // namespace

bool hasAncestor(const Node* node, TagId id) {
    if (node == nullptr) return false;
    // Only built-in ids have a bit; any other id is looked for the long way.
    const bool answer = isBuiltinId(static_cast<int>(id)) ? testBit(factsOf(node), static_cast<int>(id))
                                                          : walkFindsId(node, id);
    return crossCheck ? checked(answer, walkFindsId(node, id)) : answer;
}

bool hasAncestorTag(const Node* node, const TagDef* tag) {
    if (node == nullptr || tag == nullptr) return false;
    const bool answer = findTag(factsOf(node), tag, [&] { return walkFindsTag(node, tag); });
    return crossCheck ? checked(answer, walkFindsTag(node, tag)) : answer;
}

bool hasAncestorTagBelowBody(const Node* node, const TagDef* tag) {
    if (node == nullptr || tag == nullptr) return false;
    const bool answer = findTagBelowBody(node, tag);
    return crossCheck ? checked(answer, walkFindsTagBelowBody(node, tag)) : answer;
}

bool inPreformattedAncestor(const Node* node) {
    if (node == nullptr) return false;
    const bool answer = testBit(factsOf(node), kPreformattedBit);
    return crossCheck ? checked(answer, walkFindsPreformatted(node)) : answer;
}

Node* topOfChain(Document& doc, Node* node) {
    if (node == nullptr) return nullptr;
    // The parse builds below the document's root, the only root its nodes can reach;
    // only an element built before it was linked has another top.
    Node* top = testBit(factsOf(node), kRootBit) ? &doc.root : walkToTop(node);
    if (crossCheck && top != walkToTop(node)) ++mismatches;
    return top;
}

void setAncestorCrossCheck(bool on) { crossCheck = on; }

std::uint64_t ancestorCrossCheckMismatches() { return mismatches; }

AncestorStats ancestorStats() {
    return {endedQueries + counts.queries, endedDerivations + counts.derivations};
}

}  // namespace vorl
