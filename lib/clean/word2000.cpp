#include "lib/clean/word2000.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "lib/dict/attributes.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/parse/parser.h"
#include "lib/parse/post_parse.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"

namespace vorl {

namespace {

bool isSection(const Document& doc, const Node* node, std::string_view prefix) {
    return node != nullptr && node->kind == NodeKind::MarkedSection &&
           nodeText(doc, node).view().starts_with(prefix);
}

const char* attributeValue(const Node* node, AttrId id) {
    const AttrValue* attribute = findAttribute(node, id);
    return attribute != nullptr ? attribute->value : nullptr;
}

bool valueIs(const Node* node, AttrId id, const char* text) {
    const char* value = attributeValue(node, id);
    return value != nullptr && compareStringsIgnoreCase(value, text) == 0;
}

bool valueHas(const Node* node, AttrId id, const char* part) {
    const char* value = attributeValue(node, id);
    return value != nullptr && findIgnoreCase(value, part) != nullptr;
}

// Word writes the lines of plain text as paragraphs without any margin between them.
bool isPlainTextParagraph(const Node* node) {
    return hasTagId(node, TagId::P) && valueHas(node, AttrId::Style, "margin-top: 0") &&
           valueHas(node, AttrId::Style, "margin-bottom: 0");
}

bool isListParagraph(const Node* node) {
    return hasTagId(node, TagId::P) &&
           (valueIs(node, AttrId::Class, "MsoListBullet") || valueIs(node, AttrId::Class, "MsoListNumber") ||
            valueHas(node, AttrId::Style, "mso-list:"));
}

bool isCodeParagraph(const Node* node) {
    return hasTagId(node, TagId::P) && valueIs(node, AttrId::Class, "Code");
}

// Spreadsheet attributes ("x:"), and those of the Office, VML and Word namespaces whose
// declarations go with the html element's attributes: left behind, their prefixes would
// be declared nowhere.
bool hasOfficePrefix(const char* name) {
    if (name == nullptr || name[0] == '\0' || name[1] != ':') return false;
    return name[0] == 'x' || name[0] == 'o' || name[0] == 'v' || name[0] == 'w';
}

// The children take the element's place, in order; the element, now childless, is freed.
void unwrapInPlace(Document& doc, Node* element) {
    while (Node* child = element->firstChild) {
        removeNode(child);
        insertBefore(element, child);
    }
    discardNode(doc, element);
}

// The cleanup walk, with the nested walks that the recursive description makes kept as
// tasks on an explicit stack: a walk over one sibling chain, and the work that waits for
// the walk over an element's children to finish.
class WordSimplifier {
  public:
    explicit WordSimplifier(Document& doc) : doc_(doc), bare_(getOptionBool(doc, OptionId::Bare)) {}

    void run(Node* first) {
        pushChain(first);
        while (!tasks_.empty()) {
            const Task task = tasks_.back();
            if (task.kind == TaskKind::Chain) {
                walkChain(tasks_.size() - 1);
                continue;
            }
            tasks_.pop_back();
            switch (task.kind) {
                case TaskKind::Unwrap: unwrapInPlace(doc_, task.node); break;
                case TaskKind::JoinPlainText: joinPlainText(task); break;
                case TaskKind::ListItemWalked: moveListItem(task); break;
                case TaskKind::CodeWalked: finishCode(task); break;
                case TaskKind::Chain: break;
            }
        }
    }

  private:
    enum class TaskKind : std::uint8_t { Chain, Unwrap, JoinPlainText, ListItemWalked, CodeWalked };

    struct Task {
        TaskKind kind;
        Node* node;          // Chain: the current node; otherwise the element concerned
        Node* list;          // Chain: `currentList`; ListItemWalked: the list; CodeWalked: the newline
        Node* mark;          // CodeWalked: the last child the pre had before the paragraph came
        std::size_t chain;   // the chain the task belongs to (its index on the stack)
        bool fromStepThree;  // Chain: the current node is not tried as html or plain text
    };

