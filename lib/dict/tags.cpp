#include "lib/dict/tags.h"

#include "lib/document/document.h"

namespace vorl {

void initTagState(Document&) {}
void releaseTagState(Document&) {}
void declareTag(Document&, UserTagKind, const char*) {}
void dropDeclaredTags(Document&, int) {}

}  // namespace vorl
