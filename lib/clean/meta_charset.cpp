/*
 * Makes the charset declared in the head's Content-Type meta elements match the output encoding.
 * Each content value is split at its semicolons, its first charset item is swapped for the new
 * one, and the items are joined again into a new value.
 */
#include "lib/clean/meta_charset.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lib/dict/attributes.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/io/charsets.h"
#include "lib/scan/node.h"

namespace vorl {

namespace {

bool isContentSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The items between semicolons, each without its leading white space; an empty last
// item goes, an empty item between two semicolons stays.
std::vector<std::string_view> contentItems(std::string_view content) {
    std::vector<std::string_view> items;
    std::size_t at = 0;
    // For "a;; b;" the rounds yield "a", an empty item and "b"; nothing is left after the last
    // semicolon, so no fourth item is added. White space before a semicolon stays in its item.
    for (;;) {
        while (at < content.size() && isContentSpace(content[at])) ++at;
        const std::size_t end = content.find(';', at);
        if (end == std::string_view::npos) {
            if (at < content.size()) items.push_back(content.substr(at));
            return items;
        }
        items.push_back(content.substr(at, end - at));
        at = end + 1;
    }
}

bool isCharsetItem(std::string_view item) {
    // The length is tested first because a view has no terminator to stop the comparison. Only the
    // beginning has to match, so "charset" without an equals sign counts too.
    return item.size() >= 7 && compareStringsIgnoreCaseN(item.data(), "charset", 7) == 0;
}

}  // namespace

void fixMetaCharset(Document& doc, Node* head) {
    const char* charset = charsetNameFor(static_cast<CharEncoding>(optionInt(doc, OptionId::OutputEncoding)));
    if (charset == nullptr) return;
    if (!hasTagId(head, TagId::Head)) head = findHead(doc);
    if (head == nullptr) return;
    const std::string replacement = std::string("charset=") + charset;
    for (Node* child = head->firstChild; child != nullptr; child = child->next) {
        if (!hasTagId(child, TagId::Meta)) continue;
        const AttrValue* httpEquiv = findAttribute(child, AttrId::HttpEquiv);
        AttrValue* content = findAttribute(child, AttrId::Content);
        if (httpEquiv == nullptr || httpEquiv->value == nullptr || content == nullptr ||
            content->value == nullptr || compareStringsIgnoreCase(httpEquiv->value, "Content-Type") != 0)
            continue;
        std::vector<std::string_view> items = contentItems(content->value);
        std::size_t found = 0;
        while (found < items.size() && !isCharsetItem(items[found])) ++found;
        if (found == items.size()) continue;
        items[found] = replacement;
        std::string joined;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) joined += "; ";
            joined += items[i];
        }
        // joined owns its text, so the views into the old value are finished with before that
        // value is replaced. A content of "text/html;charset=x" comes out with a space after the
        // semicolon.
        replaceString(content->value, joined.c_str());
    }
}

}  // namespace vorl