    void pushChain(Node* first) {
        if (first != nullptr) tasks_.push_back({TaskKind::Chain, first, nullptr, nullptr, 0, false});
    }
    void push(TaskKind kind, Node* node, std::size_t chain, Node* list = nullptr, Node* mark = nullptr) {
        tasks_.push_back({kind, node, list, mark, chain, false});
    }

    // Walks the chain at `index` until its end, or until a node needs its children
    // walked first; then the chain's task stays below the tasks that do so.
    void walkChain(std::size_t index) {
        for (;;) {
            Task& chain = tasks_[index];
            Node* node = chain.node;
            if (node == nullptr) {
                tasks_.pop_back();
                return;
            }
            const bool fromStepThree = chain.fromStepThree;
            chain.fromStepThree = false;

            if (!fromStepThree && hasTagId(node, TagId::Html)) {
                if (findAttributeByName(node, "xmlns:o") == nullptr && !bare_) {
                    tasks_.pop_back();  // not Word's html: leave it and what follows alone
                    return;
                }
                freeAttributes(doc_, node);
            }
            if (!fromStepThree && isPlainTextParagraph(node)) {
                coerceElement(doc_, node, TagId::Pre, false, true);
                stripWordAttributes(doc_, node);
                chain.node = nullptr;  // set by JoinPlainText
                push(TaskKind::JoinPlainText, node, index);
                pushChain(node->firstChild);
                return;
            }
            if (hasModelBits(node, ContentModel::Block) && hasOnlyBlankText(doc_, node)) {
                strip(index, node);
                return;
            }
            if (hasTagId(node, TagId::Style) || hasTagId(node, TagId::Meta) ||
                node->kind == NodeKind::Comment) {
                chain.node = discardNode(doc_, node);
                continue;
            }
            if (hasTagId(node, TagId::Span) || hasTagId(node, TagId::Font)) {
                strip(index, node);
                return;
            }
            if (hasTagId(node, TagId::Link) && valueIs(node, AttrId::Rel, "File-List")) {
                chain.node = discardNode(doc_, node);
                continue;
            }
            if (isElement(node) && node->elementName != nullptr &&
                std::strcmp(node->elementName, "o:p") == 0) {
                Node* after = node->next;
                Node* first = node->firstChild;
                unwrapInPlace(doc_, node);
                chain.node = first != nullptr ? first : after;
                continue;
            }
            if (hasTagId(node, TagId::P) && node->firstChild == nullptr) {
                // Word's classes and styles alone do not keep an empty paragraph.
                stripWordAttributes(doc_, node);
                chain.node = dropEmptyElement(doc_, node);
                continue;
            }
            if (isListParagraph(node)) {
                const TagId kind = valueIs(node, AttrId::Class, "MsoListNumber") ? TagId::Ol : TagId::Ul;
                coerceElement(doc_, node, TagId::Li, false, true);
                if (!hasTagId(chain.list, kind)) {
                    chain.list = inferElement(doc_, kind);
                    insertBefore(node, chain.list);
                }
                stripWordAttributes(doc_, node);
                chain.node = nullptr;  // set by ListItemWalked
                push(TaskKind::ListItemWalked, node, index, chain.list);
                pushChain(node->firstChild);
                return;
            }
            if (isCodeParagraph(node)) {
                Node* newline = newLineBreakNode(*doc_.scanner);
                nbspToSpace(*doc_.scanner, node->firstChild);
                if (!hasTagId(chain.list, TagId::Pre)) {
                    chain.list = inferElement(doc_, TagId::Pre);
                    insertBefore(node, chain.list);
                }
                Node* pre = chain.list;
                Node* mark = pre->lastChild;
                removeNode(node);
                appendChild(pre, node);
                chain.node = nullptr;  // set by CodeWalked
                push(TaskKind::CodeWalked, pre, index, newline, mark);
                push(TaskKind::Unwrap, node, index);
                pushChain(node->firstChild);
                return;
            }
            chain.list = nullptr;
            chain.node = node->next;
            if (isElement(node)) {
                stripWordAttributes(doc_, node);
                if (node->firstChild != nullptr) {
                    pushChain(node->firstChild);
                    return;
                }
            }
        }
    }

