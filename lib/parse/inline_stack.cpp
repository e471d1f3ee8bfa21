#include "lib/parse/inline_stack.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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
// however deep it grows. Fonts are also grouped by name and attributes, so that the
// alike ones are counted without a walk.
struct InlineTagSlot {
    std::uint32_t count = 0;
    std::uint32_t position = 0;  // meaningful while count is 1
};

// The positions of the entries that share an element name and attributes, lowest first.
using SameEntries = std::vector<std::uint32_t>;

struct InlineTagIndex {
    InlineTagSlot builtin[kBuiltinTagCount + 1];
    std::unordered_map<const TagDef*, InlineTagSlot> other;  // declared tags, the XML entry
    // Keyed by the name and the attributes in name order (see identityOf); only for the
    // entries of tags that can stand on the stack more than once.
    std::unordered_map<std::string, SameEntries> same;
};

namespace {

bool isBuiltinRow(const TagDef* tag) {
    const int id = static_cast<int>(tag->id);
    return id >= 1 && id <= kBuiltinTagCount && tagById(id) == tag;
}

// The tokenizer serves armed re-openings, and the scanner's release frees the stack,
// through these: they are installed before the stack holds anything.
void installStackHooks(Scanner& scanner) {
    scanner.serveReopened = nextReopenedToken;
    scanner.releaseInlines = releaseInlineStack;
}

InlineTagIndex& indexOf(Scanner& scanner) {
    if (scanner.inlineTagIndex == nullptr) {
        installStackHooks(scanner);
        scanner.inlineTagIndex = new InlineTagIndex{};
    }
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

// The element's name and its attributes, sorted by name, as one key: two elements with the
// same key are alike whatever the order of their attributes.
std::string identityOf(const Node* element) {
    std::vector<std::pair<std::string_view, const char*>> attributes;
    for (const AttrValue* a = element->attributes; a != nullptr; a = a->next)
        attributes.emplace_back(a->name != nullptr ? a->name : "", a->value);
    std::stable_sort(attributes.begin(), attributes.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::string key = element->elementName != nullptr ? element->elementName : "";
    for (const auto& [name, value] : attributes) {
        key += '\0';
        key += name;
        // A value of its own is told apart from none.
        if (value != nullptr) {
            key += '\1';
            key += value;
        }
    }
    return key;
}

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

using SameGroup = std::pair<const std::string, SameEntries>;

SameGroup* groupOf(const InlineStackEntry& entry) { return static_cast<SameGroup*>(entry.sameEntries); }

// Records that the entry now at `to` stood at `from`.
void moveInGroup(const InlineStackEntry& entry, std::uint32_t from, std::uint32_t to) {
    SameGroup* group = groupOf(entry);
    if (group == nullptr) return;
    SameEntries& positions = group->second;
    for (std::size_t i = positions.size(); i > 0; --i) {
        if (positions[i - 1] == from) {
            positions[i - 1] = to;
            return;
        }
    }
}

// Forgets the entry at `position` in its group; the group goes once it is empty.
void leaveGroup(Scanner& scanner, InlineStackEntry& entry, std::uint32_t position) {
    SameGroup* group = groupOf(entry);
    entry.sameEntries = nullptr;
    if (group == nullptr) return;
    SameEntries& positions = group->second;
    for (std::size_t i = positions.size(); i > 0; --i) {
        if (positions[i - 1] == position) {
            positions.erase(positions.begin() + static_cast<std::ptrdiff_t>(i - 1));
            break;
        }
    }
    if (positions.empty() && scanner.inlineTagIndex != nullptr) {
        const std::string key = group->first;
        scanner.inlineTagIndex->same.erase(key);
    }
}

// How many of the group's entries stand at or above the base (they are the last ones).
std::uint32_t alikeAboveBase(const Scanner& scanner, const SameEntries& positions) {
    std::uint32_t count = 0;
    for (std::size_t i = positions.size(); i > 0 && positions[i - 1] >= scanner.inlineStackBase; --i) ++count;
    return count;
}

// Takes the entry at `position` out of the middle of the stack: the entries above it move
// down by one, and every index and the re-opening cursor follow them.
void removeEntryAt(Document& doc, std::uint32_t position) {
    Scanner& scanner = *doc.scanner;
    InlineStackEntry& gone = scanner.inlineStack[position];
    const TagDef* tag = gone.tag;
    InlineTagSlot& slot = slotFor(scanner, tag);
    if (slot.count > 0) --slot.count;
    leaveGroup(scanner, gone, position);
    freeEntry(doc, gone);
    for (std::uint32_t i = position + 1; i < scanner.inlineStackSize; ++i) {
        InlineStackEntry& entry = scanner.inlineStack[i];
        moveInGroup(entry, i, i - 1);
        InlineTagSlot& moved = slotFor(scanner, entry.tag);
        if (moved.count == 1) moved.position = i - 1;
        scanner.inlineStack[i - 1] = entry;
    }
    --scanner.inlineStackSize;
    scanner.inlineStack[scanner.inlineStackSize] = InlineStackEntry{};
    if (slot.count == 1) locateSingle(scanner, tag, slot);
    if (scanner.insertCursor != kNoInsertCursor) {
        if (static_cast<std::uint32_t>(scanner.insertCursor) > position) --scanner.insertCursor;
        if (static_cast<std::uint32_t>(scanner.insertCursor) >= scanner.inlineStackSize)
            scanner.insertCursor = kNoInsertCursor;
    }
}

}  // namespace

void rememberInline(Document& doc, const Node* element) {
    Scanner* scanner = doc.scanner;
    if (scanner == nullptr || element == nullptr || element->implicit || element->tag == nullptr) return;
    if (!hasModel(element->tag, ContentModel::Inline) || hasModel(element->tag, ContentModel::ObjectLike))
        return;
    const bool repeatable = isFont(element->tag);
    if (!repeatable && isOnInlineStack(doc, element)) return;
    installStackHooks(*scanner);

    SameGroup* group = nullptr;
    if (repeatable) {
        group = &*indexOf(*scanner).same.try_emplace(identityOf(element)).first;
        // The oldest alike entries of this context make room: the group keeps at least the
        // newer ones, so it stays.
        while (alikeAboveBase(*scanner, group->second) >= kMaxIdenticalInlines)
            removeEntryAt(doc, group->second[group->second.size() - kMaxIdenticalInlines]);
    }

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
    if (group != nullptr) {
        entry.sameEntries = group;
        group->second.push_back(position);
    }

    InlineTagSlot& slot = slotFor(*scanner, element->tag);
    ++slot.count;
    slot.position = position;
}

void dropTopInline(Document& doc) {
    Scanner* scanner = doc.scanner;
    if (scanner == nullptr || scanner->inlineStackSize == 0) return;
    const std::uint32_t position = --scanner->inlineStackSize;
    InlineStackEntry& entry = scanner->inlineStack[position];
    const TagDef* tag = entry.tag;
    if (tag != nullptr) {
        InlineTagSlot& slot = slotFor(*scanner, tag);
        if (slot.count > 0) --slot.count;
        if (slot.count == 1) locateSingle(*scanner, tag, slot);
    }
    leaveGroup(*scanner, entry, position);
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
        doc.scanPosition = {doc.parseInput->line, doc.parseInput->column};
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
    moveInGroup(a, static_cast<std::uint32_t>(lower), static_cast<std::uint32_t>(upper));
    moveInGroup(b, static_cast<std::uint32_t>(upper), static_cast<std::uint32_t>(lower));
    for (const InlineStackEntry* swapped : {&a, &b})
        if (SameGroup* group = groupOf(*swapped)) std::sort(group->second.begin(), group->second.end());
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
