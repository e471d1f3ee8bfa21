// The document tree: nodes, attributes, constructors and destructors, tree and
// attribute-list edits, finders and predicates.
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
bool isText(const Node* node);
bool isElement(const Node* node);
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

}  // namespace vorl
