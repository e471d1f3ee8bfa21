#include "lib/scan/doctype.h"

#include "lib/document/document.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"

namespace vorl {

Node* readDoctypeDeclaration(Document&) { return nullptr; }
VersionMask declaredVersionOf(Document&, Node*) { return 0; }
VersionMask contentVersion(Document&) { return 0; }
Node* newDoctypeBeforeHtml(Document&) { return nullptr; }
void fixDoctypeForXhtml(Document&) {}
void fixDoctypeForHtml(Document&) {}
void ensureXmlDeclaration(Document&) {}
void addGeneratorMeta(Document&) {}

}  // namespace vorl
