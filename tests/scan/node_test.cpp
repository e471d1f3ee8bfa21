// The node tree: constructors, freeing, cloning, tree and attribute-list edits,
// finders and predicates.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "lib/document/memory.h"
#include "tests/scan/tree_fixture.h"

namespace vorl {
namespace {

using testing_support::detached;
using testing_support::label;
using testing_support::linksAgree;
using testing_support::shape;

// Builds trees from a short description: "html(head(title) body('text'))". A name the
// dictionary knows becomes that element, any other name an unknown element, 'x' a text
// node, #1 a document type declaration and #13 an XML declaration.
class NodeTest : public testing_support::TreeTest {
  public:
    // Keeps a stack of open parents and the last node made: a word is appended to the parent on
    // top, "(" pushes the last node and ")" pops it. For "p(a b) i", p goes under the given
    // parent, a and b under p, and i beside p again. Parentheses must balance.
    void grow(Node* parent, const char* description) {
        std::vector<Node*> open{parent};
        Node* last = nullptr;
        // The loop has no step of its own, so each branch must move p forward or the scan would
        // never end.
        for (const char* p = description; *p != '\0';) {
            if (*p == ' ') {
                ++p;
            } else if (*p == '(') {
                // An opening parenthesis must follow a word, since last is still null before the
                // first node is made.
                open.push_back(last);
                ++p;
            } else if (*p == ')') {
                open.pop_back();
                ++p;
            } else {
                const char* start = p;
                if (*p == '\'') {
                    // Continues one past the closing quote, so a text may hold spaces and
                    // parentheses but no quote. The closing quote has to be present, because the
                    // search result is used without a check.
                    p = std::strchr(p + 1, '\'') + 1;
                } else {
                    while (*p != '\0' && *p != ' ' && *p != '(' && *p != ')') ++p;
                }
                // For a text, the range from start to p still includes both quotes, which is how
                // make tells 'p' the text from p the element.
                last = make(std::string(start, p));
                appendChild(open.back(), last);
            }
        }
    }

    void grow(const char* description) { grow(&doc->root, description); }

    // Returns an unlinked node, so the caller has to link it or keep it. The word must not be
    // empty, because its first character is read at once. The dictionary is tried last, after the
    // quoted and numbered forms, and a name it lacks falls through to an unknown element.
    Node* make(const std::string& word) {
        if (word.front() == '\'') return text(word.substr(1, word.size() - 2).c_str());
        if (word == "#1" || word == "#13") {
            // A token node takes its text from the current token, so the token is emptied first to
            // give the declaration an empty text.
            setToken("");
            return newTokenNode(*doc, word == "#1" ? NodeKind::Doctype : NodeKind::XmlDeclaration);
        }
        if (const TagDef* tag = lookupTag(doc->tagState, word.c_str())) return element(tag->id);
        return unknownElement(word.c_str());
    }

    // Follows labels down from the root: "html/body/p".
    Node* at(const std::string& path) {
        // Each round takes one step of the path and moves to the first child with that label;
        // later siblings with the same label can't be reached this way. Returns null as soon as a
        // step matches no child.
        Node* node = &doc->root;
        std::size_t from = 0;
        while (node != nullptr && from <= path.size()) {
            // Without a further slash, find gives npos and min cuts it to the path's length. For
            // "html/body" the steps are 0 to 4 and 5 to 9; from then becomes 10, which is past the
            // length 9 and ends the loop.
            const std::size_t to = std::min(path.find('/', from), path.size());
            const std::string step = path.substr(from, to - from);
            Node* child = node->firstChild;
            while (child != nullptr && label(*doc, child) != step) child = child->next;
            node = child;
            from = to + 1;
        }
        return node;
    }

    // The labels from the root down to the node, or "none".
    std::string pathOf(const Node* node) {
        // The inverse of at for nodes in the tree. A finder's null result becomes "none", so
        // tables can state it as a plain string.
        if (node == nullptr) return "none";
        std::string path;
        // Climbs through the parents and puts each label in front. The walk ends at the document
        // root, which adds no label, or at a node without a parent.
        for (; node != nullptr && node != &doc->root; node = node->parent) {
            path = label(*doc, node) + (path.empty() ? "" : "/" + path);
        }
        return path;
    }

    std::string tree() { return shape(*doc, &doc->root); }

