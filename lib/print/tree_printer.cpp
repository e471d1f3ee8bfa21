// The walk over an HTML or XHTML tree: the printer of each node kind, and where lines end,
// where blank lines go and how deep each line is indented, by the element's content model
// and the indent, vertical-space and hide-endtags options.
#include "lib/print/tree_printer.h"

#include <cstring>
#include <string_view>

#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/io/charsets.h"
#include "lib/print/line_buffer.h"
#include "lib/print/markup_printer.h"
#include "lib/print/print_support.h"
#include "lib/print/xml_printer.h"
#include "lib/report/report.h"
#include "lib/scan/node.h"

namespace vorl {

namespace {

// A script or style element, written self-closed when `selfClosed`.
void printScriptStyleElement(Document& doc, PrintMode mode, Node* node, bool selfClosed);

bool option(const Document& doc, OptionId id) { return printFlag(doc, id); }

std::uint32_t indentStep(const Document& doc) {
    return static_cast<std::uint32_t>(printOption(doc, OptionId::IndentSpaces));
}

std::uint64_t indentMode(const Document& doc) { return printOption(doc, OptionId::Indent); }

bool isFirstChild(const Node* node) { return node->parent == nullptr || node->parent->firstChild == node; }

bool isInsideHead(const Node* node) {
    for (; node != nullptr; node = node->parent)
        if (hasTagId(node, TagId::Head)) return true;
    return false;
}

bool hasTextChild(const Node* node) {
    for (const Node* child = node->firstChild; child != nullptr; child = child->next)
        if (isText(child)) return true;
    return false;
}

bool isSpaceTabOrReturn(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// True when the run ends in a line feed followed only by spaces, tabs and carriage
// returns: the text printer has then already ended the line.
bool endsWithLineFeed(std::string_view run) {
    std::size_t end = run.size();
    while (end > 0 && isSpaceTabOrReturn(run[end - 1])) --end;
    return end > 0 && run[end - 1] == '\n';
}

// Appends the characters of a NUL-terminated UTF-8 text.
void addDecoded(Document& doc, const char* text) {
    if (text == nullptr) return;
    const auto* at = reinterpret_cast<const unsigned char*>(text);
    while (*at != 0) {
        Char c = *at;
        int extra = 0;
        if (c >= 0x80) extra = decodeUtf8FromString(at, c);
        addChar(doc, c);
        at += 1 + extra;
    }
}

void addQuoted(Document& doc, const AttrValue* attr) {
    const char quote[2] = {attr->quote != 0 ? static_cast<char>(attr->quote) : '"', 0};
    addAscii(doc, quote);
    addAscii(doc, attr->value);
    addAscii(doc, quote);
}

// A server-page block or marked section: its delimiters around its text, copied as it
// is. Unless its options allow breaking it, the line cannot break inside it.
void printDelimitedBlock(Document& doc, std::uint32_t indent, const Node* node, const char* opening,
                         const char* closing, bool keepWrapping) {
    const bool saved = keepWrapping ? false : suspendWrapping(doc);
    addAscii(doc, opening);
    printText(doc, keepWrapping ? ModeCdata : ModeComment, indent, node);
    addAscii(doc, closing);
    if (!keepWrapping) restoreWrapping(doc, saved);
}

// The comment delimiters that hide the CDATA markers of XHTML script and style content
// from browsers that read it as HTML.
struct ScriptDelimiters {
    const char* before = "";
    const char* after = "";
};

ScriptDelimiters scriptDelimiters(const Node* node) {
    const AttrValue* type = findAttributeByName(node, "type");
    if (type == nullptr || type->value == nullptr) return {};
    if (compareStringsIgnoreCase(type->value, "text/javascript") == 0) return {"//", ""};
    if (compareStringsIgnoreCase(type->value, "text/css") == 0) return {"/*", "*/"};
    if (compareStringsIgnoreCase(type->value, "text/vbscript") == 0) return {"'", ""};
    return {};
}

// Content inside a CDATA section that the printer opened: a "]]>" in it would end the
// section early, so the section is closed between its brackets and opened again
// ("]]]]><![CDATA[>").
void printCdataContent(Document& doc, PrintMode mode, const Node* text) {
    const std::string_view run = nodeText(doc, text).view();
    std::size_t from = 0;
    for (std::size_t at = run.find("]]>"); at != std::string_view::npos; at = run.find("]]>", at + 1)) {
        Node piece = *text;
        piece.textStart = text->textStart + static_cast<std::uint32_t>(from);
        piece.textEnd = text->textStart + static_cast<std::uint32_t>(at + 2);
        printText(doc, mode, 0, &piece);
        addAscii(doc, "]]><![CDATA[");
        from = at + 2;
    }
    Node rest = *text;
    rest.textStart = text->textStart + static_cast<std::uint32_t>(from);
    printText(doc, mode, 0, &rest);
}

void printCdataMarker(Document& doc, const ScriptDelimiters& delimiters, const char* marker) {
    const bool saved = suspendWrapping(doc);
    addAscii(doc, delimiters.before);
    addAscii(doc, marker);
    addAscii(doc, delimiters.after);
    restoreWrapping(doc, saved);
}

// Elements whose tags stand alone: br, img, hr and the like, and self-closed elements in
// HTML output.
void printEmptyElement(Document& doc, PrintMode mode, std::uint32_t indent, Node* node) {
    if (!inlineNode(node)) flushLineIfPending(doc, indent);
    const bool preformatted = (mode & ModePreformatted) != 0;
    if (hasTagId(node, TagId::Br) && node->prev != nullptr && !hasTagId(node->prev, TagId::Br) &&
        !preformatted && option(doc, OptionId::BreakBeforeBr)) {
        flushLine(doc, indent);
    }
    if (hasTagId(node, TagId::Hr) && option(doc, OptionId::VerticalSpace) && node->parent != nullptr &&
        !isFirstChild(node)) {
        flushLine(doc, indent);
    }
    printTag(doc, mode, indent, node);
    if (node->next == nullptr) return;
    if (hasTagId(node, TagId::Param) || hasTagId(node, TagId::Area)) {
        flushLineIfPending(doc, indent);
    } else if ((hasTagId(node, TagId::Br) && !preformatted) || hasTagId(node, TagId::Hr)) {
        flushLine(doc, indent);
    }
}

// pre, textarea and their kin: the content starts on a line of its own, unindented, and is
// printed exactly as it stands; the end tag starts a line too.
void printPreformatted(Document& doc, PrintMode mode, std::uint32_t indent, Node* node) {
    flushLineIfPending(doc, indent);
    if (option(doc, OptionId::VerticalSpace) && !isFirstChild(node)) flushLine(doc, indent);
    printTag(doc, mode, indent, node, false);
    flushLine(doc, 0);
    for (Node* child = node->firstChild; child != nullptr; child = child->next)
        printTree(doc, mode | ModePreformatted | ModeNoWrap, 0, child);
    flushLineIfPending(doc, 0);
    printEndTag(doc, node);
    if (indentMode(doc) == No && node->next != nullptr) flushLine(doc, indent);
}

// A text area's content is form data: printed byte for byte between its tags, with no
// line end added before, inside or after it and no line broken within it, in every
// layout. A line feed that opens the content gets one in front of it, since readers drop
// a line feed right after the start tag.
void printTextarea(Document& doc, PrintMode mode, std::uint32_t indent, Node* node) {
    const bool saved = suspendWrapping(doc);
    printTag(doc, mode | ModePreformatted, indent, node, false);
    const Node* first = node->firstChild;
    if (isText(first)) {
        const TextSpan text = nodeText(doc, first);
        if (text.length > 0 && text.data[0] == '\n') flushLine(doc, 0);
    }
    for (Node* child = node->firstChild; child != nullptr; child = child->next)
        printTree(doc, mode | ModePreformatted | ModeNoWrap, 0, child);
    printEndTag(doc, node);
    restoreWrapping(doc, saved);
}

void printInlineElement(Document& doc, PrintMode mode, std::uint32_t indent, Node* node) {
    if (option(doc, OptionId::Clean) && hasTagId(node, TagId::Nobr)) {
        // The tags go; the no-break mode keeps the content on one line by turning its
        // spaces into no-break entities.
        for (Node* child = node->firstChild; child != nullptr; child = child->next)
            printTree(doc, mode | ModeNoWrap, indent, child);
        return;
    }
    printTag(doc, mode, indent, node, false);
    if (wantsIndentedContent(doc, node)) {
        const std::uint32_t inner = deeperIndent(doc, indent);
        flushLineIfPending(doc, inner);
        for (Node* child = node->firstChild; child != nullptr; child = child->next)
            printTree(doc, mode, inner, child);
        flushLineIfPending(doc, indent);
    } else {
        for (Node* child = node->firstChild; child != nullptr; child = child->next)
            printTree(doc, mode, indent, child);
    }
    printEndTag(doc, node);
}

void printBlockElement(Document& doc, PrintMode mode, std::uint32_t indent, Node* node) {
    const std::uint64_t indentOption = indentMode(doc);
    const bool verticalSpace = option(doc, OptionId::VerticalSpace);
    const bool hideEndtags = option(doc, OptionId::HideEndtags);
    const bool indented = wantsIndentedContent(doc, node);
    const std::uint32_t inner = indented ? deeperIndent(doc, indent) : indent;
    const bool structural = modelHas(node, ContentModel::Structure) || hasTagId(node, TagId::Noframes) ||
                            (modelHas(node, ContentModel::HeadContent) && !hasTagId(node, TagId::Title));

    if (verticalSpace && node->parent != nullptr && !isFirstChild(node) && !hasTagId(node, TagId::Html))
        flushLine(doc, indent);
    flushLineIfPending(doc, indent);
    if (indentOption == Auto && node->prev != nullptr) flushLine(doc, indent);

    const bool hideStartTag =
        hideEndtags && modelHas(node, ContentModel::OptionalStart) && node->attributes == nullptr;
    if (!hideStartTag) {
        printTag(doc, mode, indent, node, false);
        if (indented) {
            // A list item that begins with text keeps that text on the line of its tag.
            if (!(hasTagId(node, TagId::Li) && isText(node->firstChild))) flushLineIfPending(doc, inner);
        } else if (structural) {
            flushLine(doc, inner);
        }
    }

    for (Node* child = node->firstChild; child != nullptr; child = child->next) {
        // Without indentation, a block that follows text still starts a line of its own.
        if (indentOption == No && isText(child->prev) && child->tag != nullptr && !inlineNode(child))
            flushLine(doc, inner);
        printTree(doc, mode, inner, child);
    }

    const bool optionalEnd = modelHas(node, ContentModel::OptionalEnd);
    if (indented || (!hideEndtags && structural)) {
        flushLineIfPending(doc, indent);
        if (!(hideEndtags && optionalEnd)) printEndTag(doc, node);
    } else if (hideEndtags && optionalEnd) {
        // Neither the end tag nor a line end: the next element follows on the same line.
    } else {
        if (verticalSpace && !hasTextChild(node)) flushLine(doc, indent);
        printEndTag(doc, node);
    }

    if (!verticalSpace) {
        if (indentOption == No && !hideEndtags && !hasTagId(node, TagId::Html)) flushLine(doc, indent);
    } else if (node->next != nullptr &&
               modelHas(node, ContentModel::Block | ContentModel::ListItem | ContentModel::DefListItem |
                                  ContentModel::TablePart)) {
        flushLine(doc, indent);
    }
}

void printElement(Document& doc, PrintMode mode, std::uint32_t indent, Node* node) {
    if (node->tag != nullptr && node->tag->builder == BuilderId::Foreign && doc.tagState.html5) {
        // svg and math stand where they are written; what they hold is XML, printed as
        // XML prints it.
        printTag(doc, mode, indent, node);
        if (node->kind == NodeKind::EmptyElementTag) return;
        for (Node* child = node->firstChild; child != nullptr; child = child->next)
            printXmlTree(doc, mode, indent, child);
        printEndTag(doc, node);
        return;
    }
    if (modelHas(node, ContentModel::Empty) ||
        (node->kind == NodeKind::EmptyElementTag && isForeignElement(doc, node))) {
        printEmptyElement(doc, mode, indent, node);
        return;
    }
    // Neither HTML nor XHTML has a self-closed form for elements that may have content: from
    // here on every element is written with a start tag and an end tag, also one that was
    // self-closed in the input. (In HTML the start tag alone would open an element that
    // the next reading stretches over whatever follows.)
    if (hasTagId(node, TagId::Textarea)) {
        printTextarea(doc, mode, indent, node);
    } else if (node->tag != nullptr && node->tag->builder == BuilderId::Pre) {
        printPreformatted(doc, mode, indent, node);
    } else if (hasTagId(node, TagId::Script) || hasTagId(node, TagId::Style) ||
               hasTagId(node, TagId::Template)) {
        // Template content is inert: it is copied as it stands, like a script.
        printScriptStyleElement(doc, mode | ModePreformatted | ModeNoWrap | ModeCdata, node, false);
    } else if (inlineNode(node)) {
        printInlineElement(doc, mode, indent, node);
    } else {
        printBlockElement(doc, mode, indent, node);
    }
}

}  // namespace

namespace {

bool holdsUncarriedChar(const Document& doc, const CharRules& rules, const Node* element) {
    for (const Node* child = element->firstChild; child != nullptr; child = child->next) {
        if (!isText(child)) continue;
        const TextSpan text = nodeText(doc, child);
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data);
        for (std::uint32_t at = 0; at < text.length; ++at) {
            if (bytes[at] < 0x80) continue;
            Char c = 0;
            at += static_cast<std::uint32_t>(decodeUtf8FromString(bytes + at, c));
            if (!rules.carries(c)) return true;
        }
    }
    return false;
}

}  // namespace

void reportUncarriedScriptChars(Document& doc) {
    // Pure XML output escapes script content like any other text.
    if (option(doc, OptionId::OutputXml) && !option(doc, OptionId::OutputXhtml)) return;
    const CharRules rules(doc);
    const Node* node = doc.root.firstChild;
    while (node != nullptr) {
        const bool copied = hasTagId(node, TagId::Script) || hasTagId(node, TagId::Style);
        if (copied && holdsUncarriedChar(doc, rules, node))
            reportTagWarning(doc, node, nullptr, MessageCode::ScriptCharsReferenced);
        if (!copied && node->firstChild != nullptr) {
            node = node->firstChild;
            continue;
        }
        while (node != nullptr && node->next == nullptr) node = node->parent;
        if (node != nullptr) node = node->next;
    }
}

bool wantsIndentedContent(const Document& doc, const Node* node) {
    const std::uint64_t indentOption = indentMode(doc);
    if (indentOption == No || hasTagId(node, TagId::Textarea)) return false;
    if (indentOption == Auto) {
        if (node->firstChild != nullptr && modelHas(node, ContentModel::NoIndent)) {
            for (const Node* child = node->firstChild; child != nullptr; child = child->next)
                if (modelHas(child, ContentModel::Block)) return true;
            return false;
        }
        if (modelHas(node, ContentModel::Heading)) return false;
        if (hasTagId(node, TagId::Html) || hasTagId(node, TagId::P) || hasTagId(node, TagId::Title))
            return false;
    }
    if (modelHas(node, ContentModel::FormField | ContentModel::ObjectLike) || hasTagId(node, TagId::Map))
        return true;
    if (inlineNode(node)) return false;
    return node->firstChild != nullptr;
}

void printTree(Document& doc, PrintMode mode, std::uint32_t indent, Node* node) {
    if (node == nullptr) return;
    switch (node->kind) {
        case NodeKind::Text: printText(doc, mode, indent, node); return;
        case NodeKind::Comment: printComment(doc, indent, node); return;
        case NodeKind::Root:
            for (Node* child = node->firstChild; child != nullptr; child = child->next)
                printTree(doc, mode, indent, child);
            return;
        case NodeKind::Doctype: printDoctype(doc, indent, node); return;
        case NodeKind::ProcessingInstruction: printProcessingInstruction(doc, indent, node); return;
        case NodeKind::XmlDeclaration: printXmlDeclaration(doc, indent, node); return;
        case NodeKind::CdataSection: printCdataSection(doc, indent, node); return;
        case NodeKind::MarkedSection: printMarkedSection(doc, indent, node); return;
        case NodeKind::AspBlock: printAspBlock(doc, indent, node); return;
        case NodeKind::JsteBlock: printJsteBlock(doc, indent, node); return;
        case NodeKind::PhpBlock: printPhpBlock(doc, indent, node); return;
        case NodeKind::StartTag:
        case NodeKind::EndTag:
        case NodeKind::EmptyElementTag: printElement(doc, mode, indent, node); return;
    }
}

void printBodyContent(Document& doc) {
    Node* body = findBody(doc);
    if (body == nullptr) return;
    for (Node* child = body->firstChild; child != nullptr; child = child->next)
        printTree(doc, ModeNormal, 0, child);
}

namespace {

// The wrap point before a comment or processing instruction, where breaking the line adds
// no white space the source did not have.
void setWrapPointBefore(Document& doc, std::uint32_t indent, const Node* node) {
    if (mayBreakBefore(doc, node)) {
        setWrapPoint(doc, indent);
        return;
    }
    LineBuffer& line = doc.printState;
    if (line.indents[0].spaces < 0) line.indents[0].spaces = static_cast<std::int32_t>(indent);
}

}  // namespace

void printComment(Document& doc, std::uint32_t indent, const Node* node) {
    setWrapPointBefore(doc, indent, node);
    addAscii(doc, "<!--");
    printText(doc, ModeComment, 0, node);
    addAscii(doc, "--");
    addAscii(doc, ">");
    if (node->newlineAfter && node->next != nullptr) flushLine(doc, indent);
}

void printDoctype(Document& doc, std::uint32_t indent, const Node* node) {
    const AttrValue* publicId = findAttributeByName(node, "PUBLIC");
    const AttrValue* systemId = findAttributeByName(node, "SYSTEM");
    if (publicId != nullptr && publicId->value == nullptr) publicId = nullptr;
    if (systemId != nullptr && systemId->value == nullptr) systemId = nullptr;

    setWrapPoint(doc, indent);
    flushLineIfPending(doc, indent);
    addAscii(doc, "<!DOCTYPE ");
    setWrapPoint(doc, indent);
    addAscii(doc, node->elementName);

    if (publicId != nullptr) {
        addAscii(doc, " PUBLIC ");
        addQuoted(doc, publicId);
        if (systemId != nullptr) {
            // The system identifier goes on a line of its own, indented so that it ends one
            // column before the public identifier's line when that is not too deep.
            const std::int64_t systemLength = static_cast<std::int64_t>(std::strlen(systemId->value));
            std::int64_t at = static_cast<std::int64_t>(doc.printState.length) - systemLength - 3;
            const std::uint32_t step = indentStep(doc) != 0 ? indentStep(doc) : 2;
            if (!(at > 0 && static_cast<std::uint64_t>(systemLength + 2 + at) < wrapMargin(doc) &&
                  at <= 2 * static_cast<std::int64_t>(step))) {
                at = 0;
            }
            flushLineIfPending(doc, static_cast<std::uint32_t>(at));
            addQuoted(doc, systemId);
        }
    } else if (systemId != nullptr) {
        addAscii(doc, " SYSTEM ");
        addQuoted(doc, systemId);
    }

    if (node->firstChild != nullptr) {
        // The internal subset, copied as it stands.
        flushLineIfPending(doc, indent);
        addAscii(doc, "[");
        printText(doc, ModeCdata, 0, node->firstChild);
        addAscii(doc, "]");
    }
    setWrapPoint(doc, 0);
    addAscii(doc, ">");
    flushLineIfPending(doc, indent);
}

void printProcessingInstruction(Document& doc, std::uint32_t indent, const Node* node) {
    setWrapPointBefore(doc, indent, node);
    addAscii(doc, "<?");
    addDecoded(doc, node->elementName);
    printText(doc, ModeCdata, indent, node);
    if (option(doc, OptionId::OutputXml) || option(doc, OptionId::OutputXhtml) || node->closed)
        addAscii(doc, "?");
    addAscii(doc, ">");
    if (mayBreakAfter(doc, node)) flushLineIfPending(doc, indent);
}

void printXmlDeclaration(Document& doc, std::uint32_t indent, Node* node) {
    setWrapPoint(doc, indent);
    const bool savedMargin = suspendWrapping(doc);
    addAscii(doc, "<?xml");
    for (const char* name : {"version", "encoding", "standalone"}) {
        // The pseudo-attributes are lower case whatever the attribute option says.
        if (AttrValue* attr = findAttributeByName(node, name)) printAttribute(doc, indent, node, attr, false);
    }
    // The question mark is supplied unless the declaration's own text already ends in one.
    // Only its own text counts: the byte before an empty span belongs to whatever the text
    // buffer held before it (text ending in "?" just before the declaration, say).
    const TextSpan own = nodeText(doc, node);
    if (own.length == 0 || own.data[own.length - 1] != '?') addAscii(doc, "?");
    addAscii(doc, ">");
    restoreWrapping(doc, savedMargin);
    flushLine(doc, indent);
}

void printAspBlock(Document& doc, std::uint32_t indent, const Node* node) {
    printDelimitedBlock(doc, indent, node, "<%", "%>",
                        option(doc, OptionId::WrapAsp) && option(doc, OptionId::WrapJste));
}

void printJsteBlock(Document& doc, std::uint32_t indent, const Node* node) {
    printDelimitedBlock(doc, indent, node, "<#", "#>", option(doc, OptionId::WrapAsp));
}

void printPhpBlock(Document& doc, std::uint32_t indent, const Node* node) {
    printDelimitedBlock(doc, indent, node, "<?", "?>", option(doc, OptionId::WrapPhp));
}

void printMarkedSection(Document& doc, std::uint32_t indent, const Node* node) {
    // XML has no such sections (Word's "<![if !supportLists]>"): XHTML and XML output
    // write one as the comment that Word itself uses for the same thing.
    const bool asComment = option(doc, OptionId::OutputXml) || option(doc, OptionId::OutputXhtml);
    printDelimitedBlock(doc, indent, node, asComment ? "<!--[" : "<![", asComment ? "]-->" : "]>",
                        option(doc, OptionId::WrapSections));
}

void printCdataSection(Document& doc, std::uint32_t indent, const Node* node) {
    const std::uint32_t at = option(doc, OptionId::IndentCdata) ? indent : 0;
    // Inside svg or math a section is part of the text around it: a line end after it
    // would be a space when read again.
    const bool inText = node->parent != nullptr && isForeignElement(doc, node->parent);
    if (!inText) flushLineIfPending(doc, at);
    const bool saved = suspendWrapping(doc);
    addAscii(doc, "<![CDATA[");
    printText(doc, ModeComment, at, node);
    addAscii(doc, "]]>");
    if (!inText) flushLineIfPending(doc, at);
    restoreWrapping(doc, saved);
}

namespace {

void printScriptStyleElement(Document& doc, PrintMode mode, Node* node, bool selfClosed) {
    if (isInsideHead(node)) flushLine(doc, 0);
    printTag(doc, mode, 0, node, selfClosed);
    flushLine(doc, 0);

    // XHTML output wraps the content in a CDATA section, commented out for the script or
    // style language, unless the content already carries its own.
    bool markContent = false;
    ScriptDelimiters delimiters;
    if (option(doc, OptionId::OutputXhtml) && node->firstChild != nullptr) {
        const Node* first = node->firstChild;
        markContent =
            !(isText(first) && nodeText(doc, first).view().find("<![CDATA[") != std::string_view::npos);
        if (markContent) delimiters = scriptDelimiters(node);
    }
    if (markContent) {
        printCdataMarker(doc, delimiters, "<![CDATA[");
        flushLineIfPending(doc, 0);
    }

    for (Node* child = node->firstChild; child != nullptr; child = child->next) {
        if (markContent && isText(child))
            printCdataContent(doc, mode, child);
        else
            printTree(doc, mode, 0, child);
    }
    const Node* last = node->lastChild;
    if (last == nullptr || !isText(last) || !endsWithLineFeed(nodeText(doc, last).view()))
        flushLineIfPending(doc, 0);

    if (markContent) {
        printCdataMarker(doc, delimiters, "]]>");
        flushLineIfPending(doc, 0);
    }
    if (node->firstChild != nullptr) doc.printState.indents[0].spaces = 0;
    printEndTag(doc, node);
    if (indentMode(doc) == No && node->next != nullptr && !inlineNode(node) && !isText(node))
        flushLine(doc, 0);
}

}  // namespace

void printScriptStyle(Document& doc, PrintMode mode, Node* node) {
    printScriptStyleElement(doc, mode, node, node->kind == NodeKind::EmptyElementTag);
}

}  // namespace vorl
