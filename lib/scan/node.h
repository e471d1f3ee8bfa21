// The document tree: nodes, attributes, constructors and destructors, tree and
// attribute-list edits, finders, predicates and walks.
//
// Nodes do not own their character data: a node's text is a span [textStart, textEnd)
// of the scanner's text buffer, which lives until the document is parsed again.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorl {

struct Document;
struct Scanner;
struct TagDef;
struct AttrDef;
enum class TagId : std::int32_t;
enum class ContentModel : std::uint32_t;

// Text read undecoded (raw, ISO-2022, Big5, Shift_JIS) holds bytes and codes, not
// characters: a reference to a character above 127 cannot be resolved into it and is
// kept as written, with this code point in place of its "&" so that the printer writes
// the "&" as it is. No undecoded input yields a code point this high.
inline constexpr std::uint32_t kKeptReferenceMark = 0x10FFFD;

enum class NodeKind : std::uint8_t {
    Root = 0,
    Doctype = 1,
    Comment = 2,
    ProcessingInstruction = 3,
    Text = 4,
    StartTag = 5,
    EndTag = 6,
    EmptyElementTag = 7,
    CdataSection = 8,
    MarkedSection = 9,
    AspBlock = 10,
    JsteBlock = 11,
    PhpBlock = 12,
    XmlDeclaration = 13
};

struct Node;

struct AttrValue {
    AttrValue* next = nullptr;
    const AttrDef* def = nullptr;
    Node* aspNode = nullptr;
    Node* phpNode = nullptr;
    std::int32_t quote = 0;  // 34, 39 or 0
    char* name = nullptr;
    char* value = nullptr;
};

struct Node {
    Node* parent = nullptr;
    Node* prev = nullptr;
    Node* next = nullptr;
    Node* firstChild = nullptr;
    Node* lastChild = nullptr;
    AttrValue* attributes = nullptr;
    const TagDef* previousTag = nullptr;
    const TagDef* tag = nullptr;
    char* elementName = nullptr;
    std::uint32_t textStart = 0;
    std::uint32_t textEnd = 0;
    NodeKind kind = NodeKind::Root;
    std::int32_t line = 1;
    std::int32_t column = 1;
    bool closed = false;
    bool implicit = false;
    bool newlineAfter = false;
    // What the parser asks about a node's ancestors is remembered on the node, so that
    // asking again costs nothing however deep it lies (lib/parse/ancestors.h): the tags
    // above it as bits. A node's facts are its parent's plus the parent's tag, worked
    // out in one step below a parent that knows its own. A node only knows its facts
    // while its parent does; the tree edits forget the facts of every node whose
    // ancestors they change.
    mutable bool ancestorsKnown = false;
    mutable std::uint64_t ancestorTags[2] = {0, 0};
};

// The node gets another parent (or none): it and every node below it that knows its
// ancestor facts forget them. Below a node that knows none, none do, so linking fresh
// tokens costs nothing more than clearing a flag.
void forgetAncestorFacts(const Node* node);
// The node's tag changes: the nodes below it forget their facts (its own stay good).
void forgetAncestorFactsBelow(const Node* node);

// --- Constructors ----------------------------------------------------------
// Every constructor gives a zeroed node whose position is the scanner's token start
// (when there is a scanner). Text spans point into the scanner's text buffer.
Node* newNode(Scanner* scanner);
Node* newTextNode(Scanner& scanner);
Node* newLineBreakNode(Scanner& scanner);
Node* newTextNodeFromString(Scanner& scanner, const char* text);
Node* newTokenNode(Document& doc, NodeKind kind);
Node* newTagNode(Document& doc, NodeKind kind);
// An implied element: the built-in tag of that id, marked `implicit`.
Node* inferElement(Document& doc, TagId tagId);
Node* inferElement(Document& doc, int tagId);
// A childless, unlinked copy (name, tag, flags, attributes) that keeps the source's
// parent; its text is empty at the current end of the text buffer.
Node* cloneNode(Document& doc, const Node* source);

