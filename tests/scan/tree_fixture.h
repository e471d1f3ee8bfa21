// A bare document with a scanner, and helpers to build small trees and to check and
// show their links.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/dict/attributes.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"

namespace vorl::testing_support {

class TreeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        doc = new Document();
        initTagState(*doc);
        initAttrState(*doc);
        scanner = newScanner(*doc);
    }

    void TearDown() override {
        for (Node* node : loose) freeNode(*doc, node);
        releaseScanner(*doc);
        freeNode(*doc, &doc->root);
        releaseAttrState(*doc);
        releaseTagState(*doc);
        delete doc;
    }

    // An element of a built-in tag (an implied one, which is as good as any here).
    Node* element(TagId id) { return inferElement(*doc, id); }

    // An element the dictionary does not know.
    Node* unknownElement(const char* name) {
        Node* node = newNode(scanner);
        node->kind = NodeKind::StartTag;
        node->elementName = duplicateString(name);
        return node;
    }

    Node* text(const char* content) { return newTextNodeFromString(*scanner, content); }

    // Points the scanner's current token at freshly appended text.
    void setToken(const char* content) {
        scanner->textStart = scanner->textLength;
        addStringToText(*scanner, content);
        scanner->textEnd = scanner->textLength;
    }

    // Keeps a detached node alive until the end of the test, then frees it.
    Node* keep(Node* node) {
        loose.push_back(node);
        return node;
    }

    std::string textOf(const Node* node) { return std::string(nodeText(*doc, node).view()); }

    Document* doc = nullptr;
    Scanner* scanner = nullptr;
    std::vector<Node*> loose;
};

// The name a node is shown by: its element name, its text in quotes, or its kind.
inline std::string label(const Document& doc, const Node* node) {
    if (node->elementName != nullptr) return node->elementName;
    if (node->kind == NodeKind::Text) return "'" + std::string(nodeText(doc, node).view()) + "'";
    return "#" + std::to_string(static_cast<int>(node->kind));
}

// The subtree below `parent` as "name(child child(grandchild))". Iterative, so it can
// be used on deep trees.
inline std::string shape(const Document& doc, const Node* parent) {
    std::string out;
    const Node* node = parent->firstChild;
    while (node != nullptr) {
        if (!out.empty() && out.back() != '(') out += ' ';
        out += label(doc, node);
        if (node->firstChild != nullptr) {
            out += '(';
            node = node->firstChild;
            continue;
        }
        while (node != nullptr && node->next == nullptr && node->parent != parent) {
            out += ')';
            node = node->parent;
        }
        node = node == nullptr ? nullptr : node->next;
    }
    return out;
}

// Every parent, child and sibling link below `top` agrees with its partner.
inline ::testing::AssertionResult linksAgree(const Node* top) {
    std::vector<const Node*> pending{top};
    while (!pending.empty()) {
        const Node* parent = pending.back();
        pending.pop_back();
        const Node* previous = nullptr;
        for (const Node* child = parent->firstChild; child != nullptr; child = child->next) {
            if (child->parent != parent)
                return ::testing::AssertionFailure() << "a child names another parent";
            if (child->prev != previous)
                return ::testing::AssertionFailure() << "prev does not match the chain";
            pending.push_back(child);
            previous = child;
        }
        if (parent->lastChild != previous)
            return ::testing::AssertionFailure() << "lastChild is not the last child";
        if ((parent->firstChild == nullptr) != (parent->lastChild == nullptr)) {
            return ::testing::AssertionFailure() << "only one of firstChild and lastChild is set";
        }
    }
    return ::testing::AssertionSuccess();
}

// A node that belongs to no tree.
inline bool detached(const Node* node) {
    return node->parent == nullptr && node->prev == nullptr && node->next == nullptr;
}

}  // namespace vorl::testing_support
