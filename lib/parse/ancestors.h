// Questions about a node's ancestors, answered in constant time however deep the node
// lies. The builders ask them for almost every token (is there an open p, a dt, an
// anchor; does this end tag close something above), so walking the parent chain each
// time would make deep documents quadratic.
//
// The answers come from the facts remembered on each node (Node::ancestorTags): a
// node's facts are its parent's facts plus the parent's own tag, so a freshly linked node
// learns them in one step, and facts forgotten when a subtree moved are worked out again
// once, on the next question.
#pragma once

#include <cstdint>

namespace vorl {

struct Document;
struct Node;
struct TagDef;
enum class TagId : std::int32_t;

// True when some ancestor of the node (parent upwards) has the built-in tag of that id.
bool hasAncestor(const Node* node, TagId id);
// True when some ancestor has the tag: built-in tags by id, declared ones by their row.
bool hasAncestorTag(const Node* node, const TagDef* tag);
// The same, but the search stops at the nearest body ancestor: an end tag from above
// body is not honoured inside it.
bool hasAncestorTagBelowBody(const Node* node, const TagDef* tag);
// True when some ancestor's builder is the preformatted one.
bool inPreformattedAncestor(const Node* node);
// The uppermost node of the node's parent chain (the node itself when it has no parent):
// the document's root for every node linked below it.
Node* topOfChain(Document& doc, Node* node);

// Self-test: while on, every answer is also found by walking the parent chain, and each
// disagreement is counted. For tests; the parse gives the same tree either way.
void setAncestorCrossCheck(bool on);
std::uint64_t ancestorCrossCheckMismatches();
// Counts since the process started, of the threads that have ended and the calling one: the
// answers given, and the nodes whose facts had to be worked out (once when linked, again
// after a move made them forget).
struct AncestorStats {
    std::uint64_t queries;
    std::uint64_t derivations;
};
AncestorStats ancestorStats();

}  // namespace vorl
