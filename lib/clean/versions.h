// After the rewrites have taken elements and attributes out of the tree and brought
// others in, the versions a page fits are worked out again from what the tree holds.
#pragma once

namespace vorl {

struct Document;

// Restarts the scanner's running versions from the evidence that is not in the tree
// (character references, the document's frame structure, attribute values) and narrows
// them by every element and attribute of the tree and by where text and inline elements
// stand, as parsing the printed output would.
void narrowVersionsToTree(Document& doc);

}  // namespace vorl
