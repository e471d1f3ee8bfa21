// The inline stack: the open inline elements (b, i, font, a, span ...), remembered so
// that copies of them can be re-opened inside the next block, so that an end tag can
// close the right element, and so that a misnested pair can be repaired. Tables and
// object-like elements raise `inlineStackBase` to start a fresh context.
//
// The stack lives in the Scanner (inlineStack, inlineStackCapacity, inlineStackSize,
// inlineStackBase, insertCursor, pendingInline) for one parse.
#pragma once

#include <cstdint>

#include "lib/scan/scanner.h"

namespace vorl {

struct Document;
struct Node;
struct TagDef;
struct AttrValue;
enum class TagId : std::int32_t;

struct InlineStackEntry {
    const TagDef* tag = nullptr;      // not owned
    char* elementName = nullptr;      // owned copy of the element's name
    AttrValue* attributes = nullptr;  // owned deep copy of the element's attributes
    // For an entry that can stand on the stack more than once (font): its group of entries
    // with the same name and attributes (owned by the stack's index); null otherwise.
    void* sameEntries = nullptr;
};

// At most this many entries above the base have the same element name and the same
// attributes: a further one pushes out the oldest of them, so that an element left open
// again and again is not re-opened ever more often inside every later block.
inline constexpr std::uint32_t kMaxIdenticalInlines = 3;

// Remembers an open inline element. Implicit elements, untagged, non-inline and
// object-like ones are never pushed; an element whose tag is already on the stack is
// pushed again only when it is font, and then at most kMaxIdenticalInlines times alike.
void rememberInline(Document& doc, const Node* element);
// Removes the top entry, freeing its copies; nothing on an empty stack.
void dropTopInline(Document& doc);
// Pops entries until the popped one has that tag or the stack is empty.
void dropInlinesThrough(Document& doc, TagId id);
// Pops for an end tag: an anchor end tag closes every inline element opened after the
// anchor; any other inline end tag (or none) removes the top entry, whatever its tag.
void closeInlineForEndTag(Document& doc, const Node* node);
// True when some entry has the node's tag.
bool isOnInlineStack(const Document& doc, const Node* node);
// True when the top entry has the node's tag; when an element is given it must also be
// inline and not object-like.
bool isTopOfInlineStack(const Document& doc, const Node* element, const Node* node);
// Arms the re-opening of every entry from the base up, followed by the token (may be
// null); returns the number of entries to re-open.
std::uint32_t reopenInlines(Document& doc, Node* token);
// Arms the re-opening from the topmost entry of the element's tag; false when no entry
// above the base has it.
bool reopenInlinesFrom(Document& doc, Node* token, const Node* element);
// Disarms any pending re-opening.
void cancelReopen(Document& doc);
// The token getToken returns while a re-opening is armed: the next implicit copy, or
// the waiting token once the copies are delivered.
Node* nextReopenedToken(Document& doc);
// Repairs an end tag (node) met inside another open inline element (element) by swapping
// their entries; false when it cannot.
bool swapMisnestedInlines(Document& doc, const Node* element, const Node* node);
// Pops entries (as for an end tag without a node) until the stack is down to its base.
void popInlinesToBase(Document& doc);
// Frees every entry and the array; the scanner's release calls it.
void releaseInlineStack(Scanner& scanner);

}  // namespace vorl
