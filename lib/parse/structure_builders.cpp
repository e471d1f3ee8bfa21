// The builders of the document structure: html, head, title, body, frameset and noframes.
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

// A processing instruction keeps its target as its name.
bool piTargetIs(const Node* pi, const char* target) {
    // The null test comes first because strcmp needs a string on both sides. The comparison is
    // case-sensitive and covers the whole name.
    return pi->elementName != nullptr && std::strcmp(pi->elementName, target) == 0;
}

}  // namespace

// --- Document structure --------------------------------------------------------

void buildHtml(Document& doc, Node* html, TokenMode mode) {
    // Cleared before the first token is fetched, so that none of the content of html is read with
    // the XML input option still on.
    storeOptionInt(doc, OptionId::InputXml, 0);

    // End of input and the first token that belongs elsewhere both give an implied head. Such a
    // token goes back first, so buildHead reads it again and judges it. In a document that starts
    // with a p, the head is implied, buildHead hands the p back, and the second loop implies the
    // body that takes it.
    Node* head = nullptr;
    Node* token;
    while (head == nullptr) {
        token = getToken(doc, TokenMode::TrimLeading);
        if (token == nullptr) {
            head = inferElement(doc, TagId::Head);
        } else if (hasTagId(token, TagId::Head)) {
            head = token;
        } else if (hasTagId(token, TagId::Html) && (isStartTag(token) || isEndTag(token))) {
            discard(doc, html, token);
        } else if (!placeMiscNode(doc, html, token)) {
            ungetToken(doc);
            head = inferElement(doc, TagId::Head);
        }
    }
    appendChild(html, head);
    buildHead(doc, head, mode);

    Node* frameset = nullptr;
    Node* noframes = nullptr;
    while ((token = getToken(doc, TokenMode::TrimLeading)) != nullptr) {
        // A repeated start tag is dropped silently, and so is an end tag once there is a frameset.
        if (hasTagId(token, TagId::Html)) {
            if (!isStartTag(token) && frameset == nullptr)
                reportTagWarning(doc, html, token, DiscardingUnexpected);
            freeNode(doc, token);
            continue;
        }
        if (placeMiscNode(doc, html, token)) continue;

        if (hasTagId(token, TagId::Body)) {
            if (!isStartTag(token)) {
                discard(doc, html, token);
                continue;
            }
            // Here body hangs directly under html. buildBody leaves early just for a body whose
            // parent is noframes, so this one reads to the end of the input and nothing is left
            // for the loop.
            if (frameset == nullptr || optionInt(doc, OptionId::AccessibilityCheck) > 0) {
                narrowVersions(doc, ~VersionsFrameset);
                appendChild(html, token);
                buildElement(doc, token, mode);
                return;
            }
            // A frameset document keeps its body inside noframes.
            ungetToken(doc);
            // buildNoFrames reads the body tag again and links it. A self-closed noframes has to
            // become a start tag first: buildElement would skip it, the body tag would stay unread
            // and this loop would fetch it again without end.
            if (noframes == nullptr) {
                noframes = inferElement(doc, TagId::Noframes);
                appendChild(frameset, noframes);
                reportTagWarning(doc, html, noframes, InsertingTag);
            } else if (noframes->kind == NodeKind::EmptyElementTag) {
                noframes->kind = NodeKind::StartTag;
            }
            buildElement(doc, noframes, mode);
            continue;
        }

        if (hasTagId(token, TagId::Frameset)) {
            if (!isStartTag(token)) {
                discard(doc, html, token);
                continue;
            }
            // A second frameset is reported but still linked and built. The variable keeps the
            // first one, so later noframes content is gathered there.
            if (frameset != nullptr) reportTagError(doc, html, token, DuplicateFrameset);
            appendChild(html, token);
            buildElement(doc, token, mode);
            if (frameset == nullptr) frameset = token;
            // buildFrameSet may have linked a noframes of its own. Remembering it lets later
            // content continue that element instead of adding another.
            if (Node* last = lastChildWithTag(frameset, TagId::Noframes)) noframes = last;
            continue;
        }

        if (hasTagId(token, TagId::Noframes)) {
            if (!isStartTag(token)) {
                discard(doc, html, token);
                continue;
            }
            // Without a frameset there is no parent for a noframes. The tag is dropped and what it
            // held becomes the start of an implied body, which reads the rest of the input.
            if (frameset == nullptr) {
                discard(doc, html, token);
                Node* body = inferElement(doc, TagId::Body);
                appendChild(html, body);
                buildElement(doc, body, mode);
                return;
            }
            // A second noframes start tag continues the first noframes element.
            if (noframes != nullptr) {
                freeNode(doc, token);
            } else {
                appendChild(frameset, token);
                noframes = token;
            }
            buildElement(doc, noframes, mode);
            continue;
        }

        if (isElementToken(token) && hasBits(token, HeadContent)) {
            relocateToHead(doc, html, token);
            continue;
        }
        if (isElementToken(token) && hasTagId(token, TagId::Frame) && frameset != nullptr) {
            discard(doc, html, token);
            continue;
        }

        // The content of the document begins.
        ungetToken(doc);
        if (frameset == nullptr) {
            Node* body = inferElement(doc, TagId::Body);
            narrowVersions(doc, ~VersionsFrameset);
            appendChild(html, body);
            buildElement(doc, body, mode);
            return;
        }
        // Loose content in a frameset document is gathered in the noframes. As with a body tag
        // above, a self-closed one must become a start tag, or the token handed back would come
        // round again.
        if (noframes != nullptr) {
            reportTagWarning(doc, html, token, NoframesContent);
            if (noframes->kind == NodeKind::EmptyElementTag) noframes->kind = NodeKind::StartTag;
        } else {
            noframes = inferElement(doc, TagId::Noframes);
            appendChild(frameset, noframes);
        }
        // The opposite of the mask used for a body under html: there the frameset versions are
        // ruled out, here they are the ones kept.
        narrowVersions(doc, VersionsFrameset);
        // The frames that may still follow are read here again.
        buildElement(doc, noframes, mode);
    }

    if (frameset != nullptr) return;
    Node* body = inferElement(doc, TagId::Body);
    appendChild(html, body);
    // The input has ended, but the call still has work to do: buildBody begins by moving objects
    // from head into the new body.
    buildBody(doc, body, mode);
}

