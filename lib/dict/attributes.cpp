#include "lib/dict/attributes.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/dict/checks.h"
#include "lib/dict/entities.h"
#include "lib/dict/name_index.h"
#include "lib/dict/style_properties.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/report/report.h"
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

// clang-format off
constexpr AttrDef kAttributes[] = {
#define VORL_ATTR(id, enumerator, name, versions, checker) {AttrId(id), name, versions, checker},
#include "lib/dict/attributes.def"
#undef VORL_ATTR
};
// clang-format on
static_assert(std::size(kAttributes) == kAttributeCount);

constexpr bool rowsInIdOrder() {
    for (int i = 0; i < kAttributeCount; ++i)
        if (int(kAttributes[i].id) != i + 1) return false;
    return true;
}
static_assert(rowsInIdOrder(), "every attribute row's id is its position");

constexpr auto kNameIndex = buildNameIndex<1024>(kAttributes);

bool hasTagVersionsInW3c(const Node* element) {
    return element != nullptr && element->tag != nullptr && (element->tag->versions & VersionsAllW3c) != 0;
}

bool hasDefId(const AttrValue* attribute, AttrId id) {
    return attribute->def != nullptr && attribute->def->id == id;
}

bool isServerPageBlock(const AttrValue* attribute) {
    return attribute->aspNode != nullptr || attribute->phpNode != nullptr;
}

AnchorIndex& anchorIndex(Document& doc) {
    if (doc.attrState.anchorIndex == nullptr) doc.attrState.anchorIndex = new AnchorIndex();
    return *doc.attrState.anchorIndex;
}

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

// --- Repeated attributes ---------------------------------------------------------

// Repeated classes join after a space; repeated styles as appendStyleText says.
void joinClassText(std::string& value, std::string_view text) { value.append(" ").append(text); }

enum class RepeatAction { JoinClasses, JoinStyles, DropFirst, DropSecond };

RepeatAction repeatActionFor(const Document& doc, const AttrValue* first, const AttrValue* second) {
    const bool bothValues = first->value != nullptr && second->value != nullptr;
    if (hasDefId(first, AttrId::Class) && bothValues && getOptionBool(doc, OptionId::JoinClasses))
        return RepeatAction::JoinClasses;
    if (hasDefId(first, AttrId::Style) && bothValues && getOptionBool(doc, OptionId::JoinStyles))
        return RepeatAction::JoinStyles;
    // repeated-attributes: 0 keeps the first copy, 1 the last.
    return optionInt(doc, OptionId::RepeatedAttributes) == 1 ? RepeatAction::DropFirst
                                                             : RepeatAction::DropSecond;
}

bool comparable(const AttrValue* attribute) {
    return attribute->def != nullptr && attribute->def->id != AttrId::Unknown &&
           !isServerPageBlock(attribute);
}

// The repair compares every attribute with every later one. Walking that literally
// costs the square of the attribute count, so a tag with a huge run of attributes
// would stall; the walk below makes the same comparisons in the same order but finds
// each partner through per-identity position lists.
class RepeatWalk {
  public:
    RepeatWalk(Document& doc, Node* element) : doc_(doc), element_(element) {
        for (AttrValue* a = element->attributes; a; a = a->next) attributes_.push_back(a);
        const int n = int(attributes_.size());
        // Group the comparable positions by identity, each group followed by a sentinel.
        std::vector<int> counts(kAttributeCount + 1, 0);
        for (AttrValue* a : attributes_)
            if (comparable(a)) ++counts[int(a->def->id)];
        groupStart_.assign(kAttributeCount + 2, 0);
        for (int id = 1; id <= kAttributeCount; ++id) groupStart_[id + 1] = groupStart_[id] + counts[id] + 1;
        slotPosition_.assign(groupStart_[kAttributeCount + 1], -1);
        slotOf_.assign(n, -1);
        std::vector<int> fill(groupStart_.begin(), groupStart_.end() - 1);
        for (int pos = 0; pos < n; ++pos) {
            if (!comparable(attributes_[pos])) continue;
            int slot = fill[int(attributes_[pos]->def->id)]++;
            slotPosition_[slot] = pos;
            slotOf_[pos] = slot;
        }
        nextAliveSlot_.resize(slotPosition_.size());
        for (std::size_t s = 0; s < nextAliveSlot_.size(); ++s) nextAliveSlot_[s] = int(s);
        nextAlivePosition_.resize(n + 1);
        for (int p = 0; p <= n; ++p) nextAlivePosition_[p] = p;
    }

