// Drives the tokenizer over a text in memory and writes each token out as one line:
//   Kind name 'text' {attributes} flags @line:column
// with the parts a token does not have left out, so a table of expected tokens reads
// like the input it came from.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "lib/scan/node.h"
#include "lib/scan/tokenizer.h"
#include "tests/scan/reader_fixture.h"

namespace vorl::testing_support {

inline const char* tokenKindName(NodeKind kind) {
    switch (kind) {
        case NodeKind::Root: return "Root";
        case NodeKind::Doctype: return "Doctype";
        case NodeKind::Comment: return "Comment";
        case NodeKind::ProcessingInstruction: return "PI";
        case NodeKind::Text: return "Text";
        case NodeKind::StartTag: return "Start";
        case NodeKind::EndTag: return "End";
        case NodeKind::EmptyElementTag: return "Empty";
        case NodeKind::CdataSection: return "Cdata";
        case NodeKind::MarkedSection: return "Section";
        case NodeKind::AspBlock: return "Asp";
        case NodeKind::JsteBlock: return "Jste";
        case NodeKind::PhpBlock: return "Php";
        case NodeKind::XmlDeclaration: return "XmlDecl";
    }
    return "?";
}

inline std::string describeToken(const Document& doc, const Node* token) {
    std::string out = tokenKindName(token->kind);
    if (token->elementName != nullptr) out += std::string(" ") + token->elementName;
    const bool isTag = token->kind == NodeKind::StartTag || token->kind == NodeKind::EndTag ||
                       token->kind == NodeKind::EmptyElementTag || token->kind == NodeKind::XmlDeclaration;
    const std::string text(nodeText(doc, token).view());
    // Tags have empty text by construction; show it only when that is broken.
    if (!isTag || !text.empty()) out += " '" + text + "'";
    if (token->attributes != nullptr) out += " {" + describeAttributes(doc, token->attributes) + "}";
    if (token->closed) out += " closed";
    if (token->implicit) out += " implicit";
    if (token->newlineAfter) out += " newline";
    out += " @" + std::to_string(token->line) + ":" + std::to_string(token->column);
    return out;
}

class TokenizerTest : public ReaderTest {
  protected:
    void TearDown() override {
        // The tokens are freed here, not as a handed-back token of the scanner.
        if (doc->scanner != nullptr) {
            doc->scanner->token = nullptr;
            doc->scanner->tokenGivenBack = false;
        }
        for (Node* token : kept) freeNode(*doc, token);
        kept.clear();
        ReaderTest::TearDown();
    }

    // The next token, written out ("none" at the end); the token is kept until the end
    // of the test, so its text and attributes stay readable.
    std::string next(TokenMode mode) {
        Node* token = getToken(*doc, mode);
        if (token == nullptr) return "none";
        // A handed-back token comes again; it is kept once.
        if (std::find(kept.begin(), kept.end(), token) == kept.end()) kept.push_back(token);
        return describeToken(*doc, token);
    }

    // Every token up to the end of the stream, all read in one mode. A stream that does
    // not end is cut off, so a tokenizer that loops fails the test instead of hanging it.
    std::vector<std::string> allTokens(TokenMode mode) {
        std::vector<std::string> out;
        for (int i = 0; i < 200; ++i) {
            std::string token = next(mode);
            if (token == "none") return out;
            out.push_back(token);
        }
        out.push_back("... the stream does not end");
        return out;
    }

    Node* lastToken() const { return kept.empty() ? nullptr : kept.back(); }

    std::vector<Node*> kept;
};

}  // namespace vorl::testing_support
