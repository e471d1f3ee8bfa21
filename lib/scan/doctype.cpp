/*
 * Reads a document type declaration one character at a time into a Doctype node, works out which
 * HTML or XHTML version a document declares or fits, and rewrites the declaration to match the
 * output. The reader stores the literals as attributes named PUBLIC and SYSTEM, and the other
 * functions look them up under those exact names. Version decisions rest on state shared through
 * the scanner: `versions`, `declaredVersion` and `xhtmlSeen` go in, and the two fix-ups leave
 * their result in `chosenVersion`. The XML declaration and the generator meta element are put into
 * the same tree.
 */
#include "lib/scan/doctype.h"

#include "lib/dict/attributes.h"
#include "lib/dict/checks.h"
#include "lib/dict/entities.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/io/char_class.h"
#include "lib/io/charsets.h"
#include "lib/io/input_stream.h"
#include "lib/report/report.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"

namespace vorl {

namespace {

// The generator meta element names this program and points at the body whose
// recommendations the output follows.
constexpr const char* kGeneratorFormat = "HTML Vorl for Windows (vers %s), see www.w3.org";
constexpr std::size_t kGeneratorSize = 256;  // the text is cut to 255 characters
constexpr const char* kGeneratorPrefix = "HTML Vorl";

inline void appendChar(Scanner& scanner, Char c) {
    if (c < 128) {
        addByteToText(scanner, static_cast<unsigned char>(c));
    } else {
        addCharToText(scanner, c);
    }
}

// Where the reader stands inside the declaration body.
enum class Item { RootName, Between, Keyword, Literal, InternalSubset };

// The declaration read so far is thrown away, with its text.
Node* discardMalformed(Document& doc, Node* node, std::uint32_t bufferStart) {
    // The warning comes first because it is still handed the node. Freeing the node also frees an
    // internal subset child, and cutting the buffer back removes all the text read for the
    // declaration.
    reportTagWarning(doc, nullptr, node, MessageCode::MalformedDoctype);
    freeNode(doc, node);
    cutTextTo(*doc.scanner, bufferStart);
    return nullptr;
}

DoctypeMode doctypeMode(const Document& doc) {
    return static_cast<DoctypeMode>(optionInt(doc, OptionId::DoctypeMode));
}

// The doctype the fix-ups work on: the existing one with its root name lower-cased, or a
// new one named "html" in front of the html element (null when there is none).
Node* doctypeToRewrite(Document& doc, Node* doctype) {
    // A missing declaration goes into the tree at once, so a caller that then decides against one
    // has to discard it again.
    if (doctype == nullptr) {
        doctype = newDoctypeBeforeHtml(doc);
        if (doctype != nullptr) replaceString(doctype->elementName, "html");
    } else if (doctype->elementName != nullptr) {
        lowerString(doctype->elementName);
    }
    return doctype;
}

void setIdentifiers(Document& doc, Node* doctype, VersionMask version) {
    setAttribute(doc, doctype, "PUBLIC", publicIdFor(version));
    setAttribute(doc, doctype, "SYSTEM", systemIdFor(version));
}

// A system identifier already present stays as it is, even when it differs from the table's.
void addSystemIdIfMissing(Document& doc, Node* doctype, VersionMask version) {
    if (findAttributeByName(doctype, "SYSTEM") == nullptr)
        addAttribute(doc, doctype, "SYSTEM", systemIdFor(version));
}

bool isEmptyText(const char* text) { return text == nullptr || text[0] == '\0'; }

constexpr const char* kLegacyCompat = "about:legacy-compat";

// Makes the declaration the HTML5 one: no public identifier, and a system identifier only
// when it is the legacy-compatible one the input gave.
void writeHtml5Doctype(Document& doc, Node* doctype) {
    doctype = doctypeToRewrite(doc, doctype);
    if (doctype == nullptr) return;
    // The public identifier goes whatever its value, since isHtml5Doctype rejects a declaration
    // that has one. A SYSTEM attribute without a value is removed below for the same reason.
    if (AttrValue* publicId = findAttributeByName(doctype, "PUBLIC"))
        removeAndFreeAttribute(doc, doctype, publicId);
    AttrValue* systemId = findAttributeByName(doctype, "SYSTEM");
    if (systemId != nullptr &&
        (systemId->value == nullptr || compareStringsIgnoreCase(systemId->value, kLegacyCompat) != 0))
        removeAndFreeAttribute(doc, doctype, systemId);
}

}  // namespace

// --- Reading ----------------------------------------------------------------

Node* readDoctypeDeclaration(Document& doc) {
    InputStream& in = *doc.parseInput;
    Scanner& scanner = *doc.scanner;
    // Kept so that a malformed declaration can be taken out of the buffer whole. On success the
    // text stays, because the node and its subset child refer to it by offset.
    const std::uint32_t bufferStart = scanner.textLength;

    Node* node = newNode(&scanner);
    node->kind = NodeKind::Doctype;
    node->textStart = scanner.textStart;
    node->textEnd = scanner.textStart;
    scanner.lastWasSpace = false;

    // For a body such as html PUBLIC "a" "b" the states are RootName, Between, Keyword, Between,
    // Literal, Between, Literal, Between, and the node ends up with the name html, PUBLIC a and
    // SYSTEM b. The second literal becomes the system one because `nextIsSystem` is set after each
    // literal.
    Item item = Item::RootName;
    std::uint32_t itemStart = scanner.textLength;
    bool nextIsSystem = false;
    Char literalQuote = 0;

    for (;;) {
        Char c = readChar(in);
        if (c == EndOfInput) return discardMalformed(doc, node, bufferStart);

        // Inside the internal subset the text is kept as written, line ends included. Elsewhere a
        // line feed becomes a space and a run of white space shrinks to its first character, so a
        // literal broken over two lines is stored on one.
        if (item == Item::InternalSubset) {
            scanner.lastWasSpace = isWhite(c);
        } else {
            if (c == '\n') c = ' ';
            if (isWhite(c)) {
                if (scanner.lastWasSpace) continue;
                scanner.lastWasSpace = true;
            } else {
                scanner.lastWasSpace = false;
            }
        }
        appendChar(scanner, c);
        // The character just appended ends what came before it at `before`.
        const std::uint32_t before = scanner.textLength - 1;

        switch (item) {
            case Item::RootName:
                if (isWhite(c) || c == '>' || c == '[') {
                    node->elementName = duplicateStringN(scanner.text + itemStart, before - itemStart);
                    // A ">" or "[" ends the name but also means something to the next state, so it
                    // leaves the buffer and is pushed back to be read again in Between.
                    if (!isWhite(c)) {
                        cutTextTo(scanner, before);
                        ungetChar(c, in);
                    }
                    item = Item::Between;
                }
                break;
            case Item::Between:
                if (c == 'P' || c == 'p' || c == 'S' || c == 's') {
                    item = Item::Keyword;
                    itemStart = before;
                } else if (c == '[') {
                    item = Item::InternalSubset;
                    itemStart = scanner.textLength;
                } else if (c == '"' || c == '\'') {
                    item = Item::Literal;
                    itemStart = scanner.textLength;
                    literalQuote = c;
                } else if (c == '>') {
                    // The ">" is cut off, so the node's span ends just before it. The root name is
                    // judged here and not when it was read, which means that a missing or
                    // ill-formed name costs the whole declaration.
                    cutTextTo(scanner, before);
                    node->textEnd = scanner.textLength;
                    if (AttrValue* system = findAttributeByName(node, "SYSTEM"))
                        validateUri(doc, node, system);
                    if (node->elementName != nullptr && hasXmlIdForm(node->elementName)) return node;
                    return discardMalformed(doc, node, bufferStart);
                }
                break;
            case Item::Keyword:
                if (isWhite(c) || c == '>') {
                    // The length test keeps a longer or shorter word from passing as SYSTEM:
                    // `before` must lie six bytes after `itemStart`. After any other keyword the
                    // next literal is stored as PUBLIC.
                    nextIsSystem = before - itemStart == 6 &&
                                   compareStringsIgnoreCaseN(scanner.text + itemStart, "SYSTEM", 6) == 0;
                    if (c == '>') {
                        cutTextTo(scanner, before);
                        ungetChar(c, in);
                    }
                    item = Item::Between;
                }
                break;
            case Item::Literal:
                if (c == literalQuote) {
                    // An empty literal is kept as an empty identifier, not as none.
                    char* value = duplicateStringN(scanner.text + itemStart, before - itemStart);
                    AttrValue* attribute = addAttribute(doc, node, nextIsSystem ? "SYSTEM" : "PUBLIC",
                                                        value != nullptr ? value : "");
                    release(value);
                    attribute->quote = static_cast<int>(literalQuote);
                    nextIsSystem = true;
                    item = Item::Between;
                }
                break;
            case Item::InternalSubset:
                if (c == ']') {
                    // The subset's span lies inside the declaration's own text, between the two
                    // brackets. Even an empty subset produces a child, which is enough for
                    // isHtml5Doctype to answer false.
                    Node* subset = newNode(&scanner);
                    subset->kind = NodeKind::Text;
                    subset->textStart = itemStart;
                    subset->textEnd = before;
                    appendChild(node, subset);
                    item = Item::Between;
                }
                break;
        }
    }
}

// --- Versions ---------------------------------------------------------------

bool isHtml5Doctype(const Node* doctype) {
    if (doctype == nullptr || doctype->elementName == nullptr ||
        compareStringsIgnoreCase(doctype->elementName, "html") != 0 || doctype->firstChild != nullptr)
        return false;
    if (findAttributeByName(doctype, "PUBLIC") != nullptr) return false;
    const AttrValue* systemId = findAttributeByName(doctype, "SYSTEM");
    return systemId == nullptr ||
           (systemId->value != nullptr && compareStringsIgnoreCase(systemId->value, kLegacyCompat) == 0);
}

void startHtml5(Document& doc) {
    doc.tagState.html5 = true;
    if (doc.scanner != nullptr) {
        doc.scanner->versions |= VersionHtml5;
        doc.scanner->versionsBesideTree |= VersionHtml5;
    }
}

VersionMask declaredVersionOf(Document& doc, Node* doctype) {
    AttrValue* publicId = findAttributeByName(doctype, "PUBLIC");
    if (publicId == nullptr || publicId->value == nullptr) return 0;
    const VersionMask version = versionForPublicId(publicId->value);
    if (version == 0) return 0;
    // Besides switching the output options, this sets `xhtmlSeen`, which later allows
    // fixDoctypeForHtml to keep a declared XHTML version. An identifier the table does not know
    // has already returned 0 above, with its text and the options untouched.
    if (version & VersionsXhtml) {
        storeOptionInt(doc, OptionId::OutputXml, 1);
        storeOptionInt(doc, OptionId::OutputXhtml, 1);
        if (doc.scanner != nullptr) doc.scanner->xhtmlSeen = true;
    }
    replaceString(publicId->value, publicIdFor(version));
    return version;
}

// HTML5 needs both the flag set by startHtml5 and its bit in the mask. XHTML 1.1 and XHTML Basic
// are answered when they were declared and the mask holds them too. In other cases, and without a
// scanner, bestVersion decides.
VersionMask contentVersion(Document& doc) {
    if (const Scanner* scanner = doc.scanner) {
        if (doc.tagState.html5 && (scanner->versions & VersionHtml5)) return VersionHtml5;
        const VersionMask declared = scanner->declaredVersion;
        if ((declared == VersionXhtml11 || declared == VersionXhtmlBasic) && (scanner->versions & declared))
            return declared;
    }
    return bestVersion(doc);
}

// --- Fix-ups ----------------------------------------------------------------

void reportDoctypeInfo(Document& doc) {
    if (doc.inputPublicId != nullptr)
        report(doc, ReportLevel::Info, "Doctype given is \"%s\"", doc.inputPublicId);
    if (!getOptionBool(doc, OptionId::InputXml)) {
        const char* name = displayNameFor(contentVersion(doc));
        report(doc, ReportLevel::Info, "Document content looks like %s",
               name != nullptr ? name : "HTML Proprietary");
    }
}

Node* newDoctypeBeforeHtml(Document& doc) {
    Node* html = findHtml(doc);
    if (html == nullptr) return nullptr;
    Node* doctype = newNode(doc.scanner);
    doctype->kind = NodeKind::Doctype;
    if (doc.scanner != nullptr) {
        doctype->textStart = doc.scanner->textLength;
        doctype->textEnd = doc.scanner->textLength;
    }
    insertBefore(html, doctype);
    return doctype;
}

void fixDoctypeForXhtml(Document& doc) {
    if (doc.scanner == nullptr) return;
    Scanner& scanner = *doc.scanner;
    Node* doctype = findDoctype(doc);
    // Set before the mode is looked at, so that the branches which return without choosing, such
    // as omit and a user doctype, still leave the version the content looks like.
    scanner.chosenVersion = contentVersion(doc);

    const DoctypeMode mode = doctypeMode(doc);
    if (mode == DoctypeOmit) {
        if (doctype != nullptr) discardNode(doc, doctype);
        return;
    }
    const char* userText = optionText(doc, OptionId::Doctype);
    // User mode without a text leaves the declaration as it is. The test stands before
    // doctypeToRewrite, which would already have inserted a new node or lower-cased the root name.
    if (mode == DoctypeUser && isEmptyText(userText)) return;
    if (mode == DoctypeAuto && doc.tagState.html5) {
        writeHtml5Doctype(doc, doctype);
        scanner.chosenVersion = VersionHtml5;
        return;
    }

    doctype = doctypeToRewrite(doc, doctype);
    if (doctype == nullptr) return;

    auto choose = [&](VersionMask version) {
        setIdentifiers(doc, doctype, version);
        scanner.chosenVersion = version;
    };
    switch (mode) {
        case DoctypeStrict: choose(VersionXhtml10Strict); return;
        case DoctypeLoose: choose(VersionXhtml10Transitional); return;
        case DoctypeUser:
            setAttribute(doc, doctype, "PUBLIC", userText);
            setAttribute(doc, doctype, "SYSTEM", "");
            return;
        default: break;
    }

    // Order matters because the mask can hold several versions at once: content that fits both
    // strict and loose gets strict, and frameset is tried before loose. A declared XHTML 1.1 or
    // XHTML Basic that still fits goes ahead of these three and keeps the identifiers it has.
    const VersionMask versions = scanner.versions;
    const VersionMask declared = scanner.declaredVersion;
    if ((versions & VersionXhtml11) && declared == VersionXhtml11) {
        addSystemIdIfMissing(doc, doctype, VersionXhtml11);
        scanner.chosenVersion = VersionXhtml11;
    } else if ((versions & VersionXhtml11) && !(versions & VersionsHtml40To10)) {
        choose(VersionXhtml11);
    } else if ((versions & VersionXhtmlBasic) && declared == VersionXhtmlBasic) {
        addSystemIdIfMissing(doc, doctype, VersionXhtmlBasic);
        scanner.chosenVersion = VersionXhtmlBasic;
    } else if (versions & VersionsStrict) {
        choose(VersionXhtml10Strict);
    } else if (versions & VersionsFrameset) {
        choose(VersionXhtml10Frameset);
    } else if (versions & VersionsLoose) {
        choose(VersionXhtml10Transitional);
    } else {
        // No version tried above fits, so the document goes without a declaration. This also takes
        // out the one doctypeToRewrite may just have added.
        discardNode(doc, doctype);
    }
}

void fixDoctypeForHtml(Document& doc) {
    if (doc.scanner == nullptr) return;
    Scanner& scanner = *doc.scanner;
    Node* doctype = findDoctype(doc);
    const DoctypeMode mode = doctypeMode(doc);
    const VersionMask declared = scanner.declaredVersion;

    if (mode == DoctypeAuto && doc.tagState.html5) {
        // An HTML5 document keeps the HTML5 declaration whatever its content looks like.
        writeHtml5Doctype(doc, doctype);
        scanner.chosenVersion = VersionHtml5;
        return;
    }
    // One shared bit is enough for a match, but an XHTML declaration needs `xhtmlSeen` as well.
    if (mode == DoctypeAuto && (declared & scanner.versions) &&
        (!(declared & VersionsXhtml) || scanner.xhtmlSeen) && doctype != nullptr) {
        // The declaration given in the input fits the content: it stands.
        scanner.chosenVersion = declared;
        return;
    }
    if (mode == DoctypeOmit) {
        if (doctype != nullptr) discardNode(doc, doctype);
        scanner.chosenVersion = contentVersion(doc);
        return;
    }
    if (getOptionBool(doc, OptionId::OutputXml)) return;

    // Read before the old declaration is discarded below, because it decides whether the new one
    // gets a system identifier: where the input gave none, the public identifier stands alone.
    const bool hadSystemId = findAttributeByName(doctype, "SYSTEM") != nullptr;
    if (mode == DoctypeStrict || mode == DoctypeLoose) {
        if (doctype != nullptr) discardNode(doc, doctype);
        doctype = nullptr;
    }

    VersionMask version = 0;
    switch (mode) {
        case DoctypeAuto: version = bestVersion(doc); break;
        case DoctypeStrict: version = VersionHtml401Strict; break;
        case DoctypeLoose: version = VersionHtml401Transitional; break;
        // A user doctype ends up here with 0, so `chosenVersion` becomes 0 and the declaration in
        // the tree is not touched.
        default: break;
    }
    scanner.chosenVersion = version;
    // HTML output declares no XHTML version (as for content only XHTML 1.1 has): read
    // again, that declaration would make the page XHTML, whose rules the HTML output does
    // not follow.
    if (version == 0 || (version & VersionsXhtml) != 0) return;

    doctype = doctypeToRewrite(doc, doctype);
    if (doctype == nullptr) return;
    setAttribute(doc, doctype, "PUBLIC", publicIdFor(version));
    if (hadSystemId) setAttribute(doc, doctype, "SYSTEM", systemIdFor(version));
}

void ensureXmlDeclaration(Document& doc) {
    Node* declaration = doc.root.firstChild;
    if (declaration == nullptr || declaration->kind != NodeKind::XmlDeclaration) {
        declaration = newNode(doc.scanner);
        declaration->kind = NodeKind::XmlDeclaration;
        if (doc.scanner != nullptr) {
            declaration->textStart = doc.scanner->textLength;
            declaration->textEnd = doc.scanner->textLength;
        }
        insertFirstChild(&doc.root, declaration);
    }
    const auto encoding = static_cast<CharEncoding>(optionInt(doc, OptionId::OutputEncoding));
    // Neither UTF-8 nor an encoding without a charset name adds an attribute.
    if (findAttributeByName(declaration, "encoding") == nullptr && encoding != CharEncoding::Utf8) {
        if (const char* charset = charsetNameFor(encoding))
            addAttribute(doc, declaration, "encoding", charset);
    }
    if (findAttributeByName(declaration, "version") == nullptr)
        addAttribute(doc, declaration, "version", "1.0");
}

void addGeneratorMeta(Document& doc) {
    Node* head = findHead(doc);
    if (head == nullptr) return;

    char generator[kGeneratorSize];
    formatString(generator, sizeof generator, kGeneratorFormat, releaseText());

    // Looks through the direct children of head for a generator element whose content starts with
    // this program's name in any case, and refreshes the first one. A generator element with other
    // content is left alone, and a new one may be added beside it.
    for (Node* child = head->firstChild; child != nullptr; child = child->next) {
        if (child->tag == nullptr || child->tag->id != TagId::Meta) continue;
        const AttrValue* name = findAttributeByName(child, "name");
        AttrValue* content = findAttributeByName(child, "content");
        if (name == nullptr || name->value == nullptr ||
            compareStringsIgnoreCase(name->value, "generator") != 0)
            continue;
        if (content == nullptr || content->value == nullptr ||
            compareStringsIgnoreCaseN(content->value, kGeneratorPrefix, stringLength(kGeneratorPrefix)) != 0)
            continue;
        replaceString(content->value, generator);
        return;
    }

    // An accessibility check level above 0 prevents a new element, but one already there has been
    // refreshed by the loop.
    if (optionInt(doc, OptionId::AccessibilityCheck) > 0) return;

    Node* meta = inferElement(doc, TagId::Meta);
    // Added by this program, not inferred from the markup.
    meta->implicit = false;
    addAttribute(doc, meta, "name", "generator");
    addAttribute(doc, meta, "content", generator);
    insertFirstChild(head, meta);
}

}  // namespace vorl
