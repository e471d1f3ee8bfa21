// The tree-integrity check: a sound tree passes, and each kind of broken link fails it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "lib/document/document.h"
#include "lib/scan/node.h"

namespace vorl {
namespace {

// root( a( a1 a2 ) b c( c1 ) ) built with the tree edits.
struct SmallTree {
    // Members are initialised in the order declared, so the document and all six nodes exist
    // before the constructor body links them.
    Document* doc = createDocument();
    Node* a = newNode(nullptr);
    Node* a1 = newNode(nullptr);
    Node* a2 = newNode(nullptr);
    Node* b = newNode(nullptr);
    Node* c = newNode(nullptr);
    Node* c1 = newNode(nullptr);
    SmallTree() {
        // The root is a part of the document itself, not a separate allocation, so its address is
        // passed. The order a, b, c fixes the sibling links that the breakages change.
        for (Node* n : {a, b, c}) appendChild(&doc->root, n);
        appendChild(a, a1);
        appendChild(a, a2);
        appendChild(c, c1);
    }
    // Releases the nodes through the tree, so the links must be whole again by the time this runs.
    ~SmallTree() { releaseDocument(doc); }
};

// One wrong link and its repair. breakIt changes a single pointer and mend gives it back the value
// the constructor left; for example, b's previous sibling goes from a to c and back to a.
struct Breakage {
    const char* name;
    std::function<void(SmallTree&)> breakIt;
    std::function<void(SmallTree&)> mend;  // puts the link back so the tree can be freed
};

// clang-format off
const Breakage kBreakages[] = {
    {"previous sibling points elsewhere", [](SmallTree& t) { t.b->prev = t.c; }, [](SmallTree& t) { t.b->prev = t.a; }},
    {"next sibling skips a node", [](SmallTree& t) { t.a->next = t.c; }, [](SmallTree& t) { t.a->next = t.b; }},
    {"first child has a previous sibling", [](SmallTree& t) { t.a1->prev = t.a2; },
     [](SmallTree& t) { t.a1->prev = nullptr; }},
    {"parent's first child is another node", [](SmallTree& t) { t.a->firstChild = t.a2; },
     [](SmallTree& t) { t.a->firstChild = t.a1; }},
    {"parent's last child is not the last", [](SmallTree& t) { t.a->lastChild = t.a1; },
     [](SmallTree& t) { t.a->lastChild = t.a2; }},
    {"root's last child is not the last", [](SmallTree& t) { t.doc->root.lastChild = t.b; },
     [](SmallTree& t) { t.doc->root.lastChild = t.c; }},
    {"child names another parent", [](SmallTree& t) { t.c1->parent = t.a; }, [](SmallTree& t) { t.c1->parent = t.c; }},
    {"top-level node without its parent", [](SmallTree& t) { t.b->parent = nullptr; },
     [](SmallTree& t) { t.b->parent = &t.doc->root; }},
    {"last child without a first child", [](SmallTree& t) { t.b->lastChild = t.c1; },
     [](SmallTree& t) { t.b->lastChild = nullptr; }},
};
// clang-format on

TEST(TreeIntegrity, SoundTreePasses) {
    SmallTree tree;
    EXPECT_TRUE(checkTreeIntegrity(*tree.doc));
    // A document without any nodes has a root with neither first nor last child, and that counts
    // as sound.
    Document* empty = createDocument();
    EXPECT_TRUE(checkTreeIntegrity(*empty));
    releaseDocument(empty);
}

TEST(TreeIntegrity, EachBrokenLinkFails) {
    for (const Breakage& breakage : kBreakages) {
        SCOPED_TRACE(breakage.name);
        // A fresh tree for each case, so that a breakage is tested on its own.
        SmallTree tree;
        breakage.breakIt(tree);
        EXPECT_FALSE(checkTreeIntegrity(*tree.doc));
        breakage.mend(tree);
        // Shows that the failure came from the changed link alone and that the tree is whole
        // before its destructor runs.
        EXPECT_TRUE(checkTreeIntegrity(*tree.doc));
    }
}

// Builds a single chain a million nodes deep. A check that called itself once per level would be
// likely to run out of stack here.
TEST(TreeIntegrity, MillionLevelsAreCheckedWithoutRecursion) {
    Document* doc = createDocument();
    Node* parent = &doc->root;
    for (int i = 0; i < 1000000; ++i) {
        Node* child = newNode(nullptr);
        appendChild(parent, child);
        parent = child;
    }
    EXPECT_TRUE(checkTreeIntegrity(*doc));
    // parent is now the deepest node, so this leaves its parent with a first child but no last
    // child. The check must get to the bottom of the chain to notice.
    parent->parent->lastChild = nullptr;  // the deepest link broken
    EXPECT_FALSE(checkTreeIntegrity(*doc));
    // Restores the link before the release, which has to take down the same deep chain.
    parent->parent->lastChild = parent;
    releaseDocument(doc);
}

}  // namespace
}  // namespace vorl
