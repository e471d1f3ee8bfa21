/*
 * Judges attribute values and the attributes an element must have, repairs some of them in place
 * and reports the rest. runVerifier picks a verifier by the element's tag; each verifier runs
 * verifyAttributes once and then deals with what the element lacks. The validate functions have
 * the signature of an attribute row's checker and judge one attribute at a time, many through the
 * shared value lists. Both sides work on the Document, where they narrow the possible versions,
 * set advice flags and register anchors. Because verifyAttributes may drop attributes, what must
 * be known about the original tag is read before that call.
 */
#include "lib/dict/checks.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "lib/dict/attributes.h"
#include "lib/dict/entities.h"
#include "lib/dict/tags.h"
#include "lib/dict/versions.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/io/char_class.h"
#include "lib/io/charsets.h"
#include "lib/report/report.h"
#include "lib/scan/node.h"

namespace vorl {

namespace {

using enum MessageCode;

// validateColor looks codes up with their leading '#', so a row's code has to carry it to be
// found. Both columns are compared without regard to case.
struct ColorRow {
    const char* name;
    const char* code;
};

// clang-format off
constexpr ColorRow kColors[] = {
#define VORL_COLOR(name, code) {name, code},
#include "lib/dict/colors.def"
#undef VORL_COLOR
};
// clang-format on
static_assert(std::size(kColors) == 16);

constexpr const char* kVerticalAlignmentValues[] = {"top", "middle", "bottom", "baseline"};
constexpr const char* kSideAlignmentValues[] = {"left", "right"};
// validateValign recognises these but reports them as proprietary and narrows the versions to
// match.
constexpr const char* kImageAlignmentValues[] = {"texttop", "absmiddle", "absbottom", "textbottom"};
constexpr const char* kHorizontalAlignmentValues[] = {"left", "right", "center", "justify"};
constexpr const char* kFrameTargetValues[] = {"_blank", "_self", "_parent", "_top"};
constexpr const char* kFormMethodValues[] = {"get", "post"};
constexpr const char* kClearValueValues[] = {"none", "left", "right", "all"};
constexpr const char* kShapeValues[] = {"rect", "default", "circle", "poly"};
constexpr const char* kScopeValues[] = {"row", "rowgroup", "col", "colgroup"};
constexpr const char* kValueTypeValues[] = {"data", "object", "ref"};
constexpr const char* kScrollingValueValues[] = {"no", "auto", "yes"};
constexpr const char* kDirectionValues[] = {"rtl", "ltr"};
constexpr const char* kInputTypeValues[] = {"text",  "password", "checkbox", "radio", "submit",
                                            "reset", "file",     "hidden",   "image", "button"};
constexpr const char* kButtonTypeValues[] = {"button", "submit", "reset"};
constexpr const char* kBulletStyleValues[] = {"disc", "square", "circle"};
// Matching ignores case, so "a" and "i" stand for "A" and "I" as well.
constexpr const char* kNumberingStyleValues[] = {"1", "a", "i"};

// A document that has no version evidence yet counts as one where no XHTML was seen.
bool xhtmlSeen(const Document& doc) { return doc.versionEvidence && doc.versionEvidence->xhtmlSeen; }

// Any level above 0 counts as on. The checks here then hold back their own reports on alt,
// summary, image maps and missing languages, so that the same gap is not reported twice.
bool accessibilityChecking(const Document& doc) { return optionInt(doc, OptionId::AccessibilityCheck) > 0; }

bool equalIgnoringCase(const char* a, const char* b) { return compareStringsIgnoreCase(a, b) == 0; }

bool hasUpperCase(const char* text) {
    for (; *text; ++text)
        if (isUpper(static_cast<unsigned char>(*text))) return true;
    return false;
}

void reportProblem(Document& doc, Node* element, AttrValue* attribute, MessageCode code) {
    reportAttributeProblem(doc, element, attribute, code);
}

// A value from a fixed list: missing gives 50, anything off the list 51.
void checkEnumerated(Document& doc, Node* element, AttrValue* attribute, ValueList list) {
    if (attribute->value == nullptr) {
        reportProblem(doc, element, attribute, MissingAttrValue);
        return;
    }
    // The match below ignores case, so "GET" is on the list with or without this step; the step
    // decides only whether the capitals are reported and whether they stay.
    applyLowerCaseRule(doc, element, attribute);
    if (!valueIsAmong(list, attribute)) reportProblem(doc, element, attribute, BadAttributeValue);
}

// Covers control bytes, the space, DEL, each byte of a non-ASCII character and the angle brackets.
// '%' is left out, so a value that already holds "%20" is not escaped a second time.
bool needsUriEscape(unsigned char byte) { return byte <= 0x20 || byte >= 0x7F || byte == '<' || byte == '>'; }

// An anchor name is taken by the first element that uses it; a later element using
// the same name (in any case) is reported, while one element may repeat its own.
void checkAnchor(Document& doc, Node* element, AttrValue* attribute) {
    Node* holder = findAnchor(doc, attribute->value);
    // Holder and element are the same when id and name of one element are both "top", which is
    // allowed. On a clash nothing is registered, so the name goes on leading to its first holder.
    if (holder != nullptr && holder != element)
        reportProblem(doc, element, attribute, AnchorNotUnique);
    else
        registerAnchor(doc, attribute->value, element);
}

// An attribute the checks add stays in the output, where the next reading takes it for
// evidence of the versions: it is evidence in this reading too.
void reportInserted(Document& doc, Node* element, AttrValue* attribute) {
    narrowVersions(doc, attributeVersionsOn(attribute, element));
    reportProblem(doc, element, attribute, InsertingAttribute);
}

// Adds an attribute that the element needs, and says so.
void insertAttribute(Document& doc, Node* element, const char* name, const char* value) {
    reportInserted(doc, element, addAttribute(doc, element, name, value));
}

}  // namespace

const ValueList kVerticalAlignments{kVerticalAlignmentValues};
const ValueList kSideAlignments{kSideAlignmentValues};
const ValueList kImageAlignments{kImageAlignmentValues};
const ValueList kHorizontalAlignments{kHorizontalAlignmentValues};
const ValueList kFrameTargets{kFrameTargetValues};
const ValueList kFormMethods{kFormMethodValues};
const ValueList kClearValues{kClearValueValues};
const ValueList kShapes{kShapeValues};
const ValueList kScopes{kScopeValues};
const ValueList kValueTypes{kValueTypeValues};
const ValueList kScrollingValues{kScrollingValueValues};
const ValueList kDirections{kDirectionValues};
const ValueList kInputTypes{kInputTypeValues};
const ValueList kButtonTypes{kButtonTypeValues};
const ValueList kBulletStyles{kBulletStyleValues};
const ValueList kNumberingStyles{kNumberingStyleValues};

// --- Colours -----------------------------------------------------------------

const char* colorCodeForName(const char* name) {
    if (name == nullptr) return nullptr;
    // Only the names are searched; a code such as "#ff0000" is not accepted as a name, which
    // validateColor relies on to refuse malformed codes.
    for (const ColorRow& row : kColors)
        if (equalIgnoringCase(row.name, name)) return row.code;
    return nullptr;
}

const char* colorNameForCode(const char* code) {
    if (code == nullptr) return nullptr;
    for (const ColorRow& row : kColors)
        if (equalIgnoringCase(row.code, code)) return row.name;
    return nullptr;
}

// --- Predicates --------------------------------------------------------------

bool hasHtmlIdForm(const char* text) {
    // An empty text fails here too, since its terminator is not a letter. "1a" and "_a" fail at
    // the same test.
    if (text == nullptr || !isLetter(static_cast<unsigned char>(*text))) return false;
    for (++text; *text; ++text)
        if (!isNameChar(static_cast<unsigned char>(*text))) return false;
    return true;
}

namespace {

// Wider than the HTML rule in hasHtmlIdForm: "_a" may start an XML name but not an HTML id.
bool isXmlNameStart(Char c) { return isXmlLetter(c) || c == '_' || c == ':'; }

// Decodes the UTF-8 text and tests its first character and every further one.
template <typename FirstTest, typename RestTest>
bool everyCharacter(const char* text, FirstTest firstTest, RestTest restTest) {
    // An empty text passes, because the loop never runs; a caller that must refuse it has to test
    // for it first.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    for (bool first = true; *p; first = false) {
        Char c = *p;
        // The decoder's result is the number of bytes after the lead byte, which the ++p below
        // then passes. For a two-byte character that is 1 and 1, so p lands on the next character.
        if (c >= 0x80) p += decodeUtf8FromString(p, c);
        ++p;
        if (!(first ? firstTest(c) : restTest(c))) return false;
    }
    return true;
}

}  // namespace