// --- Destruction -----------------------------------------------------------
// Frees the node and every node after it on its `next` chain, with their subtrees.
// A Root node is never released: only its child links are cleared.
// Works without recursion, so any depth of nesting can be freed.
void freeNode(Document& doc, Node* node);
// Detaches and frees the node with its subtree; returns its former next sibling.
Node* discardNode(Document& doc, Node* node);
void freeAttributes(Document& doc, Node* node);
void freeAttribute(Document& doc, AttrValue* attribute);

// --- Tree edits (no allocation) --------------------------------------------
void removeNode(Node* node);
void insertFirstChild(Node* parent, Node* node);
void appendChild(Node* parent, Node* node);
void insertBefore(Node* element, Node* node);
void insertAfter(Node* element, Node* node);
void wrapNode(Node* newElement, Node* node);

// --- Rewrites (what the clean-up passes do to elements) ------------------------
// The element's tag becomes `tag` and its name a copy of the tag's name; the nodes
// below it forget their ancestor facts when the tag changes. Kind, flags and
// previousTag stay as they are.
void retag(Node* element, const TagDef* tag);
// An element with exactly one child is replaced by that child, which takes its place
// among its siblings; the element is freed. Returns the child, or null (and changes
// nothing) when the element has no child or more than one.
Node* liftOnlyChild(Document& doc, Node* element);
// The element's children move, in order, into its place among its siblings; the element
// is freed with its attributes. Returns the first moved child, or the element's former
// next sibling when it had no children (null when there is none).
Node* unwrapElement(Document& doc, Node* element);
// Moves all children of `from`, in order, to the end of the children of `to`; `from` is
// left childless. Nothing happens when the two are the same node.
void reparentChildren(Node* from, Node* to);
// A node whose own parent, prev and next links were set by hand becomes part of the
// tree: its siblings point to it, and its parent's firstChild or lastChild does when it
// has no previous or next sibling. The node forgets its ancestor facts.
void repairSiblingLinks(Node* node);

// --- Attribute lists -------------------------------------------------------
AttrValue* newAttribute();
AttrValue* newAttribute(Document& doc, const char* name, const char* value, int quote);
void appendAttribute(Node* node, AttrValue* attribute);
void prependAttribute(Node* node, AttrValue* attribute);
// Unlinks by identity; an attribute that is not in the list is left alone.
void removeAttribute(Node* node, AttrValue* attribute);
void removeAndFreeAttribute(Document& doc, Node* node, AttrValue* attribute);
AttrValue* cloneAttributes(Document& doc, const AttrValue* list);

// --- Finders over the root's children --------------------------------------
Node* findDoctype(Document& doc);
Node* findXmlDeclaration(Document& doc);
Node* findHtml(Document& doc);
Node* findHead(Document& doc);
Node* findTitle(Document& doc);
Node* findBody(Document& doc);
Node* findBlockAncestor(const Node* node);

// --- Predicates (a null node yields false) ---------------------------------
// The node has a tag and the tag's id is `id` (declared tags all have TagId::Unknown).
bool hasTagId(const Node* node, TagId id);
inline bool isText(const Node* node) { return node != nullptr && node->kind == NodeKind::Text; }
// A start tag or an empty-element tag: an element of the tree (end tags never are).
inline bool isElement(const Node* node) {
    return node != nullptr && (node->kind == NodeKind::StartTag || node->kind == NodeKind::EmptyElementTag);
}
bool hasModelBits(const Node* node, std::uint32_t mask);
bool hasModelBits(const Node* node, ContentModel mask);
bool isInline(const Node* node);
bool isEmptyElement(const Node* node);
bool isHeading(const Node* node);
int headingLevel(const Node* node);
bool needsEndTag(const Node* node);

// The node's text as a view into the scanner's buffer (empty without a scanner).
// `data` is never null and is followed by the buffer's bytes up to a NUL.
struct TextSpan {
    const char* data;
    std::uint32_t length;
    std::string_view view() const { return {data, length}; }
};
TextSpan nodeText(const Document& doc, const Node* node);