    void run() {
        const int n = int(attributes_.size());
        int first = findAlivePosition(0);
        while (first < n) {
            bool redefined = false;
            if (!isServerPageBlock(attributes_[first])) {
                int after = first;  // the inner scan goes on after this position
                while (first < n && comparable(attributes_[first])) {
                    int second = nextPartner(first, after);
                    if (second < 0) break;
                    after = second;
                    AttrValue* a = attributes_[first];
                    AttrValue* b = attributes_[second];
                    switch (repeatActionFor(doc_, a, b)) {
                        case RepeatAction::JoinClasses:
                            joinClassText(pendingValue(first), b->value);
                            reportAttributeProblem(doc_, element_, b, MessageCode::JoiningAttribute);
                            drop(second);
                            break;
                        case RepeatAction::JoinStyles:
                            appendStyleText(pendingValue(first), b->value);
                            reportAttributeProblem(doc_, element_, b, MessageCode::JoiningAttribute);
                            drop(second);
                            break;
                        case RepeatAction::DropFirst:
                            flush(first);
                            reportAttributeProblem(doc_, element_, a, MessageCode::RepeatedAttribute);
                            drop(first);
                            first = findAlivePosition(first + 1);
                            redefined = true;
                            break;
                        case RepeatAction::DropSecond:
                            reportAttributeProblem(doc_, element_, b, MessageCode::RepeatedAttribute);
                            drop(second);
                            break;
                    }
                }
            }
            if (!redefined) first = findAlivePosition(first + 1);
        }
        relink();
    }

  private:
    // The next live attribute after `after` with the identity of the one at `first`, or -1.
    int nextPartner(int first, int after) {
        int id = int(attributes_[first]->def->id);
        int begin = groupStart_[id];
        int end = groupStart_[id + 1] - 1;  // the sentinel
        // Positions in a group increase, so the candidates start at the first one past `after`.
        int lo = begin, hi = end;
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (slotPosition_[mid] <= after)
                lo = mid + 1;
            else
                hi = mid;
        }
        int slot = findAliveSlot(lo);
        return slot < end ? slotPosition_[slot] : -1;
    }

    // Unlinking one attribute from a singly linked list means finding its predecessor,
    // so a dropped attribute only leaves the walk here; `relink` rebuilds the list once.
    void drop(int pos) {
        nextAlivePosition_[pos] = pos + 1;
        if (slotOf_[pos] >= 0) nextAliveSlot_[slotOf_[pos]] = slotOf_[pos] + 1;
        dropped_.push_back(pos);
    }

    // Joined values grow in a buffer of their own, so that joining many copies costs
    // their total length rather than its square; the attribute gets the text when it
    // is reported on or when the walk ends.
    std::string& pendingValue(int pos) {
        auto [it, added] = pending_.try_emplace(pos);
        if (added) it->second = attributes_[pos]->value;
        return it->second;
    }

    void flush(int pos) {
        auto it = pending_.find(pos);
        if (it == pending_.end()) return;
        replaceString(attributes_[pos]->value, it->second.c_str());
        pending_.erase(it);
    }

    void relink() {
        for (auto& [pos, value] : pending_) replaceString(attributes_[pos]->value, value.c_str());
        pending_.clear();
        AttrValue** link = &element_->attributes;
        const int n = int(attributes_.size());
        for (int pos = findAlivePosition(0); pos < n; pos = findAlivePosition(pos + 1)) {
            *link = attributes_[pos];
            link = &attributes_[pos]->next;
        }
        *link = nullptr;
        for (int pos : dropped_) {
            attributes_[pos]->next = nullptr;
            freeAttribute(doc_, attributes_[pos]);
        }
    }

    // Smallest live index at or after `i` (sentinels count as live); path halving.
    static int findAlive(std::vector<int>& next, int i) {
        while (next[i] != i) {
            next[i] = next[next[i]];
            i = next[i];
        }
        return i;
    }
    int findAliveSlot(int slot) { return findAlive(nextAliveSlot_, slot); }
    int findAlivePosition(int pos) { return findAlive(nextAlivePosition_, pos); }

    Document& doc_;
    Node* element_;
    std::vector<AttrValue*> attributes_;
    std::vector<int> groupStart_;    // first slot of each identity's group
    std::vector<int> slotPosition_;  // position of each slot; -1 for sentinels
    std::vector<int> slotOf_;        // slot of each position; -1 when not comparable
    std::vector<int> nextAliveSlot_;
    std::vector<int> nextAlivePosition_;
    std::vector<int> dropped_;
    std::unordered_map<int, std::string> pending_;
};

}  // namespace

