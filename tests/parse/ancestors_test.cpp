// The ancestor questions: every answer must be the one a walk up the parent chain gives,
// however the tree was edited since the question was last asked, and asking must not
// make the parse redo work per token.
#include "lib/parse/ancestors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/scan/node.h"
#include "tests/scan/tree_fixture.h"
#include "tests/support/corpus.h"
#include "tests/support/parse_support.h"

namespace vorl {
namespace {

using testing_support::ParsedDocument;

// --- The answers, found the long way ------------------------------------------------

bool sameTagAs(const TagDef* a, const TagDef* b) {
    // A null on either side matches nothing. Tags with the Unknown id match only when they are the
    // same entry; comparing ids alone would make all of them equal to one another.
    return a != nullptr && b != nullptr && (a == b || (a->id != TagId::Unknown && a->id == b->id));
}

// Starts at the parent, so a node is never its own ancestor. The body test comes before the match:
// with stopAtBody, the nearest body ends the search and is not itself found, so asking for body
// that way gives false. For a p in a div in a body, div is found and html is not.
bool walkFinds(const Node* node, const TagDef* tag, bool stopAtBody) {
    for (const Node* up = node->parent; up != nullptr; up = up->parent) {
        if (stopAtBody && up->tag != nullptr && up->tag->id == TagId::Body) return false;
        if (sameTagAs(up->tag, tag)) return true;
    }
    return false;
}

// Goes by the builder of the tag and not by its id, so an element other than pre counts too if its
// tag has that builder.
bool walkFindsPreformatted(const Node* node) {
    for (const Node* up = node->parent; up != nullptr; up = up->parent)
        if (up->tag != nullptr && up->tag->builder == BuilderId::Pre) return true;
    return false;
}

// A node without a parent is its own top, which is the expected answer for a detached element. The
// node must not be null.
const Node* walkToTop(const Node* node) {
    while (node->parent != nullptr) node = node->parent;
    return node;
}

// --- Facts across tree edits -------------------------------------------------------

// A tree of built-in and declared elements, edited step by step. After each step every
// node, linked or not, is asked every question, and the answers are compared with walks;
// asking before the next step leaves facts behind for the edit to make stale.
class AncestorFactsTest : public testing_support::TreeTest {
  protected:
    // The base set-up goes first because the declarations are made in doc. The entries are looked
    // up once and kept, so that the questions can later be asked with the same tag pointers the
    // nodes carry.
    void SetUp() override {
        TreeTest::SetUp();
        declareTag(*doc, UserTagKind::Inline, "foo");
        declareTag(*doc, UserTagKind::Block, "blk");
        declareTag(*doc, UserTagKind::Pre, "mypre");
        for (const char* name : {"foo", "blk", "mypre"}) declared.push_back(lookupTag(doc->tagState, name));
    }

    Node* make(TagId id) { return remember(element(id)); }
    // Sets the kind and the tag by hand, with the tag coming from the document's own tag state,
    // where SetUp declared the name.
    Node* makeDeclared(const char* name) {
        Node* node = remember(newNode(scanner));
        node->kind = NodeKind::StartTag;
        node->tag = lookupTag(doc->tagState, name);
        return node;
    }
    Node* makeText() { return remember(text("t")); }
    // Every node of a test has to pass through here: being listed is what gets it asked about
    // after each step and, if it ends up unlinked, freed at the end. Its position in the list is
    // the number in a "node#i" message.
    Node* remember(Node* node) {
        nodes.push_back(node);
        return node;
    }

    // Every disagreement with a walk, as "node#i: question".
    std::vector<std::string> disagreements() {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            Node* node = nodes[i];
            const std::string who = "node#" + std::to_string(i) + ": ";
            // Built-in ids run from 1 up to and including kBuiltinTagCount. Each tag is asked for
            // by id, by entry and below the body; the first two must both agree with the same full
            // walk.
            for (int id = 1; id <= kBuiltinTagCount; ++id) {
                const TagDef* tag = tagById(id);
                if (hasAncestor(node, tag->id) != walkFinds(node, tag, false))
                    out.push_back(who + "hasAncestor " + tag->name);
                if (hasAncestorTag(node, tag) != walkFinds(node, tag, false))
                    out.push_back(who + "tag " + tag->name);
                if (hasAncestorTagBelowBody(node, tag) != walkFinds(node, tag, true))
                    out.push_back(who + "below body " + tag->name);
            }
            // Declared tags are asked for by entry only, as hasAncestor takes an id and so cannot
            // tell apart tags that share the Unknown one.
            for (const TagDef* tag : declared) {
                if (hasAncestorTag(node, tag) != walkFinds(node, tag, false))
                    out.push_back(who + "tag " + tag->name);
                if (hasAncestorTagBelowBody(node, tag) != walkFinds(node, tag, true))
                    out.push_back(who + "below body " + tag->name);
            }
            if (inPreformattedAncestor(node) != walkFindsPreformatted(node))
                out.push_back(who + "preformatted");
            // For a detached subtree the right answer is the top of that subtree and not the
            // document root.
            if (topOfChain(*doc, node) != walkToTop(node)) out.push_back(who + "top");
        }
        return out;
    }

