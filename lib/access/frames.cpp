// Frames: titles, sources that are not pages, long descriptions (asked for once every
// three frames while frames lack them), and the noframes section a frameset needs.
#include <string_view>

#include "lib/access/access_checks.h"
#include "lib/access/access_support.h"

namespace vorl {

namespace {

using enum MessageCode;

constexpr int kFramesPerLongdescAdvice = 3;

void checkFrameSource(Document& doc, const Node& frame, const AttrValue& src) {
    if (hasNonBlankValue(&src) && !isFrameSourceFile(src.value)) reportAccess(doc, frame, FrameSourceInvalid);
}

// A noframes section whose content is missing or only tells of the browser.
void checkNoframes(Document& doc, AccessState& state, const Node& noframes) {
    const Node* first = noframes.firstChild;
    const Node* paragraph = first != nullptr ? first->firstChild : nullptr;
    if (hasTagId(paragraph, TagId::P)) {
        const char* text = firstChildText(doc, state, *paragraph);
        if (text != nullptr && std::string_view(text).find("browser") != std::string_view::npos)
            reportAccess(doc, *paragraph, NoframesBadContent);
        return;
    }
    // An element there (the body the parser puts in every noframes) says something
    // when it has content; its own text span tells nothing about that.
    const bool empty = first == nullptr || (isElement(first) ? first->firstChild == nullptr
                                                             : isBlank(nodeTextPrefix(doc, state, first)));
    if (empty) reportAccess(doc, noframes, NoframesNoValue);
}

}  // namespace

void checkFrame(Document& doc, AccessState& state, const Node& frame) {
    if (!runsAt(state, kPriority1)) return;
    ++state.frameCount;
    bool titled = false;
    for (const AttrValue* a = frame.attributes; a != nullptr; a = a->next) {
        if (isAttribute(*a, AttrId::Longdesc)) {
            if (hasNonBlankValue(a) && std::string_view(a->value).size() > 1) ++state.framesWithLongdesc;
        } else if (isAttribute(*a, AttrId::Src)) {
            checkFrameSource(doc, frame, *a);
        } else if (isAttribute(*a, AttrId::Title)) {
            // A title that says nothing is reported as such, and still counts as the
            // frame's title.
            titled = true;
            if (!hasNonBlankValue(a)) {
                const bool empty = a->value == nullptr || a->value[0] == '\0';
                reportAccess(doc, frame, empty ? FrameTitleNull : FrameTitleSpaces);
            }
        }
    }
    if (!titled) reportAccess(doc, frame, FrameMissingTitle);
    if (state.frameCount == kFramesPerLongdescAdvice && state.framesWithLongdesc < kFramesPerLongdescAdvice) {
        state.frameCount = 0;
        reportAccess(doc, frame, FrameMissingLongdesc);
    }
}

void checkInlineFrame(Document& doc, AccessState& state, const Node& iframe) {
    if (!runsAt(state, kPriority1)) return;
    for (const AttrValue* a = iframe.attributes; a != nullptr; a = a->next)
        if (isAttribute(*a, AttrId::Src)) checkFrameSource(doc, iframe, *a);
}

void checkFrameset(Document& doc, AccessState& state, const Node& frameset) {
    if (!runsAt(state, kPriority1)) return;
    bool hasNoframes = false;
    for (const Node* child = frameset.firstChild; child != nullptr; child = child->next) {
        if (hasTagId(child, TagId::A)) {
            reportAccess(doc, *child, NoframesLink);
        } else if (hasTagId(child, TagId::Noframes)) {
            hasNoframes = true;
            checkNoframes(doc, state, *child);
        }
    }
    if (!hasNoframes) reportAccess(doc, frameset, FramesetMissingNoframes);
}

}  // namespace vorl