// --- State -------------------------------------------------------------------

void initAttrState(Document& doc) { doc.attrState = AttrState{}; }

void releaseAttrState(Document& doc) {
    clearAnchors(doc);
    delete doc.attrState.anchorIndex;
    doc.attrState = AttrState{};
}

// --- Dictionary and versions ---------------------------------------------------

const AttrDef* lookupAttribute(const char* name) {
    if (name == nullptr) return nullptr;
    return lookupAttribute(name, std::strlen(name));
}

const AttrDef* lookupAttribute(const char* name, std::size_t length) {
    if (name == nullptr) return nullptr;
    return findByName(kNameIndex, kAttributes, name, length);
}

const AttrDef* attributeById(AttrId id) {
    int i = int(id);
    return i >= 1 && i <= kAttributeCount ? &kAttributes[i - 1] : nullptr;
}

const AttrDef* attrDefFor(Document&, const AttrValue* attribute) {
    return attribute != nullptr ? lookupAttribute(attribute->name) : nullptr;
}

VersionMask attributeVersionsFor(const Node* element, AttrId id) {
    if (element == nullptr || element->tag == nullptr || element->tag->attributeVersions == nullptr) return 0;
    for (const AttrVersion* pair = element->tag->attributeVersions; pair->attributeId != 0; ++pair)
        if (pair->attributeId == int(id)) return pair->versions;
    return 0;
}

VersionMask attributeVersionsOn(const AttrValue* attribute, const Node* element) {
    if (attribute == nullptr || attribute->def == nullptr) return 0;
    const AttrDef* def = attribute->def;
    if (element == nullptr || element->tag == nullptr || element->tag->attributeVersions == nullptr)
        return def->versions;
    for (const AttrVersion* pair = element->tag->attributeVersions; pair->attributeId != 0; ++pair)
        if (pair->attributeId == int(def->id)) return pair->versions;
    // Not listed: a W3C attribute is then allowed by no version on this element, while a
    // proprietary one keeps its own versions.
    return (def->versions & VersionsAllW3c) != 0 ? 0 : def->versions;
}

bool isIdOrNameAttribute(const AttrDef* def) {
    return def != nullptr && (def->id == AttrId::Id || def->id == AttrId::Name);
}

bool isUriAttribute(Document&, const char* name) {
    const AttrDef* def = lookupAttribute(name);
    return def != nullptr && def->checker == validateUri;
}

bool isScriptAttribute(Document&, const char* name) {
    const AttrDef* def = lookupAttribute(name);
    return def != nullptr && def->checker == validateScript;
}

bool isEventAttribute(const AttrValue* attribute) {
    if (attribute == nullptr || attribute->def == nullptr) return false;
    int id = int(attribute->def->id);
    return id >= int(AttrId::Onafterupdate) && id <= int(AttrId::Onunload);
}

bool isBooleanAttribute(const AttrValue* attribute) {
    return attribute != nullptr && attribute->def != nullptr && attribute->def->checker == validateBoolean;
}

bool takesAnchorName(const Node* element) {
    if (element == nullptr || element->tag == nullptr) return false;
    switch (element->tag->id) {
        case TagId::A:
        case TagId::Applet:
        case TagId::Form:
        case TagId::Frame:
        case TagId::Iframe:
        case TagId::Img:
        case TagId::Map: return true;
        default: return false;
    }
}

// --- Finders and setters -----------------------------------------------------

AttrValue* findAttribute(const Node* element, AttrId id) {
    if (element == nullptr) return nullptr;
    for (AttrValue* a = element->attributes; a; a = a->next)
        if (hasDefId(a, id)) return a;
    return nullptr;
}

