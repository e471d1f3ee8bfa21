// The families of accessibility checks and the order the dispatcher calls them in
// (access.cpp). Each check reads the tree only, reports through reportAccess and runs
// only at the priorities it belongs to; the counters some of them carry between
// elements live in AccessState.
#pragma once

#include <string_view>
#include <unordered_set>

#include "lib/access/access_state.h"

namespace vorl {

struct Document;
struct Node;

// Facts about the whole document that element checks look up, gathered in one walk the
// first time a check asks, so that no check walks the tree once per element.
struct AccessFacts {
    bool gathered = false;
    // The href values of the "a" elements that are not inside another "a".
    std::unordered_set<std::string_view> linkTargets;
};
const AccessFacts& documentFacts(Document& doc, AccessFacts& facts);

// --- Document-wide passes, before the element checks -----------------------
void checkKeyboardAccess(Document& doc, AccessState& state);
void checkStyleAttributes(Document& doc, AccessState& state);
void checkDoctype(Document& doc, AccessState& state);
// True when some element uses style or presentation markup; without any, the framework
// reports that style sheets should be used.
bool usesStyleSheets(Document& doc);

// --- Images, maps, objects, scripts and links ------------------------------
void checkFlicker(Document& doc, AccessState& state, const Node& element);
void checkColorUse(Document& doc, AccessState& state, const Node& element);
void checkImage(Document& doc, AccessState& state, const Node& img);
void checkMapLinks(Document& doc, AccessState& state, const Node& map, AccessFacts& facts);
void checkArea(Document& doc, AccessState& state, const Node& area);
void checkProgrammaticTesting(Document& doc, AccessState& state, const Node& element);
void checkTextEquivalents(Document& doc, AccessState& state, const Node& element);
void checkProgrammaticAccess(Document& doc, AccessState& state, const Node& element);
void checkAppletContent(Document& doc, AccessState& state, const Node& applet);
void checkObjectContent(Document& doc, AccessState& state, const Node& object);
void checkNoscript(Document& doc, AccessState& state, const Node& script);
void checkEmbeddedMedia(Document& doc, AccessState& state, const Node& embed);
void checkLink(Document& doc, AccessState& state, const Node& link);
void checkImageButton(Document& doc, AccessState& state, const Node& input);

// --- Colour --------------------------------------------------------------
// body, table and style.
void checkColorContrast(Document& doc, AccessState& state, const Node& element);

// --- Document head and language --------------------------------------------
void checkMetadata(Document& doc, AccessState& state, const Node& head);
void checkLanguage(Document& doc, AccessState& state, const Node& html);
void checkStyleSheetLink(Document& doc, AccessState& state, const Node& link);

// --- Frames ----------------------------------------------------------------
void checkFrame(Document& doc, AccessState& state, const Node& frame);
void checkInlineFrame(Document& doc, AccessState& state, const Node& iframe);
void checkFrameset(Document& doc, AccessState& state, const Node& frameset);

// --- Tables ----------------------------------------------------------------
void checkTable(Document& doc, AccessState& state, const Node& table);
void checkHeaderAbbreviation(Document& doc, AccessState& state, const Node& th);

// --- Forms -----------------------------------------------------------------
void checkLabel(Document& doc, AccessState& state, const Node& label);
void checkInputLabel(Document& doc, AccessState& state, const Node& input);

// --- Structure and text-level elements ---------------------------------------
void checkHeading(Document& doc, AccessState& state, const Node& heading);
void checkParagraphHeading(Document& doc, AccessState& state, const Node& p);
void checkListUsage(Document& doc, AccessState& state, const Node& element);  // li, ol, ul
void checkAsciiArt(Document& doc, AccessState& state, const Node& element);   // pre, xmp
void checkBlink(Document& doc, AccessState& state, const Node& element);      // blink, marquee
// applet, basefont, center, dir, font, isindex, menu, s, strike, u.
void checkDeprecated(Document& doc, AccessState& state, const Node& element);

}  // namespace vorl
