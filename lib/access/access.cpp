// The checker's framework: the document-wide passes in their order, then one walk over
// the tree in document order that runs, for each element, the checks its tag calls for.
#include "lib/access/access.h"

#include <algorithm>

#include "lib/access/access_checks.h"
#include "lib/access/access_support.h"
#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/report/summary.h"

namespace vorl {

namespace {

using enum MessageCode;

// The cases call checks in a fixed order, and that order is the order in which messages at one
// element come out. Applet and object run the programmatic testing check before the text
// equivalents, while script runs them the other way round, so merging the cases would reorder the
// report. The checks test the priority level themselves, so a case calls them without a condition.
void checkElement(Document& doc, AccessState& state, const Node& node, AccessFacts& facts) {
    // The walk hands over every node, the root and text nodes included. A node without a
    // dictionary entry has no id to switch on, so this test has to come before the dereference.
    if (node.tag == nullptr) return;
    switch (node.tag->id) {
        case TagId::Body: checkColorContrast(doc, state, node); break;
        case TagId::Head: checkMetadata(doc, state, node); break;
        case TagId::A: checkLink(doc, state, node); break;
        case TagId::Img:
            checkFlicker(doc, state, node);
            checkColorUse(doc, state, node);
            checkImage(doc, state, node);
            break;
        // This is the one case that passes the facts on. They are gathered when a check first asks
        // and then serve every later map, so a document with many maps is not walked again for
        // each.
        case TagId::Map: checkMapLinks(doc, state, node, facts); break;
        case TagId::Area: checkArea(doc, state, node); break;
        case TagId::Applet:
            checkDeprecated(doc, state, node);
            checkProgrammaticTesting(doc, state, node);
            checkTextEquivalents(doc, state, node);
            checkProgrammaticAccess(doc, state, node);
            checkFlicker(doc, state, node);
            checkColorUse(doc, state, node);
            checkAppletContent(doc, state, node);
            break;
        case TagId::Object:
            checkProgrammaticTesting(doc, state, node);
            checkTextEquivalents(doc, state, node);
            checkProgrammaticAccess(doc, state, node);
            checkFlicker(doc, state, node);
            checkColorUse(doc, state, node);
            checkObjectContent(doc, state, node);
            break;
        case TagId::Frame: checkFrame(doc, state, node); break;
        case TagId::Iframe: checkInlineFrame(doc, state, node); break;
        case TagId::Script:
            checkTextEquivalents(doc, state, node);
            checkProgrammaticTesting(doc, state, node);
            checkProgrammaticAccess(doc, state, node);
            checkFlicker(doc, state, node);
            checkColorUse(doc, state, node);
            checkNoscript(doc, state, node);
            break;
        case TagId::Table:
            checkColorContrast(doc, state, node);
            checkTable(doc, state, node);
            break;
        case TagId::Pre:
        case TagId::Xmp: checkAsciiArt(doc, state, node); break;
        case TagId::Label: checkLabel(doc, state, node); break;
        case TagId::Input:
            checkColorUse(doc, state, node);
            checkInputLabel(doc, state, node);
            checkImageButton(doc, state, node);
            break;
        case TagId::Frameset: checkFrameset(doc, state, node); break;
        case TagId::H1:
        case TagId::H2:
        case TagId::H3:
        case TagId::H4:
        case TagId::H5:
        case TagId::H6: checkHeading(doc, state, node); break;
        case TagId::P: checkParagraphHeading(doc, state, node); break;
        case TagId::Html: checkLanguage(doc, state, node); break;
        case TagId::Blink:
        case TagId::Marquee: checkBlink(doc, state, node); break;
        case TagId::Link: checkStyleSheetLink(doc, state, node); break;
        case TagId::Style:
            checkColorContrast(doc, state, node);
            // This report is made here and not in a check function, and reportAccess does not look
            // at the level, so the case needs its own runsAt test.
            if (runsAt(state, kPriority1)) reportAccess(doc, node, StyleSheetTestingElement);
            break;
        case TagId::Embed:
            checkEmbeddedMedia(doc, state, node);
            checkProgrammaticTesting(doc, state, node);
            checkProgrammaticAccess(doc, state, node);
            checkFlicker(doc, state, node);
            break;
        case TagId::Basefont:
        case TagId::Center:
        case TagId::Isindex:
        case TagId::U:
        case TagId::Font:
        case TagId::Dir:
        case TagId::S:
        case TagId::Strike:
        case TagId::Menu: checkDeprecated(doc, state, node); break;
        case TagId::Th: checkHeaderAbbreviation(doc, state, node); break;
        case TagId::Li:
        case TagId::Ol:
        case TagId::Ul: checkListUsage(doc, state, node); break;
        // An element without a case gets no checks, yet its children are still visited, because
        // the walk is in the caller and not here.
        default: break;
    }
}

}  // namespace

void runAccessibilityChecks(Document& doc) {
    AccessState& state = doc.accessState;
    // The counters that checks carry between elements, such as labelPairCount, would otherwise
    // start with what an earlier run left. The reset also zeroes checkLevel, so the level has to
    // be set after it. The option is capped while still 64 bits wide: 7 becomes 3 before the
    // narrowing, and no large value can wrap to a small or negative level.
    state = AccessState{};
    // Every level above 3 runs what 3 runs.
    state.checkLevel = static_cast<std::int32_t>(
        std::min<std::uint64_t>(optionInt(doc, OptionId::AccessibilityCheck), kPriority3));
    printAccessBanner(doc);

    // These passes finish before the first element is dispatched, so their messages come ahead of
    // those from checkElement, even for the same element.
    checkKeyboardAccess(doc, state);
    checkStyleAttributes(doc, state);
    checkDoctype(doc, state);
    // No runsAt guards this report, so it does not depend on the level. It is made at most once,
    // at the root.
    if (!usesStyleSheets(doc)) reportAccess(doc, doc.root, UseStyleSheets);

    // Each node's checks, then its children's, in document order; the walk follows the
    // links instead of recursing, so any depth of nesting is checked.
    AccessFacts facts;
    // The facts object is declared outside the loop so that what one element gathers is still
    // there for the next. It holds string views, which own no text, and so it lives only as long
    // as this run.
    for (const Node* node = &doc.root; node != nullptr; node = nextInDocumentOrder(node, &doc.root))
        checkElement(doc, state, *node, facts);
}

}  // namespace vorl