    // Nodes not linked under the root at the end are freed with their subtrees.
    void TearDown() override {
        // Only the top of each detached subtree is handed over. Listing a child as well would free
        // it twice, once with its parent and once by itself. The root is in the list of nodes but
        // belongs to the document, so it is left out. This has to happen before the base
        // tear-down, which does the freeing.
        for (Node* node : nodes)
            if (walkToTop(node) == node && node != &doc->root) loose.push_back(node);
        TreeTest::TearDown();
    }

    std::vector<Node*> nodes;
    std::vector<const TagDef*> declared;
};

TEST_F(AncestorFactsTest, StayRightAcrossEveryKindOfEdit) {
    // The root takes number 0, and the others follow in the order they are made: node#1 is html,
    // node#2 body, node#3 div and so on, which helps in reading a reported disagreement.
    Node* root = remember(&doc->root);
    Node* html = make(TagId::Html);
    Node* body = make(TagId::Body);
    Node* div = make(TagId::Div);
    Node* p = make(TagId::P);
    Node* b = make(TagId::B);
    Node* words = makeText();
    Node* ul = make(TagId::Ul);
    Node* li = make(TagId::Li);
    Node* item = makeText();
    // Builds html > body > div, with two branches in the div: p > b > words and ul > li > item.
    appendChild(root, html);
    appendChild(html, body);
    appendChild(body, div);
    appendChild(div, p);
    appendChild(p, b);
    appendChild(b, words);
    appendChild(div, ul);
    appendChild(ul, li);
    appendChild(li, item);

    // These start out unlinked but are asked about from the first step on, so facts are already
    // recorded for them when a later step puts them to use.
    Node* blockquote = make(TagId::Blockquote);
    Node* em = make(TagId::Em);
    Node* table = make(TagId::Table);
    Node* td = make(TagId::Td);
    Node* pre = make(TagId::Pre);
    Node* innerBody = make(TagId::Body);
    Node* foo = makeDeclared("foo");
    Node* blk = makeDeclared("blk");
    Node* mypre = makeDeclared("mypre");
    Node* head = make(TagId::Head);
    Node* title = make(TagId::Title);

    // A frameset document apart from the tree: html, frameset and noframes stand above its
    // body, and another noframes below it.
    Node* frameset = make(TagId::Frameset);
    Node* noframes = make(TagId::Noframes);
    Node* framesBody = make(TagId::Body);
    Node* framesDiv = make(TagId::Div);
    Node* innerNoframes = make(TagId::Noframes);
    Node* span = make(TagId::Span);
    Node* framesText = makeText();
    appendChild(frameset, noframes);
    appendChild(noframes, framesBody);
    appendChild(framesBody, framesDiv);
    appendChild(framesDiv, innerNoframes);
    appendChild(innerNoframes, span);
    appendChild(span, framesText);

    // clang-format off
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"the tree as built", [] {}},
        {"a subtree wrapped in a new element", [&] { wrapNode(blockquote, div); }},
        {"a leaf wrapped in a new element", [&] { wrapNode(em, words); }},
        {"a subtree moved under another parent",
         [&] {
             // The list goes from the div to the b inside the p, so li and item keep all their old
             // ancestors and gain b and p.
             removeNode(ul);
             appendChild(b, ul);
         }},
        {"a subtree unlinked", [&] { removeNode(p); }},
        {"the unlinked subtree grown while detached",
         [&] {
             // At this point p has no parent, so the new table and td must name p as their top and
             // find no body or html above them.
             appendChild(table, td);
             insertFirstChild(p, table);
         }},
        {"the subtree linked again in front of another", [&] { insertBefore(blockquote, p); }},
        {"a subtree moved after another",
         [&] {
             // The table leaves the front of p for a place beside li, deeper in the same p: td
             // gains ul and b while p stays above it.
             removeNode(table);
             insertAfter(li, table);
         }},
        {"a subtree moved to the front of a parent",
         [&] {
             // Now ul, li, table and the nodes in them lose b and p at once, though only the link
             // of ul has changed.
             removeNode(ul);
             insertFirstChild(body, ul);
         }},
        {"preformatted content wrapped around a subtree", [&] { wrapNode(pre, li); }},
        {"a body inside the body", [&] { wrapNode(innerBody, pre); }},
        {"declared elements in the chain",
         [&] {
             // Three wraps at different depths: foo goes around em inside b, blk around the table
             // in the list, and mypre around the inner body that holds pre and li.
             wrapNode(foo, em);
             wrapNode(blk, table);
             wrapNode(mypre, innerBody);
         }},
        {"a subtree moved out of the body",
         [&] {
             // Takes mypre, with the inner body, pre, li and item, out of the outer body and into
             // head. The item still has a body above it, the inner one, while mypre itself no
             // longer has any.
             appendChild(html, head);
             removeNode(mypre);
             appendChild(head, mypre);
             appendChild(head, title);
         }},
        {"an element that holds a subtree changes its tag",
         [&] {
             blockquote->tag = tagById(TagId::Center);
             // A changed tag alters no link, so none of the tree edit calls takes notice of it and
             // the facts below have to be dropped by hand. Without this call the div underneath
             // would go on reporting a blockquote above it and no center. The facts of the element
             // itself concern only what is above it and remain right.
             forgetAncestorFactsBelow(blockquote);
         }},
        {"a subtree moved into head",
         [&] {
             // With this move p, b, foo, em and words lose their body altogether and gain title
             // and head.
             removeNode(p);
             appendChild(title, p);
         }},
        {"the noframes below a body moved above it",
         [&] {
             // The span is taken out first, so that the inner noframes is empty when it is wrapped
             // around the body. For span, noframes was below the nearest body and is now above it:
             // hasAncestorTagBelowBody has to turn from true to false while hasAncestor stays
             // true.
             removeNode(span);
             appendChild(framesDiv, span);
             removeNode(innerNoframes);
             wrapNode(innerNoframes, framesBody);
         }},
        {"the frameset document linked below an html element", [&] { wrapNode(make(TagId::Html), frameset); }},
        {"a list moved into the frameset document's body",
         [&] {
             // The list, by now holding blk, table and td, changes from one tree to the other. Its
             // top turns from the document root into the new html, and frameset and noframes
             // appear above it.
             removeNode(ul);
             appendChild(span, ul);
         }},
    };
    // clang-format on
    for (const auto& [name, edit] : steps) {
        SCOPED_TRACE(name);
        edit();
        // Stops the test if the links are broken, because the walks follow those same links and
        // would then be no measure of the answers.
        ASSERT_TRUE(testing_support::linksAgree(root));
        // Compares whole lists, so that a failure prints every wrong answer of the step and not
        // just the first.
        EXPECT_EQ(disagreements(), std::vector<std::string>{});
    }
}