bool hasXmlIdForm(const char* text) {
    // The empty text is refused here because everyCharacter would accept it.
    if (text == nullptr || *text == '\0') return false;
    return everyCharacter(text, isXmlNameStart, isXmlNameChar);
}

bool isXmlNameToken(const char* text) {
    // Null passes, and so does an empty text. A token has no special rule for its start, so one
    // test serves for the first character and the rest.
    if (text == nullptr) return true;
    return everyCharacter(text, isXmlNameChar, isXmlNameChar);
}

// Takes the digits without '#'; the caller strips it. "ff0000" passes, "fff" ends with length 3
// and fails.
bool isColorCode(const char* text) {
    if (text == nullptr) return false;
    std::size_t length = 0;
    for (; text[length]; ++length) {
        auto c = static_cast<unsigned char>(toLower(static_cast<unsigned char>(text[length])));
        bool hex = isDigit(c) || (c >= 'a' && c <= 'f');
        // A seventh character is met with length at 6 and ends the scan, so a long text is not
        // read to its end.
        if (!hex || length == 6) return false;
    }
    return length == 6;
}

// A missing value is on no list; callers that want to report it as missing have to test for null
// before they ask.
bool valueIsAmong(ValueList list, const AttrValue* attribute) {
    if (attribute == nullptr || attribute->value == nullptr) return false;
    for (const char* entry : list)
        if (equalIgnoringCase(entry, attribute->value)) return true;
    return false;
}