// Links head content until a token shows that the head is over. The head's own end tag is consumed
// and marks it closed. Text, or a known tag without HeadContent, is handed back for the caller to
// place, and the head is not marked closed.
void buildHead(Document& doc, Node* head, TokenMode) {
    unsigned titles = 0;
    unsigned bases = 0;
    Node* token;
    while ((token = getToken(doc, TokenMode::TrimLeading)) != nullptr) {
        if (hasTagId(token, TagId::Head) && isEndTag(token)) {
            freeNode(doc, token);
            head->closed = true;
            return;
        }
        // Tested before the content model, so that a repeated head or html start tag neither ends
        // the head nor is linked inside it.
        if ((hasTagId(token, TagId::Head) || hasTagId(token, TagId::Html)) && isStartTag(token)) {
            discard(doc, head, token);
            continue;
        }
        if (token->kind == NodeKind::Text) {
            reportTagWarning(doc, head, token, TagNotAllowedIn);
            ungetToken(doc);
            return;
        }
        // Has to come before placeMiscNode, which takes processing instructions too. A stylesheet
        // instruction belongs in front of the root element, so it becomes a sibling before html.
        // That needs html to have a parent; otherwise it stays in head.
        if (token->kind == NodeKind::ProcessingInstruction && piTargetIs(token, "xml-stylesheet")) {
            reportTagWarning(doc, head, token, TagNotAllowedIn);
            Node* html = htmlAncestor(head);
            if (html != nullptr && html->parent != nullptr) {
                insertBefore(html, token);
            } else {
                appendChild(head, token);
            }
            continue;
        }
        if (placeMiscNode(doc, head, token)) continue;
        if (token->kind == NodeKind::Doctype) {
            placeStrayDoctype(doc, head, token);
            continue;
        }
        // End tags count as well: a stray p end tag ends the head just as a p start tag does. HTML
        // lets the head end tag be left out, so the warning depends on xhtmlSeen.
        if (token->tag != nullptr && !hasAny(token->tag->model, HeadContent)) {
            if (doc.scanner->xhtmlSeen) reportTagWarning(doc, head, token, TagNotAllowedIn);
            ungetToken(doc);
            return;
        }
        if (isElementToken(token) && hasBits(token, HeadContent)) {
            // The post-increment makes the test false for the first title (0 > 0) and true from
            // the second on (1 > 0). The extra ones are reported but still linked.
            if ((hasTagId(token, TagId::Title) && titles++ > 0) ||
                (hasTagId(token, TagId::Base) && bases++ > 0)) {
                reportTagWarning(doc, head, token, TooManyElementsIn);
            }
            appendChild(head, token);
            buildElement(doc, token, TokenMode::TrimLeading);
            continue;
        }
        // What is left here is an end tag of some head content, or a token without a tag that no
        // branch above took.
        discard(doc, head, token);
    }
}

