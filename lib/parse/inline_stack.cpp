#include "lib/parse/inline_stack.h"

#include <unordered_map>

#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/io/input_stream.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"

namespace vorl {

// How many entries carry a tag, and where the entry stands when there is exactly one.
// Only font is ever pushed twice, so every other tag has at most one entry and its
// position answers the searches directly; the stack never has to be walked per token,
// however deep it grows.
struct InlineTagSlot {
    std::uint32_t count = 0;
    std::uint32_t position = 0;  // meaningful while count is 1
};

struct InlineTagIndex {
    InlineTagSlot builtin[kBuiltinTagCount + 1];
    std::unordered_map<const TagDef*, InlineTagSlot> other;  // declared tags, the XML entry
};

namespace {

bool isBuiltinRow(const TagDef* tag) {
    const int id = static_cast<int>(tag->id);
    return id >= 1 && id <= kBuiltinTagCount && tagById(id) == tag;
}

InlineTagIndex& indexOf(Scanner& scanner) {
    if (scanner.inlineTagIndex == nullptr) scanner.inlineTagIndex = new InlineTagIndex{};
    return *scanner.inlineTagIndex;
}

InlineTagSlot& slotFor(Scanner& scanner, const TagDef* tag) {
    InlineTagIndex& index = indexOf(scanner);
    if (isBuiltinRow(tag)) return index.builtin[static_cast<int>(tag->id)];
    return index.other[tag];
}

InlineTagSlot findSlot(const Scanner& scanner, const TagDef* tag) {
    const InlineTagIndex* index = scanner.inlineTagIndex;
    if (index == nullptr || tag == nullptr) return {};
    if (isBuiltinRow(tag)) return index->builtin[static_cast<int>(tag->id)];
    auto found = index->other.find(tag);
    return found == index->other.end() ? InlineTagSlot{} : found->second;
}

// The topmost entry with that tag in [low, high), or -1. A tag with several entries
// (font) is looked for entry by entry; every other tag stands at most once on the
// stack, so such a walk passes only a handful of other entries before it meets one.
std::int64_t topmostEntry(const Scanner& scanner, const TagDef* tag, std::uint32_t low, std::uint32_t high) {
    const InlineTagSlot slot = findSlot(scanner, tag);
    if (slot.count == 0 || low >= high) return -1;
    if (slot.count == 1)
        return slot.position >= low && slot.position < high ? std::int64_t{slot.position} : -1;
    for (std::uint32_t i = high; i > low; --i) {
        if (scanner.inlineStack[i - 1].tag == tag) return i - 1;
    }
    return -1;
}

// After a removal leaves one entry of the tag, find where it stands.
void locateSingle(Scanner& scanner, const TagDef* tag, InlineTagSlot& slot) {
    for (std::uint32_t i = scanner.inlineStackSize; i > 0; --i) {
        if (scanner.inlineStack[i - 1].tag == tag) {
            slot.position = i - 1;
            return;
        }
    }
}

std::uint32_t entriesAboveBase(const Scanner& scanner) {
    return scanner.inlineStackSize > scanner.inlineStackBase
               ? scanner.inlineStackSize - scanner.inlineStackBase
               : 0;
}

bool isFont(const TagDef* tag) { return tag != nullptr && tag->id == TagId::Font; }

void freeEntry(Document& doc, InlineStackEntry& entry) {
    release(entry.elementName);
    entry.elementName = nullptr;
    while (AttrValue* attribute = entry.attributes) {
        entry.attributes = attribute->next;
        attribute->next = nullptr;
        freeAttribute(doc, attribute);
    }
    entry.tag = nullptr;
}

}  // namespace

void rememberInline(Document& doc, const Node* element) {
    Scanner* scanner = doc.scanner;
    if (scanner == nullptr || element == nullptr || element->implicit || element->tag == nullptr) return;
    if (!hasModel(element->tag, ContentModel::Inline) || hasModel(element->tag, ContentModel::ObjectLike))
        return;
    if (!isFont(element->tag) && isOnInlineStack(doc, element)) return;

    if (scanner->inlineStackSize == scanner->inlineStackCapacity) {
        std::uint32_t capacity = scanner->inlineStackCapacity == 0 ? 6 : scanner->inlineStackCapacity;
        capacity *= 2;
        scanner->inlineStack = static_cast<InlineStackEntry*>(
            reallocate(scanner->inlineStack, sizeof(InlineStackEntry) * capacity));
        clearMemory(scanner->inlineStack + scanner->inlineStackCapacity,
                    sizeof(InlineStackEntry) * (capacity - scanner->inlineStackCapacity));
        scanner->inlineStackCapacity = capacity;
    }
    const std::uint32_t position = scanner->inlineStackSize++;
    InlineStackEntry& entry = scanner->inlineStack[position];
    entry.tag = element->tag;
    entry.elementName = duplicateString(element->elementName);
    entry.attributes = cloneAttributes(doc, element->attributes);

    InlineTagSlot& slot = slotFor(*scanner, element->tag);
    ++slot.count;
    slot.position = position;
}

void dropTopInline(Document& doc) {
    Scanner* scanner = doc.scanner;
    if (scanner == nullptr || scanner->inlineStackSize == 0) return;
    InlineStackEntry& entry = scanner->inlineStack[--scanner->inlineStackSize];
    const TagDef* tag = entry.tag;
    if (tag != nullptr) {
        InlineTagSlot& slot = slotFor(*scanner, tag);
        if (slot.count > 0) --slot.count;
        if (slot.count == 1) locateSingle(*scanner, tag, slot);
    }
    freeEntry(doc, entry);
    // A cursor past the top would re-open freed entries, and a base above the size
    // would wall off entries pushed later in this context.
    if (scanner->insertCursor != kNoInsertCursor &&
        static_cast<std::uint32_t>(scanner->insertCursor) >= scanner->inlineStackSize) {
        scanner->insertCursor = kNoInsertCursor;
    }
    if (scanner->inlineStackBase > scanner->inlineStackSize)
        scanner->inlineStackBase = scanner->inlineStackSize;
}

void dropInlinesThrough(Document& doc, TagId id) {
    Scanner* scanner = doc.scanner;
    while (scanner != nullptr && scanner->inlineStackSize > 0) {
        const TagDef* tag = scanner->inlineStack[scanner->inlineStackSize - 1].tag;
        const bool found = tag != nullptr && tag->id == id;
        dropTopInline(doc);
        if (found) return;
    }
}

void closeInlineForEndTag(Document& doc, const Node* node) {
    if (node != nullptr) {
        if (node->tag == nullptr || !hasModel(node->tag, ContentModel::Inline) ||
            hasModel(node->tag, ContentModel::ObjectLike)) {
            return;
        }
        // An anchor end tag closes every inline element opened after the anchor.
        if (node->tag->id == TagId::A) {
            dropInlinesThrough(doc, TagId::A);
            return;
        }
    }
    dropTopInline(doc);
}

bool isOnInlineStack(const Document& doc, const Node* node) {
    if (doc.scanner == nullptr || node == nullptr || node->tag == nullptr) return false;
    return findSlot(*doc.scanner, node->tag).count > 0;
}

bool isTopOfInlineStack(const Document& doc, const Node* element, const Node* node) {
    const Scanner* scanner = doc.scanner;
    if (element != nullptr &&
        (!hasModel(element->tag, ContentModel::Inline) || hasModel(element->tag, ContentModel::ObjectLike))) {
        return false;
    }
    if (scanner == nullptr || node == nullptr || scanner->inlineStackSize == 0) return false;
    return scanner->inlineStack[scanner->inlineStackSize - 1].tag == node->tag;
}

std::uint32_t reopenInlines(Document& doc, Node* token) {
    Scanner* scanner = doc.scanner;
    if (scanner == nullptr) return 0;
    const std::uint32_t count = entriesAboveBase(*scanner);
    if (count > 0) {
        scanner->insertCursor = static_cast<std::int32_t>(scanner->inlineStackBase);
        scanner->pendingInline = token;
    }
    return count;
}

bool reopenInlinesFrom(Document& doc, Node* token, const Node* element) {
    Scanner* scanner = doc.scanner;
    if (scanner == nullptr || element == nullptr || element->tag == nullptr) return false;
    const std::int64_t position =
        topmostEntry(*scanner, element->tag, scanner->inlineStackBase, scanner->inlineStackSize);
    if (position < 0) return false;
    scanner->insertCursor = static_cast<std::int32_t>(position);
    scanner->pendingInline = token;
    return true;
}

void cancelReopen(Document& doc) {
    if (doc.scanner == nullptr) return;
    doc.scanner->insertCursor = kNoInsertCursor;
    doc.scanner->pendingInline = nullptr;
}

Node* nextReopenedToken(Document& doc) {
    Scanner* scanner = doc.scanner;
    if (scanner == nullptr) return nullptr;
    if (scanner->insertCursor == kNoInsertCursor ||
        static_cast<std::uint32_t>(scanner->insertCursor) >= scanner->inlineStackSize) {
        scanner->insertCursor = kNoInsertCursor;
        Node* token = scanner->pendingInline;
        scanner->pendingInline = nullptr;
        return token;
    }
    // Without a waiting token the copies report where the input now stands, not where
    // the last token began.
    if (scanner->pendingInline == nullptr && doc.parseInput != nullptr) {
        scanner->line = doc.parseInput->line;
        scanner->column = doc.parseInput->column;
    }
    const std::uint32_t position = static_cast<std::uint32_t>(scanner->insertCursor);
    const InlineStackEntry& entry = scanner->inlineStack[position];
    Node* node = newNode(scanner);
    node->kind = NodeKind::StartTag;
    node->implicit = true;
    node->textStart = scanner->textStart;
    node->textEnd = scanner->textEnd;
    node->elementName = duplicateString(entry.elementName);
    node->tag = entry.tag;
    node->attributes = cloneAttributes(doc, entry.attributes);

    scanner->insertCursor =
        position + 1 < scanner->inlineStackSize ? static_cast<std::int32_t>(position + 1) : kNoInsertCursor;
    return node;
}

bool swapMisnestedInlines(Document& doc, const Node* element, const Node* node) {
    Scanner* scanner = doc.scanner;
    if (scanner == nullptr || element == nullptr || node == nullptr || element->tag == nullptr ||
        node->tag == nullptr) {
        return false;
    }
    if (!isOnInlineStack(doc, element) || !isOnInlineStack(doc, node) || entriesAboveBase(*scanner) < 2)
        return false;
    const std::int64_t upper =
        topmostEntry(*scanner, element->tag, scanner->inlineStackBase, scanner->inlineStackSize);
    if (upper < 0) return false;
    const std::int64_t lower =
        topmostEntry(*scanner, node->tag, scanner->inlineStackBase, static_cast<std::uint32_t>(upper));
    if (lower < 0) return false;

    InlineStackEntry& a = scanner->inlineStack[upper];
    InlineStackEntry& b = scanner->inlineStack[lower];
    const InlineStackEntry held = a;
    a = b;
    b = held;
    InlineTagSlot& slotA = slotFor(*scanner, a.tag);
    if (slotA.count == 1) slotA.position = static_cast<std::uint32_t>(upper);
    InlineTagSlot& slotB = slotFor(*scanner, b.tag);
    if (slotB.count == 1) slotB.position = static_cast<std::uint32_t>(lower);
    return true;
}

void popInlinesToBase(Document& doc) {
    Scanner* scanner = doc.scanner;
    while (scanner != nullptr && scanner->inlineStackSize > scanner->inlineStackBase) {
        closeInlineForEndTag(doc, nullptr);
    }
}

void releaseInlineStack(Scanner& scanner) {
    Document* doc = scanner.document;
    if (doc != nullptr) {
        for (std::uint32_t i = 0; i < scanner.inlineStackSize; ++i) freeEntry(*doc, scanner.inlineStack[i]);
        // A token still waiting behind re-opened copies never reached the tree. The
        // scanner's own last token is left to the scanner, which frees it once.
        Node* waiting = scanner.pendingInline;
        if (waiting != nullptr && waiting->parent == nullptr && waiting->prev == nullptr &&
            waiting->next == nullptr && waiting != &doc->root) {
            if (scanner.token == waiting) scanner.token = nullptr;
            freeNode(*doc, waiting);
        }
    }
    release(scanner.inlineStack);
    scanner.inlineStack = nullptr;
    scanner.inlineStackCapacity = 0;
    scanner.inlineStackSize = 0;
    scanner.inlineStackBase = 0;
    scanner.insertCursor = kNoInsertCursor;
    scanner.pendingInline = nullptr;
    delete scanner.inlineTagIndex;
    scanner.inlineTagIndex = nullptr;
}

}  // namespace vorl
