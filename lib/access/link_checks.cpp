// Links: multimedia and audio targets, new windows, and whether the link text says
// where it leads.
#include <string_view>

#include "lib/access/access_checks.h"
#include "lib/access/access_support.h"
#include "lib/document/document.h"

namespace vorl {

namespace {

using enum MessageCode;

// Counted in bytes, since it is compared with the size of a string_view.
constexpr std::size_t kShortLinkText = 6;  // shorter than this says nothing
constexpr std::size_t kLongLinkText = 60;  // longer than this is too long
// The leading dot counts, so ".aiff" with its 5 bytes still fits and a longer extension gets no
// audio message.
constexpr std::size_t kExtensionForAudio = 5;

}  // namespace

// Shared by links here and by image map areas. It does not test the priority level itself, so
// callers must ask runsAt for level 2 first. Case is ignored, and any other target, such as a
// named frame, reports nothing.
void reportNewWindowTarget(Document& doc, const Node& element, const AttrValue& target) {
    if (target.value == nullptr) return;
    if (equalsIgnoreCase(target.value, "_new"))
        reportAccess(doc, element, NewWindowWarningNew);
    else if (equalsIgnoreCase(target.value, "_blank"))
        reportAccess(doc, element, NewWindowWarningBlank);
}

void checkLink(Document& doc, AccessState& state, const Node& link) {
    bool transcriptFollows = false;
    for (const AttrValue* a = link.attributes; a != nullptr; a = a->next) {
        // The level is tested per attribute because href belongs to level 1 and target to level 2,
        // and one walk serves both.
        if (isAttribute(*a, AttrId::Href) && runsAt(state, kPriority1) && hasNonBlankValue(a)) {
            const std::string_view href = a->value;
            if (isMediaFile(href)) reportAccess(doc, link, MultimediaRequiresText);
            const std::size_t extension = fileExtension(href).size();
            const MessageCode audio = audioMessageFor(href);
            if (extension >= 1 && extension <= kExtensionForAudio && audio != MessageCode{0} &&
                !transcriptFollows) {
                // A text right after the link is taken to be its transcript.
                if (isText(link.next) && !isBlank(nodeTextPrefix(doc, state, link.next)))
                    transcriptFollows = true;
                else
                    reportAccess(doc, link, audio);
            }
        } else if (isAttribute(*a, AttrId::Target) && runsAt(state, kPriority2)) {
            reportNewWindowTarget(doc, link, *a);
        }
    }
    // What follows judges the link's text, which is a matter for level 2 only.
    if (!runsAt(state, kPriority2)) return;
    if (const char* text = firstChildText(doc, state, link); text != nullptr && !isBlank(text)) {
        const std::string_view t = text;
        if (t == "click here") reportAccess(doc, link, LinkTextClickHere);
        // "more" has 4 bytes and would count as too short, so it is exempted by name. "click here"
        // has 10 bytes and so gets only its own message above.
        if (t.size() < kShortLinkText && t != "more") reportAccess(doc, link, LinkTextNotMeaningful);
        if (t.size() > kLongLinkText) reportAccess(doc, link, LinkTextTooLong);
    }
    // Only a link without any child lands here. One that holds just an image has a child and is
    // not reported.
    if (link.firstChild == nullptr) reportAccess(doc, link, LinkTextMissing);
}

}  // namespace vorl