// Collects text until the title's end tag, another known tag or the end of the input. A known tag
// is taken to mean that the end tag is missing, so it is handed back for the caller to read next.
void buildTitle(Document& doc, Node* title, TokenMode) {
    for (;;) {
        Node* token = getToken(doc, TokenMode::Collapse);
        if (token == nullptr) {
            reportTagWarning(doc, title, nullptr, MissingEndTagFor);
            return;
        }
        // A title start tag inside a title is read as a mistyped end tag. It is changed in place
        // and handed back, so the next round takes the branch below and closes the title.
        if (hasTagId(token, TagId::Title) && isStartTag(token)) {
            reportTagWarning(doc, title, token, CoerceToEndTag);
            token->kind = NodeKind::EndTag;
            ungetToken(doc);
            continue;
        }
        if (hasTagId(token, TagId::Title) && isEndTag(token)) {
            freeNode(doc, token);
            title->closed = true;
            trimEdgeSpaces(doc, title);
            return;
        }
        if (token->kind == NodeKind::Text) {
            // A text that was a lone space is empty after the trim and is freed. The title then
            // still has no child, so the next text counts as the first and is trimmed too.
            if (title->firstChild == nullptr) trimFirstTextSpace(doc, title, token);
            if (textLength(token) > 0) {
                appendChild(title, token);
            } else {
                freeNode(doc, token);
            }
            continue;
        }
        if (placeMiscNode(doc, title, token)) continue;
        if (token->tag != nullptr) {
            reportTagWarning(doc, title, token, MissingEndTagBefore);
            ungetToken(doc);
            trimEdgeSpaces(doc, title);
            return;
        }
        discard(doc, title, token);
    }
}

