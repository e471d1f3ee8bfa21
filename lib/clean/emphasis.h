// Rewrites of emphasis elements: b directly inside b and i directly inside i add
// nothing, and logical emphasis names what b and i mean rather than how they look.
#pragma once

namespace vorl {

struct Document;
struct Node;

// Replaces every b whose parent is a b, and every i whose parent is an i, by its
// content, in the chain from `first` and below. Only direct nesting counts.
void dropNestedEmphasis(Document& doc, Node* first);

// Renames every i to em and every b to strong, in the chain from `first` and below.
void useLogicalEmphasis(Document& doc, Node* first);

}  // namespace vorl
