// The document tree: node and attribute records, their constructors and destructors,
// cloning, the primitive tree and attribute-list edits, finders and predicates.
#include "lib/scan/node.h"

#include <cstring>
#include <mutex>
#include <new>

#include "lib/dict/attributes.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/scan/record_pool.h"
#include "lib/scan/scanner.h"

namespace vorl {

namespace {

// Every node and attribute of every document comes from a pair of pools: the shared pair,
// or the pair of a ThreadRecordPools on the calling thread.
struct RecordPools {
    RecordPool nodes{sizeof(Node)};
    RecordPool attributes{sizeof(AttrValue)};
    RecordPools* nextSpare = nullptr;
};
constinit RecordPools sharedPools;
thread_local RecordPools* threadPools = nullptr;
// Pairs that served a thread which is done with them, for the next one.
std::mutex sparePoolsLock;
RecordPools* sparePools = nullptr;

// Taking and giving both ask for the pair in force at that moment. A record therefore goes back to
// the pair that is current when it is freed, whichever pair it came from.
inline RecordPools& pools() {
    RecordPools* own = threadPools;
    return own != nullptr ? *own : sharedPools;
}

Node* allocateNode(const Scanner* scanner, NodeKind kind) {
    // The record is raw pool storage, so the object is built in place, and the braces initialise
    // its members even where the storage was used before.
    Node* node = new (pools().nodes.take()) Node{};
    node->kind = kind;
    if (scanner != nullptr) {
        // A scanner outside any document stands where a new one does.
        const SourcePosition at =
            scanner->document != nullptr ? scanner->document->scanPosition : SourcePosition{};
        node->line = at.line;
        node->column = at.column;
    } else {
        node->line = 0;
        node->column = 0;
    }
    return node;
}

void releaseNodeRecord(Node* node) {
    node->~Node();
    pools().nodes.give(node);
}

void setSpan(Node* node, std::uint32_t start, std::uint32_t end) {
    node->textStart = start;
    node->textEnd = end;
}

// The last node of the sibling chain that starts at `node`. Walking the chain instead of
// trusting a parent's lastChild keeps freeing safe on a tree whose links went wrong.
Node* chainTail(Node* node) {
    while (node->next != nullptr) node = node->next;
    return node;
}

// Moves a detached subtree chain into the work list just after `at`.
void spliceAfter(Node* at, Node* chain) {
    // The tail is found before anything is relinked. Parent and previous links are not corrected,
    // because freeNode moves along `next` and uses `parent` for its own purpose.
    Node* tail = chainTail(chain);
    tail->next = at->next;
    at->next = chain;
}

// A null parent gives null, which lets the finders nest their calls: without an html element
// findHtml returns null, and findHead and findTitle then do the same.
Node* firstChildWithTag(const Node* parent, TagId id) {
    if (parent == nullptr) return nullptr;
    for (Node* child = parent->firstChild; child != nullptr; child = child->next) {
        if (hasTagId(child, id)) return child;
    }
    return nullptr;
}

Node* firstTopLevelOfKind(Document& doc, NodeKind kind) {
    for (Node* child = doc.root.firstChild; child != nullptr; child = child->next) {
        if (child->kind == kind) return child;
    }
    return nullptr;
}

}  // namespace

// --- Constructors ----------------------------------------------------------

Node* newNode(Scanner* scanner) { return allocateNode(scanner, NodeKind::Text); }

Node* newTextNode(Scanner& scanner) {
    Node* node = allocateNode(&scanner, NodeKind::Text);
    setSpan(node, scanner.textStart, scanner.textEnd);
    return node;
}

// The start offset is taken before the append, so the span covers just the new character. Nodes
// hold offsets and not pointers, which keeps them valid even if the buffer's storage moves.
Node* newLineBreakNode(Scanner& scanner) {
    Node* node = allocateNode(&scanner, NodeKind::Text);
    const std::uint32_t start = scanner.textLength;
    addCharToText(scanner, '\n');
    setSpan(node, start, scanner.textLength);
    return node;
}

Node* newTextNodeFromString(Scanner& scanner, const char* text) {
    Node* node = allocateNode(&scanner, NodeKind::Text);
    const std::uint32_t start = scanner.textLength;
    addStringToText(scanner, text);
    setSpan(node, start, scanner.textLength);
    return node;
}

Node* newTokenNode(Document& doc, NodeKind kind) {
    Node* node = allocateNode(doc.scanner, kind);
    if (doc.scanner != nullptr) setSpan(node, doc.scanner->textStart, doc.scanner->textEnd);
    return node;
}

Node* newTagNode(Document& doc, NodeKind kind) {
    Scanner* scanner = doc.scanner;
    Node* node = allocateNode(scanner, kind);
    std::size_t nameLength = 0;
    if (scanner != nullptr) {
        // The name is copied into `elementName`, so the text span is left empty at the token's
        // start and does not cover the name.
        setSpan(node, scanner->textStart, scanner->textStart);
        if (scanner->text != nullptr && scanner->textEnd > scanner->textStart) {
            // A copy of the token text up to its end (or a NUL in it); its length saves
            // the dictionary from measuring the name again.
            const char* text = scanner->text + scanner->textStart;
            const std::size_t span = scanner->textEnd - scanner->textStart;
            while (nameLength < span && text[nameLength] != '\0') ++nameLength;
            char* name = static_cast<char*>(allocate(nameLength + 1));
            std::memcpy(name, text, nameLength);
            name[nameLength] = '\0';
            node->elementName = name;
        }
    }
    if (kind == NodeKind::StartTag || kind == NodeKind::EndTag || kind == NodeKind::EmptyElementTag) {
        assignTag(doc, node, nameLength);
    }
    return node;
}

Node* inferElement(Document& doc, TagId tagId) {
    Node* node = newTokenNode(doc, NodeKind::StartTag);
    // Marks an element the markup did not contain; addGeneratorMeta clears the flag again for the
    // one it adds. An id that tagById does not know leaves both tag and name null.
    node->implicit = true;
    node->tag = tagById(tagId);
    if (node->tag != nullptr) node->elementName = duplicateString(node->tag->name);
    return node;
}

Node* inferElement(Document& doc, int tagId) { return inferElement(doc, static_cast<TagId>(tagId)); }

Node* cloneNode(Document& doc, const Node* source) {
    // Without a source the copy is a plain empty text node: a zeroed kind would make it a
    // root, which freeNode never releases.
    Node* node = allocateNode(doc.scanner, source != nullptr ? source->kind : NodeKind::Text);
    if (doc.scanner != nullptr) setSpan(node, doc.scanner->textLength, doc.scanner->textLength);
    if (source == nullptr) return node;
    // The parent is noted but its child list is not changed, so the copy stands in no list until a
    // caller inserts it. Children are not copied.
    node->parent = source->parent;
    node->closed = source->closed;
    node->implicit = source->implicit;
    node->tag = source->tag;
    node->elementName = duplicateString(source->elementName);
    node->attributes = cloneAttributes(doc, source->attributes);
    return node;
}

// --- Destruction -----------------------------------------------------------

// Freeing walks the nodes in document order without recursion: it goes down into a
// node's children first and on to the node's following sibling when their chain ends.
// That sibling is where the walk resumes; the resume point that was in force before is
// kept in the sibling's `parent` link, which freeing has no use for, so depth costs no
// stack at all. Server blocks held by attributes are spliced in right after their node.
void freeNode(Document& doc, Node* node) {
    // The walk follows `next` from the first node too, so a node still linked to its siblings
    // takes the ones after it along. To free a single subtree, detach it first, as discardNode
    // does.
    Node* resume = nullptr;
    for (;;) {
        // Take A with child X and following sibling B. At A, `resume` becomes B and the walk goes
        // to X. After X the chain ends, so B is picked up and its borrowed `parent` gives back the
        // outer resume point, here null. After B both are null and the loop ends.
        if (node == nullptr) {
            if (resume == nullptr) return;
            node = resume;
            resume = node->parent;
        }
        for (AttrValue* attribute = node->attributes; attribute != nullptr; attribute = attribute->next) {
            // The blocks join the walk so that freeAttribute does not have to call freeNode on
            // them from inside it. Splicing `phpNode` first puts the `aspNode` chain ahead of it.
            // Clearing the pointers prevents a second freeing.
            if (attribute->phpNode != nullptr) spliceAfter(node, attribute->phpNode);
            if (attribute->aspNode != nullptr) spliceAfter(node, attribute->aspNode);
            attribute->aspNode = nullptr;
            attribute->phpNode = nullptr;
        }
        Node* following = node->next;
        if (Node* child = node->firstChild) {
            if (following != nullptr) {
                following->parent = resume;
                resume = following;
            }
            following = child;
        }
        node->firstChild = nullptr;
        node->lastChild = nullptr;

        freeAttributes(doc, node);
        if (node->kind == NodeKind::Root) {
            // The root lives inside the Document; it only loses its links.
            node->next = nullptr;
        } else {
            release(node->elementName);
            releaseNodeRecord(node);
        }
        node = following;
    }
}

Node* discardNode(Document& doc, Node* node) {
    if (node == nullptr) return nullptr;
    // Saved first because removeNode clears the links, which in turn keeps freeNode from running
    // on into the siblings. Returning the sibling lets a caller discard nodes while it loops.
    Node* following = node->next;
    removeNode(node);
    freeNode(doc, node);
    return following;
}

void freeAttributes(Document& doc, Node* node) {
    if (node == nullptr) return;
    while (AttrValue* attribute = node->attributes) {
        // The anchor list points at this element; any element with an id registers one, so
        // every element's anchor is withdrawn before the element goes.
        if (attribute->name != nullptr && attribute->def != nullptr && isIdOrNameAttribute(attribute->def)) {
            removeAnchor(doc, node);
        }
        node->attributes = attribute->next;
        attribute->next = nullptr;
        freeAttribute(doc, attribute);
    }
}

void freeAttribute(Document& doc, AttrValue* attribute) {
    if (attribute == nullptr) return;
    freeNode(doc, attribute->aspNode);
    freeNode(doc, attribute->phpNode);
    release(attribute->name);
    release(attribute->value);
    attribute->~AttrValue();
    pools().attributes.give(attribute);
}

// --- Tree edits ------------------------------------------------------------

namespace {

// Only nodes that know their facts are entered: a node that knows none has no child that
// knows any, so the walk costs what earlier questions about the subtree cost.
void forgetFactsOfDescendants(const Node* top) {
    // At the end of a child list the walk climbs by `parent` until a node has a next sibling. It
    // stops on reaching `top`, whose own flag and siblings are not touched.
    const Node* node = top->firstChild;
    while (node != nullptr) {
        if (node->ancestorsKnown) {
            node->ancestorsKnown = false;
            if (node->firstChild != nullptr) {
                node = node->firstChild;
                continue;
            }
        }
        while (node != nullptr && node != top && node->next == nullptr) node = node->parent;
        if (node == nullptr || node == top) return;
        node = node->next;
    }
}

}  // namespace

void forgetAncestorFacts(const Node* node) {
    // The tree edits call this when a node changes its place, because its ancestors and those of
    // its whole subtree change with it. A flag that is already clear ends the work at once.
    if (node == nullptr || !node->ancestorsKnown) return;
    node->ancestorsKnown = false;
    forgetFactsOfDescendants(node);
}

void forgetAncestorFactsBelow(const Node* node) {
    // For a change to the node itself: its own ancestors are the same as before, but it is an
    // ancestor to everything below it.
    if (node == nullptr || !node->ancestorsKnown) return;
    forgetFactsOfDescendants(node);
}

void removeNode(Node* node) {
    if (node == nullptr) return;
    if (node->parent != nullptr) forgetAncestorFacts(node);
    // Neighbours and parent are corrected from the node's own links, so these are cleared last.
    // The subtree stays attached to the node, and a second call finds null links and changes
    // nothing.
    if (node->prev != nullptr) node->prev->next = node->next;
    if (node->next != nullptr) node->next->prev = node->prev;
    if (Node* parent = node->parent) {
        if (parent->firstChild == node) parent->firstChild = node->next;
        if (parent->lastChild == node) parent->lastChild = node->prev;
    }
    node->parent = nullptr;
    node->prev = nullptr;
    node->next = nullptr;
}

// This and the other insert functions overwrite the node's links without correcting its old
// neighbours, so a node that still stands in a tree has to go through removeNode first.
void insertFirstChild(Node* parent, Node* node) {
    if (parent == nullptr || node == nullptr) return;
    forgetAncestorFacts(node);
    node->parent = parent;
    node->prev = nullptr;
    node->next = parent->firstChild;
    if (parent->firstChild != nullptr)
        parent->firstChild->prev = node;
    else
        parent->lastChild = node;
    parent->firstChild = node;
}

void appendChild(Node* parent, Node* node) {
    if (parent == nullptr || node == nullptr) return;
    forgetAncestorFacts(node);
    node->parent = parent;
    node->prev = parent->lastChild;
    if (parent->lastChild != nullptr)
        parent->lastChild->next = node;
    else
        parent->firstChild = node;
    parent->lastChild = node;
}

void insertBefore(Node* element, Node* node) {
    if (element == nullptr || node == nullptr) return;
    forgetAncestorFacts(node);
    Node* parent = element->parent;
    node->parent = parent;
    node->next = element;
    node->prev = element->prev;
    element->prev = node;
    if (node->prev != nullptr) node->prev->next = node;
    // The parent's `lastChild` needs no update, because `element` still stands after the new node.
    // Without a parent just the sibling links change.
    if (parent != nullptr && parent->firstChild == element) parent->firstChild = node;
}

void insertAfter(Node* element, Node* node) {
    if (element == nullptr || node == nullptr) return;
    forgetAncestorFacts(node);
    Node* parent = element->parent;
    node->parent = parent;
    node->prev = element;
    node->next = element->next;
    if (element->next != nullptr)
        element->next->prev = node;
    else if (parent != nullptr)
        parent->lastChild = node;
    element->next = node;
}

// The new element takes over the node's place among its siblings, and the node becomes its sole
// child with its own subtree unchanged. The new element must not stand in a tree already, since
// its old neighbours are not corrected.
void wrapNode(Node* newElement, Node* node) {
    if (newElement == nullptr || node == nullptr) return;
    // Both get new parents; any children the new element had are cut loose.
    forgetAncestorFacts(newElement);
    forgetAncestorFacts(node);
    Node* parent = node->parent;
    newElement->parent = parent;
    newElement->prev = node->prev;
    newElement->next = node->next;
    if (node->prev != nullptr) node->prev->next = newElement;
    if (node->next != nullptr) node->next->prev = newElement;
    if (parent != nullptr) {
        if (parent->firstChild == node) parent->firstChild = newElement;
        if (parent->lastChild == node) parent->lastChild = newElement;
    }
    node->parent = newElement;
    node->prev = nullptr;
    node->next = nullptr;
    newElement->firstChild = node;
    newElement->lastChild = node;
}

// --- Rewrites --------------------------------------------------------------

void retag(Node* element, const TagDef* tag) {
    if (element == nullptr || tag == nullptr) return;
    // A new tag changes what the descendants know about their ancestors, while the element's own
    // place stays the same. Setting the tag it already has costs no walk.
    if (element->tag != tag) forgetAncestorFactsBelow(element);
    element->tag = tag;
    replaceString(element->elementName, tag->name);
}

Node* liftOnlyChild(Document& doc, Node* element) {
    if (element == nullptr) return nullptr;
    Node* child = element->firstChild;
    // Covers an empty element as well as one with several children; both give null and leave the
    // tree alone.
    if (child == nullptr || child != element->lastChild) return nullptr;
    removeNode(child);
    insertBefore(element, child);
    removeNode(element);
    freeNode(doc, element);
    return child;
}

Node* unwrapElement(Document& doc, Node* element) {
    if (element == nullptr) return nullptr;
    Node* first = element->firstChild;
    Node* following = element->next;
    // Each child goes directly in front of the element, so children 1, 2, 3 arrive in that order.
    // The element is empty by the time it is freed, so it takes none of them along.
    while (Node* child = element->firstChild) {
        removeNode(child);
        insertBefore(element, child);
    }
    removeNode(element);
    freeNode(doc, element);
    return first != nullptr ? first : following;
}

void reparentChildren(Node* from, Node* to) {
    // With `from` equal to `to` the loop would not end, as each child taken from the front would
    // come back at the end of the same list.
    if (from == nullptr || to == nullptr || from == to) return;
    while (Node* child = from->firstChild) {
        removeNode(child);
        appendChild(to, child);
    }
}

void repairSiblingLinks(Node* node) {
    if (node == nullptr) return;
    // The node's own three links are taken as right and the neighbours are made to agree with
    // them. Without a previous sibling the node becomes the parent's first child, without a next
    // one its last.
    forgetAncestorFacts(node);
    Node* parent = node->parent;
    if (node->prev != nullptr)
        node->prev->next = node;
    else if (parent != nullptr)
        parent->firstChild = node;
    if (node->next != nullptr)
        node->next->prev = node;
    else if (parent != nullptr)
        parent->lastChild = node;
}

// --- Attribute lists -------------------------------------------------------

AttrValue* newAttribute() { return new (pools().attributes.take()) AttrValue{}; }

AttrValue* newAttribute(Document& doc, const char* name, const char* value, int quote) {
    AttrValue* attribute = newAttribute();
    attribute->name = duplicateString(name);
    attribute->value = duplicateString(value);
    attribute->quote = quote;
    attribute->def = attrDefFor(doc, attribute);
    return attribute;
}

void appendAttribute(Node* node, AttrValue* attribute) {
    if (node == nullptr || attribute == nullptr) return;
    // The attribute's `next` is kept, so a whole chain can be appended at once. prependAttribute
    // overwrites that link and takes a single attribute.
    AttrValue** slot = &node->attributes;
    while (*slot != nullptr) slot = &(*slot)->next;
    *slot = attribute;
}

void prependAttribute(Node* node, AttrValue* attribute) {
    if (node == nullptr || attribute == nullptr) return;
    attribute->next = node->attributes;
    node->attributes = attribute;
}

void removeAttribute(Node* node, AttrValue* attribute) {
    if (node == nullptr || attribute == nullptr) return;
    // Matches by address and not by name, and does nothing when the attribute is not in the list.
    for (AttrValue** slot = &node->attributes; *slot != nullptr; slot = &(*slot)->next) {
        if (*slot == attribute) {
            *slot = attribute->next;
            attribute->next = nullptr;
            return;
        }
    }
}

void removeAndFreeAttribute(Document& doc, Node* node, AttrValue* attribute) {
    removeAttribute(node, attribute);
    freeAttribute(doc, attribute);
}

namespace {

// A server block in attribute position is its text: the copy keeps the original's span
// (the buffer is shared and outlives both), where a copied element would start empty.
Node* cloneServerBlock(Document& doc, const Node* source) {
    if (source == nullptr) return nullptr;
    Node* copy = cloneNode(doc, source);
    setSpan(copy, source->textStart, source->textEnd);
    return copy;
}

}  // namespace

AttrValue* cloneAttributes(Document& doc, const AttrValue* list) {
    AttrValue* head = nullptr;
    AttrValue** slot = &head;
    for (const AttrValue* source = list; source != nullptr; source = source->next) {
        AttrValue* copy = newAttribute();
        copy->name = duplicateString(source->name);
        copy->value = duplicateString(source->value);
        copy->quote = source->quote;
        copy->def = attrDefFor(doc, copy);
        // Server blocks are copied as nodes of their own, because freeing an attribute frees its
        // blocks and two lists must not share them.
        copy->aspNode = cloneServerBlock(doc, source->aspNode);
        copy->phpNode = cloneServerBlock(doc, source->phpNode);
        *slot = copy;
        slot = &copy->next;
    }
    return head;
}

// --- Finders ---------------------------------------------------------------

Node* findDoctype(Document& doc) { return firstTopLevelOfKind(doc, NodeKind::Doctype); }

Node* findXmlDeclaration(Document& doc) { return firstTopLevelOfKind(doc, NodeKind::XmlDeclaration); }

Node* findHtml(Document& doc) { return firstChildWithTag(&doc.root, TagId::Html); }

Node* findHead(Document& doc) { return firstChildWithTag(findHtml(doc), TagId::Head); }

Node* findTitle(Document& doc) { return firstChildWithTag(findHead(doc), TagId::Title); }

Node* findBody(Document& doc) {
    Node* html = findHtml(doc);
    if (html == nullptr) return nullptr;
    for (Node* child = html->firstChild; child != nullptr; child = child->next) {
        if (hasTagId(child, TagId::Body)) return child;
        if (hasTagId(child, TagId::Frameset)) {
            // A frameset document keeps its body inside the noframes alternative.
            return firstChildWithTag(firstChildWithTag(child, TagId::Noframes), TagId::Body);
        }
    }
    return nullptr;
}

Node* findBlockAncestor(const Node* node) {
    if (node == nullptr) return nullptr;
    for (Node* ancestor = node->parent; ancestor != nullptr && ancestor->tag != nullptr;
         ancestor = ancestor->parent) {
        if (!hasAny(ancestor->tag->model, ContentModel::Inline)) return ancestor;
    }
    return nullptr;
}

// --- Predicates ------------------------------------------------------------

bool hasTagId(const Node* node, TagId id) {
    return node != nullptr && node->tag != nullptr && node->tag->id == id;
}

bool hasModelBits(const Node* node, std::uint32_t mask) {
    return node != nullptr && node->tag != nullptr && (modelBits(node->tag->model) & mask) != 0;
}

bool hasModelBits(const Node* node, ContentModel mask) { return hasModelBits(node, modelBits(mask)); }

bool isInline(const Node* node) { return hasModelBits(node, ContentModel::Inline); }

bool isEmptyElement(const Node* node) { return hasModelBits(node, ContentModel::Empty); }

int headingLevel(const Node* node) {
    if (node == nullptr || node->tag == nullptr) return 0;
    const auto id = static_cast<std::int32_t>(node->tag->id);
    const auto h1 = static_cast<std::int32_t>(TagId::H1);
    // Relies on the ids of H1 to H6 being consecutive: H3 lies two above H1, so the result is 2 +
    // 1 = 3.
    return id >= h1 && id <= static_cast<std::int32_t>(TagId::H6) ? id - h1 + 1 : 0;
}

bool isHeading(const Node* node) { return headingLevel(node) != 0; }

bool needsEndTag(const Node* node) {
    // An element without a dictionary entry is taken to need its end tag. Nodes of another kind,
    // such as EmptyElementTag, give false.
    return node != nullptr && node->kind == NodeKind::StartTag &&
           (node->tag == nullptr || !hasAny(node->tag->model, ContentModel::Empty));
}

TextSpan nodeText(const Document& doc, const Node* node) {
    const Scanner* scanner = doc.scanner;
    // A missing buffer, an empty or reversed span and a span past the buffer's end all give an
    // empty string and not null. Otherwise the result points into the scanner's buffer, so its
    // length marks the end and not a NUL.
    if (node == nullptr || scanner == nullptr || scanner->text == nullptr ||
        node->textEnd <= node->textStart || node->textEnd > scanner->textLength) {
        return {"", 0};
    }
    return {scanner->text + node->textStart, node->textEnd - node->textStart};
}

// --- Attribute lookup ------------------------------------------------------

AttrValue* findAttributeByName(const Node* element, const char* name) {
    if (element == nullptr || name == nullptr) return nullptr;
    // The comparison respects case, so PUBLIC and public are different names. Among duplicates the
    // first in the list wins.
    for (AttrValue* a = element->attributes; a; a = a->next)
        if (a->name != nullptr && std::strcmp(a->name, name) == 0) return a;
    return nullptr;
}

ThreadRecordPools::ThreadRecordPools() : previous_(threadPools) {
    RecordPools* own = nullptr;
    {
        // The lock covers taking a pair off the shared list and nothing more; `threadPools`
        // belongs to the calling thread and needs none.
        const std::lock_guard<std::mutex> hold(sparePoolsLock);
        if (sparePools != nullptr) {
            own = sparePools;
            sparePools = own->nextSpare;
        }
    }
    if (own == nullptr) own = new RecordPools;
    own->nextSpare = nullptr;
    threadPools = own;
}

ThreadRecordPools::~ThreadRecordPools() {
    // The pair in force is taken to be this object's own, so nested scopes must end in reverse
    // order, on the thread that opened them.
    RecordPools* own = threadPools;
    threadPools = static_cast<RecordPools*>(previous_);
    const std::lock_guard<std::mutex> hold(sparePoolsLock);
    // The pair is kept for reuse and not deleted, so the pools are not destroyed with the scope.
    own->nextSpare = sparePools;
    sparePools = own;
}

}  // namespace vorl