// The mode passed in is ignored; the loop keeps its own. At the start and after a block, mode is
// TrimLeading and checkInline is true. After text or inline content, mode is Collapse. The input
// is read to its end unless the body stands inside noframes.
void buildBody(Document& doc, Node* body, TokenMode) {
    Scanner& scanner = *doc.scanner;
    relocateHeadObjects(doc, body->parent);
    const bool inNoframes = hasTagId(body->parent, TagId::Noframes);
    TokenMode mode = TokenMode::TrimLeading;
    bool checkInline = true;
    Node* token;
    while ((token = getToken(doc, mode)) != nullptr) {
        if (hasTagId(token, TagId::Body) && isStartTag(token)) {
            discard(doc, body, token);
            continue;
        }
        if (hasTagId(token, TagId::Html)) {
            // The first html end tag is remembered silently; a second one, or an html element tag,
            // is reported. The flag sits on the scanner, so it carries over from one body built to
            // the next.
            if (isElementToken(token) || scanner.htmlEndSeen) {
                reportTagWarning(doc, body, token, DiscardingUnexpected);
            } else {
                scanner.htmlEndSeen = true;
            }
            freeNode(doc, token);
            continue;
        }
        // Late content is reported but not refused: it goes on to the branches below and can still
        // be linked into this body.
        if (scanner.bodyEndSeen && (isElementToken(token) || isEndTag(token))) {
            reportTagWarning(doc, body, token, ContentAfterBody);
        }
        if (hasTagId(token, TagId::Body) && isEndTag(token)) {
            body->closed = true;
            trimEdgeSpaces(doc, body);
            freeNode(doc, token);
            scanner.bodyEndSeen = true;
            mode = TokenMode::TrimLeading;
            // buildNoFrames carries on from here and reads the noframes end tag. Elsewhere the
            // loop goes on, since content may follow the body's end tag.
            if (inNoframes) return;
            continue;
        }
        if (hasTagId(token, TagId::Noframes) && isStartTag(token)) {
            appendChild(body, token);
            // Called directly rather than through buildElement, so that the content stays inside
            // this noframes. buildNoFrames would append it to the body that already exists.
            buildBlock(doc, token, TokenMode::TrimLeading);
            continue;
        }
        // The token goes back to buildNoFrames, which closes on its end tag and leaves its loop on
        // a frame or frameset.
        if (inNoframes && ((hasTagId(token, TagId::Noframes) && isEndTag(token)) ||
                           hasTagId(token, TagId::Frame) || hasTagId(token, TagId::Frameset))) {
            trimEdgeSpaces(doc, body);
            ungetToken(doc);
            return;
        }
        if (placeMiscNode(doc, body, token)) continue;

        if (token->kind == NodeKind::Text) {
            const std::uint32_t length = textLength(token);
            // At a block edge an empty text or lone space is dropped, and checkInline keeps its
            // value for the next real content. In Collapse mode the same space is linked, because
            // between two inline elements it shows.
            if (mode == TokenMode::TrimLeading &&
                (length == 0 || (length == 1 && scanner.text[token->textStart] == ' '))) {
                freeNode(doc, token);
                continue;
            }
            narrowVersionsForMarkup(doc, ~(VersionsStrict | VersionHtml20));
            if (checkInline) {
                // Cleared before the call: if elements are re-opened, the text is fetched a second
                // time behind them and must then go straight to appendChild.
                checkInline = false;
                // The text comes back after the re-opened inline elements.
                if (reopenInlines(doc, token) > 0) continue;
            }
            appendChild(body, token);
            mode = TokenMode::Collapse;
            continue;
        }
        if (token->kind == NodeKind::Doctype) {
            placeStrayDoctype(doc, body, token);
            continue;
        }

        if (token->tag != nullptr && !hasTagId(token, TagId::Param)) {
            scanner.blockClosesElement = false;
            const TagDef* tag = token->tag;
            // An input is sent this way whatever its content model, so that it gets an implied
            // form. Otherwise the branch is for tags that are neither block nor inline.
            if (hasTagId(token, TagId::Input) || !hasAny(tag->model, Block | Inline)) {
                if (!hasAny(tag->model, HeadContent)) reportTagWarning(doc, body, token, TagNotAllowedIn);
                if (hasAny(tag->model, Structure)) {
                    // A body start tag's attributes go to the body that was implied before it.
                    if (hasTagId(token, TagId::Body) && body->implicit && body->attributes == nullptr) {
                        body->attributes = token->attributes;
                        // The body owns the attribute list now. Clearing the token's pointer keeps
                        // the list out of reach of the freeNode below.
                        token->attributes = nullptr;
                    }
                    freeNode(doc, token);
                    continue;
                }
                if (hasAny(tag->model, HeadContent)) {
                    relocateToHead(doc, body, token);
                    continue;
                }
                // A stray end tag of a list item, table part or form field implies no
                // container: only a start tag has content to put in one.
                if (!isElementToken(token)) {
                    freeNode(doc, token);
                    continue;
                }
                // The item goes back and token becomes the container it lacks. For a stray li, an
                // implied ul takes its place, falls through to the linking code, is reported as
                // inserted and built, and its builder reads the li again. Definition items, table
                // parts and input work the same way with dl, table and form.
                if (hasAny(tag->model, ListItem)) {
                    ungetToken(doc);
                    token = inferElement(doc, TagId::Ul);
                    decorateInferredList(doc, token);
                } else if (hasAny(tag->model, DefListItem)) {
                    ungetToken(doc);
                    token = inferElement(doc, TagId::Dl);
                } else if (hasAny(tag->model, TablePart | RowGroup | Cell)) {
                    ungetToken(doc);
                    token = inferElement(doc, TagId::Table);
                } else if (hasTagId(token, TagId::Input)) {
                    ungetToken(doc);
                    token = inferElement(doc, TagId::Form);
                } else if (hasAny(tag->model, FormField)) {
                    freeNode(doc, token);
                    continue;
                } else if (inNoframes) {
                    // A frame ends a body inside noframes; the frameset takes it.
                    ungetToken(doc);
                    return;
                } else {
                    // Nothing above this body could take it, so it goes here.
                    freeNode(doc, token);
                    continue;
                }
                // Reached just for an implied ul, dl, table or form; the other cases above have
                // already continued or returned.
                scanner.blockClosesElement = true;
            } else if (isEndTag(token)) {
                if (hasTagId(token, TagId::Br)) {
                    // A br end tag counts as a br and falls through to be linked as one.
                    token->kind = NodeKind::StartTag;
                } else if (hasTagId(token, TagId::P)) {
                    // An empty paragraph, reported as inserted below.
                    token->kind = NodeKind::EmptyElementTag;
                    // The self-closing kind set above keeps buildElement from reading content into
                    // this p, so the text that follows stays in the body.
                    token->implicit = true;
                } else {
                    // The tag itself is dropped, but an inline one first updates the open inline
                    // elements, so that reopenInlines does not bring back an element the input has
                    // ended.
                    if (hasAny(tag->model, Inline)) closeInlineForEndTag(doc, token);
                    discard(doc, body, token);
                    continue;
                }
            }

            // A tag with Mixed besides Inline is treated as a block here: the next text loses its
            // leading space and the inline check is armed again.
            if (!hasBits(token, Inline) || hasBits(token, Mixed)) {
                mode = TokenMode::TrimLeading;
                checkInline = true;
            } else {
                // An img directly in the body leaves HTML 2.0 possible; other inline elements rule
                // it out together with the strict versions.
                narrowVersionsForMarkup(
                    doc, hasTagId(token, TagId::Img) ? ~VersionsStrict : ~(VersionsStrict | VersionHtml20));
                // An implied element does not trigger the re-opening and leaves checkInline set
                // for the content after it.
                if (checkInline && !token->implicit) {
                    checkInline = false;
                    if (reopenInlines(doc, token) > 0) continue;
                }
                mode = TokenMode::Collapse;
            }
            if (token->implicit) reportTagWarning(doc, body, token, InsertingTag);
            appendChild(body, token);
            buildElement(doc, token, mode);
            continue;
        }

        // A param ends up here, as does a token without a tag that no branch above took.
        discard(doc, body, token);
    }
}