// With XHTML seen, capitals are reported and lowered whatever the options say. Otherwise they are
// lowered silently if LowerLiterals is set, and kept if it is not.
void applyLowerCaseRule(Document& doc, Node* element, AttrValue* attribute) {
    if (attribute->value == nullptr || !hasUpperCase(attribute->value)) return;
    if (xhtmlSeen(doc)) {
        // Reported before the text is lowered in place, while the value still reads as it was
        // written.
        reportProblem(doc, element, attribute, AttrValueNotLowerCase);
        lowerString(attribute->value);
    } else if (getOptionBool(doc, OptionId::LowerLiterals)) {
        lowerString(attribute->value);
    }
}

// --- Value checkers ----------------------------------------------------------

void validateUri(Document& doc, Node* element, AttrValue* attribute) {
    if (attribute->value == nullptr) {
        reportProblem(doc, element, attribute, MissingAttrValue);
        return;
    }
    const bool fixBackslash = getOptionBool(doc, OptionId::FixBackslash);
    const bool fixUri = getOptionBool(doc, OptionId::FixUri);
    std::size_t backslashes = 0;
    std::size_t escapes = 0;
    std::size_t length = 0;
    // The first pass counts and the second, if needed, rebuilds. A backslash can be turned into
    // '/' in place because the length stays the same, and it is not counted as an escape.
    for (char* p = attribute->value; *p; ++p, ++length) {
        if (*p == '\\') {
            ++backslashes;
            if (fixBackslash) *p = '/';
        } else if (needsUriEscape(static_cast<unsigned char>(*p))) {
            ++escapes;
        }
    }
    if (fixUri && escapes != 0) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        // Each escaped byte grows from one character to three, hence two more for each and one for
        // the terminator. "a b" has length 3 and one escape, so 6 bytes are allocated for "a%20b".
        char* rebuilt = static_cast<char*>(allocate(length + 2 * escapes + 1));
        char* out = rebuilt;
        for (const char* p = attribute->value; *p; ++p) {
            auto byte = static_cast<unsigned char>(*p);
            // The byte's high and low halves index the digits: a space, 0x20, gives '2' and '0'.
            // Escaping goes byte by byte, so a two-byte UTF-8 character becomes two escapes.
            if (needsUriEscape(byte)) {
                *out++ = '%';
                *out++ = kHex[byte >> 4];
                *out++ = kHex[byte & 0xF];
            } else {
                *out++ = *p;
            }
        }
        *out = '\0';
        // The old text is the source of the loop above, so it can be released only now.
        release(attribute->value);
        attribute->value = rebuilt;
    }
    // The counts come from the original text, so they still hold after the repair; the options
    // choose between the message for a repaired value and the one for a value left alone. One
    // value can get both reports.
    if (backslashes != 0)
        reportProblem(doc, element, attribute, fixBackslash ? FixedBackslash : BackslashInUri);
    if (escapes != 0) {
        reportProblem(doc, element, attribute, fixUri ? EscapedIllegalUri : IllegalUriReference);
        doc.charAdvice |= CharAdviceIllegalUri;
    }
}

