// Anchors named both ways: the name and id attributes of anchor elements kept in step.
#pragma once

namespace vorl {

struct Document;
struct Node;

// For every anchor element (a, applet, form, frame, iframe, img, map) in the chain from
// `first` and below: an id alone is copied into a name, and a name alone into an id,
// where the chosen version allows it; differing values are reported, a name that is no
// valid id is reported instead of copied, and an element with neither is no anchor.
void fixNameAndId(Document& doc, Node* first);

}  // namespace vorl