// Links tokens whose tag has the Frames model, sends head content to head and drops the rest, text
// included. A frameset that the input ends inside is reported and not marked closed.
void buildFrameSet(Document& doc, Node* frameset, TokenMode) {
    if (optionInt(doc, OptionId::AccessibilityCheck) == 0) doc.accessAdvice |= AccessAdviceFrames;
    Node* token;
    while ((token = getToken(doc, TokenMode::TrimLeading)) != nullptr) {
        if (hasTagId(token, TagId::Frameset) && isEndTag(token)) {
            freeNode(doc, token);
            frameset->closed = true;
            trimEdgeSpaces(doc, frameset);
            return;
        }
        if (placeMiscNode(doc, frameset, token)) continue;
        if (isElementToken(token) && hasBits(token, HeadContent)) {
            relocateToHead(doc, frameset, token);
            continue;
        }
        if (hasTagId(token, TagId::Body)) {
            // The body tag goes back and an implied noframes takes its place in token, so the
            // Frames branch below links and builds it. buildNoFrames then reads the body tag
            // again.
            ungetToken(doc);
            token = inferElement(doc, TagId::Noframes);
            reportTagWarning(doc, frameset, token, InsertingTag);
        }
        if (hasBits(token, Frames) && isStartTag(token)) {
            appendChild(frameset, token);
            doc.scanner->blockClosesElement = false;
            buildElement(doc, token, TokenMode::Collapse);
            continue;
        }
        // Linked without being built. A noframes left self-closed like this is turned into a start
        // tag by buildHtml once content arrives for it.
        if (hasBits(token, Frames) && token->kind == NodeKind::EmptyElementTag) {
            appendChild(frameset, token);
            continue;
        }
        discard(doc, frameset, token);
    }
    reportTagWarning(doc, frameset, nullptr, MissingEndTagFor);
}

