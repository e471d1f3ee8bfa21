// What every family of accessibility checks shares: priorities, reporting, the text
// helpers, and the file-name rules.
//
// Texts are judged as raw bytes of the scanner's buffer, and only by their first 127
// bytes; white space is the scanner's white-space class. Attributes are recognised by
// their dictionary entry and elements by their tag, so case in the markup does not
// matter, while the values are compared as the checks say.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/access/access_state.h"
#include "lib/dict/attributes.h"
#include "lib/dict/tags.h"
#include "lib/report/report.h"
#include "lib/scan/node.h"

namespace vorl {

// A check belongs to priority 1, 2 or 3 and runs when the level is at least that.
inline constexpr int kPriority1 = 1;
inline constexpr int kPriority2 = 2;
inline constexpr int kPriority3 = 3;
inline bool runsAt(const AccessState& state, int priority) { return state.checkLevel >= priority; }

// An Access report at the node, by catalogue code (no arguments).
inline void reportAccess(Document& doc, const Node& node, MessageCode code) {
    reportAccessProblem(doc, &node, code);
}

// A "target" that opens a new window ("_new" or "_blank", in any case) needs a warning.
void reportNewWindowTarget(Document& doc, const Node& element, const AttrValue& target);

// --- Elements and attributes ------------------------------------------------
inline bool isAttribute(const AttrValue& attribute, AttrId id) {
    return attribute.def != nullptr && attribute.def->id == id;
}
// The value of the node's first attribute with that entry, or null (also when it has
// no value).
const char* attributeValue(const Node& node, AttrId id);

// --- Text helpers -----------------------------------------------------------
// True when the text is absent, empty or all white space.
bool isBlank(const char* text);
bool isBlank(std::string_view text);
// True when the attribute has a value with a character other than white space.
bool hasNonBlankValue(const AttrValue* attribute);
// `state.nodeText` filled with the first 127 bytes of the node's text run (empty without
// a node); returns it.
const char* nodeTextPrefix(const Document& doc, AccessState& state, const Node* node);
// `state.collectedText` filled with the first 127 bytes of the element's first child
// when that child is a text node, and empty otherwise; returns it.
const char* collectText(const Document& doc, AccessState& state, const Node& element);
// The first 127 bytes of the text of the node's first child when that child is a text
// node; null otherwise. Fills `state.nodeText`.
const char* firstChildText(const Document& doc, AccessState& state, const Node& node);

bool containsIgnoreCase(std::string_view text, std::string_view part);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

// --- File names -------------------------------------------------------------
// The extension of a file name: from the last "." to the end, cut to 19 bytes; empty
// when a "/" or "\" comes after the last dot or the only dot is the first byte.
std::string_view fileExtension(std::string_view name);
bool isImageFile(std::string_view name);
bool isMediaFile(std::string_view name);
bool isFrameSourceFile(std::string_view name);
// The transcript message for an audio file name, or MessageCode{0} for any other name.
MessageCode audioMessageFor(std::string_view name);

}  // namespace vorl
