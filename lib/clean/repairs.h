// The smaller tree repairs of the clean-and-repair stage.
#pragma once

namespace vorl {

struct Document;

// The XHTML namespace name that XHTML output declares on the html element.
inline constexpr const char* kXhtmlNamespace = "http://www.w3.org/1999/xhtml";

// Gives the html element the XHTML namespace (add) or removes its xmlns attribute.
void fixHtmlNamespace(Document& doc, bool add);

}  // namespace vorl