    // The element's children are cleaned, then take its place; the chain goes on after it.
    void strip(std::size_t index, Node* element) {
        tasks_[index].node = element->next;
        push(TaskKind::Unwrap, element, index);
        pushChain(element->firstChild);
    }

    // The following plain-text paragraphs join the pre, one line each.
    void joinPlainText(const Task& task) {
        Node* pre = task.node;
        Node* next = pre->next;
        if (isPlainTextParagraph(next)) {
            removeNode(next);
            appendChild(pre, newLineBreakNode(*doc_.scanner));
            appendChild(pre, next);
            push(TaskKind::JoinPlainText, pre, task.chain);
            push(TaskKind::Unwrap, next, task.chain);
            pushChain(next->firstChild);
            return;
        }
        tasks_[task.chain].node = next;
        tasks_[task.chain].fromStepThree = true;
    }

    // The item goes into its list, and is walked once more as part of the list.
    void moveListItem(const Task& task) {
        Node* item = task.node;
        Node* list = task.list;
        removeNode(item);
        appendChild(list, item);
        stripWordAttributes(doc_, list);
        tasks_[task.chain].node = list->next;
        pushChain(item);
    }

    // The paragraph's content ends with a newline, and is walked once more as part of
    // the pre.
    void finishCode(const Task& task) {
        Node* pre = task.node;
        appendChild(pre, task.list);
        stripWordAttributes(doc_, pre);
        tasks_[task.chain].node = pre->next;
        pushChain(task.mark != nullptr ? task.mark->next : pre->firstChild);
    }

