// Programmatic objects (applet, object, script, embed): the reminders that they need
// testing, up-to-date text equivalents, accessibility and no flicker; their alternate
// content; and the colour-alone reminder they share with images and inputs.
#include "lib/access/access_checks.h"
#include "lib/access/access_support.h"
#include "lib/document/document.h"

namespace vorl {

namespace {

using enum MessageCode;

// The element's message among the four programmatic kinds, or MessageCode{0}.
struct ObjectMessages {
    // The callers fill these by position, in this order. All four share one type, so swapped
    // entries would still compile and report the wrong message.
    MessageCode script, object, embed, applet;
};

// Yields MessageCode{0} for an element of another kind, and also for a kind whose slot the caller
// left at zero. Both mean that nothing is reported.
MessageCode messageFor(const Node& element, const ObjectMessages& messages) {
    if (hasTagId(&element, TagId::Script)) return messages.script;
    if (hasTagId(&element, TagId::Object)) return messages.object;
    if (hasTagId(&element, TagId::Embed)) return messages.embed;
    if (hasTagId(&element, TagId::Applet)) return messages.applet;
    return MessageCode{0};
}

// The common path of the reminders below: level 1 gate, choice by tag, then at most one report per
// call.
void reportFor(Document& doc, const AccessState& state, const Node& element, const ObjectMessages& messages) {
    if (!runsAt(state, kPriority1)) return;
    const MessageCode code = messageFor(element, messages);
    if (code != MessageCode{0}) reportAccess(doc, element, code);
}

}  // namespace

// Images are judged by their source and programmatic objects by their tag alone, so the two take
// separate paths.
void checkFlicker(Document& doc, AccessState& state, const Node& element) {
    if (!runsAt(state, kPriority1)) return;
    if (hasTagId(&element, TagId::Img)) {
        const char* src = attributeValue(element, AttrId::Src);
        // The extension comes with its dot and case is ignored, so "spin.GIF" matches. Only the
        // name is looked at, so a still picture is reported too.
        if (!isBlank(src) && equalsIgnoreCase(fileExtension(src), ".gif"))
            reportAccess(doc, element, FlickerAnimatedGif);
        return;
    }
    reportFor(doc, state, element, {FlickerScript, FlickerObject, FlickerEmbed, FlickerApplet});
}

// Has its own chain instead of using reportFor, because it also covers images and inputs, which
// ObjectMessages has no slots for, and has no message for embed.
void checkColorUse(Document& doc, AccessState& state, const Node& element) {
    if (!runsAt(state, kPriority1)) return;
    MessageCode code = MessageCode{0};
    if (hasTagId(&element, TagId::Img))
        code = ColorAloneImage;
    else if (hasTagId(&element, TagId::Applet))
        code = ColorAloneApplet;
    else if (hasTagId(&element, TagId::Object))
        code = ColorAloneObject;
    else if (hasTagId(&element, TagId::Script))
        code = ColorAloneScript;
    else if (hasTagId(&element, TagId::Input))
        code = ColorAloneInput;
    if (code != MessageCode{0}) reportAccess(doc, element, code);
}

void checkProgrammaticTesting(Document& doc, AccessState& state, const Node& element) {
    reportFor(doc, state, element,
              {ProgrammaticTestingScript, ProgrammaticTestingObject, ProgrammaticTestingEmbed,
               ProgrammaticTestingApplet});
}

void checkTextEquivalents(Document& doc, AccessState& state, const Node& element) {
    // The zero in the third slot keeps embed silent here, as reportFor drops that code.
    reportFor(doc, state, element,
              {TextEquivalentsScript, TextEquivalentsObject, MessageCode{0}, TextEquivalentsApplet});
}

void checkProgrammaticAccess(Document& doc, AccessState& state, const Node& element) {
    reportFor(doc, state, element,
              {ProgrammaticAccessScript, ProgrammaticAccessObject, ProgrammaticAccessEmbed,
               ProgrammaticAccessApplet});
}

void checkAppletContent(Document& doc, AccessState& state, const Node& applet) {
    if (!runsAt(state, kPriority1)) return;
    // Only null is tested here, so a blank value is not told apart from a real text.
    if (attributeValue(applet, AttrId::Alt) != nullptr) return;
    // Text right inside, or inside the first child (a paragraph, say), which is looked at
    // first.
    const Node* first = applet.firstChild;
    const Node* text = nullptr;
    // For an applet holding a paragraph with "Clock" in it, the paragraph's text is chosen. Only
    // one candidate is judged: if it is blank, no other child is tried.
    if (first != nullptr && isText(first->firstChild))
        text = first->firstChild;
    else if (isText(first))
        text = first;
    if (text != nullptr && !isBlank(nodeTextPrefix(doc, state, text))) return;
    reportAccess(doc, applet, AppletMissingAlt);
}

// Differs from checkAppletContent in two ways: the alt attribute counts only when the object does
// not begin with a text, and a text right inside is preferred to one inside the first child.
void checkObjectContent(Document& doc, AccessState& state, const Node& object) {
    if (!runsAt(state, kPriority1)) return;
    const Node* first = object.firstChild;
    // An object without children also comes this way, as isText is false for null. The presence of
    // alt is enough, whatever its value.
    if (!isText(first)) {
        for (const AttrValue* a = object.attributes; a != nullptr; a = a->next)
            if (isAttribute(*a, AttrId::Alt)) return;
    }
    const Node* text = nullptr;
    if (isText(first))
        text = first;
    else if (first != nullptr && isText(first->firstChild))
        text = first->firstChild;
    // A leading text that is blank falls through to the report, even when the object has an alt,
    // since the attribute was not looked at in that case.
    if (text != nullptr && !isBlank(nodeTextPrefix(doc, state, text))) return;
    reportAccess(doc, object, ObjectMissingAlt);
}

void checkNoscript(Document& doc, AccessState& state, const Node& script) {
    if (!runsAt(state, kPriority1)) return;
    // Only the very next sibling counts, so any node between the two, even a text, leads to a
    // report. A script that is the last child has a null next, which matches no tag.
    if (!hasTagId(script.next, TagId::Noscript)) reportAccess(doc, script, ScriptMissingNoscript);
}

// Gives the same message as checkLink does for a media href, here for the embed's src. A missing
// or blank src is passed over before its file type is looked at.
void checkEmbeddedMedia(Document& doc, AccessState& state, const Node& embed) {
    if (!runsAt(state, kPriority1)) return;
    const char* src = attributeValue(embed, AttrId::Src);
    if (!isBlank(src) && isMediaFile(src)) reportAccess(doc, embed, MultimediaRequiresText);
}

}  // namespace vorl