// --- Whole parses, cross-checked ---------------------------------------------------

// Documents that take every builder path that asks about ancestors, and every repair that
// moves elements that are already linked.
// clang-format off
const char* const kTrickyDocuments[] = {
    "<dl><dt>a<p>b<span><p>c</dl>",
    "<b>x</p>y</b><span>z</p></span>",
    "<a href=a>x<span><a href=b>y</a></span></a><a name=c><b><a>d</a></b>",
    "<div><span>x</div>y<div><em><strong>z</div></strong>",
    "<form><div><form>x</form></div></form>",
    "<head><object><p>x<body>y",
    "<div><ul><li>x</div><ol><li><ul><li>y</ol>",
    "<pre>a<b>b</div>c</pre><div><pre>x</div>y<pre>z</body>w</html>",
    "<pre>x</pre><p> a <b> b </b> </p><div> <span> c </span> </div>",
    "<pre><span> x <b> y </b></span></pre>",
    "<table><tr><td>x</div></table><div><table></div>y",
    "<table><tbody></div><tr><td>a</tbody></table><table><colgroup></div><col></table>",
    "<table>x<b>y</b><tr>z<td>w</td>v</tr></table><table><tr><form><th>h</table>",
    "<table><tr><form>x<th>y</th>z</table>",
    "<div><table><tr><td><table><tbody>t<tr><td>u</table></table></div>",
    "<div><select><option>a</div><select><optgroup><option>b</select><form><select></form>",
    "<frameset><noframes><body><ul><li>x</noframes></ul><dl><dt>y</noframes>",
    "<frameset><noframes><body>a</body><body>b<div>c</div></body></noframes></frameset>",
    "<dl><center>x</center><dt>y</dl><dl><dt>a<hr>b<dt><hr></dl>",
    "<div><span><?xml version='1.0'?></span></div>",
    "<h1>a<div>b</div>c</h1><h2><div>x</div>y</h2><h3>a<hr>b</h3><h4><center>c</center></h4>",
    "<font><a href=x><b>y</b></a></font><p>z<font size=2><a name=n>m</a></font></b>",
    "<pre>a<div>b<p>c</div>d<table><tr><td>e</table>f</pre>",
    "<b><i>x</b>y</i><span><b><i>z</b></span>w</i>",
    "<a href=x></a><h1>y</h1><a name=z><h2>w</h2>",
    "<head><object><param></object><object><p>x</object></head><body>y",
    "<span><span><span>x</div></span><p>y</span>",
    "<ul><li>a<ul><li>b</table></ul></li><li>c</ul></body></ul>",
    "<textarea>a<b>b</textarea><select><option>x</td></select>",
};
// clang-format on

