/*
 * Runs two fixed tables of tree passes, one to repair the document and one to prepare it for
 * saving. runPasses goes down a table, asks each row's condition and, if it holds, calls the row's
 * function on the same document, so a row works on the tree that the rows above it left. Row order
 * therefore matters: implied lists become blockquotes before blockquotes become divs, and the
 * declared public id is kept before the doctype is touched. The conditions look at one
 * PassSettings snapshot, not at the live options.
 */
#include "lib/clean/passes.h"

#include "lib/clean/emphasis.h"
#include "lib/clean/ids.h"
#include "lib/clean/indent.h"
#include "lib/clean/language.h"
#include "lib/clean/meta_charset.h"
#include "lib/clean/presentation.h"
#include "lib/clean/repairs.h"
#include "lib/clean/save_passes.h"
#include "lib/clean/versions.h"
#include "lib/clean/word2000.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/io/charsets.h"
#include "lib/scan/doctype.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"

namespace vorl {

namespace {

using Settings = PassSettings;

bool always(Document&, const Settings&) { return true; }

// HTML wins when both options are set. The xhtml doctype and html doctype rows test this with
// opposite signs, so one of the two runs for a tree with content, and with neither option set it
// is the HTML one.
bool forXhtmlOutput(const Settings& s) { return s.outputXhtml && !s.outputHtml; }

// Its row stands after the passes that move and unwrap elements and before the doctype, namespace
// and attribute rows, so a damaged tree is caught before those rows work on it.
void checkIntegrity(Document& doc, const Settings&) {
    if (!checkTreeIntegrity(doc)) fatalStop("\nPanic - tree has lost its integrity\n");
}

// The diagnostics stage names the document type the input declared.
void keepInputPublicId(Document& doc, const Settings&) {
    Node* doctype = findDoctype(doc);
    if (doctype == nullptr) return;
    // A doctype without a PUBLIC attribute leaves inputPublicId as it was.
    if (const AttrValue* publicId = findAttributeByName(doctype, "PUBLIC"))
        replaceString(doc.inputPublicId, publicId->value);
}

// HTML output of a page that turned out to be XHTML loses the XHTML document type.
void dropXhtmlDoctype(Document& doc, const Settings&) {
    // The flag lives in the scanner, so a document without one keeps its doctype. Whenever this
    // row is on, forXhtmlOutput is false, so the html doctype row follows and works on a tree from
    // which the old doctype is already gone.
    if (doc.scanner == nullptr || !doc.scanner->xhtmlSeen) return;
    if (Node* doctype = findDoctype(doc)) discardNode(doc, doctype);
}

// clang-format off
constexpr TreePass kRepairPasses[] = {
    // name                    turned on by                                                       run
    {"drop nested emphasis",   always,
                               [](Document& d, const Settings&) { dropNestedEmphasis(d, d.root.firstChild); }},
    {"implicit list to indent", always,
                               [](Document& d, const Settings&) { implicitListToIndent(d, d.root.firstChild); }},
    {"blockquote as div",      always,
                               [](Document& d, const Settings&) { indentBlockquoteAsDiv(d, d.root.firstChild); }},
    {"logical emphasis",       [](Document&, const Settings& s) { return s.logicalEmphasis; },
                               [](Document& d, const Settings&) { useLogicalEmphasis(d, d.root.firstChild); }},
    {"word 2000",              [](Document&, const Settings& s) { return s.word2000; },
                               [](Document& d, const Settings&) { cleanWord2000(d); }},
    {"presentation",           [](Document&, const Settings& s) { return s.clean || s.dropFontTags; },
                               [](Document& d, const Settings&) { cleanPresentation(d); }},
    {"versions from tree",     [](Document&, const Settings& s) { return s.word2000 || s.clean || s.dropFontTags; },
                               [](Document& d, const Settings&) { narrowVersionsToTree(d); }},
    {"meta charset",           [](Document&, const Settings& s) {
                                   return s.outputEncoding != std::uint64_t(CharEncoding::Raw) &&
                                          s.outputEncoding != std::uint64_t(CharEncoding::Iso2022); },
                               [](Document& d, const Settings&) { fixMetaCharset(d, findHead(d)); }},
    {"integrity",              always,                                                            checkIntegrity},
    {"input public id",        always,                                                            keepInputPublicId},
    {"html drops xhtml doctype", [](Document&, const Settings& s) { return s.rootHasChildren && s.outputHtml; },
                               dropXhtmlDoctype},
    {"xhtml doctype",          [](Document&, const Settings& s) { return s.rootHasChildren && forXhtmlOutput(s); },
                               [](Document& d, const Settings&) { fixDoctypeForXhtml(d); }},
    {"html doctype",           [](Document&, const Settings& s) { return s.rootHasChildren && !forXhtmlOutput(s); },
                               [](Document& d, const Settings&) { fixDoctypeForHtml(d); }},
    {"name and id",            [](Document&, const Settings& s) { return s.rootHasChildren; },
                               [](Document& d, const Settings&) { fixNameAndId(d, d.root.firstChild); }},
    {"html namespace",         [](Document&, const Settings& s) { return s.rootHasChildren; },
                               [](Document& d, const Settings& s) { fixHtmlNamespace(d, forXhtmlOutput(s)); }},
    {"foreign namespaces",     [](Document&, const Settings& s) { return s.rootHasChildren && forXhtmlOutput(s); },
                               [](Document& d, const Settings&) { addForeignNamespaces(d); }},
    {"language attributes",    [](Document&, const Settings& s) { return s.rootHasChildren; },
                               [](Document& d, const Settings& s) {
                                   // lang is wanted for both kinds of output, so this pass does
                                   // not remove it. For HTML output an xml:lang="fr" standing
                                   // alone becomes lang="fr" where the version allows it; for
                                   // XHTML output both attributes stay.
                                   fixLanguageAttributes(d, d.root.firstChild, forXhtmlOutput(s), true); }},
    {"generator meta",         [](Document&, const Settings& s) { return s.rootHasChildren && s.vorlMark; },
                               [](Document& d, const Settings&) { addGeneratorMeta(d); }},
    {"xml declaration",        [](Document&, const Settings& s) { return s.outputXml && s.addXmlDecl; },
                               [](Document& d, const Settings&) { ensureXmlDeclaration(d); }},
};

// The last two rows have opposite conditions, so one of them is on in each run: with bare the
// whole tree is treated, otherwise only the text in pre. The clean option turns on the font and
// wbr rows by itself, but plain punctuation only together with asciiChars.
constexpr TreePass kSavePasses[] = {
    {"cdata to text",          [](Document&, const Settings& s) { return s.escapeCdata; },
                               [](Document& d, const Settings&) { cdataToText(d, d.root.firstChild); }},
    {"remove comments",        [](Document&, const Settings& s) { return s.hideComments; },
                               [](Document& d, const Settings&) { removeComments(d, d.root.firstChild); }},
    {"remove fonts",           [](Document&, const Settings& s) { return s.clean; },
                               [](Document& d, const Settings&) { removeFontElements(d, d.root.firstChild); }},
    {"wbr to space",           [](Document&, const Settings& s) { return s.clean; },
                               [](Document& d, const Settings&) { replaceWbrBySpace(d, d.root.firstChild); }},
    {"plain punctuation",      [](Document&, const Settings& s) { return s.bare || (s.clean && s.asciiChars); },
                               [](Document& d, const Settings&) { plainPunctuation(d, d.root.firstChild); }},
    {"nbsp to space",          [](Document&, const Settings& s) { return s.bare; },
                               [](Document& d, const Settings&) {
                                   // nbspToSpace takes the scanner by reference, so there must be
                                   // one. Without it this row does nothing, and the pre row does
                                   // not step in, as it is off under bare.
                                   if (d.scanner != nullptr) nbspToSpace(*d.scanner, d.root.firstChild); }},
    {"nbsp to space in pre",   [](Document&, const Settings& s) { return !s.bare; },
                               [](Document& d, const Settings&) { nbspToSpaceInPre(d, d.root.firstChild); }},
};
// clang-format on

template <std::size_t N>
void runPasses(Document& doc, const Settings& settings, const TreePass (&passes)[N]) {
    // The null test comes first, so a row without a function is skipped before its condition is
    // asked. The array's length is part of its type, so a row added to a table is run without a
    // count to keep in step.
    for (const TreePass& pass : passes)
        if (pass.run != nullptr && pass.enabled(doc, settings)) pass.run(doc, settings);
}

}  // namespace

// Each field of PassSettings is filled here. A new bool field that is not read here would keep its
// default of false, whatever the user chose.
PassSettings readPassSettings(const Document& doc) {
    Settings s;
    s.clean = getOptionBool(doc, OptionId::Clean);
    s.dropFontTags = getOptionBool(doc, OptionId::DropFontTags);
    s.logicalEmphasis = getOptionBool(doc, OptionId::LogicalEmphasis);
    s.word2000 = getOptionBool(doc, OptionId::Word2000);
    s.outputEncoding = optionInt(doc, OptionId::OutputEncoding);
    s.outputHtml = getOptionBool(doc, OptionId::OutputHtml);
    s.outputXhtml = getOptionBool(doc, OptionId::OutputXhtml);
    s.outputXml = getOptionBool(doc, OptionId::OutputXml);
    s.addXmlDecl = getOptionBool(doc, OptionId::AddXmlDecl);
    s.vorlMark = getOptionBool(doc, OptionId::VorlMark);
    s.escapeCdata = getOptionBool(doc, OptionId::EscapeCdata);
    s.hideComments = getOptionBool(doc, OptionId::HideComments);
    s.bare = getOptionBool(doc, OptionId::Bare);
    s.asciiChars = getOptionBool(doc, OptionId::AsciiChars);
    // This comes from the tree rather than from an option, so it holds for the moment of the call
    // and is not renewed as passes edit the tree.
    s.rootHasChildren = doc.root.firstChild != nullptr;
    return s;
}

// The snapshot is taken before the first row and lasts until the table is done, so an option
// changed by a pass would not alter which later rows run.
void runRepairPasses(Document& doc) { runPasses(doc, readPassSettings(doc), kRepairPasses); }

// The caller brings the settings, which should come from readPassSettings: with a default
// PassSettings only the row for nbsp in pre would run.
void runSavePasses(Document& doc, const PassSettings& settings) { runPasses(doc, settings, kSavePasses); }

}  // namespace vorl