// --- Attribute lookup --------------------------------------------------------
// The first attribute whose name is exactly `name` (case matters); null when there is
// none or the element or name is null.
AttrValue* findAttributeByName(const Node* element, const char* name);

// --- Walks -------------------------------------------------------------------
// A walk covers `first`, its following siblings and everything below them, in document
// order, and ends when it climbs back to the parent of `first`. None recurses, so any
// depth of nesting can be walked; each costs time linear in the nodes it covers.

// The node after `node` in a walk that ends at `boundary` (the parent of the walk's
// first node): the node's first child when `descend` and it has one, else the next
// sibling of the node or of its nearest ancestor below `boundary` that has one; null when
// the walk is over.
inline Node* nextInDocumentOrder(Node* node, const Node* boundary, bool descend = true) {
    if (descend && node->firstChild != nullptr) return node->firstChild;
    while (node != nullptr && node != boundary) {
        if (node->next != nullptr) return node->next;
        node = node->parent;
    }
    return nullptr;
}
inline const Node* nextInDocumentOrder(const Node* node, const Node* boundary, bool descend = true) {
    return nextInDocumentOrder(const_cast<Node*>(node), boundary, descend);
}

// Visits every node before its children. `visit(node)` returns the node the walk stands
// on afterwards, and may edit the node and everything below it (not its siblings or
// ancestors):
// - `node` itself (changed or not): the walk goes on into the node's children as they
//   are now, then past the node;
// - another node that took the node's place (liftOnlyChild, unwrapElement): that node is
//   visited next, in the same way;
// - null: the node is gone and nothing took its place; the walk goes on at the node's
//   former next sibling (taken before the visit), or climbs from its former parent.
// `enter(node)` is called when the walk goes down into the children of a visited node,
// `leave(node)` when it climbs back out of them: state that follows the path (such as
// the number of preformatted ancestors) can be kept without looking up.
template <typename Visit, typename Enter, typename Leave>
void walkPreOrder(Node* first, Visit visit, Enter enter, Leave leave) {
    if (first == nullptr) return;
    const Node* boundary = first->parent;
    Node* node = first;
    while (node != nullptr) {
        Node* next = node->next;
        Node* parent = node->parent;
        Node* stands = visit(node);
        if (stands != nullptr && stands != node) {
            node = stands;
            continue;
        }
        if (stands != nullptr) {
            next = node->next;
            parent = node->parent;
            if (node->firstChild != nullptr) {
                enter(node);
                node = node->firstChild;
                continue;
            }
        }
        node = next;
        while (node == nullptr && parent != nullptr && parent != boundary) {
            leave(parent);
            node = parent->next;
            parent = parent->parent;
        }
    }
}

template <typename Visit>
void walkPreOrder(Node* first, Visit visit) {
    walkPreOrder(
        first, visit, [](Node*) {}, [](Node*) {});
}

// Visits every node after all of its children. `visit(node)` may unlink and free the
// node, or rework its children: the walk has already taken the node's next sibling and
// parent. `enter(node)` is called when the walk goes down into the children of a node,
// `leave(node)` when it comes back up to visit that node.
template <typename Visit, typename Enter, typename Leave>
void walkChildrenFirst(Node* first, Visit visit, Enter enter, Leave leave) {
    if (first == nullptr) return;
    const Node* boundary = first->parent;
    auto deepestFirstDescendant = [&](Node* node) {
        for (; node->firstChild != nullptr; node = node->firstChild) enter(node);
        return node;
    };
    Node* node = deepestFirstDescendant(first);
    for (;;) {
        Node* next = node->next;
        Node* parent = node->parent;
        visit(node);
        if (next != nullptr) {
            node = deepestFirstDescendant(next);
        } else if (parent == nullptr || parent == boundary) {
            return;
        } else {
            leave(parent);
            node = parent;
        }
    }
}

template <typename Visit>
void walkChildrenFirst(Node* first, Visit visit) {
    walkChildrenFirst(
        first, visit, [](Node*) {}, [](Node*) {});
}

}  // namespace vorl