    std::string attributeNames(const Node* node) {
        std::string out;
        for (const AttrValue* a = node->attributes; a != nullptr; a = a->next) {
            if (!out.empty()) out += ' ';
            // A record that holds a server block has no name and shows as "-", so it still counts
            // in the order being compared.
            out += a->name != nullptr ? a->name : "-";
        }
        return out;
    }
};

// The other tests state their input and expected trees in this notation, so a builder and a
// printer that disagreed would make their results meaningless.
TEST_F(NodeTest, TheTreeBuilderRoundTrips) {
    grow("#13 #1 html(head(title('T')) body(p('a' b('c')) 'd'))");
    EXPECT_EQ(tree(), "#13 #1 html(head(title('T')) body(p('a' b('c')) 'd'))");
    EXPECT_TRUE(linksAgree(&doc->root));
    EXPECT_EQ(pathOf(at("html/body/p/b")), "html/body/p/b");
}

// --- Constructors ----------------------------------------------------------

struct ConstructorCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; they
    // get the document and scanner as arguments.
    Node* (*make)(Document&, Scanner&);
    NodeKind kind;
    const char* text;
    const char* elementName;  // null: none
    TagId tag;                // Unknown: no tag
    bool implicit;
};

// GoogleTest finds this overload by the parameter's type and prints the case's name in its
// messages instead of the bytes of the struct. The other case types have one for the same reason.
void PrintTo(const ConstructorCase& c, std::ostream* out) { *out << c.name; }

// Every case runs with the current token "em" and the token start at line 7, column 12.
// clang-format off
const ConstructorCase kConstructorCases[] = {
    {"newNode", [](Document&, Scanner& s) { return newNode(&s); }, NodeKind::Text, "", nullptr, TagId::Unknown,
     false},
    {"newTextNode", [](Document&, Scanner& s) { return newTextNode(s); }, NodeKind::Text, "em", nullptr,
     TagId::Unknown, false},
    {"newLineBreakNode", [](Document&, Scanner& s) { return newLineBreakNode(s); }, NodeKind::Text, "\n",
     nullptr, TagId::Unknown, false},
    {"newTextNodeFromString", [](Document&, Scanner& s) { return newTextNodeFromString(s, "x\xE9"); },
     NodeKind::Text, "x\xC3\xA9", nullptr, TagId::Unknown, false},
    {"newTokenNode_comment", [](Document& d, Scanner&) { return newTokenNode(d, NodeKind::Comment); },
     NodeKind::Comment, "em", nullptr, TagId::Unknown, false},
    {"newTagNode_start", [](Document& d, Scanner&) { return newTagNode(d, NodeKind::StartTag); },
     NodeKind::StartTag, "", "em", TagId::Em, false},
    {"newTagNode_end", [](Document& d, Scanner&) { return newTagNode(d, NodeKind::EndTag); }, NodeKind::EndTag,
     "", "em", TagId::Em, false},
    {"newTagNode_empty_element", [](Document& d, Scanner&) { return newTagNode(d, NodeKind::EmptyElementTag); },
     NodeKind::EmptyElementTag, "", "em", TagId::Em, false},
    // Only tags are looked up in the dictionary; a declaration just keeps the name.
    {"newTagNode_doctype", [](Document& d, Scanner&) { return newTagNode(d, NodeKind::Doctype); },
     NodeKind::Doctype, "", "em", TagId::Unknown, false},
    {"inferElement", [](Document& d, Scanner&) { return inferElement(d, TagId::Strong); }, NodeKind::StartTag,
     "em", "strong", TagId::Strong, true},
    {"inferElement_unknown_id", [](Document& d, Scanner&) { return inferElement(d, 120); }, NodeKind::StartTag,
     "em", nullptr, TagId::Unknown, true},
    {"cloneNode_without_source", [](Document& d, Scanner&) { return cloneNode(d, nullptr); }, NodeKind::Text, "",
     nullptr, TagId::Unknown, false},
};
// clang-format on

class Constructor : public NodeTest, public ::testing::WithParamInterface<ConstructorCase> {};

TEST_P(Constructor, BuildsAZeroedNodeAtTheTokenStart) {
    const ConstructorCase& c = GetParam();
    // Text put in the buffer before the token keeps the token from being the first thing there, so
    // a span that wrongly began at offset 0 would read "before" and not "em".
    addStringToText(*scanner, "before ");
    setToken("em");
    doc->scanPosition = {7, 12};
    // The node is never linked into the tree, so it is handed to keep, which returns the same
    // pointer.
    Node* node = keep(c.make(*doc, *scanner));
    EXPECT_EQ(node->kind, c.kind);
    EXPECT_EQ(textOf(node), c.text);
    if (c.elementName == nullptr) {
        EXPECT_EQ(node->elementName, nullptr);
    } else {
        EXPECT_STREQ(node->elementName, c.elementName);
    }
    // A null tag is mapped to TagId::Unknown so that the table can state the expected tag as an id
    // alone.
    EXPECT_EQ(node->tag == nullptr ? TagId::Unknown : node->tag->id, c.tag);
    EXPECT_EQ(node->implicit, c.implicit);
    EXPECT_EQ(node->line, 7);
    EXPECT_EQ(node->column, 12);
    EXPECT_TRUE(detached(node));
    EXPECT_EQ(node->firstChild, nullptr);
    EXPECT_EQ(node->lastChild, nullptr);
    EXPECT_EQ(node->attributes, nullptr);
    EXPECT_EQ(node->previousTag, nullptr);
    EXPECT_FALSE(node->closed);
    EXPECT_FALSE(node->newlineAfter);
    // The span invariant is start <= end <= length of the text buffer, and it has to hold for
    // empty spans too.
    EXPECT_LE(node->textStart, node->textEnd);
    EXPECT_LE(node->textEnd, scanner->textLength);
}

// The lambda names each test after its case. GoogleTest needs these names to be unique and made of
// letters, digits and underscores, so the table's names follow that form.
INSTANTIATE_TEST_SUITE_P(NodeTree, Constructor, ::testing::ValuesIn(kConstructorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameterized test compares only the text, and an empty span reads the same wherever it
// sits. This one pins the offsets: token start for a tag, end of buffer for a clone without a
// source, 0 for a plain node.
TEST_F(NodeTest, EmptySpansSitWhereEachConstructorSaysTheyDo) {
    addStringToText(*scanner, "abc");
    setToken("em");
    Node* tag = keep(newTagNode(*doc, NodeKind::StartTag));
    EXPECT_EQ(tag->textStart, scanner->textStart);  // at the token start
    EXPECT_EQ(tag->textEnd, scanner->textStart);
    Node* clone = keep(cloneNode(*doc, nullptr));
    EXPECT_EQ(clone->textStart, scanner->textLength);  // at the end of the buffer
    EXPECT_EQ(clone->textEnd, scanner->textLength);
    Node* plain = keep(newNode(scanner));
    EXPECT_EQ(plain->textStart, 0u);
    EXPECT_EQ(plain->textEnd, 0u);
}

TEST_F(NodeTest, WithoutAScannerANodeHasNoPositionAndNoText) {
    // With no scanner there is no position to copy, so line and column stay 0 and not the token's
    // position.
    Node* node = keep(newNode(nullptr));
    EXPECT_EQ(node->kind, NodeKind::Text);
    EXPECT_EQ(node->line, 0);
    EXPECT_EQ(node->column, 0);
    EXPECT_EQ(textOf(node), "");
    // Once the scanner is gone there is no text buffer to point into, yet nodeText must still give
    // a readable empty string and not a null pointer.
    releaseScanner(*doc);
    EXPECT_EQ(nodeText(*doc, node).length, 0u);
    EXPECT_STREQ(nodeText(*doc, node).data, "");
}

// An empty token carries no name to copy or look up, so code that handles tag nodes must expect
// both fields to be null.
TEST_F(NodeTest, AnEmptyTokenGivesATagNodeWithoutNameOrTag) {
    setToken("");
    Node* node = keep(newTagNode(*doc, NodeKind::StartTag));
    EXPECT_EQ(node->elementName, nullptr);
    EXPECT_EQ(node->tag, nullptr);
}

// A name the dictionary lacks is still kept on the node, only without a tag. The lookup is
// case-sensitive, so "P" does not find the entry for p.
TEST_F(NodeTest, TagNamesAreLookedUpAsWritten) {
    setToken("frobnicate");
    Node* unknown = keep(newTagNode(*doc, NodeKind::StartTag));
    EXPECT_STREQ(unknown->elementName, "frobnicate");
    EXPECT_EQ(unknown->tag, nullptr);
    setToken("P");  // the tokenizer lower-cases HTML names before this point
    Node* upper = keep(newTagNode(*doc, NodeKind::StartTag));
    EXPECT_EQ(upper->tag, nullptr);
}

TEST_F(NodeTest, NodeTextReadsUpToTheEndOfTheSpanOnly) {
    // Both texts are made before either is read, so a first span without a proper end would run on
    // into later text.
    Node* first = keep(text("one"));
    Node* second = keep(text("two"));
    EXPECT_EQ(textOf(first), "one");
    EXPECT_EQ(textOf(second), "two");
    // The NUL promise: a span is followed by readable bytes and a terminator.
    EXPECT_STREQ(nodeText(*doc, second).data, "two");
}

// --- Freeing ---------------------------------------------------------------

TEST_F(NodeTest, FreeingTheRootKeepsItInPlaceWithoutChildren) {
    grow("#1 html(head(title('t')) body(p('x' b('y'))))");
    // An attribute in the middle of the tree makes the freeing of attribute lists part of what the
    // sanitizer build checks here.
    appendAttribute(at("html/body/p"), newAttribute(*doc, "class", "c", '"'));
    // The root is a member of the document and not a separate allocation, so freeing it may only
    // empty it. Its kind must survive, or the grow call below would have no root to build on.
    freeNode(*doc, &doc->root);
    EXPECT_EQ(doc->root.kind, NodeKind::Root);
    EXPECT_EQ(doc->root.firstChild, nullptr);
    EXPECT_EQ(doc->root.lastChild, nullptr);
    grow("html");  // still usable
    EXPECT_EQ(tree(), "html");
}

TEST_F(NodeTest, FreeingANodeFreesItsFollowingSiblingsAndTheirSubtrees) {
    // A long detached chain: one step per sibling, not one stack frame.
    Node* head = text("0");
    // The chain is linked by hand through next and prev and has no parent, so freeNode has nothing
    // but the sibling links to follow.
    Node* last = head;
    for (int i = 1; i < 200000; ++i) {
        Node* node = i % 2 == 0 ? text("t") : element(TagId::P);
        // i % 1000 == 1 holds for 1, 1001, 2001 and so on, all odd, so the child always goes to a
        // p element and never to one of the text nodes made for even i.
        if (i % 1000 == 1) appendChild(node, text("child"));
        last->next = node;
        node->prev = last;
        last = node;
    }
    freeNode(*doc, head);  // leaks or double frees show in the sanitizer build
}

TEST_F(NodeTest, AMillionNestedLevelsAreFreedWithoutRecursion) {
    Node* parent = &doc->root;
    // A million levels would exhaust the call stack if freeing used one frame per level.
    for (int i = 0; i < 1000000; ++i) {
        Node* child = element(i % 2 == 0 ? TagId::Div : TagId::B);
        appendChild(parent, child);
        // Added after the nested child, so at ten levels (0, 100000, up to 900000) there is a
        // sibling left to free once the deep branch is done.
        if (i % 100000 == 0) appendChild(parent, text("sibling"));
        parent = child;
    }
    appendChild(parent, text("leaf"));
    EXPECT_TRUE(linksAgree(&doc->root));
    // The root stays and everything below it goes, so an empty child list is all that is left to
    // check.
    freeNode(*doc, &doc->root);
    EXPECT_EQ(doc->root.firstChild, nullptr);
}

TEST_F(NodeTest, ServerBlocksHeldByAttributesAreFreedAtAnyDepth) {
    // Each block stands in attribute position of the previous one.
    Node* top = element(TagId::P);
    // holder is the node that receives the next block. It starts as the p element and then becomes
    // each new block, so the depth runs through attributes and not through children.
    Node* holder = top;
    for (int i = 0; i < 100000; ++i) {
        // The token has to be set before newTokenNode, which takes the block's text from it.
        setToken("<% x %>");
        Node* block = newTokenNode(*doc, i % 2 == 0 ? NodeKind::AspBlock : NodeKind::PhpBlock);
        appendChild(block, text("inside"));
        // The block goes into aspNode for even rounds and phpNode for odd ones, matching its kind,
        // so both owning fields are freed at depth.
        AttrValue* slot = newAttribute();
        (i % 2 == 0 ? slot->aspNode : slot->phpNode) = block;
        appendAttribute(holder, slot);
        // An ordinary attribute after each block means the freeing must come back to the rest of
        // the list after it has dealt with the block.
        appendAttribute(holder, newAttribute(*doc, "title", "t", '"'));
        holder = block;
    }
    // Only the outermost element is linked into the tree; all the blocks hang from it, so freeing
    // the root has to reach every one of them.
    appendChild(&doc->root, top);
    freeNode(*doc, &doc->root);
    EXPECT_EQ(doc->root.firstChild, nullptr);
}

// The return value lets a caller that is looping over siblings go on after the discarded node. It
// is null when nothing follows, and the parent's first and last pointers must move with the
// removal.
TEST_F(NodeTest, DiscardingReturnsTheNextSiblingAndKeepsTheLinks) {
    grow("body(p('a') div('b') ul(li('c')))");
    Node* body = at("body");
    Node* p = at("body/p");
    Node* ul = at("body/ul");

    EXPECT_EQ(discardNode(*doc, at("body/div")), ul);
    EXPECT_EQ(tree(), "body(p('a') ul(li('c')))");
    EXPECT_TRUE(linksAgree(&doc->root));

    EXPECT_EQ(discardNode(*doc, ul), nullptr);  // the last child
    // Discarding the last child has to move the parent's lastChild back to the previous sibling,
    // here p.
    EXPECT_EQ(body->lastChild, p);
    EXPECT_EQ(p->next, nullptr);
    EXPECT_TRUE(linksAgree(&doc->root));

    EXPECT_EQ(discardNode(*doc, p), nullptr);  // the only child
    EXPECT_EQ(tree(), "body");
    EXPECT_TRUE(linksAgree(&doc->root));

    // Null is accepted and gives null, so a caller may pass a lookup result without testing it.
    EXPECT_EQ(discardNode(*doc, nullptr), nullptr);
}

TEST_F(NodeTest, FreeingAnAnchorsAttributesWithdrawsItsAnchor) {
    grow("body(a('x') img p)");
    Node* a = at("body/a");
    Node* img = at("body/img");
    Node* p = at("body/p");
    appendAttribute(a, newAttribute(*doc, "name", "top", '"'));
    appendAttribute(img, newAttribute(*doc, "id", "pic", '"'));
    appendAttribute(p, newAttribute(*doc, "id", "para", '"'));
    // The test registers the anchors itself, apart from adding the attributes, so each name maps
    // to a known element before anything is freed.
    registerAnchor(*doc, "top", a);
    registerAnchor(*doc, "pic", img);
    registerAnchor(*doc, "para", p);  // any element with an id registers an anchor

    freeAttributes(*doc, a);
    EXPECT_EQ(a->attributes, nullptr);
    EXPECT_EQ(findAnchor(*doc, "top"), nullptr);
    // Only the entries of the freed element go. The img keeps its anchor until it is itself
    // discarded below.
    EXPECT_EQ(findAnchor(*doc, "pic"), img);

    discardNode(*doc, img);
    EXPECT_EQ(findAnchor(*doc, "pic"), nullptr);
    // Not only the anchor elements: an entry must never outlive the element it names.
    freeAttributes(*doc, p);
    EXPECT_EQ(findAnchor(*doc, "para"), nullptr);
}

// --- Tree edits ------------------------------------------------------------

Node* child(Node* parent, int index) {
    // The index counts from 0 and must exist, because the walk does not check for the end of the
    // list.
    Node* node = parent->firstChild;
    while (index-- > 0) node = node->next;
    return node;
}

// One edit on a small tree. Insert and wrap cases return null because nothing is left loose;
// remove cases return the node they took out so that the test can check and keep it.
struct EditCase {
    const char* name;
    const char* before;  // "p" and its children, at the top of the tree
    // Edits the tree below p; `fresh` is a new unlinked element "n". Returns the node that
    // must end up detached, if any.
    Node* (*edit)(Node* p, Node* fresh);
    // The shape of the whole tree and not only of p, since some cases change the top level: "i p"
    // becomes "i n(p)".
    const char* after;
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

// Fetches the pointer first, since the node can't be reached through the parent once it is
// removed.
Node* removeAt(Node* p, int i) {
    Node* node = child(p, i);
    removeNode(node);
    return node;
}

// clang-format off
const EditCase kEditCases[] = {
    {"remove_first", "p(a b c)", [](Node* p, Node*) -> Node* { return removeAt(p, 0); }, "p(b c)"},
    {"remove_middle", "p(a b c)", [](Node* p, Node*) -> Node* { return removeAt(p, 1); }, "p(a c)"},
    {"remove_last", "p(a b c)", [](Node* p, Node*) -> Node* { return removeAt(p, 2); }, "p(a b)"},
    {"remove_only", "p(a)", [](Node* p, Node*) -> Node* { return removeAt(p, 0); }, "p"},
    {"remove_with_subtree", "p(a(b('x') c) i)", [](Node* p, Node*) -> Node* { return removeAt(p, 0); }, "p(i)"},
    {"remove_top_level", "p(a) i", [](Node* p, Node*) -> Node* { return removeAt(p->parent, 0); }, "i"},
    {"insert_first_child", "p(a b c)", [](Node* p, Node* n) -> Node* { return insertFirstChild(p, n), nullptr; }, "p(n a b c)"},
    {"insert_first_child_empty", "p", [](Node* p, Node* n) -> Node* { return insertFirstChild(p, n), nullptr; }, "p(n)"},
    {"append_child", "p(a b c)", [](Node* p, Node* n) -> Node* { return appendChild(p, n), nullptr; }, "p(a b c n)"},
    {"append_child_empty", "p", [](Node* p, Node* n) -> Node* { return appendChild(p, n), nullptr; }, "p(n)"},
    {"insert_before_first", "p(a b c)", [](Node* p, Node* n) -> Node* { return insertBefore(child(p, 0), n), nullptr; },
     "p(n a b c)"},
    {"insert_before_middle", "p(a b c)", [](Node* p, Node* n) -> Node* { return insertBefore(child(p, 1), n), nullptr; },
     "p(a n b c)"},
    {"insert_before_last", "p(a b c)", [](Node* p, Node* n) -> Node* { return insertBefore(child(p, 2), n), nullptr; },
     "p(a b n c)"},
    {"insert_before_only", "p(a)", [](Node* p, Node* n) -> Node* { return insertBefore(child(p, 0), n), nullptr; },
     "p(n a)"},
    {"insert_after_first", "p(a b c)", [](Node* p, Node* n) -> Node* { return insertAfter(child(p, 0), n), nullptr; },
     "p(a n b c)"},
    {"insert_after_last", "p(a b c)", [](Node* p, Node* n) -> Node* { return insertAfter(child(p, 2), n), nullptr; },
     "p(a b c n)"},
    {"insert_after_only", "p(a)", [](Node* p, Node* n) -> Node* { return insertAfter(child(p, 0), n), nullptr; },
     "p(a n)"},
    {"wrap_first", "p(a b c)", [](Node* p, Node* n) -> Node* { return wrapNode(n, child(p, 0)), nullptr; }, "p(n(a) b c)"},
    {"wrap_middle", "p(a b c)", [](Node* p, Node* n) -> Node* { return wrapNode(n, child(p, 1)), nullptr; }, "p(a n(b) c)"},
    {"wrap_last", "p(a b c)", [](Node* p, Node* n) -> Node* { return wrapNode(n, child(p, 2)), nullptr; }, "p(a b n(c))"},
    {"wrap_only", "p(a)", [](Node* p, Node* n) -> Node* { return wrapNode(n, child(p, 0)), nullptr; }, "p(n(a))"},
    {"wrap_with_subtree", "p(a(b c))", [](Node* p, Node* n) -> Node* { return wrapNode(n, child(p, 0)), nullptr; },
     "p(n(a(b c)))"},
    {"wrap_top_level", "i p", [](Node* p, Node* n) -> Node* { return wrapNode(n, p), nullptr; }, "i n(p)"},
};
// clang-format on

class TreeEdit : public NodeTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(TreeEdit, KeepsEveryLinkConsistent) {
    const EditCase& c = GetParam();
    grow(c.before);
    Node* p = at("p");
    // "n" is built as an unknown element, so the edits also run on a node without a tag.
    Node* fresh = unknownElement("n");
    Node* loose = c.edit(p, fresh);
    EXPECT_EQ(tree(), c.after);
    EXPECT_TRUE(linksAgree(&doc->root));
    if (loose != nullptr) {
        EXPECT_TRUE(detached(loose));
        // A removed node keeps its children. In "p(a(b('x') c) i)", removing a must leave its
        // subtree linked below it.
        EXPECT_TRUE(linksAgree(loose));  // its own subtree travels with it
        keep(loose);
    }
    // The remove cases never link the fresh node, so it needs an owner here. In the other cases
    // the tree already owns it, and keeping it as well would give it two owners.
    if (detached(fresh)) keep(fresh);
}

INSTANTIATE_TEST_SUITE_P(NodeTree, TreeEdit, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Cloning ---------------------------------------------------------------

TEST_F(NodeTest, CloningCopiesTheElementButNotItsPlaceOrChildren) {
    // The source is given a sibling on each side and a child, so that the clone's null links below
    // show they were left out and not merely empty to begin with.
    grow("body(i h2(b('x')) p)");
    Node* source = at("body/h2");
    // Both flags are false on a new node, so they are set here to make the copying visible.
    source->closed = true;
    source->implicit = true;
    source->line = 3;
    appendAttribute(source, newAttribute(*doc, "class", "big", '\''));
    // An attribute without a value tests that null stays null in the copy and does not turn into
    // an empty string.
    appendAttribute(source, newAttribute(*doc, "data-x", nullptr, 0));
    // Set before the block is made, because the block's text comes from the current token. The
    // clone must later show the same text.
    setToken(" code ");
    AttrValue* server = newAttribute();
    server->aspNode = newTokenNode(*doc, NodeKind::AspBlock);
    appendAttribute(source, server);
    doc->scanPosition = {9, 4};

    Node* clone = cloneNode(*doc, source);
    EXPECT_EQ(clone->kind, NodeKind::StartTag);
    EXPECT_EQ(clone->tag, source->tag);
    EXPECT_STREQ(clone->elementName, "h2");
    // The name is equal but at another address. Each node has its own copy, so freeing one leaves
    // the other's name intact.
    EXPECT_NE(clone->elementName, source->elementName);
    EXPECT_TRUE(clone->closed);
    EXPECT_TRUE(clone->implicit);
    // The clone points to the source's parent, but it has no siblings and the parent does not list
    // it. A caller still has to insert it, or free it as done below.
    EXPECT_EQ(clone->parent, source->parent);
    EXPECT_EQ(clone->prev, nullptr);
    EXPECT_EQ(clone->next, nullptr);
    EXPECT_EQ(clone->firstChild, nullptr);
    EXPECT_EQ(clone->lastChild, nullptr);
    EXPECT_EQ(clone->line, 9);
    EXPECT_EQ(clone->column, 4);
    EXPECT_EQ(clone->textStart, scanner->textLength);
    EXPECT_EQ(clone->textEnd, scanner->textLength);

    // The attribute list is a copy in order, with the dictionary entries looked up again.
    EXPECT_EQ(attributeNames(clone), "class data-x -");
    // Walks both lists in step. The condition uses "or" so that the loop goes on while either list
    // has entries; a list of different length is then caught by the assertion in the body, which
    // also stops the loop before a null is advanced.
    for (AttrValue *a = source->attributes, *b = clone->attributes; a != nullptr || b != nullptr;
         a = a->next, b = b->next) {
        ASSERT_TRUE(a != nullptr && b != nullptr);
        EXPECT_NE(a, b);
        // Dictionary entries are shared, unlike names and values, so here the pointers themselves
        // must be equal.
        EXPECT_EQ(b->def, a->def);
        EXPECT_EQ(b->quote, a->quote);
        if (a->name != nullptr) {
            EXPECT_NE(b->name, a->name);
        }
        if (a->value != nullptr) {
            EXPECT_NE(b->value, a->value);
            EXPECT_STREQ(b->value, a->value);
        } else {
            EXPECT_EQ(b->value, nullptr);
        }
    }
    // Without this, a failed lookup on both sides would pass the comparison in the loop as null
    // equal to null.
    ASSERT_NE(clone->attributes->def, nullptr);
    EXPECT_STREQ(clone->attributes->def->name, "class");
    EXPECT_EQ(clone->attributes->next->def, nullptr);  // not in the dictionary
    // A server block in attribute position keeps its text in the copy.
    Node* serverCopy = clone->attributes->next->next->aspNode;
    ASSERT_NE(serverCopy, nullptr);
    // The block is cloned too. If both lists pointed to one node, freeing the clone would take the
    // source's block with it.
    EXPECT_NE(serverCopy, server->aspNode);
    EXPECT_EQ(serverCopy->kind, NodeKind::AspBlock);
    EXPECT_EQ(textOf(serverCopy), " code ");

    // The clone is freed before the source is read again, so anything still shared would now be
    // freed memory.
    freeNode(*doc, clone);
    // The source's own list is untouched (the sanitizer build catches any shared record).
    EXPECT_EQ(attributeNames(source), "class data-x -");
    EXPECT_STREQ(source->attributes->value, "big");
    EXPECT_EQ(textOf(server->aspNode), " code ");
    EXPECT_EQ(tree(), "body(i h2(b('x')) p)");
}

// --- Attribute lists -------------------------------------------------------

TEST_F(NodeTest, NewAttributesCopyTheirTextsAndFindTheirEntry) {
    // Local arrays give the texts known addresses, so the pointer comparison below shows that the
    // attribute made its own copy.
    const char name[] = "href";
    const char value[] = "x.html";
    AttrValue* known = newAttribute(*doc, name, value, '"');
    EXPECT_NE(known->name, name);
    EXPECT_STREQ(known->name, "href");
    EXPECT_STREQ(known->value, "x.html");
    EXPECT_EQ(known->quote, '"');
    ASSERT_NE(known->def, nullptr);
    EXPECT_EQ(known->def->id, AttrId::Href);

    // An attribute missing from the dictionary is still valid: it keeps its name and only lacks an
    // entry.
    AttrValue* unknown = newAttribute(*doc, "HREF", nullptr, 0);  // case matters
    EXPECT_EQ(unknown->def, nullptr);
    EXPECT_EQ(unknown->value, nullptr);

    AttrValue* blank = newAttribute();
    EXPECT_EQ(blank->name, nullptr);
    EXPECT_EQ(blank->def, nullptr);
    EXPECT_EQ(blank->next, nullptr);
    EXPECT_EQ(blank->quote, 0);

    // None of the three was added to an element, so each is freed singly. Null is accepted as
    // well.
    for (AttrValue* a : {known, unknown, blank}) freeAttribute(*doc, a);
    freeAttribute(*doc, nullptr);
}

// One edit on the list "a b c". The returned pointer says who owns what afterwards: a removed
// attribute comes back for the test to free, and null means there is nothing to give back.
struct ListEditCase {
    const char* name;
    // Edits the list of an element whose attributes are a, b and c, with a spare
    // attribute n; returns an attribute the test must free (or null).
    AttrValue* (*edit)(Document& doc, Node* node, AttrValue* n);
    const char* after;
};

void PrintTo(const ListEditCase& c, std::ostream* out) { *out << c.name; }

// Counts from 0 and does not check for the end, so the list must have more than i entries.
AttrValue* nth(Node* node, int i) {
    AttrValue* a = node->attributes;
    while (i-- > 0) a = a->next;
    return a;
}

AttrValue* removeNth(Node* node, int i) {
    // The pointer has to be taken before the removal, since the list no longer leads to the
    // attribute afterwards.
    AttrValue* a = nth(node, i);
    removeAttribute(node, a);
    return a;
}

// clang-format off
const ListEditCase kListEditCases[] = {
    {"append", [](Document&, Node* e, AttrValue* n) -> AttrValue* { return appendAttribute(e, n), nullptr; }, "a b c n"},
    {"prepend", [](Document&, Node* e, AttrValue* n) -> AttrValue* { return prependAttribute(e, n), nullptr; }, "n a b c"},
    {"remove_head", [](Document&, Node* e, AttrValue*) -> AttrValue* { return removeNth(e, 0); }, "b c"},
    {"remove_middle", [](Document&, Node* e, AttrValue*) -> AttrValue* { return removeNth(e, 1); }, "a c"},
    {"remove_tail", [](Document&, Node* e, AttrValue*) -> AttrValue* { return removeNth(e, 2); }, "a b"},
    {"remove_absent", [](Document&, Node* e, AttrValue* n) -> AttrValue* { return removeAttribute(e, n), nullptr; }, "a b c"},
    {"remove_and_free", [](Document& d, Node* e, AttrValue*) -> AttrValue* { return removeAndFreeAttribute(d, e, nth(e, 1)), nullptr; },
     "a c"},
    {"remove_all_then_append",
     [](Document& d, Node* e, AttrValue* n) -> AttrValue* {
         // Reads the head again each round, because the previous head has been freed. Three rounds
         // empty the list "a b c", and the append then has to cope with a list that has no
         // entries.
         for (int i = 0; i < 3; ++i) removeAndFreeAttribute(d, e, e->attributes);
         return appendAttribute(e, n), nullptr;
     },
     "n"},
};
// clang-format on

class AttributeListEdit : public NodeTest, public ::testing::WithParamInterface<ListEditCase> {};

TEST_P(AttributeListEdit, KeepsTheOrderOfTheRest) {
    Node* node = keep(element(TagId::Div));
    for (const char* name : {"a", "b", "c"}) appendAttribute(node, newAttribute(*doc, name, "v", '"'));
    // Made for every case, even those that only remove something; the end of the test works out
    // whether it went into the list.
    AttrValue* spare = newAttribute(*doc, "n", nullptr, 0);
    AttrValue* removed = GetParam().edit(*doc, node, spare);
    EXPECT_EQ(attributeNames(node), GetParam().after);
    if (removed != nullptr) {
        // If next were still set, freeing this attribute by itself would leave a pointer into a
        // list that goes on living.
        EXPECT_EQ(removed->next, nullptr);  // unlinked from the list it left
        freeAttribute(*doc, removed);
    }
    bool spareInList = false;
    // Ownership is read from the list itself. After append or prepend the element owns the spare;
    // after "remove_absent" or a plain removal it is in no list and must be freed here.
    for (AttrValue* a = node->attributes; a != nullptr; a = a->next) spareInList |= a == spare;
    if (!spareInList) freeAttribute(*doc, spare);
}

INSTANTIATE_TEST_SUITE_P(NodeTree, AttributeListEdit, ::testing::ValuesIn(kListEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Finders ---------------------------------------------------------------

struct FinderCase {
    const char* name;
    // Input for grow. The fields after it are the expected paths as pathOf writes them, with
    // "none" for a finder that returns null.
    const char* tree;
    // A path holds labels only, so it can't tell two equal siblings apart: with two "#1" nodes
    // either would match. FindersTakeTheFirstOfSeveral compares pointers for that reason.
    const char* doctype;
    const char* xmlDeclaration;
    const char* html;
    const char* head;
    const char* title;
    const char* body;
};

void PrintTo(const FinderCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
const FinderCase kFinderCases[] = {
    {"empty", "", "none", "none", "none", "none", "none", "none"},
    {"plain", "#13 #1 html(head(title) body)", "#1", "#13", "html", "html/head", "html/head/title", "html/body"},
    {"declarations_after_content", "'x' html #1 #13 #1", "#1", "#13", "html", "none", "none", "none"},
    {"frameset_with_body", "html(head frameset(frame noframes(p body)))", "none", "none", "html", "html/head",
     "none", "html/frameset/noframes/body"},
    {"noframes_without_body", "html(frameset(noframes(p)))", "none", "none", "html", "none", "none", "none"},
    {"frameset_without_noframes", "html(frameset(frame) body)", "none", "none", "html", "none", "none", "none"},
    {"body_before_frameset", "html(body frameset(noframes(body)))", "none", "none", "html", "none", "none",
     "html/body"},
    {"children_out_of_order", "html(body title head(p title))", "none", "none", "html", "html/head",
     "html/head/title", "html/body"},
    {"nested_too_deep", "html(div(head body(title)))", "none", "none", "html", "none", "none", "none"},
    {"names_without_tags", "?html(head(title) body)", "none", "none", "none", "none", "none", "none"},
    {"top_level_body", "head body html", "none", "none", "html", "none", "none", "none"},
};
// clang-format on

class Finder : public NodeTest, public ::testing::WithParamInterface<FinderCase> {};

// Each finder looks in one place only. Declarations and html are sought at the top level in any
// order, head among html's children, and title among head's children. A head inside a div, or a
// body beside html, is not found.
TEST_P(Finder, FindsTheDocumentParts) {
    const FinderCase& c = GetParam();
    grow(c.tree);
    EXPECT_EQ(pathOf(findDoctype(*doc)), c.doctype);
    EXPECT_EQ(pathOf(findXmlDeclaration(*doc)), c.xmlDeclaration);
    EXPECT_EQ(pathOf(findHtml(*doc)), c.html);
    EXPECT_EQ(pathOf(findHead(*doc)), c.head);
    EXPECT_EQ(pathOf(findTitle(*doc)), c.title);
    // Whichever of body and frameset comes first under html decides. In "html(body frameset(...))"
    // it is the body; with the frameset first, only a body inside its noframes counts, so
    // "html(frameset(frame) body)" gives "none".
    EXPECT_EQ(pathOf(findBody(*doc)), c.body);
}

INSTANTIATE_TEST_SUITE_P(NodeTree, Finder, ::testing::ValuesIn(kFinderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeTest, FindersTakeTheFirstOfSeveral) {
    grow("#1 #1 html(head head body body) html");
    EXPECT_EQ(findDoctype(*doc), doc->root.firstChild);
    // The two declarations come first, so the first html is the third child of the root.
    EXPECT_EQ(findHtml(*doc), doc->root.firstChild->next->next);
    EXPECT_EQ(findHead(*doc), findHtml(*doc)->firstChild);
    // Skips the two heads to reach the first of the two bodies.
    EXPECT_EQ(findBody(*doc), findHtml(*doc)->firstChild->next->next);
}

// The search starts at the parent and not at the node itself: from "body/p" the answer is "body",
// and from "body/p/b" it is "body/p".
struct BlockAncestorCase {
    const char* tree;
    const char* start;
    const char* expected;
};

// clang-format off
const BlockAncestorCase kBlockAncestorCases[] = {
    {"body(p(b(i('t'))))", "body/p/b/i/'t'", "body/p"},
    {"body(p(b(i('t'))))", "body/p/b", "body/p"},
    {"body(p(b(i('t'))))", "body/p", "body"},  // structure elements are not inline
    {"body(p(b(i('t'))))", "body", "none"},    // the root has no tag
    {"b(i('t'))", "b/i/'t'", "none"},
    {"div(?x(b('t')))", "div/?x/b/'t'", "none"},  // an unknown element ends the walk
    {"div(del(b('t')))", "div/del/b/'t'", "div"},  // del counts as inline
    {"ul(li(a('t')))", "ul/li/a/'t'", "ul/li"},
};
// clang-format on

TEST_F(NodeTest, BlockAncestorIsTheNearestNonInlineElement) {
    for (const BlockAncestorCase& c : kBlockAncestorCases) {
        // All cases share one test, so the trace adds the tree and the start path to a failure
        // message.
        SCOPED_TRACE(std::string(c.tree) + " from " + c.start);
        // Empties the tree of the previous round; otherwise grow would append to it and at could
        // find the older nodes.
        freeNode(*doc, &doc->root);
        grow(c.tree);
        Node* start = at(c.start);
        // Guards against a wrong path in the table. A null start also gives a null result, so a
        // case that expects "none" would pass without testing anything.
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(pathOf(findBlockAncestor(start)), c.expected);
    }
    EXPECT_EQ(findBlockAncestor(nullptr), nullptr);
}

// --- Predicates ------------------------------------------------------------

struct PredicateCase {
    // Expected answers of all the predicates for one node, so that a change to one of them can be
    // checked against every kind of node.
    const char* name;
    const char* word;  // a tree word (see NodeTest::grow); empty: no node at all
    // Written over the kind that make chose, which is how "'t'" serves as a comment and p as an
    // end tag.
    NodeKind kind;     // the kind the node is given
    bool text, element, inlineElement, emptyElement, heading;
    // 1 to 6 for h1 to h6 and 0 for everything else, including no node.
    int level;
    bool endTag;
};

void PrintTo(const PredicateCase& c, std::ostream* out) { *out << c.name; }

constexpr NodeKind kStart = NodeKind::StartTag;
constexpr NodeKind kEmpty = NodeKind::EmptyElementTag;

// clang-format off
const PredicateCase kPredicateCases[] = {
    {"null", "", kStart, false, false, false, false, false, 0, false},
    {"text", "'t'", NodeKind::Text, true, false, false, false, false, 0, false},
    {"comment", "'t'", NodeKind::Comment, false, false, false, false, false, 0, false},
    {"block", "p", kStart, false, true, false, false, false, 0, true},
    {"inline", "b", kStart, false, true, true, false, false, 0, true},
    {"empty_inline", "br", kStart, false, true, true, true, false, 0, false},
    {"empty_written_self_closing", "br", kEmpty, false, true, true, true, false, 0, false},
    {"block_written_self_closing", "p", kEmpty, false, true, false, false, false, 0, false},
    {"end_tag", "p", NodeKind::EndTag, false, false, false, false, false, 0, false},
    {"unknown_element", "?x", kStart, false, true, false, false, false, 0, true},
    {"h1", "h1", kStart, false, true, false, false, true, 1, true},
    {"h4", "h4", kStart, false, true, false, false, true, 4, true},
    {"h6", "h6", kStart, false, true, false, false, true, 6, true},
    {"head_is_no_heading", "head", kStart, false, true, false, false, false, 0, true},
    {"hr_is_no_heading", "hr", kStart, false, true, false, true, false, 0, false},
};
// clang-format on

class Predicate : public NodeTest, public ::testing::WithParamInterface<PredicateCase> {};

TEST_P(Predicate, AnswersForTheNodeAndFalseForNoNode) {
    const PredicateCase& c = GetParam();
    Node* node = nullptr;
    // An empty word stands for no node, and it must not reach make, which reads the first
    // character.
    if (*c.word != '\0') {
        node = keep(make(c.word));
        node->kind = c.kind;
    }
    EXPECT_EQ(isText(node), c.text);
    // End tags are not elements, although they carry the same tag as a start tag; start tags and
    // self-closing tags are.
    EXPECT_EQ(isElement(node), c.element);
    EXPECT_EQ(isInline(node), c.inlineElement);
    // Decided by the tag and not by how it was written: br is empty in both forms, while a p
    // written self-closing is not.
    EXPECT_EQ(isEmptyElement(node), c.emptyElement);
    EXPECT_EQ(isHeading(node), c.heading);
    EXPECT_EQ(headingLevel(node), c.level);
    // False for br and for anything written self-closing, but true for an unknown element, for
    // which there is no tag to say that it is empty.
    EXPECT_EQ(needsEndTag(node), c.endTag);
}

INSTANTIATE_TEST_SUITE_P(NodeTree, Predicate, ::testing::ValuesIn(kPredicateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeTest, ModelBitsAreSharedBitsOfTheTagsModel) {
    Node* del = keep(element(TagId::Del));  // Block, Inline and Mixed at once
    EXPECT_TRUE(hasModelBits(del, ContentModel::Block));
    // One shared bit is enough. del has no Empty bit, but it has Mixed, so the combined mask
    // matches.
    EXPECT_TRUE(hasModelBits(del, ContentModel::Empty | ContentModel::Mixed));
    EXPECT_FALSE(hasModelBits(del, ContentModel::Empty | ContentModel::Heading));
    EXPECT_TRUE(hasModelBits(del, modelBits(ContentModel::Inline)));
    // An empty mask shares no bit with any model, so the answer is false and not "no condition, so
    // true".
    EXPECT_FALSE(hasModelBits(del, 0u));
    // Even with every bit set, a node without a tag has no model to compare with.
    EXPECT_FALSE(hasModelBits(keep(unknownElement("x")), ~0u));
    EXPECT_FALSE(hasModelBits(nullptr, ~0u));
}

TEST_F(NodeTest, HasTagIdNeedsATagOfThatId) {
    Node* p = keep(element(TagId::P));
    EXPECT_TRUE(hasTagId(p, TagId::P));
    EXPECT_FALSE(hasTagId(p, TagId::Div));
    // Unknown and text nodes have no tag at all, so not even Unknown matches.
    EXPECT_FALSE(hasTagId(keep(unknownElement("x")), TagId::Unknown));
    EXPECT_FALSE(hasTagId(keep(text("t")), TagId::Unknown));
    EXPECT_FALSE(hasTagId(nullptr, TagId::P));
}

TEST_F(NodeTest, AttributesAreFoundByTheirExactName) {
    Node* p = keep(element(TagId::P));
    AttrValue* first = newAttribute(*doc, "title", "1", '"');
    // Placed ahead of the others so that a search ignoring case would return it for "title" and
    // fail the next check.
    appendAttribute(p, newAttribute(*doc, "TITLE", "0", '"'));
    appendAttribute(p, first);
    appendAttribute(p, newAttribute(*doc, "title", "2", '"'));
    // With duplicate names the first in list order wins, here the one with value "1".
    EXPECT_EQ(findAttributeByName(p, "title"), first);
    EXPECT_STREQ(findAttributeByName(p, "TITLE")->value, "0");
    EXPECT_EQ(findAttributeByName(p, "titl"), nullptr);
    EXPECT_EQ(findAttributeByName(p, nullptr), nullptr);
    EXPECT_EQ(findAttributeByName(nullptr, "title"), nullptr);
}

// --- Rewrites ----------------------------------------------------------------

TEST_F(NodeTest, RetaggingChangesTagAndNameAndForgetsTheFactsBelow) {
    grow("body(dir(li(b('x'))))");
    // The pointers are taken before the retagging, because "body/dir" is no longer a valid path
    // once dir has become ul.
    Node* dir = at("body/dir");
    Node* b = at("body/dir/li/b");
    // Set by hand to stand for facts about ancestors that were worked out earlier. Every node
    // below a retagged element has to lose them, not only its direct children.
    for (const char* path : {"body/dir", "body/dir/li", "body/dir/li/b"}) at(path)->ancestorsKnown = true;
    retag(dir, tagById(TagId::Ul));
    EXPECT_EQ(tree(), "body(ul(li(b('x'))))");
    EXPECT_TRUE(hasTagId(dir, TagId::Ul));
    EXPECT_TRUE(dir->ancestorsKnown);  // its own ancestors did not change
    EXPECT_FALSE(b->ancestorsKnown);
    retag(dir, nullptr);  // no tag to take: nothing changes
    EXPECT_EQ(tree(), "body(ul(li(b('x'))))");
}

struct RewriteCase {
    const char* name;
    const char* before;
    const char* path;  // the element rewritten
    // Holds liftOnlyChild and unwrapElement directly, as both have this signature.
    Node* (*rewrite)(Document&, Node*);
    const char* after;
    // A lift returns the raised child, or null if the element did not have exactly one. An unwrap
    // returns the first child that took the element's place, or the next sibling if there were no
    // children, or null if there was none of those either.
    const char* returned;  // the path of the node returned, or "none"
};

void PrintTo(const RewriteCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
const RewriteCase kRewriteCases[] = {
    {"lift the only child", "body(p('a') center(table(tr)) p('b'))", "body/center", liftOnlyChild,
     "body(p('a') table(tr) p('b'))", "body/table"},
    {"lift an only text", "body(font('a'))", "body/font", liftOnlyChild, "body('a')", "body/'a'"},
    {"no lift of two children", "body(center(p i))", "body/center", liftOnlyChild, "body(center(p i))", "none"},
    {"no lift without children", "body(center p)", "body/center", liftOnlyChild, "body(center p)", "none"},
    {"unwrap in the middle", "body(p('a') span('b' i('c') 'd') p('e'))", "body/span", unwrapElement,
     "body(p('a') 'b' i('c') 'd' p('e'))", "body/'b'"},
    {"unwrap the first and last", "body(span('b' 'c'))", "body/span", unwrapElement, "body('b' 'c')", "body/'b'"},
    {"unwrap an empty element", "body(p span p)", "body/span", unwrapElement, "body(p p)", "body/p"},
    {"unwrap the last empty element", "body(p span)", "body/span", unwrapElement, "body(p)", "none"},
};
// clang-format on

class Rewrite : public NodeTest, public ::testing::WithParamInterface<RewriteCase> {};

TEST_P(Rewrite, TheNodeIsReplacedInPlace) {
    const RewriteCase& c = GetParam();
    grow(c.before);
    Node* element = at(c.path);
    ASSERT_NE(element, nullptr);
    // The rewrite may take the element out of the document, so from here on the test looks only at
    // the returned node and the tree.
    Node* returned = c.rewrite(*doc, element);
    EXPECT_EQ(tree(), c.after);
    EXPECT_EQ(pathOf(returned), c.returned);
    EXPECT_TRUE(linksAgree(&doc->root));
}

INSTANTIATE_TEST_SUITE_P(NodeTree, Rewrite, ::testing::ValuesIn(kRewriteCases), [](const auto& info) {
    std::string name = info.param.name;
    // These case names are written with spaces, which GoogleTest does not allow in a test name, so
    // "lift an only text" becomes "lift_an_only_text".
    for (char& ch : name)
        if (ch == ' ') ch = '_';
    return name;
});

TEST_F(NodeTest, RewritesLeaveMovedNodesWithoutStaleFacts) {
    grow("body(span(b('x') i) center(em))");
    for (const char* path : {"body/span/b", "body/span/i", "body/center/em"}) at(path)->ancestorsKnown = true;
    // Held as pointers because both paths disappear: b moves from "body/span/b" to "body/b" and em
    // to "body/em".
    Node* b = at("body/span/b");
    Node* em = at("body/center/em");
    unwrapElement(*doc, at("body/span"));
    liftOnlyChild(*doc, at("body/center"));
    // The moved nodes have lost an ancestor, so whatever was recorded about their ancestors no
    // longer holds.
    EXPECT_FALSE(b->ancestorsKnown);
    EXPECT_FALSE(em->ancestorsKnown);
}

TEST_F(NodeTest, ReparentingMovesEveryChildToTheEnd) {
    grow("body(div(p('a') 'b' i) ul(li))");
    Node* div = at("body/div");
    Node* ul = at("body/ul");
    // The moved children follow li, which was already there, and keep their own order.
    reparentChildren(div, ul);
    EXPECT_EQ(tree(), "body(div ul(li p('a') 'b' i))");
    EXPECT_TRUE(linksAgree(&doc->root));
    reparentChildren(div, ul);  // nothing left to move
    // Source and target are the same node here. Moving the first child to the end until none were
    // left would never finish, so this has to be a separate case.
    reparentChildren(ul, ul);
    reparentChildren(nullptr, ul);
    EXPECT_EQ(tree(), "body(div ul(li p('a') 'b' i))");
    EXPECT_TRUE(linksAgree(&doc->root));
}

TEST_F(NodeTest, RepairingLinksMakesAHandPlacedNodePartOfTheTree) {
    // A node given its parent and neighbours by hand, first, between two and last.
    grow("body(p('a') p('b'))");
    Node* body = at("body");
    Node* first = text("0");
    Node* middle = text("1");
    Node* last = text("2");
    first->parent = body;
    first->next = body->firstChild;
    // The node already points to its parent and neighbours; the repair makes them point back. With
    // no prev it also has to become the parent's firstChild.
    repairSiblingLinks(first);
    middle->parent = body;
    // Counts on the first repair having worked: the children are now '0', p('a') and p('b'), so
    // firstChild->next is p('a') and lastChild is p('b').
    middle->prev = body->firstChild->next;
    middle->next = body->lastChild;
    repairSiblingLinks(middle);
    last->parent = body;
    last->prev = body->lastChild;
    repairSiblingLinks(last);
    EXPECT_EQ(tree(), "body('0' p('a') '1' p('b') '2')");
    EXPECT_TRUE(linksAgree(&doc->root));

    // The only child of an empty element is both its first and its last.
    Node* ul = keep(element(TagId::Ul));
    Node* only = element(TagId::Li);
    only->parent = ul;
    repairSiblingLinks(only);
    EXPECT_EQ(ul->firstChild, only);
    EXPECT_EQ(ul->lastChild, only);
}

// --- Walks -------------------------------------------------------------------

// Each node's label, in the order a walk visits them.
std::string visited(const Document& doc, const std::vector<const Node*>& nodes) {
    std::string out;
    for (const Node* node : nodes) out += (out.empty() ? "" : " ") + label(doc, node);
    return out;
}

TEST_F(NodeTest, WalksStopAtTheParentOfTheirFirstNode) {
    grow("html(head(title) body(p(b('x')) 'y') ) 'after'");
    std::vector<const Node*> order;
    Node* head = at("html/head");
    // The limit is html, the parent of the starting node. The walk therefore goes on from head to
    // its sibling body and all below it, but ends before 'after', which lies outside html.
    for (Node* node = head; node != nullptr; node = nextInDocumentOrder(node, head->parent))
        order.push_back(node);
    EXPECT_EQ(visited(*doc, order), "head title body p b 'x' 'y'");
    order.clear();
    // With false the walk does not go down into children, so only head and its sibling body are
    // visited.
    for (Node* node = head; node != nullptr; node = nextInDocumentOrder(node, head->parent, false))
        order.push_back(node);
    EXPECT_EQ(visited(*doc, order), "head body");

    order.clear();
    // The callback returns the node from which the walk is to go on; returning the same node means
    // it was left as it is.
    walkPreOrder(head, [&](Node* node) {
        order.push_back(node);
        return node;
    });
    EXPECT_EQ(visited(*doc, order), "head title body p b 'x' 'y'");
    order.clear();
    walkChildrenFirst(head, [&](Node* node) { order.push_back(node); });
    // A node comes after all its children: 'x' before b, b before p, and body last although the
    // walk reached it before them.
    EXPECT_EQ(visited(*doc, order), "title head 'x' b p 'y' body");
}

TEST_F(NodeTest, EnterAndLeaveFollowThePathOfTheWalk) {
    grow("body(pre(b('x') i) p(pre('y')) 'z')");
    const auto isPre = [](const Node* node) { return hasTagId(node, TagId::Pre); };
    int depth = 0;
    int inPre = 0;
    std::string seen;
    const auto enter = [&](Node* node) {
        // Enter runs on the way into a node's children and leave on the way out, so depth counts
        // the open ancestors within the walk and does not include the node being visited.
        ++depth;
        // The bool adds 0 or 1. A counter is used and not a flag, so that leaving an inner pre
        // would not end an outer one.
        inPre += isPre(node);
    };
    const auto leave = [&](Node* node) {
        --depth;
        inPre -= isPre(node);
    };
    walkPreOrder(
        at("body"),
        [&](Node* node) {
            // Writes label, depth and the number of enclosing pre elements: "b21" is b at depth 2
            // inside one pre.
            seen += label(*doc, node) + std::to_string(depth) + std::to_string(inPre) + " ";
            return node;
        },
        enter, leave);
    // The pre elements themselves show 0 as their second number, because a node is visited before
    // it is entered; 'x' at depth 3 is inside body, pre and b.
    EXPECT_EQ(seen, "body00 pre10 b21 'x'31 i21 p10 pre20 'y'31 'z'10 ");
    // Every enter must be matched by a leave, even for the last branch. The second walk also
    // depends on this, as it goes on with the same counters.
    EXPECT_EQ(depth, 0);
    seen.clear();
    walkChildrenFirst(
        at("body"),
        [&](Node* node) { seen += label(*doc, node) + std::to_string(depth) + std::to_string(inPre) + " "; },
        enter, leave);
    // Here the visit follows the leave, so each node has the same numbers as in the first walk and
    // only the order changes.
    EXPECT_EQ(seen, "'x'31 b21 i21 pre10 'y'31 pre20 p10 'z'10 body00 ");
    EXPECT_EQ(depth, 0);
}

TEST_F(NodeTest, APreOrderVisitorMayRewriteTheNodeItStandsOn) {
    // span is unwrapped (its content is visited next), center lifted (its child is visited
    // next), empty text removed, and every b becomes a strong.
    grow("body(span(b('x') '' span('y')) center(b('z')) '')");
    std::vector<const Node*> order;
    walkPreOrder(at("body"), [&](Node* node) -> Node* {
        // Some of these nodes are freed during the walk, so the pointers are only counted
        // afterwards and never followed.
        order.push_back(node);
        // Returns the first node that took span's place, so the walk visits b next and the former
        // content is not skipped.
        if (hasTagId(node, TagId::Span)) return unwrapElement(*doc, node);
        if (hasTagId(node, TagId::Center)) return liftOnlyChild(*doc, node);
        // Null tells the walk that the node is gone and that it should go on with what follows.
        // After the first '' that is the inner span.
        if (isText(node) && nodeText(*doc, node).length == 0) return discardNode(*doc, node), nullptr;
        // Retagging leaves the node where it is, so it is returned as usual and its children are
        // visited next.
        if (hasTagId(node, TagId::B)) retag(node, tagById(TagId::Strong));
        return node;
    });
    EXPECT_EQ(tree(), "body(strong('x') 'y' strong('z'))");
    EXPECT_TRUE(linksAgree(&doc->root));
    EXPECT_EQ(order.size(), 11u);  // body span b 'x' '' span 'y' center b 'z' ''
}

TEST_F(NodeTest, AChildrenFirstVisitorMayFreeTheNodeItStandsOn) {
    // Elements left empty by the removal of their children go as well.
    grow("body(div(span(i) 'a') ul(li(b)) p('b'))");
    walkChildrenFirst(at("body"), [&](Node* node) {
        // The next step must be known before this call, since the node may be gone after it. Here
        // i goes first, which leaves span empty by the time it is visited, while div still holds
        // 'a' and stays. Text nodes have no children either, hence the element test.
        if (isElement(node) && node->firstChild == nullptr) discardNode(*doc, node);
    });
    EXPECT_EQ(tree(), "body(div('a') p('b'))");
    EXPECT_TRUE(linksAgree(&doc->root));
}

TEST_F(NodeTest, WalksGoAMillionLevelsDeepWithoutRecursion) {
    Node* parent = &doc->root;
    for (int i = 0; i < 1000000; ++i) {
        Node* child = element(TagId::Span);
        appendChild(parent, child);
        parent = child;
    }
    appendChild(parent, text("leaf"));
    std::size_t visits = 0;
    walkChildrenFirst(doc->root.firstChild, [&](Node*) { ++visits; });
    // One million spans plus the leaf; the walk starts at the root's first child, so the root is
    // not counted.
    EXPECT_EQ(visits, 1000001u);
    // Unwrapping every span on the way down leaves the leaf alone at the top.
    walkPreOrder(doc->root.firstChild, [&](Node* node) -> Node* {
        // Each unwrap returns the next span, now one level higher, so the walk stays at the top
        // level until it reaches the leaf, which is returned unchanged.
        return hasTagId(node, TagId::Span) ? unwrapElement(*doc, node) : node;
    });
    EXPECT_EQ(tree(), "'leaf'");
}

}  // namespace
}  // namespace vorl