// Lets an action without a value pass in silence, where validateUri would report it as missing.
void validateAction(Document& doc, Node* element, AttrValue* attribute) {
    if (attribute->value != nullptr) validateUri(doc, element, attribute);
}

// Event handlers take any script text; the checker's identity is what marks them.
void validateScript(Document&, Node*, AttrValue*) {}

// A boolean attribute may stand without a value, so null is not reported. A value that is present
// is not compared with the attribute's name; only its case is looked at.
void validateBoolean(Document& doc, Node* element, AttrValue* attribute) {
    if (attribute->value != nullptr) applyLowerCaseRule(doc, element, attribute);
}

void validateId(Document& doc, Node* element, AttrValue* attribute) {
    if (attribute->value == nullptr) {
        reportProblem(doc, element, attribute, MissingAttrValue);
        return;
    }
    if (!hasHtmlIdForm(attribute->value)) {
        // The XML form matters only once XHTML was seen. "_a" is then reported as XML id syntax,
        // and in other documents as a bad value.
        bool xmlForm = xhtmlSeen(doc) && hasXmlIdForm(attribute->value);
        reportProblem(doc, element, attribute, xmlForm ? XmlIdSyntax : BadAttributeValue);
    }
    // A malformed id is registered as well, so findAnchor can find it and a second use of it is
    // still noticed.
    checkAnchor(doc, element, attribute);
}

void validateName(Document& doc, Node* element, AttrValue* attribute) {
    if (attribute->value == nullptr) {
        reportProblem(doc, element, attribute, MissingAttrValue);
        return;
    }
    // On input, meta, param and the like a name is free text, not an anchor.
    if (!takesAnchorName(element)) return;
    // The name's form is judged only for XML output. A bad one is reported but still goes on to
    // checkAnchor.
    if (getOptionBool(doc, OptionId::OutputXml) && !isXmlNameToken(attribute->value))
        reportProblem(doc, element, attribute, BadAttributeValue);
    checkAnchor(doc, element, attribute);
}

// Also judges align on image-like elements, which validateAlign passes on to it.
void validateValign(Document& doc, Node* element, AttrValue* attribute) {
    if (attribute->value == nullptr) {
        reportProblem(doc, element, attribute, MissingAttrValue);
        return;
    }
    applyLowerCaseRule(doc, element, attribute);
    if (valueIsAmong(kVerticalAlignments, attribute)) return;
    // "left" and "right" are right for an image's align but not for the valign of a table cell, so
    // the element's content model decides.
    if (valueIsAmong(kSideAlignments, attribute)) {
        if (!hasModel(element->tag, ContentModel::ImageLike))
            reportProblem(doc, element, attribute, BadAttributeValue);
    } else if (valueIsAmong(kImageAlignments, attribute)) {
        // The value stays as it is; "absmiddle", for instance, only rules out the versions that
        // are not proprietary.
        narrowVersions(doc, VersionsProprietary);
        reportProblem(doc, element, attribute, ProprietaryAttrValue);
    } else {
        reportProblem(doc, element, attribute, BadAttributeValue);
    }
}

