// The language of an element, said with lang in HTML and with xml:lang in XHTML.
#pragma once

namespace vorl {

struct Document;
struct Node;

// For every element in the chain from `first` and below, with its lang and xml:lang as
// they were found: a lang is copied into a missing xml:lang when `xmlLangWanted` and the
// chosen version allows xml:lang there, and removed unless `langWanted`; an xml:lang is
// copied into a missing lang when `langWanted` and the version allows lang there, and
// removed unless `xmlLangWanted`.
void fixLanguageAttributes(Document& doc, Node* first, bool xmlLangWanted, bool langWanted);

}  // namespace vorl
