/*
 * Settles lang and xml:lang on each element met in a walk in document order. A missing attribute
 * is filled from its counterpart where that is wanted and allowed, and an unwanted one is removed.
 */
#include "lib/clean/language.h"

#include "lib/clean/repairs.h"
#include "lib/dict/attributes.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/scan/node.h"

namespace vorl {

namespace {

void fixElement(Document& doc, Node* element, bool xmlLangWanted, bool langWanted) {
    AttrValue* lang = findAttribute(element, AttrId::Lang);
    AttrValue* xmlLang = findAttribute(element, AttrId::XmlLang);
    if (lang != nullptr) {
        if (xmlLang == nullptr && xmlLangWanted && definedInChosenVersion(doc, element, AttrId::XmlLang))
            setAttribute(doc, element, "xml:lang", lang->value);
        // The copy above has to come first, because removal frees the attribute whose value it
        // reads.
        if (!langWanted) removeAndFreeAttribute(doc, element, lang);
    } else if (xmlLang != nullptr && langWanted && definedInChosenVersion(doc, element, AttrId::Lang)) {
        setAttribute(doc, element, "lang", xmlLang->value);
    }
    // This also runs when lang was present: for lang="en" with xml:lang="fr" and only lang wanted,
    // nothing is copied and lang="en" remains.
    if (xmlLang != nullptr && !xmlLangWanted) removeAndFreeAttribute(doc, element, xmlLang);
}

}  // namespace

void fixLanguageAttributes(Document& doc, Node* first, bool xmlLangWanted, bool langWanted) {
    if (first == nullptr) return;
    const Node* boundary = first->parent;
    for (Node* node = first; node != nullptr; node = nextInDocumentOrder(node, boundary, true))
        if (isElement(node)) fixElement(doc, node, xmlLangWanted, langWanted);
}

}  // namespace vorl
