// Attribute values, attributes, start and end tags: quoting, the empty-element form of
// XHTML and XML output, upper-casing, and where a line may break inside and after a tag.
#include <cstring>

#include "lib/dict/attributes.h"
#include "lib/dict/html5_attributes.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/parse/xml_builder.h"
#include "lib/print/line_buffer.h"
#include "lib/print/markup_printer.h"
#include "lib/print/print_support.h"
#include "lib/print/tree_printer.h"
#include "lib/scan/node.h"

namespace vorl {

namespace {

constexpr Char kSpace = 32;
constexpr Char kLineFeed = 10;
constexpr Char kDoubleQuote = 34;
constexpr Char kSingleQuote = 39;

bool option(const Document& doc, OptionId id) { return printFlag(doc, id); }

std::uint32_t optionValue(const Document& doc, OptionId id) {
    return static_cast<std::uint32_t>(printOption(doc, id));
}

bool pureXmlOutput(const Document& doc) {
    return option(doc, OptionId::OutputXml) && !option(doc, OptionId::OutputXhtml);
}

Char upperAscii(Char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// Calls `each` with every character of a NUL-terminated UTF-8 text.
template <typename Each>
void forEachChar(const char* text, Each each) {
    if (text == nullptr) return;
    const auto* at = reinterpret_cast<const unsigned char*>(text);
    while (*at != 0) {
        Char c = *at;
        int extra = 0;
        if (c >= 0x80) extra = decodeUtf8FromString(at, c);
        each(c);
        at += 1 + extra;
    }
}

void addName(Document& doc, const char* name, bool upper) {
    if (name == nullptr) return;
    LineBuffer& line = doc.printState;
    const auto* at = reinterpret_cast<const unsigned char*>(name);
    for (;;) {
        // The ASCII stretch goes in at once.
        std::uint32_t n = 0;
        while (at[n] != 0 && at[n] < 0x80) ++n;
        if (n > 0) {
            if (line.length + n >= line.capacity) growLine(doc, line.length + n);
            Char* to = line.chars + line.length;
            for (std::uint32_t i = 0; i < n; ++i) to[i] = upper ? upperAscii(at[i]) : at[i];
            line.length += n;
            at += n;
        }
        if (*at == 0) return;
        Char c = *at;
        at += 1 + decodeUtf8FromString(at, c);
        appendToLine(doc, line, c);
    }
}

std::uint32_t charCount(const char* text) {
    std::uint32_t n = 0;
    forEachChar(text, [&](Char) { ++n; });
    return n;
}

// Values that are server-page code are copied without escaping.
bool startsServerCode(const char* value) {
    return value[0] == '<' && (value[1] == '%' || value[1] == '@' || std::strncmp(value, "<?php", 5) == 0);
}

bool isNeverWrapped(const char* name) {
    return std::strcmp(name, "content") == 0 || std::strcmp(name, "value") == 0 ||
           std::strcmp(name, "alt") == 0;
}

bool attributeIsWrappable(Document& doc, const AttrValue* attribute) {
    if (option(doc, OptionId::OutputXml) || option(doc, OptionId::OutputXhtml)) return false;
    if (attribute->def == nullptr) return false;
    // Neither kind of value may break: no need to tell them apart.
    if (!option(doc, OptionId::WrapScriptLiterals) && !option(doc, OptionId::WrapAttributes)) return false;
    if (isScriptAttribute(doc, attribute->name)) return option(doc, OptionId::WrapScriptLiterals);
    return !isNeverWrapped(attribute->name) && option(doc, OptionId::WrapAttributes);
}

bool fitsLine(const Document& doc, std::uint32_t indent) {
    return std::uint64_t(doc.printState.length) + indent < wrapMargin(doc);
}

// Appends the characters of a value from `at` on while they are plain ASCII (or spaces,
// when the value may not break) and not the value's quote: they need none of the tests of
// printAttrValue. Returns where it stopped.
const unsigned char* appendValueStretch(Document& doc, LineBuffer& line, const unsigned char* at, Char quote,
                                        bool wrappable) {
    Char* chars = line.chars;
    std::uint32_t length = line.length;
    std::uint32_t capacity = line.capacity;
    for (;; ++at) {
        const Char c = *at;
        if (c == quote || !(isPlainAscii(c) || (c == kSpace && !wrappable))) break;
        if (length + 1 >= capacity) {
            line.length = length;
            growLine(doc, length + 1);
            chars = line.chars;
            capacity = line.capacity;
        }
        chars[length++] = c;
    }
    line.length = length;
    return at;
}

}  // namespace

void printAttrValue(Document& doc, std::uint32_t indent, const char* value, int quote, bool wrappable,
                    bool isEvent) {
    Char q = quote == 0 ? kDoubleQuote : static_cast<Char>(quote);
    PrintMode mode = ModeAttrValue;
    if (!wrappable) mode |= ModePreformatted;
    if (value != nullptr && startsServerCode(value)) mode |= ModeCdata;

    LineBuffer& line = doc.printState;
    appendToLine(doc, line, '=');
    // Outside pure XML a long line may break between the equals sign and the quote.
    if (!pureXmlOutput(doc)) {
        setWrapPoint(doc, indent);
        wrapIfFull(doc, indent);
    }
    appendToLine(doc, line, q);

    if (value != nullptr) {
        bool tracksLiterals = isEvent && option(doc, OptionId::WrapScriptLiterals);
        bool quoteMarks = option(doc, OptionId::QuoteMarks);
        auto valueStart = static_cast<std::int32_t>(line.length);
        line.indents[line.indentSlot].attrValueStart = valueStart;
        line.indents[line.indentSlot].stringStart = -1;
        std::int32_t stringStart = -1;
        // A wrap point left inside a string literal when the value ends would later be
        // taken by an ordinary wrap, which knows nothing of the literal and would break
        // it without its backslash. The value then gives the line back the last wrap
        // point that lay outside every literal.
        std::uint32_t safeWrapPoint = line.wrapPoint;
        bool wrapPointInLiteral = false;

        CharRules rules(doc);
        const char* quot = doubleQuoteReference(doc, rules);
        const auto quotLength = static_cast<std::uint32_t>(std::strlen(quot));
        const auto* at = reinterpret_cast<const unsigned char*>(value);
        while (*at != 0) {
            const Char first = *at;
            if (first != q && (isPlainAscii(first) || (first == kSpace && !wrappable))) {
                at = appendValueStretch(doc, line, at, q, wrappable);
                continue;
            }
            Char c = first;
            int extra = 0;
            if (c >= 0x80) extra = decodeUtf8FromString(at, c);
            at += 1 + extra;
            if (isKeptReference(rules, c)) {
                at += printKeptReference(
                    doc, rules, at,
                    static_cast<std::uint32_t>(std::strlen(reinterpret_cast<const char*>(at))));
                continue;
            }
            if (wrappable && c == kSpace) {
                if (setAttrWrapPoint(doc, indent, valueStart, stringStart)) {
                    wrapPointInLiteral = stringStart >= 0;
                    if (!wrapPointInLiteral) safeWrapPoint = line.wrapPoint;
                }
                if (line.wrapPoint > 0 && lineOverflows(doc)) {
                    wrapAttrValueLine(doc);
                    wrapPointInLiteral = false;
                    safeWrapPoint = 0;
                }
            }
            if (c == q) {
                // The value's own quote character must never close it early.
                if (q == kDoubleQuote)
                    appendAscii(doc, line, quot, quotLength);
                else
                    appendLiteral(doc, line, "&#39;");
            } else if (c == kDoubleQuote) {
                if (quoteMarks)
                    appendAscii(doc, line, quot, quotLength);
                else
                    appendToLine(doc, line, c);
                if (q == kSingleQuote && tracksLiterals) stringStart = toggleStringStart(doc);
            } else if (c == kSingleQuote) {
                if (quoteMarks)
                    appendLiteral(doc, line, "&#39;");
                else
                    appendToLine(doc, line, c);
                if (q == kDoubleQuote && tracksLiterals) stringStart = toggleStringStart(doc);
            } else if (c == kLineFeed) {
                // A line that continues a string literal starts in column 0.
                flushLine(doc, stringStart >= 0 ? 0 : indent);
                wrapPointInLiteral = false;
                safeWrapPoint = 0;
            } else {
                printCharWith(doc, rules, c, mode);
            }
        }

        if (wrapPointInLiteral) line.wrapPoint = safeWrapPoint;
        line.indents[line.indentSlot].attrValueStart = -1;
        line.indents[line.indentSlot].stringStart = -1;
    }
    appendToLine(doc, line, q);
}

void printAttribute(Document& doc, std::uint32_t indent, Node* node, AttrValue* attribute) {
    printAttribute(doc, indent, node, attribute, option(doc, OptionId::UppercaseAttributes));
}

void printAttribute(Document& doc, std::uint32_t indent, Node* node, AttrValue* attribute,
                    bool upperCaseName) {
    bool indentAttributes = option(doc, OptionId::IndentAttributes);
    std::uint32_t extra = indentAttributes ? attrIndentWidth(doc, node) : 0;
    bool first = attribute == node->attributes;

    if (indentAttributes && isElement(node) && !first) {
        indent += extra;
        flushLineIfPending(doc, indent);  // each further attribute on a line of its own
    }
    wrapIfFull(doc, indent);
    bool wrappable = attributeIsWrappable(doc, attribute);

    LineBuffer& line = doc.printState;
    if (first) {
        if (line.length > 0) appendToLine(doc, line, kSpace);
    } else if (setWrapPoint(doc, indent)) {
        if (line.length > 0) appendToLine(doc, line, kSpace);
    } else {
        flushLine(doc, indent + extra);
    }

    addName(doc, attribute->name, upperCaseName);
    wrapIfFull(doc, indent);

    // HTML5 booleans are written bare in HTML and with their own name as value in XML,
    // whatever empty or self-naming value the input gave them.
    const bool html5Boolean = doc.tagState.html5 && isHtml5BooleanAttribute(node, attribute->name) &&
                              (attribute->value == nullptr || attribute->value[0] == '\0' ||
                               compareStringsIgnoreCase(attribute->value, attribute->name) == 0);
    if (html5Boolean && option(doc, OptionId::OutputXml)) {
        printAttrValue(doc, indent, attribute->name, attribute->quote, false, false);
    } else if (html5Boolean) {
        setWrapPoint(doc, indent);
    } else if (attribute->value != nullptr) {
        printAttrValue(doc, indent, attribute->value, attribute->quote, wrappable,
                       isEventAttribute(attribute));
    } else if (option(doc, OptionId::OutputXml)) {
        // XML has no valueless attributes: a boolean one takes its own name as its value.
        const char* value = isBooleanAttribute(attribute) ? attribute->name : "";
        printAttrValue(doc, indent, value, attribute->quote, false, false);
    } else if (!isBooleanAttribute(attribute) && !isDeclaredTag(node)) {
        printAttrValue(doc, indent, "", attribute->quote, wrappable, false);
    } else {
        setWrapPoint(doc, indent);
    }
}

void printAttributes(Document& doc, std::uint32_t indent, Node* node) {
    if (option(doc, OptionId::OutputXml) && option(doc, OptionId::AddXmlSpace) &&
        findAttributeByName(node, "xml:space") == nullptr && preservesSpace(doc, node)) {
        addAttribute(doc, node, "xml:space", "preserve");
    }
    for (AttrValue* attribute = node->attributes; attribute != nullptr; attribute = attribute->next) {
        if (attribute->name != nullptr) {
            printAttribute(doc, indent, node, attribute);
        } else if (attribute->aspNode != nullptr) {
            addChar(doc, kSpace);
            printAspBlock(doc, indent, attribute->aspNode);
        } else if (attribute->phpNode != nullptr) {
            addChar(doc, kSpace);
            printPhpBlock(doc, indent, attribute->phpNode);
        }
    }
}

void printTag(Document& doc, PrintMode mode, std::uint32_t indent, Node* node) {
    printTag(doc, mode, indent, node, node->kind == NodeKind::EmptyElementTag);
}

void printTag(Document& doc, PrintMode mode, std::uint32_t indent, Node* node, bool selfClosed) {
    LineBuffer& line = doc.printState;
    appendToLine(doc, line, '<');
    if (node->kind == NodeKind::EndTag) appendToLine(doc, line, '/');
    addName(doc, node->elementName, option(doc, OptionId::UppercaseTags));
    printAttributes(doc, indent, node);

    bool xmlSyntax = option(doc, OptionId::OutputXml) || option(doc, OptionId::OutputXhtml);
    if ((xmlSyntax && (selfClosed || modelHas(node, ContentModel::Empty))) ||
        (selfClosed && isForeignElement(doc, node))) {
        appendToLine(doc, line, ' ');
        appendToLine(doc, line, '/');
    }
    appendToLine(doc, line, '>');

    if ((selfClosed && !option(doc, OptionId::OutputXhtml)) || (mode & ModePreformatted) != 0) return;

    wrapIfFull(doc, indent);
    bool isBr = hasTagId(node, TagId::Br);
    if (fitsLine(doc, indent)) {
        if ((mode & ModeNoWrap) != 0 || (inlineNode(node) && !isBr)) return;
        if (followsSpace(doc, node)) line.wrapPoint = line.length;
    } else if ((mode & ModeNoWrap) != 0 || isBr || followsSpace(doc, node)) {
        // Breaking here adds no white space the source did not have.
        flushLineIfPending(doc, indent);
    }
}

void printEndTag(Document& doc, const Node* node) {
    LineBuffer& line = doc.printState;
    appendToLine(doc, line, '<');
    appendToLine(doc, line, '/');
    addName(doc, node->elementName, option(doc, OptionId::UppercaseTags));
    appendToLine(doc, line, '>');
}

std::uint32_t attrIndentWidth(Document& doc, const Node* node) {
    std::uint32_t spaces = optionValue(doc, OptionId::IndentSpaces);
    if (node->elementName == nullptr) return spaces;
    const Node* holder = node->parent != nullptr ? node->parent : node;
    if (inlineNode(node) && wantsIndentedContent(doc, holder)) {
        const Node* block = findBlockAncestor(node);
        return block != nullptr && block->elementName != nullptr ? charCount(block->elementName) + 2 : spaces;
    }
    // The opening angle bracket, the name and one space.
    return charCount(node->elementName) + 2;
}

bool followsSpace(Document& doc, const Node* node) {
    const Node* start = node;
    const bool startsEmpty = modelHas(start, ContentModel::Empty);
    SpaceAnswer& memo = doc.printState.lastSpaceAnswer;
    bool answer = true;
    for (const Node* at = node; at != nullptr && inlineNode(at); at = at->parent) {
        // An ancestor answered before, with the same kind of start: the rest of the walk
        // is the one it took.
        if (at != start && at == memo.node && at->tag == memo.tag && at->line == memo.line &&
            at->column == memo.column && memo.startsEmpty == startsEmpty) {
            answer = memo.answer;
            break;
        }
        if (const Node* before = at->prev) {
            answer = hasTagId(before, TagId::Br);
            if (isText(before)) {
                TextSpan text = nodeText(doc, before);
                if (text.length > 0) {
                    char last = text.data[text.length - 1];
                    answer = last == ' ' || last == '\n';
                }
            }
            break;
        }
        if (startsEmpty && !inlineNode(at->parent)) {
            answer = false;
            break;
        }
    }
    memo = SpaceAnswer{start, start->tag, start->line, start->column, startsEmpty, answer};
    return answer;
}

namespace {

// A neighbour that is white space, a line break or a block lets the line end there; text
// and inline markup do not, and neither does a comment, instruction or section that the
// source wrote against the node.
bool neighbourAllowsBreak(Document& doc, const Node* neighbour, bool before) {
    if (isText(neighbour)) {
        const TextSpan text = nodeText(doc, neighbour);
        if (text.length == 0) return false;
        const char edge = before ? text.data[text.length - 1] : text.data[0];
        return edge == ' ' || edge == '\n';
    }
    if (neighbour->tag == nullptr) return false;
    return hasTagId(neighbour, TagId::Br) || !inlineNode(neighbour);
}

}  // namespace

bool mayBreakBefore(Document& doc, const Node* node) {
    if (node->prev != nullptr) return neighbourAllowsBreak(doc, node->prev, true);
    // The first thing in an inline element stands where the element does.
    return node->parent == nullptr || !inlineNode(node->parent) || followsSpace(doc, node->parent);
}

bool mayBreakAfter(Document& doc, const Node* node) {
    if (node->next != nullptr) return neighbourAllowsBreak(doc, node->next, false);
    return node->parent == nullptr || !inlineNode(node->parent);
}

}  // namespace vorl