    Document& doc_;
    const bool bare_;
    std::vector<Task> tasks_;
};

}  // namespace

bool isWordGenerated(Document& doc) {
    Node* html = findHtml(doc);
    if (html != nullptr && findAttributeByName(html, "xmlns:o") != nullptr) return true;
    Node* head = findHead(doc);
    if (head == nullptr) return false;
    for (Node* child = head->firstChild; child != nullptr; child = child->next) {
        if (!hasTagId(child, TagId::Meta)) continue;
        const char* content = attributeValue(child, AttrId::Content);
        if (valueIs(child, AttrId::Name, "generator") && content != nullptr &&
            findIgnoreCase(content, "Microsoft") != nullptr)
            return true;
    }
    return false;
}

namespace {

bool hasCellAncestor(const Node* node) {
    for (const Node* up = node->parent; up != nullptr; up = up->parent)
        if (hasTagId(up, TagId::Td)) return true;
    return false;
}

// Every node of the block shares the section's parent, so whether it stands in a cell is
// known once for the whole block.
Node* removeBlock(Document& doc, Node* section, bool inCell) {
    Node* node = section;
    // The block's opening section and those of the blocks nested in it that are still open.
    int open = 1;
    for (;;) {
        if (inCell && isSection(doc, node, "if !supportEmptyParas"))
            insertBefore(node, newTextNodeFromString(*doc.scanner, "\xA0"));
        Node* next = discardNode(doc, node);
        for (;;) {
            if (next == nullptr) return nullptr;
            if (isSection(doc, next, "if")) {
                ++open;
                break;
            }
            if (!isSection(doc, next, "endif")) break;
            Node* after = discardNode(doc, next);
            if (--open == 0) return after;
            next = after;  // the node after a nested block still belongs to the outer one
        }
        node = next;
    }
}

}  // namespace

Node* removeConditionalBlock(Document& doc, Node* section) {
    if (section == nullptr) return nullptr;
    return removeBlock(doc, section, hasCellAncestor(section));
}

void removeConditionalSections(Document& doc, Node* first) {
    if (first == nullptr) return;
    const Node* boundary = first->parent;
    // The td elements on the path from the node being visited up to the top.
    std::size_t cells = hasCellAncestor(first) ? 1 : 0;
    Node* node = first;
    while (node != nullptr) {
        Node* parent = node->parent;
        Node* next;
        if (node->kind == NodeKind::MarkedSection) {
            if (!isSection(doc, node, "if") || isSection(doc, node, "if !vml")) {
                next = discardNode(doc, node);
            } else {
                next = removeBlock(doc, node, cells > 0);
            }
        } else if (node->firstChild != nullptr) {
            if (hasTagId(node, TagId::Td)) ++cells;
            node = node->firstChild;
            continue;
        } else {
            next = node->next;
        }
        while (next == nullptr && parent != nullptr && parent != boundary) {
            if (hasTagId(parent, TagId::Td)) --cells;
            next = parent->next;
            parent = parent->parent;
        }
        node = next;
    }
}

void simplifyWordMarkup(Document& doc, Node* first) {
    if (first == nullptr || doc.scanner == nullptr) return;
    WordSimplifier(doc).run(first);
}

void stripWordAttributes(Document& doc, Node* element) {
    const bool cellOrRow =
        hasTagId(element, TagId::Td) || hasTagId(element, TagId::Th) || hasTagId(element, TagId::Tr);
    for (AttrValue* attribute = element->attributes; attribute != nullptr;) {
        AttrValue* next = attribute->next;
        const AttrId id = attribute->def != nullptr ? attribute->def->id : AttrId::Unknown;
        bool drop = false;
        switch (id) {
            case AttrId::Class:
                drop = attribute->value != nullptr && std::strncmp(attribute->value, "Mso", 3) == 0 &&
                       compareStringsIgnoreCase(attribute->value, "Code") != 0;
                break;
            case AttrId::Style:
            case AttrId::Lang: drop = true; break;
            case AttrId::Height:
            case AttrId::Width: drop = cellOrRow; break;
            default: break;
        }
        if (hasOfficePrefix(attribute->name)) drop = true;
        if (drop) removeAndFreeAttribute(doc, element, attribute);
        attribute = next;
    }
}

void nbspToSpace(Scanner& scanner, Node* first) {
    if (first == nullptr) return;
    const Node* boundary = first->parent;
    for (Node* node = first; node != nullptr;) {
        if (node->kind == NodeKind::Text) {
            // Bytes, not decoded characters: only a well-formed C2 A0 is a no-break space,
            // and text carried undecoded (Big5, Shift_JIS, raw) keeps every other byte.
            char* text = scanner.text;
            std::uint32_t out = node->textStart;
            for (std::uint32_t at = node->textStart; at < node->textEnd; ++at) {
                if (text[at] == '\xC2' && at + 1 < node->textEnd && text[at + 1] == '\xA0') {
                    text[out++] = ' ';
                    ++at;
                } else {
                    text[out++] = text[at];
                }
            }
            node->textEnd = out;
        }
        if (node->firstChild != nullptr) {
            node = node->firstChild;
            continue;
        }
        while (node != nullptr && node->next == nullptr) {
            node = node->parent;
            if (node == boundary) node = nullptr;
        }
        if (node != nullptr) node = node->next;
    }
}

bool hasOnlyBlankText(const Document& doc, const Node* element) {
    const Node* child = element->firstChild;
    if (child == nullptr || child->next != nullptr || child->kind != NodeKind::Text) return false;
    const std::string_view text = nodeText(doc, child).view();
    return text == " " || text == "\xC2\xA0";
}

void cleanWord2000(Document& doc) {
    if (!isWordGenerated(doc)) return;
    removeConditionalSections(doc, doc.root.firstChild);
    simplifyWordMarkup(doc, doc.root.firstChild);
    dropEmptyElements(doc, doc.root.firstChild);
}

}  // namespace vorl
