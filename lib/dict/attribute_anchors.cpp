// The anchors that id and name attributes register, and the attribute dictionary's
// per-document state that holds them.
#include <string>
#include <string_view>
#include <unordered_map>

#include "lib/dict/attribute_support.h"
#include "lib/dict/attributes.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/scan/node.h"

namespace vorl {

// The anchors by lower-cased name and by element, so that registering, finding and
// withdrawing an anchor cost the same however many the document has. Each chain runs
// from the oldest entry to the newest through the entries' own links.
struct AnchorChain {
    AnchorEntry* first = nullptr;
    AnchorEntry* last = nullptr;
};
struct AnchorIndex {
    std::unordered_map<std::string_view, AnchorChain> byName;  // keys point into the first entry's name
    std::unordered_map<const Node*, AnchorChain> byNode;
};

namespace {

AnchorIndex& anchorIndex(Document& doc) {
    if (doc.attrState.anchorIndex == nullptr) doc.attrState.anchorIndex = new AnchorIndex();
    return *doc.attrState.anchorIndex;
}

}  // namespace

// Takes an entry out of the list and out of both chains, and frees it.
void withdrawAnchor(AttrState& state, AnchorEntry* entry) {
    AnchorIndex& index = *state.anchorIndex;
    (entry->prev ? entry->prev->next : state.anchors) = entry->next;
    (entry->next ? entry->next->prev : state.lastAnchor) = entry->prev;

    if (entry->nextSameName) entry->nextSameName->prevSameName = entry->prevSameName;
    if (entry->prevSameName) {
        entry->prevSameName->nextSameName = entry->nextSameName;
        if (!entry->nextSameName) index.byName[entry->anchorName].last = entry->prevSameName;
    } else {
        auto found = index.byName.find(std::string_view(entry->anchorName));
        AnchorChain chain = found->second;
        index.byName.erase(found);
        // The key lived in this entry's name; the next entry of the chain holds it now.
        if (entry->nextSameName)
            index.byName.emplace(entry->nextSameName->anchorName,
                                 AnchorChain{entry->nextSameName, chain.last});
    }

    if (entry->nextSameNode) entry->nextSameNode->prevSameNode = entry->prevSameNode;
    if (entry->prevSameNode) {
        entry->prevSameNode->nextSameNode = entry->nextSameNode;
        if (!entry->nextSameNode) index.byNode[entry->node].last = entry->prevSameNode;
    } else if (entry->nextSameNode) {
        index.byNode[entry->node].first = entry->nextSameNode;
    } else {
        index.byNode.erase(entry->node);
    }
    release(entry->anchorName);
    delete entry;
}

// --- State -------------------------------------------------------------------

void initAttrState(Document& doc) { doc.attrState = AttrState{}; }

void releaseAttrState(Document& doc) {
    clearAnchors(doc);
    delete doc.attrState.anchorIndex;
    doc.attrState = AttrState{};
}

// --- Anchors -------------------------------------------------------------------

void registerAnchor(Document& doc, const char* name, Node* element) {
    AttrState& state = doc.attrState;
    AnchorIndex& index = anchorIndex(doc);
    auto* entry = new AnchorEntry();
    entry->node = element;
    entry->anchorName = lowerString(duplicateString(name ? name : ""));

    entry->prev = state.lastAnchor;
    (state.lastAnchor ? state.lastAnchor->next : state.anchors) = entry;
    state.lastAnchor = entry;

    auto [byName, newName] =
        index.byName.try_emplace(std::string_view(entry->anchorName), AnchorChain{entry, entry});
    if (!newName) {
        byName->second.last->nextSameName = entry;
        entry->prevSameName = byName->second.last;
        byName->second.last = entry;
    }
    auto [byNode, newNode] = index.byNode.try_emplace(element, AnchorChain{entry, entry});
    if (!newNode) {
        byNode->second.last->nextSameNode = entry;
        entry->prevSameNode = byNode->second.last;
        byNode->second.last = entry;
    }
}

Node* findAnchor(Document& doc, const char* name) {
    if (name == nullptr || doc.attrState.anchorIndex == nullptr) return nullptr;
    std::string key(name);
    lowerString(key.data());
    auto found = doc.attrState.anchorIndex->byName.find(key);
    return found != doc.attrState.anchorIndex->byName.end() ? found->second.first->node : nullptr;
}

void removeAnchor(Document& doc, const Node* element) {
    if (doc.attrState.anchorIndex == nullptr) return;
    auto found = doc.attrState.anchorIndex->byNode.find(element);
    if (found == doc.attrState.anchorIndex->byNode.end()) return;
    withdrawAnchor(doc.attrState, found->second.first);
}

void clearAnchors(Document& doc) {
    AttrState& state = doc.attrState;
    for (AnchorEntry* entry = state.anchors; entry;) {
        AnchorEntry* next = entry->next;
        release(entry->anchorName);
        delete entry;
        entry = next;
    }
    state.anchors = nullptr;
    state.lastAnchor = nullptr;
    if (state.anchorIndex) {
        state.anchorIndex->byName.clear();
        state.anchorIndex->byNode.clear();
    }
}

}  // namespace vorl