void validateAlign(Document& doc, Node* element, AttrValue* attribute) {
    // On an image, align places it against the line or to one side, so "middle" is accepted and
    // "center" is reported, the reverse of what holds for other elements.
    if (hasModel(element->tag, ContentModel::ImageLike)) {
        validateValign(doc, element, attribute);
        return;
    }
    if (attribute->value == nullptr) {
        reportProblem(doc, element, attribute, MissingAttrValue);
        return;
    }
    applyLowerCaseRule(doc, element, attribute);
    // A caption's alignment is judged by its verifier, which knows the versions.
    if (hasTagId(element, TagId::Caption)) return;
    if (valueIsAmong(kHorizontalAlignments, attribute)) return;
    // "char" lines cells up on a character, so it is accepted only on cells and table parts; a
    // paragraph with it is reported.
    if (equalIgnoringCase(attribute->value, "char") &&
        hasModel(element->tag, ContentModel::Cell | ContentModel::TablePart))
        return;
    reportProblem(doc, element, attribute, BadAttributeValue);
}

void validateLength(Document& doc, Node* element, AttrValue* attribute) {
    if (attribute->value == nullptr) {
        reportProblem(doc, element, attribute, MissingAttrValue);
        return;
    }
    // Column widths may be relative ("3*", "0*").
    if (compareStrings(attribute->name, "width") == 0 &&
        (hasTagId(element, TagId::Col) || hasTagId(element, TagId::Colgroup)))
        return;
    const char* p = attribute->value;
    bool valid = isDigit(static_cast<unsigned char>(*p));
    // For an empty value the first character is the terminator, and this test keeps ++p from
    // stepping past it. "50%" passes; "12px", "%" and the empty value are reported.
    if (valid)
        for (++p; *p; ++p)
            if (!isDigit(static_cast<unsigned char>(*p)) && *p != '%') valid = false;
    if (!valid) reportProblem(doc, element, attribute, BadAttributeValue);
}

void validateNumber(Document& doc, Node* element, AttrValue* attribute) {
    if (attribute->value == nullptr) {
        reportProblem(doc, element, attribute, MissingAttrValue);
        return;
    }
    // A frameset's rows are a list of lengths, not a number.
    if (compareStrings(attribute->name, "rows") == 0 && hasTagId(element, TagId::Frameset)) return;
    const char* p = attribute->value;
    // Font sizes may be relative to the base font.
    if (hasTagId(element, TagId::Font) && (*p == '+' || *p == '-')) ++p;
    // The first character that is not a digit settles it, so "1a2b" is reported once. On a font
    // "+1" gets here as "1"; on other elements the sign itself is reported.
    for (; *p; ++p) {
        if (!isDigit(static_cast<unsigned char>(*p))) {
            reportProblem(doc, element, attribute, BadAttributeValue);
            return;
        }
    }
}

// Leaves a recognised value in one of two forms, a lower-case name or an upper-case code with '#',
// whatever LowerLiterals says.
void validateColor(Document& doc, Node* element, AttrValue* attribute) {
    if (attribute->value == nullptr) {
        reportProblem(doc, element, attribute, MissingAttrValue);
        return;
    }
    // True means that the value now holds '#' and six hex digits. "#fff" leaves it false, matches
    // no colour name further down and is reported.
    bool hexadecimal = false;
    if (attribute->value[0] == '#') {
        hexadecimal = isColorCode(attribute->value + 1);
    } else if (isColorCode(attribute->value)) {
        // The message names the value as it was written.
        reportProblem(doc, element, attribute, BadAttributeValueReplaced);
        std::size_t length = stringLength(attribute->value);
        // Room for '#' and the terminator besides the digits: "ff0000" has length 6 and takes 8
        // bytes.
        char* fixed = static_cast<char*>(allocate(length + 2));
        fixed[0] = '#';
        copyString(fixed + 1, attribute->value);
        // Released after copyString has read it; the attribute owns the new text from the next
        // line on.
        release(attribute->value);
        attribute->value = fixed;
        hexadecimal = true;
    }
    if (hexadecimal) {
        const char* name =
            getOptionBool(doc, OptionId::ReplaceColor) ? colorNameForCode(attribute->value) : nullptr;
        // With ReplaceColor a code that the table knows gives way to its name. A code without a
        // name, or with the option off, is only put in capitals, so "#ff00aa" becomes "#FF00AA".
        if (name != nullptr) {
            replaceString(attribute->value, name);
            lowerString(attribute->value);
        } else {
            upperString(attribute->value);
        }
    } else if (colorCodeForName(attribute->value) != nullptr) {
        lowerString(attribute->value);
    } else {
        reportProblem(doc, element, attribute, BadAttributeValue);
    }
}

