// The document driver: reads the tokens before, around and after the html element and
// builds the whole tree from them.
#include <cstddef>
#include <cstring>
#include <iterator>

#include "lib/dict/entities.h"
#include "lib/dict/style_properties.h"
#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/memory.h"
#include "lib/document/options.h"
#include "lib/parse/builder_support.h"
#include "lib/parse/inline_stack.h"
#include "lib/parse/parser.h"
#include "lib/parse/post_parse.h"
#include "lib/report/report.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"
#include "lib/scan/style_rules.h"
#include "lib/scan/tokenizer.h"

namespace vorl {

using namespace builders;

namespace {

using enum MessageCode;

constexpr const char* kXhtmlNamespace = "http://www.w3.org/1999/xhtml";

}  // namespace

// --- The document driver -------------------------------------------------------

void buildDocumentTree(Document& doc) {
    Node* root = &doc.root;
    Node* html = nullptr;
    Node* token;
    // Handles only what comes before the html element. The first token that opens or implies html
    // builds the whole document in this pass, and the break below then ends the loop.
    while ((token = getToken(doc, TokenMode::TrimLeading)) != nullptr) {
        if (token->kind == NodeKind::XmlDeclaration) {
            if (findXmlDeclaration(doc) != nullptr) {
                discard(doc, nullptr, token);
                continue;
            }
            if (token->line != 1 || token->column != 1)
                reportTagWarning(doc, nullptr, token, SpacePrecedesXmlDecl);
        }
        if (placeMiscNode(doc, root, token)) continue;
        // A second document type fails this test and falls through to the discard branch below.
        if (token->kind == NodeKind::Doctype && findDoctype(doc) == nullptr) {
            appendChild(root, token);
            continue;
        }
        if (isStartTag(token) && hasTagId(token, TagId::Html)) {
            const AttrValue* xmlns = findAttributeByName(token, "xmlns");
            if (xmlns != nullptr && xmlns->value != nullptr &&
                compareStringsIgnoreCase(xmlns->value, kXhtmlNamespace) == 0) {
                // Must be set before buildHtml runs: buildEmpty looks for an end tag after an
                // empty element, as in <br></br>, only when this flag is on.
                doc.scanner->xhtmlSeen = true;
                // An explicit request for HTML output wins over the namespace: both XML options
                // become 0 and the letter case options keep their values. Otherwise both become 1
                // and uppercase is turned off, because XHTML names are lowercase.
                const bool htmlOut = getOptionBool(doc, OptionId::OutputHtml);
                storeOptionInt(doc, OptionId::OutputXhtml, htmlOut ? 0 : 1);
                storeOptionInt(doc, OptionId::OutputXml, htmlOut ? 0 : 1);
                if (!htmlOut) {
                    storeOptionInt(doc, OptionId::UppercaseTags, 0);
                    storeOptionInt(doc, OptionId::UppercaseAttributes, 0);
                }
            }
            html = token;
        } else if (token->kind != NodeKind::EndTag && token->kind != NodeKind::Doctype) {
            // The token belongs inside html, so it goes back to be read again by buildHtml. Input
            // that starts with <p> gets its html element this way.
            ungetToken(doc);
            html = inferElement(doc, TagId::Html);
        } else {
            // End tags before the document starts, and a second document type.
            discard(doc, nullptr, token);
            continue;
        }
        if (findDoctype(doc) == nullptr) reportTagWarning(doc, nullptr, html, MissingDoctype);
        appendChild(root, html);
        buildHtml(doc, html, TokenMode::TrimLeading);
        break;
    }

    // Reached when the input ends before anything opens html, as with empty input or a lone
    // doctype. No missing doctype is reported here.
    if (html == nullptr) {
        html = inferElement(doc, TagId::Html);
        appendChild(root, html);
        buildHtml(doc, html, TokenMode::TrimLeading);
    }

    // The builders read to the end of the input; should anything still come, it is
    // discarded with a message rather than lost without one.
    while ((token = getToken(doc, TokenMode::TrimLeading)) != nullptr) discard(doc, html, token);

    // Checked only after all input is read, since the block and inline builders can still move
    // head content found in the body.
    Node* head = findHead(doc);
    if (head != nullptr && firstChildWithTag(head, TagId::Title) == nullptr) {
        reportTagWarning(doc, head, nullptr, MissingTitleElement);
        appendChild(head, inferElement(doc, TagId::Title));
    }

    runPostParsePasses(doc);
}

}  // namespace vorl
