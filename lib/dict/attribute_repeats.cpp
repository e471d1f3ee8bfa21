// Repeated attributes of one tag: joined or dropped as the repeated-attributes,
// join-classes and join-styles options say.
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "lib/dict/attribute_support.h"
#include "lib/dict/attributes.h"
#include "lib/dict/style_properties.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/report/report.h"
#include "lib/scan/node.h"

namespace vorl {

namespace {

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

}  // namespace vorl
