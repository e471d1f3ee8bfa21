// Form labels: whether labels name their controls with "for" and the controls carry
// the "id" it names. The checker does not pair each label with its control; it looks
// at labels and inputs two visits at a time and remembers, for the whole document,
// whether any label had a "for" and any input an "id".
#include "lib/access/access_checks.h"
#include "lib/access/access_support.h"

namespace vorl {

namespace {

using enum MessageCode;

constexpr int kVisitsPerPair = 2;

void countPairVisit(Document& doc, AccessState& state, const Node& element) {
    if (++state.labelPairCount < kVisitsPerPair) return;
    state.labelPairCount = 0;
    if (state.labelHasFor && state.inputHasId) return;
    if (state.inputHasId)
        reportAccess(doc, element, LabelsNotAssociatedFor);
    else if (state.labelHasFor)
        reportAccess(doc, element, LabelsNotAssociatedId);
    else
        reportAccess(doc, element, LabelsNotAssociated);
}

}  // namespace

void checkLabel(Document& doc, AccessState& state, const Node& label) {
    if (!runsAt(state, kPriority2)) return;
    if (!isBlank(attributeValue(label, AttrId::For))) state.labelHasFor = 1;
    countPairVisit(doc, state, label);
}

void checkInputLabel(Document& doc, AccessState& state, const Node& input) {
    if (!runsAt(state, kPriority2)) return;
    if (!isBlank(attributeValue(input, AttrId::Id))) state.inputHasId = 1;
    countPairVisit(doc, state, input);
}

}  // namespace vorl
