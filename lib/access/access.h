// The accessibility checker: with `accessibility-check` at 1, 2 or 3 the diagnostics
// stage runs it once over the finished tree. It reports guideline checkpoints as Access
// messages at the elements concerned and never changes the tree.
#pragma once

namespace vorl {

struct Document;

// Zeroes `accessState`, takes the level from `accessibility-check`, prints the banner,
// runs the document-wide passes and then the checks of every element in document order.
void runAccessibilityChecks(Document& doc);

}  // namespace vorl
