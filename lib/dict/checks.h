// Attribute value checks and element verifiers: the value checker of every attribute
// row, the colour table and value lists they judge by, and the per-element verifiers
// that also add missing attributes and report required ones.
#pragma once

#include <span>

namespace vorl {

struct Document;
struct Node;
struct AttrValue;

// --- Value checkers (the checker column of the attribute rows) -------------
void validateUri(Document& doc, Node* element, AttrValue* attribute);
void validateAction(Document& doc, Node* element, AttrValue* attribute);
void validateScript(Document& doc, Node* element, AttrValue* attribute);
void validateBoolean(Document& doc, Node* element, AttrValue* attribute);
void validateId(Document& doc, Node* element, AttrValue* attribute);
void validateName(Document& doc, Node* element, AttrValue* attribute);
void validateValign(Document& doc, Node* element, AttrValue* attribute);
void validateAlign(Document& doc, Node* element, AttrValue* attribute);
void validateLength(Document& doc, Node* element, AttrValue* attribute);
void validateNumber(Document& doc, Node* element, AttrValue* attribute);
void validateColor(Document& doc, Node* element, AttrValue* attribute);
void validateTarget(Document& doc, Node* element, AttrValue* attribute);
void validateFormMethod(Document& doc, Node* element, AttrValue* attribute);
void validateClear(Document& doc, Node* element, AttrValue* attribute);
void validateShape(Document& doc, Node* element, AttrValue* attribute);
void validateScope(Document& doc, Node* element, AttrValue* attribute);
void validateValueType(Document& doc, Node* element, AttrValue* attribute);
void validateScrolling(Document& doc, Node* element, AttrValue* attribute);
void validateDir(Document& doc, Node* element, AttrValue* attribute);
void validateLang(Document& doc, Node* element, AttrValue* attribute);
void validateType(Document& doc, Node* element, AttrValue* attribute);

// --- Element verifiers -----------------------------------------------------
void verifyImg(Document& doc, Node* element);
void verifyArea(Document& doc, Node* element);
void verifyCaption(Document& doc, Node* element);
void verifyTable(Document& doc, Node* element);
void verifyScript(Document& doc, Node* element);
void verifyStyle(Document& doc, Node* element);
void verifyLink(Document& doc, Node* element);
void verifyForm(Document& doc, Node* element);
void verifyMeta(Document& doc, Node* element);
void verifyHtml(Document& doc, Node* element);
// The element's verifier, or the check of every attribute when its tag has none.
void runVerifier(Document& doc, Node* element);

// --- Colours ---------------------------------------------------------------
// "#RRGGBB" of a colour name, or null; ASCII case ignored.
const char* colorCodeForName(const char* name);
// The colour name of a "#RRGGBB" code, or null; ASCII case ignored.
const char* colorNameForCode(const char* code);

// --- Value lists -----------------------------------------------------------
using ValueList = std::span<const char* const>;
extern const ValueList kVerticalAlignments;
extern const ValueList kSideAlignments;
extern const ValueList kImageAlignments;
extern const ValueList kHorizontalAlignments;
extern const ValueList kFrameTargets;
extern const ValueList kFormMethods;
extern const ValueList kClearValues;
extern const ValueList kShapes;
extern const ValueList kScopes;
extern const ValueList kValueTypes;
extern const ValueList kScrollingValues;
extern const ValueList kDirections;
extern const ValueList kInputTypes;
extern const ValueList kButtonTypes;
extern const ValueList kBulletStyles;
extern const ValueList kNumberingStyles;

// --- Predicates ------------------------------------------------------------
// A letter, then letters, digits, "-", ".", ":" or "_".
bool hasHtmlIdForm(const char* text);
// An XML Name: an XML Letter, "_" or ":", then XML NameChars.
bool hasXmlIdForm(const char* text);
// Only XML NameChars (empty is valid).
bool isXmlNameToken(const char* text);
// Exactly six hexadecimal digits.
bool isColorCode(const char* text);
// The attribute has a value equal to one of the list, ASCII case ignored.
bool valueIsAmong(ValueList list, const AttrValue* attribute);

// In a document with XHTML evidence an upper-case value is reported and lower-cased;
// otherwise it is lower-cased quietly when lower-literals is on.
void applyLowerCaseRule(Document& doc, Node* element, AttrValue* attribute);

}  // namespace vorl