// Fallback content belongs in a body, and the document has one body. If findBody returns one,
// loose content is appended there, even when that body stands outside this noframes; otherwise a
// body is implied inside it.
void buildNoFrames(Document& doc, Node* noframes, TokenMode) {
    Scanner& scanner = *doc.scanner;
    if (optionInt(doc, OptionId::AccessibilityCheck) == 0) doc.accessAdvice |= AccessAdviceNoFrames;
    Node* token;
    for (;;) {
        token = getToken(doc, TokenMode::TrimLeading);
        if (token == nullptr) {
            reportTagWarning(doc, noframes, nullptr, MissingEndTagFor);
            return;
        }
        if (hasTagId(token, TagId::Noframes) && isEndTag(token)) {
            freeNode(doc, token);
            noframes->closed = true;
            trimEdgeSpaces(doc, noframes);
            return;
        }
        // Start and end tags alike leave the loop; the code after it tells them apart.
        if (hasTagId(token, TagId::Frame) || hasTagId(token, TagId::Frameset)) break;
        if (hasTagId(token, TagId::Html)) {
            if (isElementToken(token)) reportTagWarning(doc, noframes, token, DiscardingUnexpected);
            freeNode(doc, token);
            continue;
        }
        if (placeMiscNode(doc, noframes, token)) continue;
        if (hasTagId(token, TagId::Body) && isStartTag(token)) {
            // Read before the build, because buildBody sets the same flag at this body's own end
            // tag. Afterwards a body that had ended earlier could not be told from this one. An
            // extra body becomes a div at the end of the document's body.
            const bool endSeenBefore = scanner.bodyEndSeen;
            appendChild(noframes, token);
            buildElement(doc, token, TokenMode::TrimLeading);
            if (endSeenBefore && token != findBody(doc)) {
                coerceElement(doc, token, TagId::Div, false, false);
                relocateToBody(doc, token);
            }
            continue;
        }
        if (token->kind == NodeKind::Text || (token->tag != nullptr && !isEndTag(token))) {
            Node* body = findBody(doc);
            Node* parent;
            if (body == nullptr) {
                if (scanner.bodyEndSeen) {
                    discard(doc, noframes, token);
                    continue;
                }
                // buildBody reads the token again as the first content of the implied body.
                ungetToken(doc);
                token = inferElement(doc, TagId::Body);
                if (getOptionBool(doc, OptionId::OutputXml))
                    reportTagWarning(doc, noframes, token, InsertingTag);
                parent = noframes;
            } else if (token->kind == NodeKind::Text) {
                // The text goes back and an implied p, appended to the existing body, reads it. An
                // element needs no such wrapper and is appended as it is.
                ungetToken(doc);
                token = inferElement(doc, TagId::P);
                reportTagWarning(doc, noframes, token, ContentAfterBody);
                parent = body;
            } else {
                parent = body;
            }
            appendChild(parent, token);
            buildElement(doc, token, TokenMode::TrimLeading);
            continue;
        }
        discard(doc, noframes, token);
    }

    // A frame or frameset token ends the noframes element.
    trimEdgeSpaces(doc, noframes);
    if (isEndTag(token)) {
        discard(doc, noframes, token);
    } else {
        // Handed back for the caller: in buildFrameSet a frame is then linked into the frameset,
        // behind this noframes.
        reportTagWarning(doc, noframes, token, MissingEndTagBefore);
        ungetToken(doc);
    }
}

}  // namespace vorl