// Options that declare tags, so that the declared-tag paths are asked too.
// clang-format off
const std::pair<OptionId, const char*> kDeclaringOptions[] = {
    {OptionId::NewInlineTags, "foo bar"},
    {OptionId::NewBlocklevelTags, "blk"},
    {OptionId::NewPreTags, "mypre"},
};
// clang-format on

// clang-format off
const char* const kDeclaredDocuments[] = {
    "<blk><foo>x</bar><p>y</foo></blk></foo><bar><foo>z</blk>",
    "<mypre>a <b> c </b></mypre><p> d </p><div><mypre><span> e </span></div>",
    "<foo><bar><foo>x</bar></foo><blk>y</foo></blk>",
    "<ul><li><blk>a</blk></foo></ul><table><tr><td><bar>b</blk></table>",
};
// clang-format on

// Turns the cross-check on for one parse and hands back the disagreements it counted.
struct CrossCheck {
    // The counters go on adding up from one parse to the next, so their values are noted here and
    // later reported as differences. The check is switched on after that.
    CrossCheck() : before(ancestorCrossCheckMismatches()), queries(ancestorStats().queries) {
        setAncestorCrossCheck(true);
    }
    // Switches the check off without regard to what it was before, so two of these must not
    // overlap.
    ~CrossCheck() { setAncestorCrossCheck(false); }
    std::uint64_t mismatches() const { return ancestorCrossCheckMismatches() - before; }
    std::uint64_t asked() const { return ancestorStats().queries - queries; }
    std::uint64_t before;
    std::uint64_t queries;
};

// Returns the disagreements of one parse and adds the number of questions to asked, which is never
// reset here, so a caller can total it over many documents. That total matters: no disagreements
// would mean nothing if no question had been asked.
std::uint64_t parseCrossChecked(const std::string& text,
                                const std::vector<std::pair<OptionId, const char*>>& options,
                                std::uint64_t& asked) {
    ParsedDocument parsed;
    parsed.setOptions({{OptionId::ShowWarnings, 0}, {OptionId::ShowErrors, 0}});
    // The declarations have to be in place before the parse starts, since they decide which names
    // it knows as tags. A result of 1 means the value was accepted.
    for (const auto& [id, value] : options) EXPECT_EQ(setOptionFromText(*parsed.doc, id, value), 1);
    // Created only now, so that the questions counted are those from the parse onwards.
    const CrossCheck check;
    parsed.parse(text);
    EXPECT_TRUE(checkTreeIntegrity(*parsed.doc));
    asked += check.asked();
    return check.mismatches();
}

TEST(AncestorCrossCheck, TrickyDocumentsAgreeWithWalks) {
    std::uint64_t asked = 0;
    for (const char* text : kTrickyDocuments) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseCrossChecked(text, {}, asked), 0u);
    }
    const std::vector<std::pair<OptionId, const char*>> declaring(std::begin(kDeclaringOptions),
                                                                  std::end(kDeclaringOptions));
    for (const char* text : kDeclaredDocuments) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseCrossChecked(text, declaring, asked), 0u);
    }
    // Checked once over all documents, since a single one may well ask nothing.
    EXPECT_GT(asked, 0u);
}