void validateTarget(Document& doc, Node* element, AttrValue* attribute) {
    if (attribute->value == nullptr) {
        reportProblem(doc, element, attribute, MissingAttrValue);
        return;
    }
    // A frame name starts with a letter; the reserved names start with "_".
    if (isLetter(static_cast<unsigned char>(attribute->value[0]))) return;
    // An empty value or one such as "1main" gets this far and is reported. The reserved names
    // match in any case, so "_BLANK" passes.
    if (!valueIsAmong(kFrameTargets, attribute)) reportProblem(doc, element, attribute, BadAttributeValue);
}

void validateFormMethod(Document& doc, Node* element, AttrValue* attribute) {
    checkEnumerated(doc, element, attribute, kFormMethods);
}

void validateClear(Document& doc, Node* element, AttrValue* attribute) {
    if (attribute->value == nullptr) {
        // Reported first, while the value is still missing, and then filled in; checkEnumerated
        // would report it and leave it null.
        reportProblem(doc, element, attribute, MissingAttrValue);
        attribute->value = duplicateString("none");
        return;
    }
    checkEnumerated(doc, element, attribute, kClearValues);
}

void validateShape(Document& doc, Node* element, AttrValue* attribute) {
    checkEnumerated(doc, element, attribute, kShapes);
}

void validateScope(Document& doc, Node* element, AttrValue* attribute) {
    checkEnumerated(doc, element, attribute, kScopes);
}

void validateValueType(Document& doc, Node* element, AttrValue* attribute) {
    checkEnumerated(doc, element, attribute, kValueTypes);
}

void validateScrolling(Document& doc, Node* element, AttrValue* attribute) {
    checkEnumerated(doc, element, attribute, kScrollingValues);
}

void validateDir(Document& doc, Node* element, AttrValue* attribute) {
    checkEnumerated(doc, element, attribute, kDirections);
}

// Language codes themselves are not judged; only a missing value matters here, and for xml:lang
// not even that.
void validateLang(Document& doc, Node* element, AttrValue* attribute) {
    if (attribute->value != nullptr) return;
    if (compareStrings(attribute->name, "xml:lang") == 0) return;
    // The accessibility checks report a missing language themselves.
    if (!accessibilityChecking(doc)) reportProblem(doc, element, attribute, MissingAttrValue);
}

// The same attribute means something different on each element, so the tag picks the list. Without
// a tag there is nothing to judge by, and the value is left alone.
void validateType(Document& doc, Node* element, AttrValue* attribute) {
    if (element == nullptr || element->tag == nullptr) return;
    switch (element->tag->id) {
        case TagId::Input: checkEnumerated(doc, element, attribute, kInputTypes); return;
        case TagId::Button: checkEnumerated(doc, element, attribute, kButtonTypes); return;
        case TagId::Ul: checkEnumerated(doc, element, attribute, kBulletStyles); return;
        case TagId::Ol:
            // "A", "a", "I" and "i" number differently, so the case stays.
            if (attribute->value == nullptr)
                reportProblem(doc, element, attribute, MissingAttrValue);
            else if (!valueIsAmong(kNumberingStyles, attribute))
                reportProblem(doc, element, attribute, BadAttributeValue);
            return;
        // A list item may stand in either kind of list, so both sets are tried. A bullet word such
        // as "DISC" falls under the lower-case rule, while "A" keeps its case because it numbers
        // differently from "a".
        case TagId::Li:
            if (attribute->value == nullptr)
                reportProblem(doc, element, attribute, MissingAttrValue);
            else if (valueIsAmong(kBulletStyles, attribute))
                applyLowerCaseRule(doc, element, attribute);
            else if (!valueIsAmong(kNumberingStyles, attribute))
                reportProblem(doc, element, attribute, BadAttributeValue);
            return;
        default:
            // a, link, object, param, script, style, ...: a content type, not checked here.
            return;
    }
}

