#include "lib/scan/attribute_scan.h"

#include "lib/document/document.h"
#include "lib/scan/node.h"

namespace vorl {

AttrValue* readAttributes(Document&, bool&) { return nullptr; }
char* readAttributeName(Document&, bool&, Node*&, Node*&) { return nullptr; }
char* readAttributeValue(Document&, const char*, bool, bool&, int& quote) {
    quote = 34;
    return nullptr;
}
int readAngleValue(Document&) { return 34; }
Node* readAspInTag(Document&) { return nullptr; }
Node* readPhpInTag(Document&) { return nullptr; }
bool isWellFormedAttributeName(const char*) { return false; }
Char resolveReference(Document&, TokenMode) { return EndOfInput; }

}  // namespace vorl
