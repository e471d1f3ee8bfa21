// The smaller tree repairs of the clean-and-repair stage.
#pragma once

#include <cstdint>

namespace vorl {

struct Document;
struct Node;
enum class AttrId : std::int32_t;

// The XHTML namespace name that XHTML output declares on the html element.
inline constexpr const char* kXhtmlNamespace = "http://www.w3.org/1999/xhtml";

// Gives the html element the XHTML namespace (add) or removes its xmlns attribute.
void fixHtmlNamespace(Document& doc, bool add);
// In an HTML5 document, gives svg and math elements their namespaces (for XML output).
void addForeignNamespaces(Document& doc);

// True when the version chosen for the output allows the attribute on the element.
bool definedInChosenVersion(const Document& doc, const Node* element, AttrId id);

}  // namespace vorl