// --- Element verifiers -------------------------------------------------------
// Each notes the attributes it cares about before the checks, which may drop some.

void verifyImg(Document& doc, Node* element) {
    const bool hasAlt = findAttribute(element, AttrId::Alt) != nullptr;
    // An image that takes its source from a data field needs no src.
    const bool hasSource = findAttribute(element, AttrId::Src) || findAttribute(element, AttrId::Datafld);
    // Such an image has a server-side map and no client-side one to go with it.
    const bool serverMapOnly =
        findAttribute(element, AttrId::Ismap) && !findAttribute(element, AttrId::Usemap);
    verifyAttributes(doc, element);
    if (!hasAlt) {
        if (!accessibilityChecking(doc)) {
            doc.accessAdvice |= AccessAdviceImageAlt;
            reportRequiredAttribute(doc, element, "alt");
        }
        // The alt-text option works even while the accessibility checks hold back the report. The
        // attribute goes in by addAttribute directly, so no insertion message is given.
        if (const char* text = optionText(doc, OptionId::AltText)) addAttribute(doc, element, "alt", text);
    }
    if (!hasSource) reportRequiredAttribute(doc, element, "src");
    if (serverMapOnly && !accessibilityChecking(doc)) reportProblem(doc, element, nullptr, MissingImagemap);
}

void verifyArea(Document& doc, Node* element) {
    const bool hasAlt = findAttribute(element, AttrId::Alt) != nullptr;
    // An area with nohref says that it leads nowhere, so it is not asked for an href.
    const bool hasHref = findAttribute(element, AttrId::Href) || findAttribute(element, AttrId::Nohref);
    verifyAttributes(doc, element);
    if (!hasAlt && !accessibilityChecking(doc)) {
        doc.accessAdvice |= AccessAdviceAreaAlt;
        reportRequiredAttribute(doc, element, "alt");
    }
    if (!hasHref && !doc.tagState.html5) reportRequiredAttribute(doc, element, "href");
}

void verifyCaption(Document& doc, Node* element) {
    verifyAttributes(doc, element);
    // Looked up after the checks, so the pointer cannot be to an attribute they dropped.
    // validateAlign skips captions and leaves the value to be judged here.
    AttrValue* align = findAttribute(element, AttrId::Align);
    if (align == nullptr || align->value == nullptr) return;
    // The value also tells the version: "left" or "right" leaves only the transitional ones, while
    // "top" or "bottom" rules out HTML 2.0 and 3.2.
    if (equalIgnoringCase(align->value, "left") || equalIgnoringCase(align->value, "right"))
        narrowVersions(doc,
                       VersionHtml40Transitional | VersionHtml401Transitional | VersionXhtml10Transitional);
    else if (equalIgnoringCase(align->value, "top") || equalIgnoringCase(align->value, "bottom"))
        narrowVersions(doc, VersionsAllHtml & ~(VersionHtml20 | VersionHtml32));
    else
        reportProblem(doc, element, align, BadAttributeValue);
}

void verifyTable(Document& doc, Node* element) {
    const bool hasSummary = findAttribute(element, AttrId::Summary) != nullptr;
    verifyAttributes(doc, element);
    if (!hasSummary && !accessibilityChecking(doc) && !doc.tagState.html5) {
        doc.accessAdvice |= AccessAdviceTableSummary;
        reportRequiredAttribute(doc, element, "summary");
    }
    // XML has no attributes without values.
    if (getOptionBool(doc, OptionId::OutputXml)) {
        // Searched for after the checks, which may drop attributes. A border without a value is
        // written as "1"; one that has a value keeps it.
        AttrValue* border = findAttribute(element, AttrId::Border);
        if (border != nullptr && border->value == nullptr) border->value = duplicateString("1");
    }
}