AttrValue* addAttribute(Document&, Node* element, const char* name, const char* value) {
    AttrValue* attribute = newAttribute();
    attribute->quote = '"';
    attribute->name = duplicateString(name);
    attribute->value = duplicateString(value);
    attribute->def = lookupAttribute(name);
    appendAttribute(element, attribute);
    return attribute;
}

AttrValue* setAttribute(Document& doc, Node* element, const char* name, const char* value) {
    if (AttrValue* attribute = findAttributeByName(element, name)) {
        replaceString(attribute->value, value);
        return attribute;
    }
    return addAttribute(doc, element, name, value);
}

void appendToClassAttribute(AttrValue* attribute, const char* text) {
    if (attribute->value == nullptr) {
        attribute->value = duplicateString(text);
        return;
    }
    std::string joined = attribute->value;
    joinClassText(joined, text);
    replaceString(attribute->value, joined.c_str());
}

// --- Checks --------------------------------------------------------------------

const AttrDef* applyAttributeChecker(Document& doc, Node* element, AttrValue* attribute) {
    const AttrDef* def = attribute->def;
    const VersionMask versions = attributeVersionsOn(attribute, element);
    const AnchorEntry* lastAnchor = doc.attrState.lastAnchor;
    if (def != nullptr) {
        // An attribute that only XML defines is evidence of XHTML. "version" also belongs
        // to the XML declaration, but on html it is the HTML 2.0 and 3.2 attribute, so it
        // proves nothing.
        if ((def->versions & VersionXml) != 0 && (def->versions & VersionsAllW3c) == 0) {
            if (doc.versionEvidence) doc.versionEvidence->xhtmlSeen = true;
            if (!getOptionBool(doc, OptionId::OutputHtml)) {
                storeOptionInt(doc, OptionId::OutputXhtml, 1);
                storeOptionInt(doc, OptionId::OutputXml, 1);
            }
        }
        narrowVersions(doc, versions);
        if (def->checker != nullptr) def->checker(doc, element, attribute);
    }
    // A server-page block standing among the attributes is not an attribute at all.
    if (!isServerPageBlock(attribute) && hasTagVersionsInW3c(element) && (versions & VersionsAllW3c) == 0) {
        reportAttributeProblem(doc, element, attribute, MessageCode::ProprietaryAttribute);
        if (getOptionBool(doc, OptionId::DropProprietaryAttributes)) {
            // An anchor that the check just registered for this attribute goes with it.
            if (doc.attrState.lastAnchor != lastAnchor && doc.attrState.lastAnchor->node == element)
                withdrawAnchor(doc.attrState, doc.attrState.lastAnchor);
            removeAndFreeAttribute(doc, element, attribute);
        }
    }
    return def;
}

void verifyAttributes(Document& doc, Node* element) {
    if (element == nullptr) return;
    for (AttrValue* attribute = element->attributes; attribute;) {
        AttrValue* next = attribute->next;
        applyAttributeChecker(doc, element, attribute);
        attribute = next;
    }
}

void repairRepeatedAttributes(Document& doc, Node* element) {
    if (element == nullptr || element->attributes == nullptr || element->attributes->next == nullptr) return;
    // Most tags repeat nothing. A short list settles that by comparing every pair, a long
    // one with one pass over the identities.
    constexpr int kShortList = 8;
    AttrId ids[kShortList];
    int count = 0;
    bool repeated = false;
    bool longList = false;
    for (const AttrValue* a = element->attributes; a && !repeated; a = a->next) {
        if (!comparable(a)) continue;
        if (count == kShortList) {
            longList = true;
            break;
        }
        for (int i = 0; i < count && !repeated; ++i) repeated = ids[i] == a->def->id;
        ids[count++] = a->def->id;
    }
    if (longList) {
        std::array<bool, kAttributeCount + 1> seen{};
        for (const AttrValue* a = element->attributes; a && !repeated; a = a->next) {
            if (!comparable(a)) continue;
            bool& mark = seen[int(a->def->id)];
            repeated = mark;
            mark = true;
        }
    }
    if (repeated) RepeatWalk(doc, element).run();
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