// More declared names than the shared bits can tell apart: a set bit must be confirmed.
TEST(AncestorCrossCheck, ManyDeclaredNamesAgreeWithWalks) {
    // clang-format off
    const std::vector<std::pair<OptionId, const char*>> many = {
        {OptionId::NewInlineTags, "foo bar i1 i2 i3 i4 i5 i6"},
        {OptionId::NewBlocklevelTags, "blk b1 b2 b3 b4 b5 b6 b7"},
    };
    // clang-format on
    std::uint64_t asked = 0;
    // Opens fourteen declared elements without closing any, mixing inline and block ones, to get a
    // long chain of declared ancestors.
    std::string text;
    for (const char* name :
         {"i1", "b1", "i2", "b2", "i3", "b3", "i4", "b4", "i5", "b5", "i6", "b6", "b7", "foo"})
        text += std::string("<") + name + ">x";
    // The closing order does not mirror the opening order, and bar and blk were not opened at all.
    // Each of these end tags needs a real search: an answer that trusted a bit shared with another
    // name would find bar or blk where there is none.
    for (const char* name : {"bar", "b7", "i6", "blk", "b2", "i1", "foo", "b1", "i5"})
        text += std::string("</") + name + ">y";
    // The same documents as before, but mypre is not declared in this set of options.
    for (const char* document : kDeclaredDocuments) text += document;
    EXPECT_EQ(parseCrossChecked(text, many, asked), 0u);
    EXPECT_GT(asked, 0u);
}

TEST(AncestorCrossCheck, CorpusAgreesWithWalks) {
    const std::vector<std::filesystem::path> files = testing_support::corpusFiles();
    // A missing corpus is reported as skipped and not as passed or failed.
    if (files.empty()) GTEST_SKIP() << "the shared corpus is not here";
    // clang-format off
    const std::vector<std::vector<std::pair<OptionId, const char*>>> optionSets = {
        {},
        {{OptionId::NewInlineTags, "svg math foo"}, {OptionId::NewBlocklevelTags, "template menu"},
         {OptionId::NewPreTags, "plaintext2 listing2"}},
    };
    // clang-format on
    std::uint64_t asked = 0;
    // Every file is parsed twice, first with the built-in tags alone and then with declared
    // inline, block and preformatted names added.
    for (const auto& options : optionSets) {
        for (const std::filesystem::path& file : files) {
            SCOPED_TRACE(file.filename().string());
            EXPECT_EQ(parseCrossChecked(testing_support::readFile(file), options, asked), 0u);
        }
    }
    EXPECT_GT(asked, 0u);
}

// --- Cost ----------------------------------------------------------------------------

std::size_t countNodes(const Node* top) {
    // Goes through the tree in document order without recursion, so depth costs no stack. For a
    // top with children A and C, and B inside A, it counts top, A and B, climbs from B to A, steps
    // to C, then climbs back to top and ends with 4. A null top gives 0.
    std::size_t count = 0;
    for (const Node* node = top; node != nullptr;) {
        ++count;
        if (node->firstChild != nullptr) {
            node = node->firstChild;
            continue;
        }
        while (node != top && node->next == nullptr) node = node->parent;
        // Having climbed back to the top, it must stop there even if the top has a sibling, which
        // is not part of the subtree.
        node = node == top ? nullptr : node->next;
    }
    return count;
}

// An ordinary page, a thousand divs deep: a parse that made linked elements forget their
// facts as it went would work them out again from the top for each question, a thousand
// steps each time; as it is, each node's facts are worked out about once.
TEST(AncestorCost, OrdinaryContentWorksEachNodeOutOnce) {
    std::string text = "<title>t</title>";
    // The divs are never closed, so all the sections that follow lie beneath the whole thousand.
    for (int i = 0; i < 1000; ++i) text += "<div>";
    for (int i = 0; i < 50; ++i) {
        text +=
            "<h2>Part</h2><p>Some <b>bold</b> and <i>italic</i> text, <a href=\"#x\">a link</a>.\n"
            "<ul><li>one<li>two <em>stressed</em></ul><p>More<br>lines <span>here</span>\n"
            "<table summary=s><tr><th>h<td>a<td>b <b>c</b></table><pre> kept  text </pre>\n"
            "<dl><dt>term<dd>definition</dl><form><select><option>o</select></form>\n";
    }
    ParsedDocument parsed;
    parsed.setOptions({{OptionId::ShowWarnings, 0}, {OptionId::ShowErrors, 0}});
    // Taken just before the parse, because the counters also hold the work of earlier parses in
    // the same run.
    const AncestorStats before = ancestorStats();
    parsed.parse(text);
    const AncestorStats after = ancestorStats();
    ASSERT_TRUE(checkTreeIntegrity(*parsed.doc));
    const std::size_t nodes = countNodes(&parsed.doc->root);
    // Makes sure the parse asked a good many questions; with hardly any, the limit below would be
    // met without showing anything.
    EXPECT_GT(after.queries - before.queries, 1000u);
    // The limit is the number of nodes in the finished tree, root included, so on average a node's
    // facts may be worked out once and no more. Forgetting facts below linked elements during the
    // parse would show up here.
    EXPECT_LE(after.derivations - before.derivations, nodes);
}

}  // namespace
}  // namespace vorl