void verifyScript(Document& doc, Node* element) {
    const bool hasType = findAttribute(element, AttrId::Type) != nullptr;
    const AttrValue* language = findAttribute(element, AttrId::Language);
    const bool hasLanguage = language != nullptr;
    // Only the first ten characters of the language decide.
    char prefix[11] = {};
    // Copied because the checks may drop the attribute and its text with it. The buffer holds ten
    // characters and the terminator, so "JavaScript1.2" is kept as "JavaScript".
    if (hasLanguage && language->value != nullptr) copyStringLimited(prefix, language->value, sizeof prefix);
    verifyAttributes(doc, element);
    // HTML5 takes a script without type as JavaScript.
    if (hasType || doc.tagState.html5) return;
    // No language at all counts as JavaScript. "JScript.Encode" matches on its first seven
    // characters, but "vbscript" has to be the whole prefix. A language attribute without a value
    // leaves the prefix empty and ends in the report that type is required.
    if (!hasLanguage || compareStringsIgnoreCaseN(prefix, "javascript", 10) == 0 ||
        compareStringsIgnoreCaseN(prefix, "jscript", 7) == 0)
        insertAttribute(doc, element, "type", "text/javascript");
    else if (equalIgnoringCase(prefix, "vbscript"))
        insertAttribute(doc, element, "type", "text/vbscript");
    else
        reportRequiredAttribute(doc, element, "type");
}

void verifyStyle(Document& doc, Node* element) {
    const AttrValue* type = findAttribute(element, AttrId::Type);
    // An empty type is as good as none.
    const bool needsType = type == nullptr || type->value == nullptr || type->value[0] == '\0';
    verifyAttributes(doc, element);
    // setAttribute fills a type that is present but empty, where insertAttribute would add a
    // second one. Either way it is reported as inserted and narrows the versions.
    if (needsType && !doc.tagState.html5)
        reportInserted(doc, element, setAttribute(doc, element, "type", "text/css"));
}

void verifyLink(Document& doc, Node* element) {
    const AttrValue* rel = findAttribute(element, AttrId::Rel);
    // The whole value has to be "stylesheet", in any case; "alternate stylesheet" gets no type.
    const bool styleSheet =
        rel != nullptr && rel->value != nullptr && equalIgnoringCase(rel->value, "stylesheet");
    const bool hasType = findAttribute(element, AttrId::Type) != nullptr;
    verifyAttributes(doc, element);
    if (styleSheet && !hasType && !doc.tagState.html5) insertAttribute(doc, element, "type", "text/css");
}

void verifyForm(Document& doc, Node* element) {
    const bool hasAction = findAttribute(element, AttrId::Action) != nullptr;
    verifyAttributes(doc, element);
    if (!hasAction && !doc.tagState.html5) reportRequiredAttribute(doc, element, "action");
}

void verifyMeta(Document& doc, Node* element) {
    const bool hasContent = findAttribute(element, AttrId::Content) != nullptr;
    // HTML5's <meta charset> has no content.
    const bool hasCharset = doc.tagState.html5 && findAttributeByName(element, "charset") != nullptr;
    verifyAttributes(doc, element);
    if (!hasContent && !hasCharset) reportRequiredAttribute(doc, element, "content");
}

void verifyHtml(Document& doc, Node* element) { verifyAttributes(doc, element); }

// An element without a tag gets the plain attribute checks, and a null element is skipped. Each
// verifier calls verifyAttributes itself, so it must not be called again around this.
void runVerifier(Document& doc, Node* element) {
    if (element == nullptr) return;
    switch (element->tag ? element->tag->verifier : VerifierId::None) {
        case VerifierId::Area: verifyArea(doc, element); break;
        case VerifierId::Caption: verifyCaption(doc, element); break;
        case VerifierId::Form: verifyForm(doc, element); break;
        case VerifierId::Html: verifyHtml(doc, element); break;
        case VerifierId::Img: verifyImg(doc, element); break;
        case VerifierId::Link: verifyLink(doc, element); break;
        case VerifierId::Meta: verifyMeta(doc, element); break;
        case VerifierId::Script: verifyScript(doc, element); break;
        case VerifierId::Style: verifyStyle(doc, element); break;
        case VerifierId::Table: verifyTable(doc, element); break;
        case VerifierId::None: verifyAttributes(doc, element); break;
    }
}

}  // namespace vorl
