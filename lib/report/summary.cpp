/*
 * Writes the closing text of a run: the warning and error totals, advice paragraphs for the kinds
 * of problem noted on the document, and fixed information about the program and its checks. The
 * totals and the advice bit sets live on the Document and are read when a function is called, so
 * anything recorded later is missing from what was printed. printAdvice is the way into the advice
 * helpers; it settles the frames bits first, then calls a helper for each advice field that is
 * set. All text leaves through printInfoText, much of it in pieces that only together form a
 * sentence, so the order of the calls is part of the wording.
 */
#include "lib/report/summary.h"

#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/io/charsets.h"
#include "lib/report/report.h"

namespace vorl {

namespace {

constexpr const char* kProjectSite = "https://vorl.example.org/";
constexpr const char* kBugReports = "vorl-bugs@example.org";
constexpr const char* kStandardsSite = "https://www.w3.org/";
constexpr const char* kMembershipPage = "https://www.w3.org/Consortium/";
// Two addresses in one string, because the UTF-8 and the UTF-16 advice both end in the same
// "please refer to" sentence and print this after it.
constexpr const char* kUnicodeReferences =
    "https://www.unicode.org/ and https://www.cl.cam.ac.uk/~mgk25/unicode.html";
constexpr const char* kUriPage = "https://www.w3.org/International/O-URL-and-ident.html";
constexpr const char* kAccessGuidelines = "https://www.w3.org/WAI/GL";
constexpr const char* kAccessChecksPage = "https://vorl.example.org/accessibility/";
// Printed between quotation marks in both branches of printAccessAdvice, each time followed by
// "which is a free Web-based", so it must stay a bare address without punctuation.
constexpr const char* kAccessService = "https://wave.webaim.org/";

// Prints each line in turn; the texts are kept as the lines they are printed as.
template <typename... Lines>
void printLines(Document& doc, Lines... lines) {
    (printInfoText(doc, "%s", lines), ...);
}

// Gives the word that printCharAdvice puts before " character encoding". An encoding without a
// case here falls to "specified", which still reads properly in both sentences: "using the
// specified character encoding". The results are string literals, so the caller has nothing to
// release.
const char* encodingWord(const Document& doc) {
    switch (static_cast<CharEncoding>(optionInt(doc, OptionId::CharEncoding))) {
        case CharEncoding::Win1252: return "Windows-1252";
        case CharEncoding::Mac: return "MacRoman";
        case CharEncoding::Ibm858: return "ibm858";
        case CharEncoding::Latin0: return "latin0";
        default: return "specified";
    }
}

// Each test stands by itself, so a document with several kinds of character problem gets several
// paragraphs, in this order. Every paragraph ends with an empty line of its own, which keeps it
// apart from whatever follows.
void printCharAdvice(Document& doc) {
    const unsigned bits = doc.charAdvice;
    const char* word = encodingWord(doc);
    // The word is passed as a piece without a newline, so the line on the screen is made of two
    // pieces. With Win1252 it reads "Windows-1252 character encoding, instead you are recommended
    // to". The blank that starts the next piece is needed to separate the words.
    if (bits & CharAdviceVendorSpecific) {
        printLines(doc, "It is unlikely that vendor-specific, system-dependent encodings\n",
                   "work widely enough on the World Wide Web; you should avoid using the \n", word,
                   " character encoding, instead you are recommended to\n",
                   "use named entities, e.g. &trade;.\n\n");
    }
    // Either bit selects the same paragraph, and the joint test prints it once when both are set.
    if (bits & (CharAdviceInvalidSgml | CharAdviceInvalidNcr)) {
        printLines(doc, "Character codes 128 to 159 (U+0080 to U+009F) are not allowed in HTML;\n",
                   "even if they were, they would likely be unprintable control characters.\n",
                   "HTML Vorl assumed you wanted to refer to a character with the same byte value in the \n",
                   word, " encoding and replaced that reference with the Unicode equivalent.\n\n");
    }
    if (bits & CharAdviceInvalidUtf8) {
        printLines(doc, "Character codes for UTF-8 must be in the range: U+0000 to U+10FFFF.\n",
                   "The definition of UTF-8 in Annex D of ISO/IEC 10646-1:2000 also\n",
                   "allows for the use of five- and six-byte sequences to encode\n",
                   "characters that are outside the range of the Unicode character set;\n",
                   "those five- and six-byte sequences are illegal for the use of\n",
                   "UTF-8 as a transformation of Unicode characters. ISO/IEC 10646\n",
                   "does not allow mapping of unpaired surrogates, nor U+FFFE and U+FFFF\n",
                   "(but it does allow other noncharacters). For more information please refer to\n");
        // The lines above stop after a single newline, so this call supplies both the address and
        // the empty line that closes the paragraph.
        printInfoText(doc, "%s\n\n", kUnicodeReferences);
    }
    if (bits & CharAdviceInvalidUtf16) {
        printLines(doc, "Character codes for UTF-16 must be in the range: U+0000 to U+10FFFF.\n",
                   "The definition of UTF-16 in Annex C of ISO/IEC 10646-1:2000 does not allow the\n",
                   "mapping of unpaired surrogates. For more information please refer to\n");
        printInfoText(doc, "%s\n\n", kUnicodeReferences);
    }
    if (bits & CharAdviceIllegalUri) {
        printLines(doc, "URIs must be properly escaped, they must not contain unescaped\n",
                   "characters below U+0021 including the space character and not\n",
                   "above U+007E. HTML Vorl escapes the URI for you as recommended by\n",
                   "HTML 4.01 section B.2.1 and XML 1.0 section 4.2.2. Some user agents\n",
                   "use another algorithm to escape such URIs and some server-sided\n",
                   "scripts depend on that. If you want to depend on that, you must\n",
                   "escape the URI by your own. For more information please refer to\n");
        printInfoText(doc, "%s\n\n", kUriPage);
    }
}

void printFormAdvice(Document& doc) {
    printLines(doc, "You may need to move one or both of the <form> and </form>\n",
               "tags. HTML elements should be properly nested and form elements\n",
               "are no exception. For instance you should not place the <form>\n",
               "in one table cell and the </form> in another. If the <form> is\n",
               "placed before a table, the </form> cannot be placed inside the\n",
               "table! Note that one form can't be nested inside another!\n\n");
}

// Has two forms. With accessibility checks on, it only points to further reading; with them off,
// it explains each problem whose bit is set and then gives the pointers. Both forms stop in the
// middle of a sentence, at "free Web-based", and share the final call that completes it.
void printAccessAdvice(Document& doc) {
    const unsigned bits = doc.accessAdvice;
    // Only values above zero count as on. In this branch the individual bits are not consulted, so
    // the per-problem paragraphs below are left out even when their bits are set.
    if (optionInt(doc, OptionId::AccessibilityCheck) > 0) {
        printInfoText(doc, "%s", "For further advice on how to make your pages accessible, see\n");
        // The addresses are followed directly by the rest of their sentence; a blank keeps
        // the address and the next word apart.
        printInfoText(doc, "%s", kAccessGuidelines);
        printInfoText(doc, "%s", " and\n");
        printInfoText(doc, "%s", kAccessChecksPage);
        printInfoText(doc, "%s", ".\n");
        printInfoText(doc, "You may also want to try \"%s\" which is a free Web-based\n", kAccessService);
    } else {
        if (bits & AccessAdviceTableSummary) {
            printLines(doc, "The table summary attribute should be used to describe\n",
                       "the table structure. It is very helpful for people using\n",
                       "non-visual browsers. The scope and headers attributes for\n",
                       "table cells are useful for specifying which headers apply\n",
                       "to each table cell, enabling non-visual browsers to provide\n",
                       "a meaningful context for each cell.\n\n");
        }
        if (bits & AccessAdviceImageAlt) {
            printLines(doc, "The alt attribute should be used to give a short description\n",
                       "of an image; longer descriptions should be given with the\n",
                       "longdesc attribute which takes a URL linked to the description.\n",
                       "These measures are needed for people using non-graphical browsers.\n\n");
        }
        if (bits & AccessAdviceServerMap) {
            printLines(doc, "Use client-side image maps in preference to server-side image\n",
                       "maps as the latter are inaccessible to people using non-\n",
                       "graphical browsers. In addition, client-side maps are easier\n",
                       "to set up and provide immediate feedback to users.\n\n");
        }
        if (bits & AccessAdviceAreaAlt) {
            printLines(doc, "For hypertext links defined using a client-side image map, you\n",
                       "need to use the alt attribute to provide a textual description\n",
                       "of the link for people using non-graphical browsers.\n\n");
        }
        // When reached through printAdvice, the second half of this test already holds, since a
        // set containing the no-frames bit has been cleared there. It matters to a caller that has
        // not gone through that step.
        if ((bits & AccessAdviceFrames) && !(bits & AccessAdviceNoFrames)) {
            printLines(doc, "Pages designed using frames presents problems for\n",
                       "people who are either blind or using a browser that\n",
                       "doesn't support frames. A frames-based page should always\n",
                       "include an alternative layout inside a NOFRAMES element.\n\n");
        }
        printInfoText(doc, "%s", "For further advice on how to make your pages accessible\n");
        printInfoText(doc, "see %s. You may also want to try\n", kAccessGuidelines);
        printInfoText(doc, "\"%s\" which is a free Web-based\n", kAccessService);
    }
    // Completes the sentence begun at the end of either branch above. A new branch must also end
    // with "which is a free Web-based" and a newline.
    printInfoText(doc, "%s", "service for checking URLs for accessibility.\n\n");
}

void printLayoutAdvice(Document& doc) {
    const unsigned bits = doc.layoutAdvice;
    if (bits & LayoutAdviceLayer) {
        printLines(doc, "The Cascading Style Sheets (CSS) Positioning mechanism\n",
                   "is recommended in preference to the proprietary <LAYER>\n",
                   "element due to limited vendor support for LAYER.\n\n");
    }
    if (bits & LayoutAdviceSpacer) {
        printLines(doc, "You are recommended to use CSS for controlling white\n",
                   "space (e.g. for indentation, margins and line spacing).\n",
                   "The proprietary <SPACER> element has limited vendor support.\n\n");
    }
    if (bits & LayoutAdviceFont) {
        printLines(doc, "You are recommended to use CSS to specify the font and\n",
                   "properties such as its size and color. This will reduce\n",
                   "the size of HTML files and make them easier to maintain\n",
                   "compared with using <FONT> elements.\n\n");
    }
    if (bits & LayoutAdviceNobr) {
        printLines(doc, "You are recommended to use CSS to control line wrapping.\n",
                   "Use \"white-space: nowrap\" to inhibit wrapping in place\n",
                   "of inserting <NOBR>...</NOBR> into the markup.\n\n");
    }
    // The last paragraph ends with a single newline, unlike the ones before it, so no empty line
    // follows the layout advice when this bit is set.
    if (bits & LayoutAdviceBodyColors)
        printInfoText(doc, "%s", "You are recommended to use CSS to specify page and link colors\n");
}

}  // namespace

// Prints the totals as one line built from two calls. The counts include reports that were not
// shown, so the line may name more problems than the user has seen.
void printErrorSummary(Document& doc) {
    if (doc.warningCount == 0 && doc.errorCount == 0) {
        printInfoText(doc, "%s", "No warnings or errors were found.\n\n");
        return;
    }
    // No newline here: the branch below ends the line, either at once or after a further remark.
    // Each noun is chosen by its own count, so one warning and no errors gives "1 warning, 0
    // errors were found!".
    printInfoText(doc, "%u %s, %u %s were found!", doc.warningCount,
                  doc.warningCount == 1 ? "warning" : "warnings", doc.errorCount,
                  doc.errorCount == 1 ? "error" : "errors");
    // The remark is derived from the limits, not from a record of what was held back. With a
    // show-errors limit of 6, a count of 7 selects it; turning show-warnings off selects it
    // whatever the counts are.
    if (doc.errorCount <= optionInt(doc, OptionId::ShowErrors) &&
        getOptionBool(doc, OptionId::ShowWarnings)) {
        printInfoText(doc, "%s", "\n\n");
    } else {
        printInfoText(doc, "%s", " Not all warnings/errors were shown.\n\n");
    }
}

// Prints without testing anything; the caller decides whether the document's errors call for this
// message.
void printNeedsFixing(Document& doc) {
    printLines(doc, "This document has errors that must be fixed before\n",
               "using HTML Vorl to generate a cleaned up version.\n\n");
}

// Prints the advice in a fixed order: characters, forms, accessibility, layout. It may change the
// document's accessibility bits, but calling it again gives the same selection, because cleared
// bits stay cleared and a lone frames bit is left alone.
void printAdvice(Document& doc) {
    // A reference, not a copy: printAccessAdvice reads the field from the document again, so the
    // clearing below has to reach it there.
    unsigned& access = doc.accessAdvice;
    // The frames advice stands only for a frameset without a noframes alternative.
    constexpr unsigned frames = AccessAdviceFrames | AccessAdviceNoFrames;
    // The frames bit alone passes through. The no-frames bit alone, or both together, clears the
    // pair and leaves the other accessibility bits as they were.
    if ((access & frames) != 0 && (access & frames) != AccessAdviceFrames) access &= ~frames;

    if (doc.charAdvice != 0) printCharAdvice(doc);
    if (doc.formAdvice) printFormAdvice(doc);
    // Must come after the clearing above. If the frames pair held the only bits set, the field is
    // now zero and the whole section is skipped, including its general pointers, which would
    // otherwise print even without a specific paragraph.
    if (doc.accessAdvice != 0) printAccessAdvice(doc);
    if (doc.layoutAdvice != 0) printLayoutAdvice(doc);
}

void printGeneralInfo(Document& doc) {
    printInfoText(doc, "To learn more about HTML Vorl see %s\n", kProjectSite);
    printInfoText(doc, "Please send bug reports to %s\n", kBugReports);
    printInfoText(doc, "HTML and CSS specifications are available from %s\n", kStandardsSite);
    printInfoText(doc, "Lobby your company to join W3C, see %s\n", kMembershipPage);
}

void printAccessBanner(Document& doc) { printLines(doc, "\n", "Accessibility Checks: Version 0.1\n", "\n"); }

// Fixed text describing how header cells are found for a table cell. It reads nothing from the
// document, and the wording is not tied to any table code here, so a change to such a search has
// to be carried over by hand.
void printTableHeaderAdvice(Document& doc) {
    printLines(doc, " \n", "      - First, search left from the cell's position to find row header cells.\n",
               "      - Then search upwards to find column header cells.\n",
               "      - The search in a given direction stops when the edge of the table is\n",
               "        reached or when a data cell is found after a header cell.\n",
               "      - Row headers are inserted into the list in the order they appear in\n",
               "        the table. \n",
               "      - For left-to-right tables, headers are inserted from left to right.\n",
               "      - Column headers are inserted after row headers, in \n",
               "        the order they appear in the table, from top to bottom. \n",
               "      - If a header cell has the headers attribute set, then the headers \n",
               "        referenced by this attribute are inserted into the list and the \n",
               "        search stops for the current direction.\n",
               "        TD cells that set the axis attribute are also treated as header cells.\n", " \n");
}

}  // namespace vorl
