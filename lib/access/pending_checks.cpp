// Checks that are still to come: each family moves from here to its own file, and the
// placeholder here goes away with it. Until then each reports nothing.
#include "lib/access/access_checks.h"

namespace vorl {

void checkKeyboardAccess(Document&, AccessState&) {}
void checkStyleAttributes(Document&, AccessState&) {}
void checkDoctype(Document&, AccessState&) {}
bool usesStyleSheets(Document&) { return true; }

void checkMetadata(Document&, AccessState&, const Node&) {}
void checkLanguage(Document&, AccessState&, const Node&) {}
void checkStyleSheetLink(Document&, AccessState&, const Node&) {}

}  // namespace vorl
