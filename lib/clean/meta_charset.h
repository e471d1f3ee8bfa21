// The character set a page declares in its Content-Type meta follows the encoding it is
// written in.
#pragma once

namespace vorl {

struct Document;
struct Node;

// Rewrites the charset item of every Content-Type meta of the head to name the
// `output-encoding`. `head` may be null or another node: the head is then looked up.
// Nothing happens for an encoding without a character-set name (raw, iso2022), without
// a head, or for a content without a charset item; no meta is added.
void fixMetaCharset(Document& doc, Node* head);

}  // namespace vorl
