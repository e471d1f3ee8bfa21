// The ancestor questions of the builders, answered from the facts remembered on each node.
//
// Facts layout: bit i of a 128-bit set stands for the built-in tag of id i (1 to 119).
// Bit 0 says that some ancestor is built as preformatted. Declared tags, which all have
// id 0, share the eight bits 120 to 127: each name takes the next bit in the order the
// names are first met, starting again from the first after the eighth. While no more than eight names have been met every
// bit stands for one name and the answer is exact; after that a clear bit still proves
// that no such ancestor exists, and a set one is confirmed by walking the chain. The
// nameless XML entry has no bit and is always looked for the long way.
#include "lib/parse/ancestors.h"

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/dict/tags.h"
#include "lib/scan/node.h"

namespace vorl {

namespace {

constexpr int kPreformattedBit = 0;
constexpr int kFirstSharedBit = 120;
constexpr int kSharedBits = 8;
constexpr int kNoBit = -1;

bool crossCheck = false;
std::uint64_t mismatches = 0;
std::uint64_t queries = 0;
std::uint64_t derivations = 0;

bool isBuiltinId(int id) { return id >= 1 && id <= kBuiltinTagCount; }

// Declared names in the order they were first met; the names outlive any one declaration,
// so a tag declared again for the next document keeps its bit.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
std::deque<std::string> namesMet;
std::unordered_map<std::string_view, int, NameHash, std::equal_to<>> nameOrder;

// The shared bit of a tag without an id of its own; none for the nameless XML entry.
int sharedBit(const TagDef* tag) {
    if (tag->name == nullptr) return kNoBit;
    const std::string_view name(tag->name);
    auto found = nameOrder.find(name);
    if (found == nameOrder.end()) {
        const int order = static_cast<int>(namesMet.size());
        found = nameOrder.emplace(namesMet.emplace_back(name), order).first;
    }
    return kFirstSharedBit + found->second % kSharedBits;
}

bool sharedBitsExact() { return namesMet.size() <= static_cast<std::size_t>(kSharedBits); }

int bitOf(const TagDef* tag) {
    const int id = static_cast<int>(tag->id);
    return isBuiltinId(id) ? id : sharedBit(tag);
}

void setBit(std::uint64_t (&bits)[2], int bit) { bits[bit >> 6] |= std::uint64_t{1} << (bit & 63); }
bool testBit(const std::uint64_t (&bits)[2], int bit) { return (bits[bit >> 6] >> (bit & 63)) & 1; }

void addTag(std::uint64_t (&bits)[2], const TagDef* tag) {
    if (tag == nullptr) return;
    if (const int bit = bitOf(tag); bit != kNoBit) setBit(bits, bit);
    if (tag->builder == BuilderId::Pre) setBit(bits, kPreformattedBit);
}

bool isBody(const Node* node) { return node->tag != nullptr && node->tag->id == TagId::Body; }

// Fills the node's facts from its parent's, which must be known (or absent).
void deriveFacts(const Node* node) {
    ++derivations;
    AncestorFacts& facts = node->ancestors;
    const Node* parent = node->parent;
    if (parent == nullptr) {
        facts.tags[0] = facts.tags[1] = 0;
        facts.tagsBelowBody[0] = facts.tagsBelowBody[1] = 0;
        facts.top = const_cast<Node*>(node);
    } else {
        const AncestorFacts& above = parent->ancestors;
        facts.tags[0] = above.tags[0];
        facts.tags[1] = above.tags[1];
        addTag(facts.tags, parent->tag);
        if (isBody(parent)) {
            facts.tagsBelowBody[0] = facts.tagsBelowBody[1] = 0;
        } else {
            facts.tagsBelowBody[0] = above.tagsBelowBody[0];
            facts.tagsBelowBody[1] = above.tagsBelowBody[1];
            addTag(facts.tagsBelowBody, parent->tag);
        }
        facts.top = above.top;
    }
    facts.known = true;
}

// Nodes whose facts are being worked out, nearest first. Kept between calls so that a deep
// rebuild allocates only the first time.
std::vector<const Node*> stalePath;

const AncestorFacts& factsOf(const Node* node) {
    ++queries;
    if (node->ancestors.known) return node->ancestors;
    const Node* parent = node->parent;
    if (parent == nullptr || parent->ancestors.known) {
        // The common case: a node just linked below a node whose facts are known.
        deriveFacts(node);
        return node->ancestors;
    }
    // Climb to the nearest node that knows its facts, then work them out downwards; every
    // node on the way keeps its facts, so asking about it next costs nothing.
    stalePath.clear();
    for (const Node* up = node; up != nullptr && !up->ancestors.known; up = up->parent) stalePath.push_back(up);
    for (auto it = stalePath.rbegin(); it != stalePath.rend(); ++it) deriveFacts(*it);
    return node->ancestors;
}

// Declared tags are told apart by their dictionary row, built-in ones by id.
bool sameTag(const TagDef* a, const TagDef* b) {
    if (a == nullptr || b == nullptr) return false;
    if (a == b) return true;
    return a->id != TagId::Unknown && a->id == b->id;
}

// --- The walks the facts stand for: the answer when a shared bit is set, and the
// reference the self-test compares with.

bool walkFindsId(const Node* node, TagId id) {
    for (const Node* up = node->parent; up != nullptr; up = up->parent)
        if (up->tag != nullptr && up->tag->id == id) return true;
    return false;
}

bool walkFindsTag(const Node* node, const TagDef* tag) {
    for (const Node* up = node->parent; up != nullptr; up = up->parent)
        if (sameTag(up->tag, tag)) return true;
    return false;
}

bool walkFindsTagBelowBody(const Node* node, const TagDef* tag) {
    for (const Node* up = node->parent; up != nullptr; up = up->parent) {
        if (isBody(up)) return false;
        if (sameTag(up->tag, tag)) return true;
    }
    return false;
}

bool walkFindsPreformatted(const Node* node) {
    for (const Node* up = node->parent; up != nullptr; up = up->parent)
        if (up->tag != nullptr && up->tag->builder == BuilderId::Pre) return true;
    return false;
}

const Node* walkToTop(const Node* node) {
    while (node->parent != nullptr) node = node->parent;
    return node;
}

bool checked(bool answer, bool walked) {
    if (answer != walked) ++mismatches;
    return answer;
}

// A tag looked up in one of the sets: exact for built-in tags and for declared ones while
// each shared bit has one name; otherwise a clear shared bit is a sure no, and a set one
// is settled by `walk`.
template <typename Walk>
bool findTag(const std::uint64_t (&bits)[2], const TagDef* tag, Walk walk) {
    if (isBuiltinId(static_cast<int>(tag->id))) return testBit(bits, static_cast<int>(tag->id));
    const int bit = sharedBit(tag);
    if (bit == kNoBit) return walk();
    return testBit(bits, bit) && (sharedBitsExact() || walk());
}

}  // namespace

bool hasAncestor(const Node* node, TagId id) {
    if (node == nullptr) return false;
    // Only built-in ids have a bit; any other id is looked for the long way.
    const bool answer = isBuiltinId(static_cast<int>(id)) ? testBit(factsOf(node).tags, static_cast<int>(id))
                                                          : walkFindsId(node, id);
    return crossCheck ? checked(answer, walkFindsId(node, id)) : answer;
}

bool hasAncestorTag(const Node* node, const TagDef* tag) {
    if (node == nullptr || tag == nullptr) return false;
    const bool answer = findTag(factsOf(node).tags, tag, [&] { return walkFindsTag(node, tag); });
    return crossCheck ? checked(answer, walkFindsTag(node, tag)) : answer;
}

bool hasAncestorTagBelowBody(const Node* node, const TagDef* tag) {
    if (node == nullptr || tag == nullptr) return false;
    const bool answer =
        findTag(factsOf(node).tagsBelowBody, tag, [&] { return walkFindsTagBelowBody(node, tag); });
    return crossCheck ? checked(answer, walkFindsTagBelowBody(node, tag)) : answer;
}

bool inPreformattedAncestor(const Node* node) {
    if (node == nullptr) return false;
    const bool answer = testBit(factsOf(node).tags, kPreformattedBit);
    return crossCheck ? checked(answer, walkFindsPreformatted(node)) : answer;
}

Node* topOfChain(const Node* node) {
    if (node == nullptr) return nullptr;
    Node* top = factsOf(node).top;
    if (crossCheck && top != walkToTop(node)) ++mismatches;
    return top;
}

void setAncestorCrossCheck(bool on) { crossCheck = on; }

std::uint64_t ancestorCrossCheckMismatches() { return mismatches; }

AncestorStats ancestorStats() { return {queries, derivations}; }

}  // namespace vorl
