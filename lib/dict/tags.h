// The tag dictionary: built-in tag rows, content models, and the per-document state
// of user-declared tags and the generic XML entry.
#pragma once

#include <cstdint>

namespace vorl {

struct Document;
struct Node;
struct TagDef;

enum class UserTagKind : int { Empty = 1, Inline = 2, Block = 4, Pre = 8 };

struct TagState {
    TagDef* xmlTag = nullptr;
    TagDef* declaredTags = nullptr;
    void* lookupCache = nullptr;
};

void initTagState(Document& doc);
void releaseTagState(Document& doc);
void declareTag(Document& doc, UserTagKind kind, const char* name);
// Any value other than 1, 2, 4 and 8 (0 in particular) removes every declared tag.
void dropDeclaredTags(Document& doc, int kind);

}  // namespace vorl
